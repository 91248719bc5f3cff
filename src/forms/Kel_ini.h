#pragma once
// The one settings file of the process: "<data folder>/Kestrova/<program>.ini",
// created as an object on first request and released by Finalize().
#include "platform/IniFile.h"

namespace Kel_ini {

// Takes over some values of the settings file; the file keeps the rest.
class TkelIniRedirect {
public:
    virtual ~TkelIniRedirect() = default;
    virtual QString Read(const QString& section, const QString& key, const QString& defaultValue) = 0;
    virtual void Write(const QString& section, const QString& key, const QString& value) = 0;
    virtual bool Handles(const QString& section, const QString& key) = 0;
};

class TkelIniFile : public platform::TIniFile {
public:
    // The redirect object is not owned; without one every access goes to the file.
    explicit TkelIniFile(QString fileName, TkelIniRedirect* redirect = nullptr);

    TkelIniRedirect* Redirect() const { return m_redirect; }
    void SetRedirect(TkelIniRedirect* redirect) { m_redirect = redirect; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) override;
    void WriteString(const QString& section, const QString& key, const QString& value) override;

private:
    TkelIniRedirect* m_redirect;
};

void Initialize();
// Releases the shared object, forgets the path and puts the folder names back.
void Finalize();

// The folder names below the user's data folder: "Kestrova" and an optional second level.
QString CompanyFolderName();
QString SecondLevelFolderName();
void SetSecondLevelFolderName(const QString& name);

// The user's data folder, the company folder and the second level, ending in
// "/"; the chain is created (a failure shows at the first write). Without a
// user data folder: the program's own folder, nothing created.
QString GetKelDataFolder();
// The shared settings file; callers never release it.
TkelIniFile& KelIniFile();
// Its path, fixed by the first KelIniFile(); empty before.
QString KelIniFileName();

} // namespace Kel_ini
