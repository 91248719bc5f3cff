// The connection component over unixODBC, with the machine's SQLite,
// PostgreSQL and FreeTDS drivers registered in a test-local odbcinst.ini.
#include "AdoTest.h"
#include "PgTestServer.h"
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace platform;


class tst_ADOOdbc : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    PgTestServer m_pg = PgTestServer::fromEnvironment();
    PrivatePgServer m_private;

    QString file(const QString& name) const { return m_dir.filePath(name); }

    QString pgOdbc(const QString& extra = QString()) const
    {
        return QStringLiteral("Provider=MSDASQL;Driver=PostgreSQL Unicode;Servername=%1;Port=%2;Database=postgres;"
                              "User ID=%3;%4")
            .arg(m_pg.socket, m_pg.port, m_pg.user, extra);
    }

private Q_SLOTS:
    void initTestCase() { useLocalOdbc(m_dir.path(), false); }

    void msdasqlWithDriver()
    {
        TADOConnection con;
        const QString db = file(QStringLiteral("drv.db"));
        con.ConnectionString = QStringLiteral("Provider=MSDASQL.1;Driver=SQLite3 ODBC;Database=") + db;
        con.Open();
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
        QFile::remove(db);
        con.ConnectionString = QStringLiteral("Provider=MSDASQL;Driver=SQLite3 ODBC;Database=") + db;
        con.Open();
        execute(con, QStringLiteral("CREATE TABLE e (x INTEGER)"));
        QCOMPARE(errorOf([&] { execute(con, batch); }), message);
        QCOMPARE(sqliteScalar(db, "SELECT group_concat(x) FROM e"), kept);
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
        execute(con, QStringLiteral("SELECT 1; DO $$BEGIN RAISE NOTICE 'Hinweis'; END$$; SELECT 2"));
        QCOMPARE(errorOf([&] { execute(con, QStringLiteral("SELECT 1; SELECT 2; SELECT 1/0; SELECT 3")); }),
                 QStringLiteral("ERROR: division by zero;\nError while executing the query"));
        QCOMPARE(errorOf([&] { execute(con, QStringLiteral("SELECT pg_sleep(3)"), 1); }),
                 QStringLiteral("ERROR: canceling statement due to statement timeout;\nError while executing the query"));
        execute(con, QStringLiteral("SELECT pg_sleep(1.5)"), 0);
    }

    // The driver passes the server's 57P01 on.
    void postgresDriverTerminated()
    {
        REQUIRE_PG(m_pg, QStringLiteral("ORN_PG_SOCKET is not set"));
        TADOConnection con;
        con.ConnectionString = pgOdbc();
        con.Open();
        const auto e = failureOf([&] { execute(con, QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())")); });
        QVERIFY(e);
        QCOMPARE(e->Message(), QStringLiteral("FATAL: terminating connection due to administrator command;\n"
                                              "The connection has been lost"));
        QCOMPARE(e->Loss(), ConnectionLoss::ServerShutdown);
        QVERIFY(!con.Connected());
    }

    // The driver reports a killed server process as 08S01.
    void postgresDriverKilledBackend()
    {
        const QString why = m_private.start();
        REQUIRE_PG(m_private.server, why);
        const PgTestServer& pg = m_private.server;
        TADOConnection con;
        con.ConnectionString = QStringLiteral("Provider=MSDASQL;Driver=PostgreSQL Unicode;Servername=%1;Port=%2;"
                                              "Database=postgres;UID=%3").arg(pg.socket, pg.port, pg.user);
        con.Open();
        const auto e = interrupted(con, pg, "ado-odbc-kill", [](int pid) { ::kill(pid, SIGKILL); });
        QVERIFY(e);
        QVERIFY2(e->Message().startsWith(QLatin1String("server closed the connection unexpectedly")),
                 qPrintable(e->Message()));
        QCOMPARE(e->Loss(), ConnectionLoss::LinkBroken);
        QVERIFY(!con.Connected());
    }

    void passwordNeverInTheError()
    {
        TADOConnection con;
        con.ConnectionString = QStringLiteral("Provider=MSDASQL;Driver=PostgreSQL Unicode;Servername=/nonexistent-odbc;"
                                              "Database=x;UID=x;Password=nonexistent-odbc");
        const QString message = errorOf([&] { con.Open(); });
        QVERIFY2(message.contains(QLatin1String("/***/.s.PGSQL")), qPrintable(message));
        QVERIFY(!message.contains(QLatin1String("nonexistent-odbc")));
        QVERIFY(!con.Connected());
    }

    void sqlServerWithoutDriver()
    {
        TADOConnection con;
        con.ConnectionString = QStringLiteral("Provider=SQLOLEDB.1;Data Source=SRV01\\SQLEXPRESS;Password=x");
        QCOMPARE(errorOf([&] { con.Open(); }),
                 QStringLiteral("Für den Provider SQLOLEDB ist kein ODBC-Treiber für SQL Server installiert: weder "
                                "\"ODBC Driver … for SQL Server\" noch \"FreeTDS\" ist in odbcinst eingetragen."));
    }
};

QTEST_GUILESS_MAIN(tst_ADOOdbc)
#include "tst_ADOOdbc.moc"
