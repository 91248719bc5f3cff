/*
 * Serves the process arguments and the program's location, taken from the application object once
 * it exists and from /proc/self before that. A list set by SetCommandLine takes precedence over
 * the real arguments until an empty list is set.
 */
#include "platform/CommandLine.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

// This is a function-local static, built on first use. An empty list means that no replacement is
// active.
QStringList& overridden()
{
    static QStringList list;
    return list;
}

// Before the application object exists the kernel still knows the arguments.
QStringList processArguments()
{
    if (QCoreApplication::instance())
        return QCoreApplication::arguments();
    QStringList result;
    QFile f(QStringLiteral("/proc/self/cmdline"));
    if (f.open(QIODevice::ReadOnly)) {
        // cmdline ends every argument with a NUL, so splitting leaves one empty last piece. The
        // test below drops only that piece and keeps empty arguments in the middle: "a\0\0b\0"
        // gives a, an empty argument, and b.
        const QList<QByteArray> parts = f.readAll().split('\0');
        for (qsizetype i = 0; i < parts.size(); ++i)
            if (i + 1 < parts.size() || !parts[i].isEmpty())
                result.append(QString::fromLocal8Bit(parts[i]));
    }
    // If /proc/self/cmdline cannot be opened, the list stays empty.
    return result;
}

} // namespace

QStringList CommandLine()
{
    return overridden().isEmpty() ? processArguments() : overridden();
}

void SetCommandLine(const QStringList& arguments)
{
    overridden() = arguments;
}

int ParamCount()
{
    // With an empty argument list this gives -1.
    return int(CommandLine().size()) - 1;
}

QString ParamStr(int index)
{
    const QStringList args = CommandLine();
    // An index outside the list gives an empty string rather than an error.
    return index >= 0 && index < args.size() ? args.at(index) : QString();
}

QString ProgramPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ProgramFolder()
{
    QString folder = QFileInfo(ProgramPath()).absolutePath();
    // For a program at the root, absolutePath is already "/", and this check keeps the separator
    // from doubling.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString ProgramBaseName()
{
    return QFileInfo(ProgramPath()).completeBaseName();
}

} // namespace platform
