/*
 * Checks where the shared settings file lives and how it behaves. The program path, and a
 * Roaming.kel marker beside the program, decide whether the data folder sits under the XDG data
 * home or the XDG config home, below a "Kestrova" folder; the ini file is named after the program.
 * init points HOME into a temporary folder. startProgram then sets the program path and
 * initializes kel_SHFolder before Kel_ini. cleanup finalizes them in reverse order and removes the
 * marker and the home folder, so every test starts local and empty.
 */
#include "forms/Kel_ini.h"
#include "forms/kel_SHFolder.h"
#include <QTemporaryDir>
#include <QtTest>

// Answers for the keys starting with "r_", remembers what it was given.
class PrefixRedirect : public Kel_ini::TkelIniRedirect {
public:
    // Each redirected write as "section/key=value", in call order.
    QStringList written;
    // Echoes all three arguments, so a redirected read can be told apart from a file read: ("S",
    // "r_b", "d") gives "S/r_b/d".
    QString Read(const QString& section, const QString& key, const QString& defaultValue) override
    {
        return section + QLatin1Char('/') + key + QLatin1Char('/') + defaultValue;
    }
    void Write(const QString& section, const QString& key, const QString& value) override
    {
        written.append(section + QLatin1Char('/') + key + QLatin1Char('=') + value);
    }
    // Only the key decides; the section is ignored.
    bool Handles(const QString&, const QString& key) override { return key.startsWith(QLatin1String("r_")); }
};

class tst_Kel_ini : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void folderByMarker_data();
    void folderByMarker();
    void markerLookedForOnce();
    void secondLevelFolder();
    void noUserFolderUsesProgramFolder();
    void renamedProgramRenamesFile();
    void sharedFileReadsAndWrites();
    void redirect();

private:
    void startProgram(const QString& name, bool roaming);
    // Root of both the fake home folder and the program folder; recreated for each test.
    QTemporaryDir m_dir;
    QString m_home, m_program;
};

void tst_Kel_ini::init()
{
    QVERIFY(m_dir.isValid());
    m_home = m_dir.path() + QStringLiteral("/home");
    // Ends in a slash, so startProgram appends the program name directly and the fallback data
    // folder can be compared with it as it is.
    m_program = m_dir.path() + QStringLiteral("/bin/");
    QDir().mkpath(m_program);
    // With both XDG variables unset, the defaults are taken from HOME: .local/share for local and
    // .config for roaming.
    qputenv("HOME", m_home.toUtf8());
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
}

void tst_Kel_ini::cleanup()
{
    // Reverse of the order in startProgram; clearing the program path keeps one test's name from
    // leaking into the next.
    Kel_ini::Finalize();
    kel_SHFolder::Finalize();
    kel_SHFolder::SetProgramPath(QString());
    QFile::remove(m_program + QStringLiteral("Roaming.kel"));
    QDir(m_home).removeRecursively();
}

void tst_Kel_ini::startProgram(const QString& name, bool roaming)
{
    // The marker has to exist before Initialize, because markerLookedForOnce shows that a marker
    // created later is not seen.
    if (roaming) {
        QFile marker(m_program + QStringLiteral("Roaming.kel"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }
    kel_SHFolder::SetProgramPath(m_program + name);
    kel_SHFolder::Initialize();
    Kel_ini::Initialize();
}

void tst_Kel_ini::folderByMarker_data()
{
    QTest::addColumn<bool>("roaming");
    QTest::addColumn<QString>("xdgData");
    QTest::addColumn<QString>("xdgConfig");
    // Each row names the XDG values it sets and the folder that wins; a roaming start takes the
    // config home even when a data home is set, and a relative setting falls back to the HOME
    // default.
    QTest::addColumn<QString>("expected"); // below the temporary folder
    QTest::newRow("local default") << false << QString() << QString() << "/home/.local/share/Kestrova/";
    QTest::newRow("roaming default") << true << QString() << QString() << "/home/.config/Kestrova/";
    QTest::newRow("local set") << false << "/data" << "/config" << "/data/Kestrova/";
    QTest::newRow("roaming set") << true << "/data" << "/config" << "/config/Kestrova/";
    QTest::newRow("relative setting ignored") << false << "rel" << QString() << "/home/.local/share/Kestrova/";
}

void tst_Kel_ini::folderByMarker()
{
    QFETCH(bool, roaming);
    QFETCH(QString, xdgData);
    QFETCH(QString, xdgConfig);
    QFETCH(QString, expected);
    // An empty value leaves the variable unset. An absolute one is placed under the temporary
    // folder ("/data" becomes <tmp>/data). A relative one such as "rel" is set unchanged.
    const auto setOrKeep = [this](const char* name, const QString& value) {
        if (!value.isEmpty())
            qputenv(name, (value.startsWith(QLatin1Char('/')) ? m_dir.path() + value : value).toUtf8());
    };
    setOrKeep("XDG_DATA_HOME", xdgData);
    setOrKeep("XDG_CONFIG_HOME", xdgConfig);
    startProgram(QStringLiteral("ornUDLScript"), roaming);
    QCOMPARE(kel_SHFolder::RoamingMarker(), roaming);

    // The folder comes into being with the first request, before anything is written.
    Kel_ini::KelIniFile();
    // The file name is program name plus ".ini" inside the chosen folder, e.g.
    // <tmp>/home/.local/share/Kestrova/ornUDLScript.ini.
    QCOMPARE(Kel_ini::KelIniFileName(), m_dir.path() + expected + QStringLiteral("ornUDLScript.ini"));
    QVERIFY(QFileInfo(m_dir.path() + expected).isDir());
    QVERIFY(!QFileInfo::exists(Kel_ini::KelIniFileName()));
    // cleanup removes only the home folder, so the data and config folders the set rows used are
    // removed here.
    QDir(m_dir.path() + QStringLiteral("/data")).removeRecursively();
    QDir(m_dir.path() + QStringLiteral("/config")).removeRecursively();
}

void tst_Kel_ini::markerLookedForOnce()
{
    startProgram(QStringLiteral("ornUDLScript"), false);
    // The marker is created only after Initialize, yet the lookup stays local: it is read once, at
    // initialization.
    QFile marker(m_program + QStringLiteral("Roaming.kel"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    QVERIFY(!kel_SHFolder::RoamingMarker());
    QCOMPARE(Kel_ini::GetKelDataFolder(), m_home + QStringLiteral("/.local/share/Kestrova/"));
}

void tst_Kel_ini::secondLevelFolder()
{
    startProgram(QStringLiteral("ornUDLScript"), false);
    // The name is appended below the company folder, and the folder exists as soon as the name is
    // set.
    Kel_ini::SetSecondLevelFolderName(QStringLiteral("Kasse"));
    QCOMPARE(Kel_ini::GetKelDataFolder(), m_home + QStringLiteral("/.local/share/Kestrova/Kasse/"));
    QVERIFY(QFileInfo(m_home + QStringLiteral("/.local/share/Kestrova/Kasse")).isDir());
    // Finalize forgets the second-level name but keeps the company folder name.
    Kel_ini::Finalize();
    QCOMPARE(Kel_ini::SecondLevelFolderName(), QString());
    QCOMPARE(Kel_ini::CompanyFolderName(), QStringLiteral("Kestrova"));
}

void tst_Kel_ini::noUserFolderUsesProgramFolder()
{
    // XDG variables are already unset, so without HOME there is no user folder: the data folder is
    // the program folder itself, and no Kestrova folder is made there.
    qunsetenv("HOME");
    startProgram(QStringLiteral("ornUDLScript"), false);
    QCOMPARE(Kel_ini::GetKelDataFolder(), m_program);
    Kel_ini::KelIniFile();
    QCOMPARE(Kel_ini::KelIniFileName(), m_program + QStringLiteral("ornUDLScript.ini"));
    QVERIFY(!QFileInfo::exists(m_program + QStringLiteral("Kestrova")));
}

void tst_Kel_ini::renamedProgramRenamesFile()
{
    startProgram(QStringLiteral("tool2.exe"), false);
    // The ".exe" suffix is dropped: "tool2.exe" gives tool2.ini.
    QCOMPARE(Kel_ini::KelIniFile().FileName(), m_home + QStringLiteral("/.local/share/Kestrova/tool2.ini"));
    // Fixed for the life of the process, forgotten by Finalize.
    kel_SHFolder::SetProgramPath(m_program + QStringLiteral("tool3"));
    QCOMPARE(Kel_ini::KelIniFile().FileName(), m_home + QStringLiteral("/.local/share/Kestrova/tool2.ini"));
    Kel_ini::Finalize();
    // After Finalize the name is empty until the next KelIniFile call resolves it again from the
    // current program path, now "tool3".
    QCOMPARE(Kel_ini::KelIniFileName(), QString());
    QCOMPARE(Kel_ini::KelIniFile().FileName(), m_home + QStringLiteral("/.local/share/Kestrova/tool3.ini"));
}

void tst_Kel_ini::sharedFileReadsAndWrites()
{
    startProgram(QStringLiteral("ornUDLScript"), false);
    Kel_ini::TkelIniFile& ini = Kel_ini::KelIniFile();
    // Every call returns the same object.
    QCOMPARE(&Kel_ini::KelIniFile(), &ini);
    ini.WriteInteger(QStringLiteral("Tam_Main"), QStringLiteral("__TOP"), 120);
    // Written as "Tam_Main"/"__TOP", read back in lower case: section and key lookups ignore case.
    QCOMPARE(ini.ReadInteger(QStringLiteral("tam_main"), QStringLiteral("__top"), 0), 120);
    QFile f(Kel_ini::KelIniFileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file keeps the spelling used when writing, ends lines with CR LF, and has no blank line
    // after the section.
    QCOMPARE(f.readAll(), QByteArray("[Tam_Main]\r\n__TOP=120\r\n"));
}

void tst_Kel_ini::redirect()
{
    startProgram(QStringLiteral("ornUDLScript"), false);
    PrefixRedirect redirect;
    Kel_ini::TkelIniFile& ini = Kel_ini::KelIniFile();
    ini.SetRedirect(&redirect);
    // The typed operations pass through the overrides too.
    ini.WriteBool(QStringLiteral("S"), QStringLiteral("r_a"), true);
    ini.WriteBool(QStringLiteral("S"), QStringLiteral("f_a"), true);
    QCOMPARE(redirect.written, QStringList{QStringLiteral("S/r_a=1")});
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("r_b"), QStringLiteral("d")), QStringLiteral("S/r_b/d"));
    // The file value for "f_a" written as true is read as the integer 1.
    QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("f_a"), 0), 1);
    ini.SetRedirect(nullptr);
    // Once the redirect is removed, the file section holds only "f_a"; "r_a" never reached it.
    QCOMPARE(ini.ReadSection(QStringLiteral("S")), QStringList{QStringLiteral("f_a")});
}

QTEST_GUILESS_MAIN(tst_Kel_ini)
#include "tst_Kel_ini.moc"
