// The built program in headless mode: what it prints, its exit codes, and a
// PostgreSQL server that goes away while a batch runs.
#include "PgTestServer.h"
#include "DataLinkFiles.h"
#include <QElapsedTimer>
#include <QtTest>
#include <csignal>

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
    qint64 ms = 0;
};

} // namespace

class tst_HeadlessRun : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_home;

    void start(QProcess& p, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No display, and a home of its own: nothing of the user's is touched.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ORN_PROGRAM), args);
    }

    static Result finish(QProcess& p, const QElapsedTimer& t)
    {
        Result r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        r.ms = t.elapsed();
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    Result run(const QStringList& args)
    {
        QProcess p;
        QElapsedTimer t;
        t.start();
        start(p, args);
        return finish(p, t);
    }

    QStringList scriptArgs(const QString& providerLine, const QByteArray& script)
    {
        return {QStringLiteral("--run"), writeTestFile(m_dir.filePath(QStringLiteral("t.udl")), windowsDataLink(providerLine)),
                writeTestFile(m_dir.filePath(QStringLiteral("t.sql")), script)};
    }


private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_home.isValid());
    }

    void runsToTheEnd()
    {
        QFile::remove(m_dir.filePath(QStringLiteral("ok.db")));
        // The window's switches may stand among the file names.
        const Result r = run(scriptArgs(QStringLiteral("Provider=SQLite;Data Source=ok.db"),
                                        "CREATE TABLE t (v TEXT)\nGO\nINSERT INTO t VALUES ('\xC3\xA4')\nGO\n")
                             << QStringLiteral("/Systemdatum=01.02.2019"));
        const QString sql = m_dir.filePath(QStringLiteral("t.sql"));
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
        QVERIFY2(!it.hasNext(), qPrintable(it.hasNext() ? it.next() : QString()));
    }

    void stops_data()
    {
        QTest::addColumn<QStringList>("args");     // "UDL" and "SQL" stand for the prepared files
        QTest::addColumn<QString>("providerLine");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("data-link missing") << QStringList{QStringLiteral("--run"), QStringLiteral("fehlt.udl"), QStringLiteral("SQL")}
                                           << QString() << QStringLiteral("Datei\nfehlt.udl\nnicht vorhanden.");
        QTest::newRow("script missing") << QStringList{QStringLiteral("--run"), QStringLiteral("UDL"), QStringLiteral("fehlt.sql")}
                                        << QStringLiteral("Provider=SQLite;Data Source=x.db") << QStringLiteral("Datei\nfehlt.sql\nnicht vorhanden.");
        QTest::newRow("no connection data") << QStringList{QStringLiteral("--run"), QStringLiteral("UDL"), QStringLiteral("SQL")}
                                            << QStringLiteral("Data Source=x.db") << QStringLiteral(" enthält keine Verbindungsdaten.");
        QTest::newRow("failed connect") << QStringList{QStringLiteral("--run"), QStringLiteral("UDL"), QStringLiteral("SQL")}
                                        << QStringLiteral("Provider=PostgreSQL;Location=/nonexistent;User ID=u;Password=Geheim42")
                                        << QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden.\n");
        QTest::newRow("failed batch") << QStringList{QStringLiteral("--run"), QStringLiteral("UDL"), QStringLiteral("SQL")}
                                      << QStringLiteral("Provider=SQLite;Data Source=x.db;Password=Geheim42")
                                      << QStringLiteral("Fehler bei SQL-Anweisung \n\n");
        QTest::newRow("one file only") << QStringList{QStringLiteral("--run"), QStringLiteral("UDL")} << QStringLiteral("Provider=SQLite")
                                       << QStringLiteral("--run");
    }

    void stops()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, providerLine);
        QFETCH(QString, stderrHas);
        const QString udl = writeTestFile(m_dir.filePath(QStringLiteral("s.udl")), windowsDataLink(providerLine));
        const QString sql = writeTestFile(m_dir.filePath(QStringLiteral("s.sql")), "SELECT * FROM nichtda\nGO\nSELECT 1\nGO\n");
        args.replaceInStrings(QStringLiteral("UDL"), udl).replaceInStrings(QStringLiteral("SQL"), sql);
        QDir::setCurrent(m_dir.path());
        const Result r = run(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
        QVERIFY(!r.out.contains(QStringLiteral(" abgearbeitet.")));
        QVERIFY(!r.out.contains(QStringLiteral("SELECT 1")));
        QVERIFY(!QString(r.out + r.err).contains(QStringLiteral("Geheim42")));
    }

    void lostConnection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("server stopped") << QStringLiteral("stop") << 2;
        QTest::newRow("backend killed") << QStringLiteral("kill") << 3;
    }

    void lostConnection()
    {
        QFETCH(QString, how);
        QFETCH(int, exitCode);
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
        const int pid = server.sessionRunning("pg_sleep(60)");
        QVERIFY(pid);
        if (how == QLatin1String("stop"))
            QVERIFY(PgTestServer::stop(pgDir.path(), QStringLiteral("fast")));
        else
            QCOMPARE(::kill(pid, SIGKILL), 0);
        const Result r = finish(p, t);
        PgTestServer::stop(pgDir.path(), QStringLiteral("immediate"));

        QCOMPARE(r.exitCode, exitCode);
        // Ended by the loss, not by the sleep running out.
        QVERIFY2(r.ms < 45000, qPrintable(QString::number(r.ms)));
        QVERIFY2(r.err.startsWith(QStringLiteral("Es besteht keine Verbindung zur Datenbank mehr.\n\n")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("\nSELECT pg_sleep(60) -- Wartestapel\n")), qPrintable(r.err));
        QVERIFY(r.err.endsWith(QStringLiteral("\n\nDas Programm wird beendet.\n")));
        QVERIFY(r.out.startsWith(QStringLiteral("Verbunden mit ")));
        QVERIFY(r.out.contains(QStringLiteral("SELECT pg_sleep(60) -- Wartestapel\nGO\n")));
        QVERIFY(!r.out.contains(QStringLiteral("SELECT 2")));
        QVERIFY(!r.out.contains(QStringLiteral(" abgearbeitet.")));
        QVERIFY(!QString(r.out + r.err).contains(QStringLiteral("Geheim42")));
    }
};

QTEST_GUILESS_MAIN(tst_HeadlessRun)
#include "tst_HeadlessRun.moc"
