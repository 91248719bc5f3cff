/*
 * Keeps one settings file per process in a function-local State: the folder names, the path once
 * known and the lazily created file object. KelIniFile() fixes the path and opens the file on its
 * first call, and Finalize() drops both. A TkelIniFile sends each read or write to its redirect
 * object when that object claims the section and key; all other keys go to the file.
 */
#include "forms/Kel_ini.h"
#include "forms/kel_SHFolder.h"
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace Kel_ini {

namespace {

const QString kCompanyFolder = QStringLiteral("Kestrova");

struct State {
    QString companyFolder = kCompanyFolder;
    QString secondLevelFolder;
    QString path;
    std::unique_ptr<TkelIniFile> file;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

TkelIniFile::TkelIniFile(QString fileName, TkelIniRedirect* redirect)
    : TIniFile(std::move(fileName)), m_redirect(redirect)
{
}

// Handles() is asked for every single access, so a redirect can take over one key of a section and
// leave the rest to the file.
QString TkelIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue)
{
    if (m_redirect && m_redirect->Handles(section, key))
        return m_redirect->Read(section, key, defaultValue);
    return TIniFile::ReadString(section, key, defaultValue);
}

void TkelIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    if (m_redirect && m_redirect->Handles(section, key))
        m_redirect->Write(section, key, value);
    else
        TIniFile::WriteString(section, key, value);
}

void Initialize()
{
    state().companyFolder = kCompanyFolder;
}

void Finalize()
{
    // Assigning a fresh State also destroys the file object and clears the path and the second
    // level; Initialize() puts back only the company folder.
    state() = State();
}

QString CompanyFolderName()
{
    return state().companyFolder;
}

QString SecondLevelFolderName()
{
    return state().secondLevelFolder;
}

void SetSecondLevelFolderName(const QString& name)
{
    state().secondLevelFolder = name;
}

QString GetKelDataFolder()
{
    QString folder = kel_SHFolder::GetUserDataFolder();
    if (folder.isEmpty())
        return kel_SHFolder::ProgramFolder();
    // Example: "/home/u/.local/share/" with a second level "Tools" gives
    // "/home/u/.local/share/Kestrova/Tools/".
    folder += state().companyFolder + QLatin1Char('/');
    if (!state().secondLevelFolder.isEmpty())
        folder += state().secondLevelFolder + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

TkelIniFile& KelIniFile()
{
    State& s = state();
    if (!s.file) {
        // The path is built only once. A later SetSecondLevelFolderName or SetProgramPath does not
        // move this file until Finalize() clears the state.
        if (s.path.isEmpty())
            s.path = GetKelDataFolder() + QFileInfo(kel_SHFolder::ProgramPath()).completeBaseName() + QStringLiteral(".ini");
        s.file = std::make_unique<TkelIniFile>(s.path);
    }
    return *s.file;
}

QString KelIniFileName()
{
    return state().path;
}

} // namespace Kel_ini
