// The built program in headless mode: what it prints, its exit codes, and a
// PostgreSQL server that goes away while a batch runs.
#include "PgTestServer.h"
#include "AdoTest.h"
#include "DataLinkFiles.h"
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QtTest>
#include <csignal>
#include <sqlite3.h>

namespace {

// Outcome of one child run: exitCode stays -1 unless the child exits normally, out and err are its
// whole standard output and standard error read as UTF-8, and ms counts from before the start
// until the wait has ended.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
    qint64 ms = 0;
};

} // namespace

// Each test starts the built program (the path ORN_PROGRAM expands to) as a child process and
// checks its output, exit code and effects. m_dir holds the data-link, script and SQLite files the
// tests write, and m_home serves as the child's home. Tests that must signal the child while it
// runs use start and finish separately; all others call run.
class tst_HeadlessRun : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Serves as the child's HOME, XDG_CONFIG_HOME and XDG_DATA_HOME. runsToTheEnd relies on this
    // to prove the program wrote no settings file.
    QTemporaryDir m_home;

    // Returns as soon as the process is launched and does not wait for it to start, so the caller
    // decides when to send signals and when to collect the result through finish.
    void start(QProcess& p, const QStringList& args)
    {
        // The child starts from the test's own environment, so every variable not removed or
        // replaced below reaches it unchanged.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No display, and a home of its own: nothing of the user's is touched.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // QT_QPA_PLATFORM is removed along with the display variables, so the test's environment
        // cannot pick a platform plugin for the child.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        // The config and data folders are only named here, not created. runsToTheEnd looks for
        // files only, so folders the program makes on its own do not fail it.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ORN_PROGRAM), args);
    }

    // Waits up to 120 s. A child still running then is killed and waited for again, so a hang
    // costs a bounded time and shows as exit code -1 with ms of at least 120000. Output is read
    // only after the wait, and QProcess keeps it buffered until then.
    static Result finish(QProcess& p, const QElapsedTimer& t)
    {
        Result r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        r.ms = t.elapsed();
        // A kill, and any signal the child does not handle, gives CrashExit and so -1. An expected
        // code of 128 + signal, as in signalCancels, therefore holds only if the program catches
        // the signal and exits normally with that code.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // Starts the child and waits for it. Use this when nothing needs to happen while the child
    // runs.
    Result run(const QStringList& args)
    {
        QProcess p;
        QElapsedTimer t;
        t.start();
        start(p, args);
        return finish(p, t);
    }

    // Writes t.udl, holding the given provider line, and t.sql into m_dir on every call, replacing
    // earlier ones. It returns "--run", the data-link path and the script path, and callers append
    // switches with <<. Because the script is always named t.sql, logs end in "von t.sql".
    QStringList scriptArgs(const QString& providerLine, const QByteArray& script)
    {
        return {QStringLiteral("--run"), writeTestFile(m_dir.filePath(QStringLiteral("t.udl")), windowsDataLink(providerLine)),
                writeTestFile(m_dir.filePath(QStringLiteral("t.sql")), script)};
    }


private Q_SLOTS:
    // Every test writes into these two temporary folders, so the run stops here if either could
    // not be made.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_home.isValid());
    }

    // The log shows each script line as the file holds it, whatever the
    // file's encoding and line breaks.
    void logShowsTheLinesAsWritten_data()
    {
        // Each row gives the raw bytes of a script, the line expected first in the log and the
        // comment line expected after the GO. Because all rows expect the same text, the program
        // must read each encoding and line-break style to the same lines.
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("comment");
        const QString selectAe = QStringLiteral("SELECT 'ä\tx'"), euro = QStringLiteral("-- €");
        QTest::newRow("UTF-8 with mark, CR LF") << QByteArray("\xEF\xBB\xBFSELECT '\xC3\xA4\tx'\r\nGO\r\n-- \xE2\x82\xAC\r\n") << selectAe << euro;
        // This row has no line break at its end, so the last line must count even without one.
        QTest::newRow("UTF-8, lone CR and LF") << QByteArray("SELECT '\xF0\x9F\x98\x80'\rGO\n-- \xE2\x82\xAC")
                                               << QStringLiteral("SELECT '😀'") << euro;
        // The same expected lines as the first row, reached from bytes that are not valid UTF-8.
        QTest::newRow("Windows-1252") << QByteArray("SELECT '\xE4\tx'\r\nGO\r\n-- \x80\r\n") << selectAe << euro;
        // The explicit size 44 is needed because the bytes contain NULs. Built from a char pointer
        // alone, a QByteArray would stop at the first NUL.
        QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFES\0E\0L\0E\0C\0T\0 \0'\0\xE4\0\t\0x\0'\0\r\0\n\0G\0O\0\n\0-\0-\0 \0\xAC\x20", 44)
                                  << selectAe << euro;
    }
    void logShowsTheLinesAsWritten()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, select);
        QFETCH(QString, comment);
        // Removes the database of the previous row, so every row starts on a fresh file.
        QFile::remove(m_dir.filePath(QStringLiteral("lines.db")));
        const Result r = run(scriptArgs(QStringLiteral("Provider=SQLite;Data Source=lines.db"), script));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.split(u'\n').mid(1, 4), (QStringList{select, QStringLiteral("GO"), QString(60, u'-'), comment}));
    }

    // Two batches give exactly ten log lines: the connection line (0), three lines per batch
    // (1–6), the completion line (7), the disconnect line (8), and the empty piece that split
    // leaves after the final newline (9).
    void runsToTheEnd()
    {
        QFile::remove(m_dir.filePath(QStringLiteral("ok.db")));
        // The window's switches may stand among the file names.
        const Result r = run(scriptArgs(QStringLiteral("Provider=SQLite;Data Source=ok.db"),
                                        "CREATE TABLE t (v TEXT)\nGO\nINSERT INTO t VALUES ('\xC3\xA4')\nGO\n")
                             << QStringLiteral("/Systemdatum=01.02.2019"));
        const QString sql = m_dir.filePath(QStringLiteral("t.sql"));
        // The switch appended after the file names must produce no complaint on standard error.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(u'\n');
        const QString dashes(60, u'-');
        QCOMPARE(lines.size(), 10);
        QVERIFY2(lines.at(0).startsWith(QStringLiteral("Verbunden mit ")) && lines.at(0).contains(QStringLiteral("ok.db")), qPrintable(lines.at(0)));
        QCOMPARE(lines.mid(1, 6), (QStringList{QStringLiteral("CREATE TABLE t (v TEXT)"), QStringLiteral("GO"), dashes,
                                              QStringLiteral("INSERT INTO t VALUES ('ä')"), QStringLiteral("GO"), dashes}));
        QCOMPARE(lines.at(7), sql + QStringLiteral(" abgearbeitet."));
        // The end closes the connection; the event logs as in the window.
        QCOMPARE(lines.at(8), QStringLiteral("Verbindung getrennt zu ") + lines.at(0).mid(14));
        QCOMPARE(lines.at(9), QString());
        // No settings file anywhere in the home the program was given.
        QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        // The message names the first file found. next() runs only when a file exists, so an empty
        // iterator is never advanced.
        QVERIFY2(!it.hasNext(), qPrintable(it.hasNext() ? it.next() : QString()));
    }

    // In the args column, "UDL" and "SQL" are placeholders that stops() replaces with the paths of
    // the files it writes.
    void stops_data()
    {
        QTest::addColumn<QStringList>("args");     // "UDL" and "SQL" stand for the prepared files
        QTest::addColumn<QString>("providerLine");
        QTest::addColumn<QString>("stderrHas");
        // The data-link file is never found, so its provider line does not matter and is left
        // empty.
        QTest::newRow("data-link missing") << QStringList{QStringLiteral("--run"), QStringLiteral("fehlt.udl"), QStringLiteral("SQL")}
                                           << QString() << QStringLiteral("Datei\nfehlt.udl\nnicht vorhanden.");
        QTest::newRow("script missing") << QStringList{QStringLiteral("--run"), QStringLiteral("UDL"), QStringLiteral("fehlt.sql")}
                                        << QStringLiteral("Provider=SQLite;Data Source=x.db") << QStringLiteral("Datei\nfehlt.sql\nnicht vorhanden.");
        QTest::newRow("no connection data") << QStringList{QStringLiteral("--run"), QStringLiteral("UDL"), QStringLiteral("SQL")}
                                            << QStringLiteral("Data Source=x.db") << QStringLiteral(" enthält keine Verbindungsdaten.");
        // The connect must fail. The password in the line must still appear nowhere in the output;
        // stops() checks that for every row.
        QTest::newRow("failed connect") << QStringList{QStringLiteral("--run"), QStringLiteral("UDL"), QStringLiteral("SQL")}
                                        << QStringLiteral("Provider=PostgreSQL;Location=/nonexistent;User ID=u;Password=Geheim42")
                                        << QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden.\n");
        // The script's first batch selects from a table that does not exist, so it fails. The
        // expected text ends in two newlines because the message has empty lines after the
        // statement heading.
        QTest::newRow("failed batch") << QStringList{QStringLiteral("--run"), QStringLiteral("UDL"), QStringLiteral("SQL")}
                                      << QStringLiteral("Provider=SQLite;Data Source=x.db;Password=Geheim42")
                                      << QStringLiteral("Fehler bei SQL-Anweisung \n\n");
        // With the script missing after the data-link file, the error must name the switch that
        // takes both files.
        QTest::newRow("one file only") << QStringList{QStringLiteral("--run"), QStringLiteral("UDL")} << QStringLiteral("Provider=SQLite")
                                       << QStringLiteral("--run");
    }

    // Every row must end with exit code 1. None may log the completion line or reach the second
    // batch ("SELECT 1"), and the password "Geheim42" must never be echoed.
    void stops()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, providerLine);
        QFETCH(QString, stderrHas);
        const QString udl = writeTestFile(m_dir.filePath(QStringLiteral("s.udl")), windowsDataLink(providerLine));
        const QString sql = writeTestFile(m_dir.filePath(QStringLiteral("s.sql")), "SELECT * FROM nichtda\nGO\nSELECT 1\nGO\n");
        // replaceInStrings is case-sensitive, so the lower-case "fehlt.udl" and "fehlt.sql" stay
        // as they are.
        args.replaceInStrings(QStringLiteral("UDL"), udl).replaceInStrings(QStringLiteral("SQL"), sql);
        // The relative names in the rows are resolved from this folder, because QProcess starts
        // the child in the test's working directory. The change also stays in effect for every
        // test that runs after this one.
        QDir::setCurrent(m_dir.path());
        const Result r = run(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
        QVERIFY(!r.out.contains(QStringLiteral(" abgearbeitet.")));
        QVERIFY(!r.out.contains(QStringLiteral("SELECT 1")));
        QVERIFY(!QString(r.out + r.err).contains(QStringLiteral("Geheim42")));
    }

    // --check reads the script only: no data-link file, no connection.
    void check_data()
    {
        // The report holds the lines before the summary. The summary line starts with the script's
        // file name only, not its path.
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("report");   // without the summary line
        QTest::addColumn<QString>("summary");      // after "c.sql: "
        // The second line, lower-case "go" with spaces around it, still separates batches. Line
        // ranges use an en dash, as in "Zeilen 3–4".
        QTest::newRow("clean") << QByteArray("CREATE TABLE t (a int)\r\n  go  \r\nINSERT INTO t\nVALUES (1)\nGO\n")
                               << QStringList{QStringLiteral("Stapel 1: Zeile 1, GO in Zeile 2"),
                                              QStringLiteral("Stapel 2: Zeilen 3–4, GO in Zeile 5")}
                               << QStringLiteral("2 Stapel, 5 Zeilen; keine Auffälligkeiten.");
        QTest::newRow("lookalikes")
            << QByteArray("SELECT 1\nGO;\nGO 5\nGO\t\n\xC2\xA0GO\nGO -- Ende\nGOTO x\nGO\n")
            << QStringList{QStringLiteral("Warnung: Zeile 2: „GO;“ trennt keine Stapel (ein Semikolon nach GO); die Zeile gehört zum Stapel."),
                           QStringLiteral("Warnung: Zeile 3: „GO 5“ trennt keine Stapel (eine Zahl nach GO); die Zeile gehört zum Stapel."),
                           QStringLiteral("Warnung: Zeile 4: „GO“ trennt keine Stapel (ein Tabulator in der Zeile); die Zeile gehört zum Stapel."),
                           QStringLiteral("Warnung: Zeile 5: „GO“ trennt keine Stapel (ein geschütztes Leerzeichen in der Zeile); die Zeile gehört zum Stapel."),
                           QStringLiteral("Warnung: Zeile 6: „GO -- Ende“ trennt keine Stapel (Text nach GO); die Zeile gehört zum Stapel."),
                           QStringLiteral("Stapel 1: Zeilen 1–7, GO in Zeile 8")}
            << QStringLiteral("1 Stapel, 8 Zeilen; 5 Warnungen.");
        QTest::newRow("comment, literal, empty, after last GO")
            << QByteArray("/* Anfang\n/* innen */\nGO\nSELECT 'it''s -- kein Kommentar\nGO\nSELECT 1 -- 'kein Literal\nGO\n\n  \nGO\nGO\nSELECT 2\n")
            << QStringList{QStringLiteral("Stapel 1: Zeilen 1–2, GO in Zeile 3"),
                           QStringLiteral("Warnung: Zeile 3: GO in einem Blockkommentar, der in Zeile 1 beginnt; der Stapel wird hier trotzdem getrennt."),
                           QStringLiteral("Stapel 2: Zeile 4, GO in Zeile 5"),
                           QStringLiteral("Warnung: Zeile 5: GO in einer Zeichenkette, die in Zeile 4 beginnt; der Stapel wird hier trotzdem getrennt."),
                           QStringLiteral("Stapel 3: Zeile 6, GO in Zeile 7"),
                           QStringLiteral("Stapel 4: Zeilen 8–9, GO in Zeile 10"),
                           QStringLiteral("Warnung: Stapel 4 ist leer."),
                           QStringLiteral("Stapel 5: GO in Zeile 11"),
                           QStringLiteral("Warnung: Stapel 5 ist leer."),
                           QStringLiteral("Warnung: Zeile 12 nach dem letzten GO: wird nicht ausgeführt.")}
            << QStringLiteral("5 Stapel, 12 Zeilen; 5 Warnungen.");
        QTest::newRow("NUL and Windows-1252") << QByteArray("SELECT '\xE4'\nSELECT 1\0\nGO\n", 24)
                                              << QStringList{QStringLiteral("Warnung: Die Datei ist kein gültiges UTF-8 und wird als Windows-1252 gelesen."),
                                                             QStringLiteral("Warnung: Zeile 2, Spalte 9: ein NUL-Zeichen (Code 0); sein Stapel schlägt fehl."),
                                                             QStringLiteral("Stapel 1: Zeilen 1–2, GO in Zeile 3")}
                                              << QStringLiteral("1 Stapel, 3 Zeilen; 2 Warnungen.");
    }

    // Standard output must match exactly: the report lines, then "c.sql: " with the summary, each
    // ending in a newline. The exit code is 0 only when the summary says there is nothing to note;
    // any warning gives 1.
    void check()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, report);
        QFETCH(QString, summary);
        const Result r = run({QStringLiteral("--check"), writeTestFile(m_dir.filePath(QStringLiteral("c.sql")), script)});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, (report << QStringLiteral("c.sql: ") + summary).join(u'\n') + u'\n');
        QCOMPARE(r.exitCode, summary.endsWith(QStringLiteral("keine Auffälligkeiten.")) ? 0 : 1);
    }

    // A missing script gives exit code 1 with the message on standard error, and nothing at all on
    // standard output.
    void checkWithoutFile()
    {
        const Result r = run({QStringLiteral("--check"), m_dir.filePath(QStringLiteral("fehlt.sql"))});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("\nnicht vorhanden.")), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    // --from-line: the batches before the one holding the line are neither
    // logged nor executed; a bad value stops before anything happens.
    void fromLine_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutHas");
        QTest::addColumn<QString>("stderrHas");
        QTest::addColumn<QString>("rows");
        QTest::newRow("a GO line belongs to its batch")
            << QStringLiteral("4") << 0 << QStringLiteral("Beginn mit Stapel 2 ab Zeile 3 (ab Zeile 4); Zeilen 1–2 übersprungen.\n"
                                                          "INSERT INTO t VALUES ('b')\nGO\n")
            << QString() << QStringLiteral("b,c");
        QTest::newRow("first line") << QStringLiteral("1") << 0 << QStringLiteral("Beginn mit Stapel 1 ab Zeile 1 (ab Zeile 1).\n")
                                    << QString() << QStringLiteral("a,b,c");
        QTest::newRow("after the last GO") << QStringLiteral("7") << 0 << QStringLiteral("(ab Zeile 7); Zeilen 1–6 übersprungen.\n-- Ende\n")
                                           << QString() << QString();
        QTest::newRow("beyond the end") << QStringLiteral("8") << 1 << QString()
                                        << QStringLiteral("Die Zeile 8 liegt hinter dem Ende von ") << QString();
        QTest::newRow("zero") << QStringLiteral("0") << 1 << QString()
                              << QStringLiteral("--from-line erwartet eine Zeilennummer ab 1, nicht „0“.") << QString();
        QTest::newRow("negative") << QStringLiteral("-3") << 1 << QString()
                                  << QStringLiteral("--from-line erwartet eine Zeilennummer ab 1, nicht „-3“.") << QString();
        QTest::newRow("not a number") << QStringLiteral("zehn") << 1 << QString()
                                      << QStringLiteral("--from-line erwartet eine Zeilennummer ab 1, nicht „zehn“.") << QString();
    }

    // The table is made here, not by the script, so a run that skips the first batches still has a
    // table to insert into.
    void fromLine()
    {
        QFETCH(QString, value);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutHas);
        QFETCH(QString, stderrHas);
        QFETCH(QString, rows);
        const QString db = m_dir.filePath(QStringLiteral("from.db"));
        QFile::remove(db);
        sqlite3* h = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(db).constData(), &h), SQLITE_OK);
        QCOMPARE(sqlite3_exec(h, "CREATE TABLE t (v TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
        const Result r = run(scriptArgs(QStringLiteral("Provider=SQLite;Data Source=from.db"),
                                        "INSERT INTO t VALUES ('a')\nGO\nINSERT INTO t VALUES ('b')\nGO\n"
                                        "INSERT INTO t VALUES ('c')\nGO\n-- Ende\n")
                             << QStringLiteral("--from-line") << value);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.out.contains(stdoutHas), qPrintable(r.out));
        // When no error is expected, standard error must be completely empty, not merely free of
        // one message.
        if (stderrHas.isEmpty())
            QCOMPARE(r.err, QString());
        else
            QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
        // The 'a' insert may be logged only when the run began with batch 1, which is the only
        // case whose expected rows start with 'a'.
        QVERIFY(!r.out.contains(QStringLiteral("INSERT INTO t VALUES ('a')")) || rows.startsWith(u'a'));
        // The rows left in the table show which batches really ran. An empty expected value means
        // no insert ran at all.
        QCOMPARE(sqliteScalar(db, "SELECT group_concat(v) FROM t"), rows);
        // The completion line is checked only for runs that succeed.
        if (exitCode == 0)
            QVERIFY(r.out.contains(QStringLiteral(" abgearbeitet.")));
    }

    // --progress: the state on standard error (a line a second when it is no
    // terminal), the last one when the run has ended.
    void progress()
    {
        // An in-memory database needs no file. With 3 batches over 6 lines, the first status line
        // shows zeros before any batch, and the last one reports the totals. QProcess pipes
        // standard error, so the child never sees a terminal there.
        const Result r = run(scriptArgs(QStringLiteral("Provider=SQLite;Data Source=:memory:"),
                                        "SELECT 1\nGO\nSELECT 2\nGO\nSELECT 3\nGO\n")
                             << QStringLiteral("--progress"));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.startsWith(QStringLiteral("Stapel 0 von 3, Zeile 0 von 6, 0:00\n")), qPrintable(r.err));
        QVERIFY2(r.err.endsWith(QStringLiteral("Fertig: 3 Stapel, 6 Zeilen, 0:00\n")), qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral(" abgearbeitet.")));
    }

    // SIGINT or SIGTERM while a batch runs: the statement is cancelled at
    // the server, the run stops there and says where; an open transaction is
    // named. Also with --progress on.
    void signalCancels_data()
    {
        // The tail is compared line by line with the log that follows the last line of dashes.
        QTest::addColumn<int>("signal");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("tail");   // the log after the last dashes
        QTest::newRow("SIGINT") << int(SIGINT) << QByteArray("SELECT 1\nGO\nSELECT pg_sleep(60) -- Abbruchstapel\nGO\nSELECT 2\nGO\n")
                                << QStringList{QStringLiteral("Abgebrochen in Stapel 2, Zeile 3 von t.sql."),
                                               QStringLiteral("Fortsetzen mit diesem Stapel: ab Zeile 3 (--from-line 3)."),
                                               QStringLiteral("Verbindung getrennt zu localhost:postgres")};
        QTest::newRow("SIGTERM in a transaction")
            << int(SIGTERM) << QByteArray("BEGIN;\nCREATE TABLE abbruch_t (x int)\nGO\nSELECT pg_sleep(60) -- Abbruchstapel\nGO\nCOMMIT\nGO\n")
            << QStringList{QStringLiteral("Abgebrochen in Stapel 2, Zeile 4 von t.sql."),
                           QStringLiteral("Auf der Verbindung ist eine Transaktion offen; sie wird beim Trennen zurückgesetzt."),
                           QStringLiteral("Fortsetzen mit diesem Stapel: ab Zeile 4 (--from-line 4)."),
                           QStringLiteral("Verbindung getrennt zu localhost:postgres")};
    }

    // Runs only against a PostgreSQL server named by the environment; REQUIRE_PG handles the case
    // where none is set.
    void signalCancels()
    {
        QFETCH(int, signal);
        QFETCH(QByteArray, script);
        QFETCH(QStringList, tail);
        const PgTestServer server = PgTestServer::fromEnvironment();
        REQUIRE_PG(server, QStringLiteral("ORN_PG_SOCKET is not set"));
        QProcess p;
        QElapsedTimer t;
        t.start();
        start(p, scriptArgs(server.connectionString(), script) << QStringLiteral("--progress"));
        // The signal is sent only once the server shows a session running the marked query, so it
        // arrives while batch 2 is running.
        QVERIFY(server.sessionRunning("Abbruchstapel"));
        QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
        const Result r = finish(p, t);
        // 128 plus the signal number: 130 for SIGINT, 143 for SIGTERM.
        QCOMPARE(r.exitCode, 128 + signal);
        // Well under the 60 s sleep, so the statement was cancelled at the server rather than
        // allowed to run out.
        QVERIFY2(r.ms < 30000, qPrintable(QString::number(r.ms)));
        QStringList lines = r.out.split(u'\n');
        // Drops the empty piece that split leaves after the final newline.
        lines.removeLast();
        QCOMPARE(lines.mid(lines.lastIndexOf(QString(60, u'-')) + 1), tail);
        QVERIFY(!r.err.contains(QStringLiteral("Fehler bei SQL-Anweisung")));
        QVERIFY2(r.err.contains(QStringLiteral("Abgebrochen in Stapel 2 (Zeile ")), qPrintable(r.err));
        // Nothing of the cancelled work stays, nothing after it ran.
        QCOMPARE(scalar(server, "SELECT to_regclass('abbruch_t') IS NULL"), QStringLiteral("t"));
        // The check's own session also carries the marker text in its query, so pg_backend_pid
        // excludes it. Any other match would be a statement still running.
        QCOMPARE(scalar(server, "SELECT count(*) FROM pg_stat_activity WHERE query LIKE '%Abbruchstapel%' "
                                "AND pid <> pg_backend_pid()"), QStringLiteral("0"));
    }

    // The same for SQLite, cancelled in the process, and for SQLite through
    // ODBC, whose cancel goes another way: a statement that would never end
    // stops at the first Ctrl+C, the batch after it never runs.
    void signalCancelsSqlite_data()
    {
        // %1 is replaced with the database path in signalCancelsSqlite.
        QTest::addColumn<QString>("provider");
        QTest::newRow("SQLite") << QStringLiteral("Provider=SQLite;Data Source=%1");
        QTest::newRow("SQLite through ODBC") << QStringLiteral("Provider=MSDASQL;Driver=SQLite3 ODBC;Database=%1");
    }

    void signalCancelsSqlite()
    {
        QFETCH(QString, provider);
        // Checked for both rows, so the plain SQLite row also fails when this yields nothing.
        QVERIFY(!useLocalOdbc(m_dir.path(), false).isEmpty());
        const QString db = m_dir.filePath(QStringLiteral("abbruch.db"));
        QFile::remove(db);
        QProcess p;
        QElapsedTimer t;
        t.start();
        // The recursive query has no limit and so never ends. Batch 1 creates the table, which
        // lets the final count work, and batch 3's insert must never run.
        start(p, scriptArgs(provider.arg(db), "CREATE TABLE t (x int)\nGO\n"
                                              "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c\nGO\n"
                                              "INSERT INTO t VALUES (2)\nGO\n")
                     << QStringLiteral("--progress"));
        // Connected and started; then well inside the endless batch (a
        // progress line that is no terminal's shows once a second at most,
        // and ODBC's calls report nothing while they run).
        QVERIFY(QTest::qWaitFor([&p] { return p.readAllStandardError().contains("Stapel 0 von 3"); }, 20000));
        // Two more seconds after the first status line make sure the endless batch is running when
        // the signal arrives.
        QTest::qWait(2000);
        QCOMPARE(::kill(pid_t(p.processId()), SIGINT), 0);
        const Result r = finish(p, t);
        // 130 is 128 + SIGINT.
        QCOMPARE(r.exitCode, 130);
        QVERIFY2(r.ms < 30000, qPrintable(QString::number(r.ms)));
        QVERIFY2(r.out.contains(QStringLiteral("\nAbgebrochen in Stapel 2, Zeile 3 von t.sql.\n")), qPrintable(r.out));
        QVERIFY(!r.out.contains(QStringLiteral(" abgearbeitet.")));
        // Batch 3 never ran, so the table made by batch 1 stays empty.
        QCOMPARE(sqliteScalar(db, "SELECT count(*) FROM t"), QStringLiteral("0"));
    }

    // The next batch is made ready while the server works on the current
    // one, but never sent before that one has succeeded: a batch that fails
    // late (after a pause of the server's) stops the run, and the batch after
    // it never reaches the server. So also with every report switched on.
    void failedBatchStopsBeforeTheNext_data()
    {
        // The same failure is checked with no switches and with both report switches, since those
        // change what is written between batches.
        QTest::addColumn<QStringList>("switches");
        QTest::newRow("plain") << QStringList{};
        QTest::newRow("messages and progress") << QStringList{QStringLiteral("--messages"), QStringLiteral("--progress")};
    }

    // The table is dropped first, so one left by an earlier run cannot make batch 1 fail.
    void failedBatchStopsBeforeTheNext()
    {
        QFETCH(QStringList, switches);
        const PgTestServer server = PgTestServer::fromEnvironment();
        REQUIRE_PG(server, QStringLiteral("ORN_PG_SOCKET is not set"));
        scalar(server, "DROP TABLE IF EXISTS folge_t");
        const Result r = run(scriptArgs(server.connectionString(),
                                        "CREATE TABLE folge_t (x int)\nGO\nINSERT INTO folge_t VALUES (1)\nGO\n"
                                        "SELECT pg_sleep(0.3);\nSELECT 1/0 -- Fehlerstapel\nGO\n"
                                        "INSERT INTO folge_t VALUES (2)\nGO\nINSERT INTO folge_t VALUES (3)\nGO\n")
                             << switches);
        // The rows are read before the table is dropped. "1" means only batch 2's insert ran and
        // batch 4 never reached the server.
        const QString rows = scalar(server, "SELECT string_agg(x::text, ',' ORDER BY x) FROM folge_t");
        scalar(server, "DROP TABLE folge_t");
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(rows, QStringLiteral("1"));
        QVERIFY2(r.err.contains(QStringLiteral("Fehler bei SQL-Anweisung \n\n")), qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("-- Fehlerstapel\nGO\n") + QString(60, u'-')
                                + QStringLiteral("\nFehler in Stapel 3, Zeilen 5–6 von t.sql.\n")), qPrintable(r.out));
        QVERIFY(!r.out.contains(QStringLiteral("VALUES (2)")));
        QVERIFY(!r.out.contains(QStringLiteral(" abgearbeitet.")));
    }

    // --messages: notices and rows changed after each batch's lines.
    void messages()
    {
        // The temporary table lasts only as long as the child's session, so nothing needs dropping
        // afterwards.
        const PgTestServer server = PgTestServer::fromEnvironment();
        REQUIRE_PG(server, QStringLiteral("ORN_PG_SOCKET is not set"));
        const Result r = run(scriptArgs(server.connectionString(),
                                        "CREATE TEMP TABLE m (x int);\nINSERT INTO m VALUES (1), (2), (3)\nGO\n"
                                        "UPDATE m SET x = 0 WHERE x = 1\nGO\n"
                                        "DO $$BEGIN RAISE NOTICE 'Hallo %', 'Welt'; END$$\nGO\n")
                             << QStringLiteral("--messages"));
        QCOMPARE(r.exitCode, 0);
        const QString dashes(60, u'-');
        // The insert of three rows must report "3 Zeilen", and the UPDATE that matches one row
        // must report the singular "1 Zeile".
        QVERIFY2(r.out.contains(QStringLiteral("VALUES (1), (2), (3)\nGO\n") + dashes + QStringLiteral("\n3 Zeilen betroffen.\nUPDATE")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("x = 1\nGO\n") + dashes + QStringLiteral("\n1 Zeile betroffen.\nDO $$")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("END$$\nGO\n") + dashes + QStringLiteral("\nMeldung: NOTICE: Hallo Welt\n")), qPrintable(r.out));
    }

    // A second Ctrl+C ends the process at once, also where the first cannot
    // reach a server yet (a connect that gets no answer).
    void secondInterruptEndsAtOnce()
    {
        // A socket that takes connections (the kernel does) and never answers.
        const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(silent >= 0);
        const auto closeSilent = qScopeGuard([silent] { ::close(silent); });
        // Zero-initialised, so sin_port is 0 and bind takes any free port. getsockname then reads
        // back the port chosen.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QCOMPARE(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The kernel completes incoming connects into the backlog, and the socket is never
        // accepted, so the client's connect succeeds but the server never answers.
        QCOMPARE(::listen(silent, 4), 0);
        QCOMPARE(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
        QProcess p;
        QElapsedTimer t;
        t.start();
        start(p, scriptArgs(QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1,%1;User ID=u;Initial Catalog=d")
                                .arg(ntohs(address.sin_port)),
                            "SELECT 1\nGO\n"));
        QVERIFY(p.waitForStarted());
        // One second lets the child reach its connect. The 200 ms before the second SIGINT
        // separates the two signals.
        QTest::qWait(1000);
        QCOMPARE(::kill(pid_t(p.processId()), SIGINT), 0);
        QTest::qWait(200);
        QCOMPARE(::kill(pid_t(p.processId()), SIGINT), 0);
        const Result r = finish(p, t);
        QCOMPARE(r.exitCode, 130);
        // The limit is far below what a wait for the silent server could take, so the second
        // signal must have ended the process at once.
        QVERIFY2(r.ms < 10000, qPrintable(QString::number(r.ms)));
        QVERIFY2(r.err.contains(QStringLiteral("sofort beendet")), qPrintable(r.err));
    }

    // "--run ... | head -c 1": once the reader has gone, the run stops
    // before its next batch and says why on standard error, instead of
    // being killed by SIGPIPE without a word. A loss noticed only after the
    // last batch is told the same way.
    void closedOutput_data()
    {
        // Each batch is noteLines comment lines of 300 "x" plus one insert. The second row writes
        // 1000 × 304 = 304,000 bytes of log for its single batch.
        QTest::addColumn<int>("batches");
        QTest::addColumn<int>("noteLines");   // comment lines in each batch
        QTest::addColumn<bool>("stopped");
        // Enough log for several pieces of output, in many batches.
        QTest::newRow("stops between batches") << 20000 << 1 << true;
        // More than a pipe holds, all written at the end.
        QTest::newRow("noticed at the end") << 1 << 1000 << false;
    }

    void closedOutput()
    {
        QFETCH(int, batches);
        QFETCH(int, noteLines);
        QFETCH(bool, stopped);
        const QString db = m_dir.filePath(QStringLiteral("pipe.db"));
        QFile::remove(db);
        // synchronous OFF stops SQLite from syncing to disk on each commit, which keeps 20,000
        // single-insert batches fast.
        QByteArray script("PRAGMA synchronous = OFF\nGO\nCREATE TABLE t (v TEXT)\nGO\n");
        QByteArray batch;
        for (int i = 0; i < noteLines; ++i)
            batch += "-- " + QByteArray(300, 'x') + "\n";
        batch += "INSERT INTO t VALUES ('x')\nGO\n";
        for (int i = 0; i < batches; ++i)
            script += batch;
        QProcess head;
        QProcess p;
        // The child's standard output goes into head's standard input. "head -c 1" reads one byte
        // and exits, which closes the reading end.
        p.setStandardOutputProcess(&head);
        head.start(QStringLiteral("head"), {QStringLiteral("-c"), QStringLiteral("1")});
        QElapsedTimer t;
        t.start();
        start(p, scriptArgs(QStringLiteral("Provider=SQLite;Data Source=pipe.db"), script));
        const Result r = finish(p, t);
        QVERIFY(head.waitForFinished());
        QCOMPARE(r.exitCode, 1);
        const QString told = QStringLiteral("Das Protokoll kann nicht auf die Standardausgabe geschrieben werden: "
                                            "Der Empfänger hat die Ausgabe geschlossen.\n");
        // A run stopped between batches adds a second line saying the script will not continue. A
        // loss noticed after the last batch prints only the first line.
        QCOMPARE(r.err, stopped ? told + QStringLiteral("Das Skript wird nicht weiter ausgeführt.\n") : told);
        bool counted = false;
        const int rows = sqliteScalar(db, "SELECT count(*) FROM t").toInt(&counted);
        QVERIFY(counted);
        // A stopped run inserted some rows but not all of them. When the loss is noticed at the
        // end, the single batch has already inserted its row.
        if (stopped)
            QVERIFY2(rows > 0 && rows < batches, qPrintable(QString::number(rows)));
        else
            QCOMPARE(rows, batches);
    }

    void lostConnection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("exitCode");
        // Stopping the server and killing the backend must end with different exit codes, 2 and 3.
        QTest::newRow("server stopped") << QStringLiteral("stop") << 2;
        QTest::newRow("backend killed") << QStringLiteral("kill") << 3;
    }

    void lostConnection()
    {
        QFETCH(QString, how);
        QFETCH(int, exitCode);
        // A server of its own, in a fresh temporary folder, so it can be stopped or have its
        // backend killed without touching any other server.
        QTemporaryDir pgDir(QDir::tempPath() + QStringLiteral("/orn-pg-XXXXXX"));
        QString error;
        const PgTestServer server = PgTestServer::start(pgDir.path(), &error);
        REQUIRE_PG(server, error);

        const QString line = QStringLiteral("Provider=PostgreSQL;Location=%1;Data Source=localhost,%2;User ID=%3;"
                                            "Password=Geheim42;Initial Catalog=postgres")
                                 .arg(server.socket, server.port, server.user);
        QProcess p;
        QElapsedTimer t;
        t.start();
        start(p, scriptArgs(line, "SELECT 1\nGO\nSELECT pg_sleep(60) -- Wartestapel\nGO\nSELECT 2\nGO\n"));
        // The pid of the server backend running the sleep. It is used both as the wait for batch 2
        // and as the target of SIGKILL.
        const int pid = server.sessionRunning("pg_sleep(60)");
        QVERIFY(pid);
        if (how == QLatin1String("stop"))
            QVERIFY(PgTestServer::stop(pgDir.path(), QStringLiteral("fast")));
        else
            QCOMPARE(::kill(pid, SIGKILL), 0);
        const Result r = finish(p, t);
        // Stops the server in either case. After a backend kill it would otherwise keep running
        // past the test.
        PgTestServer::stop(pgDir.path(), QStringLiteral("immediate"));

        QCOMPARE(r.exitCode, exitCode);
        // Ended by the loss, not by the sleep running out.
        QVERIFY2(r.ms < 45000, qPrintable(QString::number(r.ms)));
        // Standard error must begin with the loss, contain the batch that was running, and end by
        // saying the program stops.
        QVERIFY2(r.err.startsWith(QStringLiteral("Es besteht keine Verbindung zur Datenbank mehr.\n\n")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("\nSELECT pg_sleep(60) -- Wartestapel\n")), qPrintable(r.err));
        QVERIFY(r.err.endsWith(QStringLiteral("\n\nDas Programm wird beendet.\n")));
        QVERIFY(r.out.startsWith(QStringLiteral("Verbunden mit ")));
        QVERIFY(r.out.contains(QStringLiteral("SELECT pg_sleep(60) -- Wartestapel\nGO\n")));
        QVERIFY(!r.out.contains(QStringLiteral("SELECT 2")));
        QVERIFY(!r.out.contains(QStringLiteral(" abgearbeitet.")));
        // The password from the data-link line must not appear in either stream.
        QVERIFY(!QString(r.out + r.err).contains(QStringLiteral("Geheim42")));
    }
};

// The test process itself needs no GUI application object, which matches children run without a
// display.
QTEST_GUILESS_MAIN(tst_HeadlessRun)
#include "tst_HeadlessRun.moc"
