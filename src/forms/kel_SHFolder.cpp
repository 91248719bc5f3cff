/*
 * Finds the per-user data folder from the XDG variables or HOME, choosing the roaming or local
 * kind by a marker file next to the program. It also gives the program's path and folder, which
 * tests can override.
 */
#include "forms/kel_SHFolder.h"
#include "platform/CommandLine.h"
#include <QDir>
#include <QFileInfo>

namespace kel_SHFolder {

namespace {

bool roaming = false;
QString programPathOverride;

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// An XDG base folder: the variable when it holds an absolute path, else HOME plus the fallback.
QString xdgFolder(const char* variable, const QString& underHome)
{
    const QString set = qEnvironmentVariable(variable);
    // isAbsolutePath rejects both an unset variable and a relative one. Example: XDG_DATA_HOME
    // unset and HOME "/home/u" gives "/home/u/.local/share/".
    if (QDir::isAbsolutePath(set))
        return withSlash(QDir::cleanPath(set));
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return withSlash(QDir::cleanPath(home + QLatin1Char('/') + underHome));
    return QString();
}

} // namespace

void Initialize()
{
    // The marker is looked up through ProgramFolder(), so a SetProgramPath made before this call
    // decides where it is sought.
    roaming = QFileInfo::exists(ProgramFolder() + QStringLiteral("Roaming.kel"));
}

void Finalize()
{
    roaming = false;
}

bool RoamingMarker()
{
    return roaming;
}

QString GetUserDataFolder()
{
    return roaming ? xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config"))
                   : xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString ProgramPath()
{
    return programPathOverride.isEmpty() ? platform::ProgramPath() : programPathOverride;
}

void SetProgramPath(const QString& path)
{
    programPathOverride = path;
}

QString ProgramFolder()
{
    // The file's folder without a trailing slash gets one, e.g. "/opt/x/prog" gives "/opt/x/".
    return withSlash(QFileInfo(ProgramPath()).absolutePath());
}

} // namespace kel_SHFolder
