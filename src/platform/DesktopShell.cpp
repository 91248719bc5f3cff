#include "platform/DesktopShell.h"
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

// The default application the desktop has for a MIME type, empty when none.
QString defaultApplicationFor(const QString& mimeType)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return QString();
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(10000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

} // namespace

int DesktopShell::open(const QString& file, const QString& parameters, const QString& folder)
{
    if (file.isEmpty())
        return 2;
    const QFileInfo info(file);
    if (!info.exists())
        return info.dir().exists() ? 2 : 3;
    if (!info.isReadable())
        return 5;
    const QString workDir = folder.isEmpty() ? info.absolutePath() : folder;

    if (info.isFile() && info.isExecutable()) {
        // A program is started itself, with its parameters.
        return QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(parameters), workDir)
            ? kSuccess : 31;
    }

    const QString mime = QMimeDatabase().mimeTypeForFile(info).name();
    if (defaultApplicationFor(mime).isEmpty())
        return 31;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return 31;
    return QProcess::startDetached(opener, {info.absoluteFilePath()}, workDir) ? kSuccess : 31;
}

} // namespace platform
