#pragma once
// The process's own memory figures, for the benchmarks that measure peaks.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <cstring>

// A field of /proc/self/status ("VmRSS:", "VmHWM:") in bytes; -1 when it cannot be read.
inline qint64 statusBytes(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Lets VmHWM start again from the present resident size.
inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
