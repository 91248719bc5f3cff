// The connection component over unixODBC, with the machine's SQLite,
// PostgreSQL and FreeTDS drivers registered in a test-local odbcinst.ini.
#include "AdoTest.h"
#include "PgTestServer.h"
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <thread>

using namespace platform;


// Each test opens a TADOConnection through the ODBC provider. The fields are shared by all slots:
// a temporary folder for databases and DSN files, the driver folder found at start-up, and two
// PostgreSQL servers. Tests that need a server skip through REQUIRE_PG when it is not available.
class tst_ADOOdbc : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // initTestCase fills this once. The refusal rows build the SQLite driver's library path from
    // it.
    QString m_drivers;   // the folder of the machine's ODBC driver libraries
    // The server is taken from the environment; when the socket variable is unset, REQUIRE_PG
    // skips the PostgreSQL tests.
    PgTestServer m_pg = PgTestServer::fromEnvironment();
    // This server is started only by the killed-backend test, so killing one of its processes
    // cannot disturb the shared server.
    PrivatePgServer m_private;

    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Servername receives the socket folder, not a host name, which the postgresDriver test reads
    // back as the server name. Any extra keys are appended verbatim after "User ID=…;", so they
    // must be written as "Key=value;" pairs.
    QString pgOdbc(const QString& extra = QString()) const
    {
        return QStringLiteral("Provider=MSDASQL;Driver=PostgreSQL Unicode;Servername=%1;Port=%2;Database=postgres;"
                              "User ID=%3;%4")
            .arg(m_pg.socket, m_pg.port, m_pg.user, extra);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // This must run before any slot, because every connection here resolves driver and DSN
        // names through the test-local setup it returns.
        m_drivers = useLocalOdbc(m_dir.path(), false);
    }

    void msdasqlWithDriver()
    {
        TADOConnection con;
        const QString db = file(QStringLiteral("drv.db"));
        // The version suffix ".1" on the provider name is accepted just like plain MSDASQL.
        con.ConnectionString = QStringLiteral("Provider=MSDASQL.1;Driver=SQLite3 ODBC;Database=") + db;
        con.Open();
        // The batch starts with a CREATE, which is the only kind of batch this driver runs whole,
        // and the statements are separated by CRLF line ends. Both inserts land, so reading the
        // file directly afterwards gives 1 + 2 = 3.
        execute(con, QStringLiteral("CREATE TABLE t (x INTEGER);\r\nINSERT INTO t VALUES (1);\r\n"
                                    "INSERT INTO t VALUES (2);"));
        QCOMPARE(sqliteScalar(db, "SELECT sum(x) FROM t"), QStringLiteral("3"));
        // This driver names the database file as its server and database.
        QCOMPARE(con.Property(QStringLiteral("Server Name")).toString(), db);
        QCOMPARE(con.DefaultDatabase(), db);
    }

    void msdasqlWithDsn()
    {
        TADOConnection con;
        // There is no Driver key here, so "Data Source" names a DSN from the test-local setup; the
        // check below shows it points at dsn.db.
        con.ConnectionString = QStringLiteral("Provider=MSDASQL;Data Source=Lager");
        con.Open();
        execute(con, QStringLiteral("CREATE TABLE d (x INTEGER); INSERT INTO d VALUES (7);"));
        QCOMPARE(sqliteScalar(file(QStringLiteral("dsn.db")), "SELECT x FROM d"), QStringLiteral("7"));
    }

    // The statements before the failing one stay, as SQLite commits each.
    // This driver cannot mix a query with other statements in one batch.
    void driverMessageReachesTheError_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kept");
        QTest::newRow("later statement") << QStringLiteral("CREATE TABLE f (x); INSERT INTO e VALUES (1); "
                                                           "INSERT INTO fehlt VALUES (2); INSERT INTO e VALUES (3)")
                                         << QStringLiteral("[SQLite]no such table: fehlt (1)") << QStringLiteral("1");
        // The driver runs a batch only when it starts with a definition.
        QTest::newRow("batch of inserts") << QStringLiteral("INSERT INTO e VALUES (1); INSERT INTO e VALUES (2)")
                                          << QStringLiteral("[SQLite]only one SQL statement allowed") << QString();
        QTest::newRow("query in a batch") << QStringLiteral("SELECT 1; SELECT 2")
                                          << QStringLiteral("[SQLite]only one SQL statement allowed") << QString();
    }

    void driverMessageReachesTheError()
    {
        QFETCH(QString, batch);
        QFETCH(QString, message);
        QFETCH(QString, kept);
        TADOConnection con;
        const QString db = file(QStringLiteral("err.db"));
        // All data rows share err.db in the same folder, so it is removed first; each row then
        // starts with an empty table e.
        QFile::remove(db);
        con.ConnectionString = QStringLiteral("Provider=MSDASQL;Driver=SQLite3 ODBC;Database=") + db;
        con.Open();
        execute(con, QStringLiteral("CREATE TABLE e (x INTEGER)"));
        // errorOf runs the lambda and yields the error text it raised, so the whole message,
        // including the driver's "[SQLite]" prefix, is compared.
        QCOMPARE(errorOf([&] { execute(con, batch); }), message);
        // In "later statement", CREATE f and the first INSERT are committed, the insert into fehlt
        // fails, and the value 3 is never inserted, so "1" remains. In the refused batches nothing
        // was inserted, so the expected value is an empty string.
        QCOMPARE(sqliteScalar(db, "SELECT group_concat(x) FROM e"), kept);
        // A statement error must leave the connection open.
        QVERIFY(con.Connected());
    }

    void postgresDriver()
    {
        REQUIRE_PG(m_pg, QStringLiteral("ORN_PG_SOCKET is not set"));
        TADOConnection con;
        con.ConnectionString = pgOdbc();
        con.Open();
        // This driver names the host (here the socket folder) it was given.
        QCOMPARE(con.Property(QStringLiteral("Server Name")).toString(), m_pg.socket);
        QCOMPARE(con.DefaultDatabase(), QStringLiteral("postgres"));
        // A batch containing several results and a NOTICE must not raise an error.
        execute(con, QStringLiteral("SELECT 1; DO $$BEGIN RAISE NOTICE 'Hinweis'; END$$; SELECT 2"));
        // The message joins the server's text and the driver's own text with ";\n". The first two
        // SELECTs have already run when 1/0 fails, and SELECT 3 never runs.
        QCOMPARE(errorOf([&] { execute(con, QStringLiteral("SELECT 1; SELECT 2; SELECT 1/0; SELECT 3")); }),
                 QStringLiteral("ERROR: division by zero;\nError while executing the query"));
        // The third argument is the command timeout. With a value of 1, the three-second sleep is
        // cut off by the server's statement timeout.
        QCOMPARE(errorOf([&] { execute(con, QStringLiteral("SELECT pg_sleep(3)"), 1); }),
                 QStringLiteral("ERROR: canceling statement due to statement timeout;\nError while executing the query"));
        // A timeout of 0 lifts the limit again. The 1.5-second sleep would fail if the previous
        // limit of 1 were still in force.
        execute(con, QStringLiteral("SELECT pg_sleep(1.5)"), 0);
    }

    // The driver passes the server's 57P01 on.
    void postgresDriverTerminated()
    {
        REQUIRE_PG(m_pg, QStringLiteral("ORN_PG_SOCKET is not set"));
        TADOConnection con;
        con.ConnectionString = pgOdbc();
        con.Open();
        // failureOf yields the raised error object, or an empty result if nothing was raised,
        // hence the QVERIFY below before it is dereferenced.
        const auto e = failureOf([&] { execute(con, QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())")); });
        QVERIFY(e);
        QCOMPARE(e->Message(), QStringLiteral("FATAL: terminating connection due to administrator command;\n"
                                              "The connection has been lost"));
        // The session ended on the server's side, which is classed as ServerShutdown rather than
        // as a broken link.
        QCOMPARE(e->Loss(), ConnectionLoss::ServerShutdown);
        QVERIFY(!con.Connected());
    }

    // The driver reports a killed server process as 08S01.
    void postgresDriverKilledBackend()
    {
        // start returns a reason text; REQUIRE_PG uses that text to skip the test when the private
        // server did not come up.
        const QString why = m_private.start();
        REQUIRE_PG(m_private.server, why);
        const PgTestServer& pg = m_private.server;
        TADOConnection con;
        // UID is used here instead of "User ID"; the component accepts both spellings.
        con.ConnectionString = QStringLiteral("Provider=MSDASQL;Driver=PostgreSQL Unicode;Servername=%1;Port=%2;"
                                              "Database=postgres;UID=%3").arg(pg.socket, pg.port, pg.user);
        con.Open();
        // interrupted is given a tag and a callback that receives a process id; here the callback
        // kills that process with SIGKILL, so the socket closes with no error reply from the
        // server.
        const auto e = interrupted(con, pg, "ado-odbc-kill", [](int pid) { ::kill(pid, SIGKILL); });
        QVERIFY(e);
        // Only the start of the message is fixed, because the text that follows it may vary; it is
        // printed if the check fails.
        QVERIFY2(e->Message().startsWith(QLatin1String("server closed the connection unexpectedly")),
                 qPrintable(e->Message()));
        QCOMPARE(e->Loss(), ConnectionLoss::LinkBroken);
        QVERIFY(!con.Connected());
    }

    void passwordNeverInTheError()
    {
        TADOConnection con;
        // No server exists at that socket folder, so Open fails. The password is the same text as
        // the folder name, so the folder name appearing in the error would also expose the
        // password.
        con.ConnectionString = QStringLiteral("Provider=MSDASQL;Driver=PostgreSQL Unicode;Servername=/nonexistent-odbc;"
                                              "Database=x;UID=x;Password=nonexistent-odbc");
        const QString message = errorOf([&] { con.Open(); });
        QVERIFY2(message.contains(QLatin1String("/***/.s.PGSQL")), qPrintable(message));
        QVERIFY(!message.contains(QLatin1String("nonexistent-odbc")));
        QVERIFY(!con.Connected());
    }

    // A data-link file cannot make the driver manager or a driver load a
    // library of its choosing. Each string below names the SQLite driver's
    // own library by path, which the manager would load and connect with,
    // creating the database file; or it names a key that loads or writes a
    // file. Each is refused before anything is loaded or written.
    void libraryByPathIsRefused_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("message");
        // This is the real library of the installed SQLite driver; loading it by path would
        // succeed and create geladen.db.
        const QString lib = m_drivers + QStringLiteral("/libsqlite3odbc.so");
        const QString db = file(QStringLiteral("geladen.db"));
        const QString only = QStringLiteral("eine Datenverknüpfungsdatei verwendet über ODBC nur installierte Treiber "
                                            "und Datenquellen");
        const QString installed = QStringLiteral(" (installiert: \"SQLite3 ODBC\", \"PostgreSQL Unicode\").");
        // %1 is the key, %2 is either empty or the Extended Properties suffix, and %3 is the
        // offending value; the list of installed drivers follows.
        const QString path = QStringLiteral("Der Wert von \"%1\"%2 ist ein Pfad (%3): ") + only + installed;
        const QString key = QStringLiteral("Der Schlüssel \"%1\"%2 ist nicht erlaubt: ") + only + QLatin1Char('.');
        const QString ext = QStringLiteral(" in \"Extended Properties\"");

        // The file DSN names the driver by library path and is used by the two FILEDSN rows. The
        // key is refused before the file is ever read.
        QFile dsn(file(QStringLiteral("bibliothek.dsn")));
        QVERIFY(dsn.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dsn.write(QStringLiteral("[ODBC]\nDRIVER=%1\nDatabase=%2\n").arg(lib, db).toUtf8());
        dsn.close();

        QTest::newRow("driver path")
            << QStringLiteral("Provider=MSDASQL;Driver=%1;Database=%2").arg(lib, db) << path.arg(u"DRIVER", QString(), lib);
        QTest::newRow("driver path in braces")
            << QStringLiteral("Provider=MSDASQL;Driver={%1};Database=%2").arg(lib, db) << path.arg(u"DRIVER", QString(), lib);
        // Keys inside Extended Properties are checked just like top-level ones; the error names
        // where the key was found.
        QTest::newRow("driver path in Extended Properties")
            << QStringLiteral("Provider=MSDASQL;Extended Properties=\"DRIVER={%1};Database=%2\"").arg(lib, db)
            << path.arg(u"DRIVER", ext, lib);
        // A bare library name is not a path. It is refused because it matches no installed driver
        // name, and the message lists the names that would be accepted.
        QTest::newRow("library name without path")
            << QStringLiteral("Provider=MSDASQL;Driver=libsqlite3odbc.so;Database=%1").arg(db)
            << QStringLiteral("Der ODBC-Treiber \"libsqlite3odbc.so\" (Schlüssel \"DRIVER\") ist nicht installiert") + installed;
        QTest::newRow("FILEDSN")
            << QStringLiteral("Provider=MSDASQL;FILEDSN=%1").arg(dsn.fileName()) << key.arg(u"FILEDSN", QString());
        QTest::newRow("FILEDSN in Extended Properties")
            << QStringLiteral("Provider=MSDASQL;Extended Properties=\"FileDSN=%1\"").arg(dsn.fileName())
            << key.arg(u"FILEDSN", ext);
        QTest::newRow("SAVEFILE")
            << QStringLiteral("Provider=MSDASQL;Driver=SQLite3 ODBC;Database=%1;SAVEFILE=%2").arg(db, file(QStringLiteral("gespeichert.dsn")))
            << key.arg(u"SAVEFILE", QString());
        // The key is reported as DMCONNATTR, in upper case, even though it is written as
        // DMConnAttr in Extended Properties.
        QTest::newRow("driver manager attributes")
            << QStringLiteral("Provider=MSDASQL;Driver=SQLite3 ODBC;Database=%1;Extended Properties=\"DMConnAttr={[106]=%2}\"").arg(db, lib)
            << key.arg(u"DMCONNATTR", ext);
        QTest::newRow("SQLite extension")
            << QStringLiteral("Provider=MSDASQL;Driver=SQLite3 ODBC;Database=%1;LoadExt=%2").arg(db, lib)
            << key.arg(u"LOADEXT", QString());
        // The SQLite driver appends its trace to the file named, any file the user may write.
        QTest::newRow("SQLite trace file")
            << QStringLiteral("Provider=MSDASQL;Driver=SQLite3 ODBC;Database=%1;Tracefile=%2").arg(db, file(QStringLiteral("spur.log")))
            << key.arg(u"TRACEFILE", QString());
        // The SQLite driver reads its keys without regard to braces.
        QTest::newRow("SQLite extension inside a braced value")
            << QStringLiteral("Provider=MSDASQL;Driver=SQLite3 ODBC;Database=%1;Extended Properties=\"PWD={x;LoadExt=%2}\"").arg(db, lib)
            << QStringLiteral("Der Wert von \"PWD\" enthält den Schlüssel \"LOADEXT\", der nicht erlaubt ist: ") + only + QLatin1Char('.');
        // The driver manager cuts U+013B to its low byte, ";".
        QTest::newRow("key smuggled in by a wide character")
            << QStringLiteral("Provider=MSDASQL;Driver=SQLite3 ODBC;Database=%1;PWD=x\u013BDRIVER=%2").arg(db, lib)
            << QStringLiteral("Der Schlüssel \"PWD\" enthält Zeichen, die der ODBC-Treibermanager anders liest als "
                              "geschrieben (ein NUL-Zeichen oder ein Zeichen, dessen unteres Byte \";\", \"=\", \"{\" "
                              "oder \"}\" ist); die Verbindung wird nicht hergestellt.");
    }

    // Every row must fail in Open itself, with none of its side effects left behind.
    void libraryByPathIsRefused()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, message);
        TADOConnection con;
        con.ConnectionString = connectionString;
        // The exact message is compared, so a different refusal reason than the one expected also
        // fails the row.
        QCOMPARE(errorOf([&] { con.Open(); }), message);
        QVERIFY(!con.Connected());
        // A successful load of the SQLite driver by path would have created this database file.
        QVERIFY(!QFile::exists(file(QStringLiteral("geladen.db"))));
        // This is the file that SAVEFILE would have written.
        QVERIFY(!QFile::exists(file(QStringLiteral("gespeichert.dsn"))));
        // This is the trace file that Tracefile would have appended to.
        QVERIFY(!QFile::exists(file(QStringLiteral("spur.log"))));
    }

    // An installed driver is found in any letter case and in braces, as
    // connection strings written for Windows name it.
    void installedDriverByName_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("as listed") << QStringLiteral("SQLite3 ODBC");
        QTest::newRow("other case") << QStringLiteral("sqlite3 odbc");
        // The braces are stripped before the installed name is looked up.
        QTest::newRow("braces") << QStringLiteral("{SQLite3 ODBC}");
    }

    void installedDriverByName()
    {
        QFETCH(QString, driver);
        TADOConnection con;
        const QString db = file(QStringLiteral("name.db"));
        // Database is given in braces inside Extended Properties, so the path reaches the driver
        // even when it contains special characters.
        con.ConnectionString = QStringLiteral("Provider=MSDASQL;Driver=%1;Extended Properties=\"Database={%2}\"").arg(driver, db);
        con.Open();
        // All three rows share name.db, so the table is created only if it does not exist yet. A
        // count of 0 shows that the table was created in the right file and nothing more was done.
        execute(con, QStringLiteral("CREATE TABLE IF NOT EXISTS n (x INTEGER)"));
        QCOMPARE(sqliteScalar(db, "SELECT count(*) FROM n"), QStringLiteral("0"));
    }

    // SQLCancel from another thread through the PostgreSQL driver; the
    // driver's informational messages and row counts.
    void postgresDriverCancelAndMessages()
    {
        REQUIRE_PG(m_pg, QStringLiteral("ORN_PG_SOCKET is not set"));
        TADOConnection con;
        con.ConnectionString = pgOdbc();
        con.Open();
        // The thread waits until the server shows a session running the marked statement, then
        // cancels it. Cancelling any earlier would miss the statement; the comment text in the SQL
        // makes that statement unique among the server's sessions.
        std::thread canceller([&] {
            m_pg.sessionRunning("pg_sleep(30) -- odbc_cancel");
            con.Cancel();
        });
        const auto e = failureOf([&] { execute(con, QStringLiteral("SELECT pg_sleep(30) -- odbc_cancel")); });
        // The thread is joined before the checks, because it uses con and m_pg by reference.
        canceller.join();
        QVERIFY(e);
        QVERIFY(e->Cancelled());
        // Through ODBC the transaction state is not known, so InTransaction reports no value at
        // all, not false.
        QCOMPARE(con.InTransaction(), std::nullopt);
        // Without this reset, later batches fail at once, as the PostgreSQL test shows.
        con.ResetCancel();
        con.CollectMessages = true;
        execute(con, QStringLiteral("CREATE TEMP TABLE o (x int); INSERT INTO o VALUES (1), (2);"
                                    "DO $$BEGIN RAISE NOTICE 'Hallo ODBC'; END$$"));
        // Only the INSERT of two rows produces a row count; the CREATE and the DO block add
        // nothing, which gives 2.
        QCOMPARE(con.LastMessages().rowsAffected, 2);
        QVERIFY2(con.LastMessages().lines.join(u'|').contains(QStringLiteral("Hallo ODBC")),
                 qPrintable(con.LastMessages().lines.join(u'|')));
    }

    void sqlServerWithoutDriver()
    {
        TADOConnection con;
        con.ConnectionString = QStringLiteral("Provider=SQLOLEDB.1;Data Source=SRV01\\SQLEXPRESS;Password=x");
        // The expected message names both the SQL Server driver and FreeTDS as drivers missing
        // from odbcinst, so Open fails before any connection is attempted.
        QCOMPARE(errorOf([&] { con.Open(); }),
                 QStringLiteral("Für den Provider SQLOLEDB ist kein ODBC-Treiber für SQL Server installiert: weder "
                                "\"ODBC Driver … for SQL Server\" noch \"FreeTDS\" ist in odbcinst eingetragen."));
    }
};

// The test runs on a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_ADOOdbc)
#include "tst_ADOOdbc.moc"
