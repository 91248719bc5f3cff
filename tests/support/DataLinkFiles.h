#pragma once
// Files the database tests write: any bytes, and data-link files as Windows
// writes them (UTF-16 little-endian with byte-order mark, CR LF).
#include <QFile>
#include <QStringEncoder>
#include <QtGlobal>

inline QString writeTestFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

inline QByteArray utf16le(const QString& text)
{
    QStringEncoder enc(QStringEncoder::Utf16LE);
    return enc.encode(text);
}

inline QByteArray windowsDataLink(const QString& providerLine)
{
    return QByteArray("\xFF\xFE", 2)
           + utf16le(QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n") + providerLine
                     + QStringLiteral("\r\n"));
}
