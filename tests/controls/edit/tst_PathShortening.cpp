/*
 * Tests PathShortening::PathToEnvironmentStrings, which rewrites the part of a path matching an
 * environment variable's value as %NAME%. init clears all twelve listed names before each row, and
 * each row sets only the variables it lists, so the result never depends on the machine running
 * it. The rows cover letter case, a shorter value matching inside a longer folder name, missing or
 * empty values, Unix-style paths and blanks around the path.
 */
#include "controls/edit/PathShortening.h"

#include <QtTest>

using PathShortening::PathToEnvironmentStrings;

namespace {

// The variables cleared before each row so that neither earlier rows nor the host environment can
// affect a result.
const char* const environmentNames[] = {
    "ALLUSERSPROFILE", "APPDATA", "CommonProgramFiles", "CommonProgramFiles(x86)",
    "CommonProgramW6432", "LOCALAPPDATA", "ProgramData", "ProgramFiles",
    "ProgramFiles(x86)", "ProgramW6432", "TEMP", "USERPROFILE",
};

} // namespace

class tst_PathShortening : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        for (const char* name : environmentNames)
            qunsetenv(name);
    }

    void pathToEnvironmentStrings_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        const QString appData = QStringLiteral("APPDATA=C:\\Users\\benutzer\\AppData\\Roaming");
        QTest::newRow("well-known folder") << QStringList{appData}
            << QStringLiteral("C:\\Users\\benutzer\\AppData\\Roaming\\Kunden\\liste.csv")
            << QStringLiteral("%APPDATA%\\Kunden\\liste.csv");
        QTest::newRow("letter case ignored") << QStringList{appData}
            << QStringLiteral("c:\\USERS\\Benutzer\\appdata\\roaming\\Kunden\\liste.csv")
            << QStringLiteral("%APPDATA%\\Kunden\\liste.csv");
        // ProgramFiles is used even though ProgramFiles(x86) matches more; the result keeps "
        // (x86)" after %ProgramFiles% because a match need not end at a backslash.
        QTest::newRow("shorter name first, folder ends not heeded")
            << QStringList{QStringLiteral("ProgramFiles=C:\\Program Files"),
                           QStringLiteral("ProgramFiles(x86)=C:\\Program Files (x86)")}
            << QStringLiteral("C:\\Program Files (x86)\\Tool\\a.exe")
            << QStringLiteral("%ProgramFiles% (x86)\\Tool\\a.exe");
        // Nothing in this path matches the variable's value, so it comes back unchanged.
        QTest::newRow("no match") << QStringList{appData}
            << QStringLiteral("D:\\Daten\\AppData\\Roaming\\x.txt") << QStringLiteral("D:\\Daten\\AppData\\Roaming\\x.txt");
        QTest::newRow("undefined names") << QStringList{}
            << QStringLiteral("C:\\Users\\benutzer\\a.txt") << QStringLiteral("C:\\Users\\benutzer\\a.txt");
        // An empty value would match any path; this row shows such a variable is skipped.
        QTest::newRow("empty expansion skipped") << QStringList{QStringLiteral("TEMP=")}
            << QStringLiteral("C:\\a.txt") << QStringLiteral("C:\\a.txt");
        QTest::newRow("native path") << QStringList{QStringLiteral("USERPROFILE=/home/benutzer")}
            << QStringLiteral("/home/benutzer/Kunden/liste.csv") << QStringLiteral("%USERPROFILE%/Kunden/liste.csv");
        // Leading and trailing blanks are kept around the shortened path.
        QTest::newRow("blanks around the path") << QStringList{QStringLiteral("USERPROFILE=/home/benutzer")}
            << QStringLiteral("  /home/benutzer/a.txt ") << QStringLiteral("  %USERPROFILE%/a.txt ");
    }

    void pathToEnvironmentStrings()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        for (const QString& entry : std::as_const(environment)) {
            // Entries are NAME=value, split at the first '=' so a value may contain more; TEMP=
            // gives an empty value.
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            QVERIFY(qputenv(entry.left(eq).toLocal8Bit().constData(), entry.mid(eq + 1).toLocal8Bit()));
        }
        QCOMPARE(PathToEnvironmentStrings(path), expected);
    }
};

QTEST_MAIN(tst_PathShortening)
#include "tst_PathShortening.moc"
