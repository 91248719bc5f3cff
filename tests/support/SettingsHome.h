#pragma once
// A settings file of the test's own: HOME and the XDG data and config
// folders inside the given folder, the program placed at
// <folder>/bin/ornUDLScript, the folder and settings-file units started. The
// destructor ends both units and empties the folder, so the next test starts
// without any settings file. Tests using it link orn_forms.
#include "forms/Kel_ini.h"
#include "forms/kel_SHFolder.h"
#include "platform/CommandLine.h"
#include <QDir>
#include <QString>

class SettingsHome {
public:
    explicit SettingsHome(const QString& folder)
        : m_folder(folder)
    {
        const QString home = folder + QStringLiteral("/home");
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
        kel_SHFolder::SetProgramPath(folder + QStringLiteral("/bin/ornUDLScript"));
        kel_SHFolder::Initialize();
        Kel_ini::Initialize();
        platform::SetCommandLine({QStringLiteral("ornUDLScript")});
    }

    ~SettingsHome()
    {
        platform::SetCommandLine({QStringLiteral("ornUDLScript")});
        Kel_ini::Finalize();
        kel_SHFolder::Finalize();
        kel_SHFolder::SetProgramPath(QString());
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
    }

    SettingsHome(const SettingsHome&) = delete;
    SettingsHome& operator=(const SettingsHome&) = delete;

private:
    QString m_folder;
};
