// The connection component over libpq against real PostgreSQL servers.
#include "PgTestServer.h"
#include <QtTest>
#include <QElapsedTimer>
#include <csignal>
#include <thread>

using namespace platform;

namespace {

// EventLog records the names of the connection's four connect and disconnect handlers in the order
// they fire.
struct EventLog {
    QStringList events;
    // The lambdas capture this, so the log must stay alive for as long as con can still fire these
    // handlers.
    void attach(TADOConnection& con)
    {
        con.BeforeConnect = [this](QObject*) { events << QStringLiteral("BeforeConnect"); };
        con.AfterConnect = [this](QObject*) { events << QStringLiteral("AfterConnect"); };
        con.BeforeDisconnect = [this](QObject*) { events << QStringLiteral("BeforeDisconnect"); };
        con.AfterDisconnect = [this](QObject*) { events << QStringLiteral("AfterDisconnect"); };
    }
};

} // namespace

// Each test connects to a real PostgreSQL server through libpq. The shared server carries the
// harmless tests; the private one is started for the tests that end the server or kill its
// processes.
class tst_ADOPostgres : public QObject {
    Q_OBJECT

    PgTestServer m_shared = PgTestServer::fromEnvironment();
    // The private server is used for fast shutdown and SIGKILL, so the shared server survives
    // those tests.
    PrivatePgServer m_private;

private Q_SLOTS:
    void describesServerAndDatabase()
    {
        REQUIRE_PG(m_shared, QStringLiteral("ORN_PG_SOCKET is not set"));
        TADOConnection con;
        con.ConnectionString = m_shared.connectionString();
        con.Open();
        QVERIFY(con.Connected());
        // This is the server name the component reports for the shared server's connection string.
        QCOMPARE(con.Property(QStringLiteral("Server Name")).toString(), QStringLiteral("localhost"));
        QCOMPARE(con.DefaultDatabase(), QStringLiteral("postgres"));
    }

    void runsEveryStatementOfABatch()
    {
        REQUIRE_PG(m_shared, QStringLiteral("ORN_PG_SOCKET is not set"));
        TADOConnection con;
        con.ConnectionString = m_shared.connectionString();
        con.Open();
        // A SELECT in the middle of the batch and a comment-only line between statements must not
        // stop the rest of the batch, so both inserts run and the sum is 3.
        execute(con, QStringLiteral("DROP TABLE IF EXISTS ado_pg_batch;\r\n"
                                    "CREATE TABLE ado_pg_batch (x int);\r\n"
                                    "INSERT INTO ado_pg_batch VALUES (1);\r\n"
                                    "SELECT * FROM ado_pg_batch;\r\n"
                                    "-- a comment between statements\r\n"
                                    "INSERT INTO ado_pg_batch VALUES (2);"));
        // scalar reads through its own session, so it shows what was committed, not what this
        // connection alone sees.
        QCOMPARE(scalar(m_shared, "SELECT sum(x) FROM ado_pg_batch"), QStringLiteral("3"));
        execute(con, QStringLiteral("DROP TABLE ado_pg_batch"));
    }

    // The batch is one implicit transaction of the server: a failing later
    // statement takes the earlier ones with it.
    void laterStatementFailsTheBatch()
    {
        REQUIRE_PG(m_shared, QStringLiteral("ORN_PG_SOCKET is not set"));
        TADOConnection con;
        con.ConnectionString = m_shared.connectionString();
        con.Open();
        // CREATE and the first INSERT run before 1/0 fails; the trailing INSERT never runs.
        const auto e = failureOf([&] { execute(con, QStringLiteral("CREATE TABLE ado_pg_later (x int); INSERT INTO ado_pg_later VALUES (1);\n"
                                        "SELECT 1/0; INSERT INTO ado_pg_later VALUES (2);")); });
        QVERIFY(e);
        // Only the server's text is expected here, with no driver suffix as there is over ODBC.
        QCOMPARE(e->Message(), QStringLiteral("division by zero"));
        QCOMPARE(e->Loss(), ConnectionLoss::None);
        QVERIFY(con.Connected());
        // to_regclass yields NULL for an unknown name, so "t" proves that the CREATE was rolled
        // back together with the failing statement.
        QCOMPARE(scalar(m_shared, "SELECT to_regclass('ado_pg_later') IS NULL"), QStringLiteral("t"));
        execute(con, QStringLiteral("SELECT 1"));   // still usable
    }

    void serverMessageReachesTheError_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("at");   // where the error position points; empty: none
        QTest::newRow("raise") << QStringLiteral("DO $$BEGIN RAISE EXCEPTION 'Lager % ist leer', 'Nord'; END$$")
                               << QStringLiteral("Lager Nord ist leer") << QString();
        QTest::newRow("with detail and hint")
            << QStringLiteral("DO $$BEGIN RAISE EXCEPTION 'Fehlt' USING DETAIL = 'Zeile 7', HINT = 'Nachtragen'; END$$")
            << QStringLiteral("Fehlt\nZeile 7\nNachtragen") << QString();
        QTest::newRow("syntax") << QStringLiteral("SELECT 1;\nSELEKT 2") << QStringLiteral("syntax error at or near \"SELEKT\"")
                                << QStringLiteral("SELEKT");
        QTest::newRow("missing table") << QStringLiteral("SELECT * FROM ado_pg_fehlt")
                                       << QStringLiteral("relation \"ado_pg_fehlt\" does not exist")
                                       << QStringLiteral("ado_pg_fehlt");
        // The server counts characters, the position UTF-16 code units.
        QTest::newRow("position after umlaut and emoji")
            << QStringLiteral("SELECT 'ä\U0001F600';\r\nSELECT * FROM ado_pg_fehlt2")
            << QStringLiteral("relation \"ado_pg_fehlt2\" does not exist") << QStringLiteral("ado_pg_fehlt2");
        QTest::newRow("umlaut") << QStringLiteral("DO $$BEGIN RAISE EXCEPTION 'Größe überschritten'; END$$")
                                << QStringLiteral("Größe überschritten") << QString();
    }

    void serverMessageReachesTheError()
    {
        QFETCH(QString, batch);
        QFETCH(QString, message);
        QFETCH(QString, at);
        REQUIRE_PG(m_shared, QStringLiteral("ORN_PG_SOCKET is not set"));
        TADOConnection con;
        con.ConnectionString = m_shared.connectionString();
        con.Open();
        const auto e = failureOf([&] { execute(con, batch); });
        QVERIFY(e);
        QCOMPARE(e->Message(), message);
        QCOMPARE(e->Loss(), ConnectionLoss::None);
        // Position is 1-based, counted in UTF-16 units over the whole batch. For "SELECT
        // 1;\nSELEKT 2", SELEKT begins at index 10, so the expected position is 11. In the emoji
        // row the server counts the emoji as one character while QString counts two units, and the
        // position must still match indexOf + 1.
        QCOMPARE(e->Position(), at.isEmpty() ? 0 : batch.indexOf(at) + 1);
    }

    // Cancel from another thread stops the running statement at the server;
    // later batches fail at once until the cancel is reset. The transaction
    // status follows the server's.
    void cancelFromAnotherThreadAndTransaction()
    {
        REQUIRE_PG(m_shared, QStringLiteral("ORN_PG_SOCKET is not set"));
        TADOConnection con;
        con.ConnectionString = m_shared.connectionString();
        con.Open();
        // Right after Open there is no transaction open, which is reported as false, not as no
        // value.
        QCOMPARE(con.InTransaction(), std::optional<bool>(false));
        execute(con, QStringLiteral("BEGIN"));
        QCOMPARE(con.InTransaction(), std::optional<bool>(true));
        // The thread waits until the server lists the marked sleep as running, then calls Cancel
        // from outside the executing thread.
        std::thread canceller([&] {
            m_shared.sessionRunning("pg_sleep(30) -- ado_cancel");
            con.Cancel();
        });
        QElapsedTimer t;
        t.start();
        const auto e = failureOf([&] { execute(con, QStringLiteral("SELECT pg_sleep(30) -- ado_cancel")); });
        canceller.join();
        QVERIFY(e);
        QVERIFY(e->Cancelled());
        QCOMPARE(e->Loss(), ConnectionLoss::None);
        // The sleep would take 30 seconds; ending well under 20 seconds shows the server really
        // stopped it.
        QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(con.InTransaction(), std::optional<bool>(true));   // failed, waiting for its rollback
        // The cancel is still in force, so even ROLLBACK fails at once without reaching the
        // server.
        const auto refused = failureOf([&] { execute(con, QStringLiteral("ROLLBACK")); });
        QVERIFY(refused && refused->Cancelled());
        con.ResetCancel();
        execute(con, QStringLiteral("ROLLBACK"));
        QCOMPARE(con.InTransaction(), std::optional<bool>(false));
        con.Close();
        // After Close the state is unknown, which is reported as no value.
        QCOMPARE(con.InTransaction(), std::nullopt);
    }

    // Notices and warnings, rows changed; a flood is cut off; off by default.
    void serverMessages()
    {
        REQUIRE_PG(m_shared, QStringLiteral("ORN_PG_SOCKET is not set"));
        TADOConnection con;
        con.ConnectionString = m_shared.connectionString();
        con.Open();
        const QString said = QStringLiteral("DO $$BEGIN RAISE NOTICE 'Hallo %', 'Welt'; RAISE WARNING 'Achtung'; END$$");
        // Collection is off by default, so no lines are kept and rowsAffected stays -1.
        execute(con, said);
        QVERIFY(con.LastMessages().lines.isEmpty());
        QCOMPARE(con.LastMessages().rowsAffected, -1);
        con.CollectMessages = true;
        // The 3 inserted rows plus the 2 rows updated (x > 1) give 5; the SELECT and CREATE
        // statements add nothing to the count.
        execute(con, QStringLiteral("CREATE TEMP TABLE m (x int); INSERT INTO m VALUES (1), (2), (3); SELECT * FROM m;"
                                    "UPDATE m SET x = 0 WHERE x > 1;") + said);
        QCOMPARE(con.LastMessages().lines, (QStringList{QStringLiteral("NOTICE: Hallo Welt"), QStringLiteral("WARNING: Achtung")}));
        QCOMPARE(con.LastMessages().rowsAffected, 5);
        // 20000 notices are raised. The first kMaxLines are kept; the last one kept is "n 1000",
        // so the remaining 19000 are counted as dropped.
        execute(con, QStringLiteral("DO $$BEGIN FOR i IN 1..20000 LOOP RAISE NOTICE 'n %', i; END LOOP; END$$"));
        QCOMPARE(con.LastMessages().lines.size(), ServerMessages::kMaxLines);
        QCOMPARE(con.LastMessages().lines.last(), QStringLiteral("NOTICE: n 1000"));
        QCOMPARE(con.LastMessages().dropped, 19000);
        // The count is reset for each execute; this batch changed no rows.
        QCOMPARE(con.LastMessages().rowsAffected, -1);
    }

    void timeOutZeroMeansNoLimit()
    {
        REQUIRE_PG(m_shared, QStringLiteral("ORN_PG_SOCKET is not set"));
        TADOConnection con;
        con.ConnectionString = m_shared.connectionString();
        con.Open();
        // The third argument is the command timeout; with a value of 1, the three-second sleep
        // hits the server's statement timeout.
        const auto e = failureOf([&] { execute(con, QStringLiteral("SELECT pg_sleep(3)"), 1); });
        QVERIFY(e);
        QCOMPARE(e->Message(), QStringLiteral("canceling statement due to statement timeout"));
        QCOMPARE(e->Loss(), ConnectionLoss::None);
        // The limit of the command before is lifted again.
        execute(con, QStringLiteral("SELECT pg_sleep(1.5)"), 0);
        QVERIFY(con.Connected());
    }

    // The password is masked even where the message happens to contain it.
    void passwordNeverInTheError_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("password");
        // The socket folder carries the same text as the password, so the error about the missing
        // socket would contain it unless it is masked.
        QTest::newRow("no server at the socket")
            << QStringLiteral("Provider=PGNP.1;Location=/nonexistent-ado;User ID=x;Password=nonexistent-ado")
            << QStringLiteral("nonexistent-ado");
        // The user name equals the password, so the server's message about the unknown user
        // contains the password text, which is then masked as well.
        QTest::newRow("password equals unknown user")
            << QStringLiteral("Provider=PostgreSQL;Location=%1;Data Source=,%2;User ID=ado_geist;Password=ado_geist")
                   .arg(m_shared.socket, m_shared.port)
            << QStringLiteral("ado_geist");
    }

    void passwordNeverInTheError()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, password);
        REQUIRE_PG(m_shared, QStringLiteral("ORN_PG_SOCKET is not set"));
        TADOConnection con;
        EventLog log;
        log.attach(con);
        con.ConnectionString = connectionString;
        const auto e = failureOf([&] { con.Open(); });
        QVERIFY(e);
        QVERIFY2(!e->Message().contains(password), qPrintable(e->Message()));
        QVERIFY2(e->Message().contains(QLatin1String("***")), qPrintable(e->Message()));
        QVERIFY(!con.Connected());
        // A failed Open fires BeforeConnect and nothing after it.
        QCOMPARE(log.events, QStringList{QStringLiteral("BeforeConnect")});
    }

    // pg_terminate_backend is reported as 57P01, the same code as a server
    // shutdown: the session ended on the server's side.
    void terminatedBackendIsServerShutdown()
    {
        REQUIRE_PG(m_shared, QStringLiteral("ORN_PG_SOCKET is not set"));
        TADOConnection con;
        EventLog log;
        con.ConnectionString = m_shared.connectionString();
        con.Open();
        // The log is attached only after Open, so no connect events are recorded; the empty log at
        // the end shows that neither the lost session nor Close fired any disconnect handler.
        log.attach(con);
        // The callback ends the given process from a second session through scalar, while con is
        // busy with its statement.
        const auto e = interrupted(con, m_shared, "ado-terminate", [this](int pid) {
            scalar(m_shared, "SELECT pg_terminate_backend(" + QByteArray::number(pid) + ")");
        });
        QVERIFY(e);
        QCOMPARE(e->Message(), QStringLiteral("terminating connection due to administrator command"));
        QCOMPARE(e->Loss(), ConnectionLoss::ServerShutdown);
        QVERIFY(!con.Connected());
        con.Close();
        QVERIFY(log.events.isEmpty());
    }

    void fastShutdownIsServerShutdown()
    {
        const QString why = m_private.start();
        REQUIRE_PG(m_private.server, why);
        TADOConnection con;
        con.ConnectionString = m_private.server.connectionString();
        con.Open();
        bool stopped = false;
        // The stop result is captured so the test also proves the fast shutdown itself succeeded.
        const auto e = interrupted(con, m_private.server, "ado-shutdown",
                                   [&](int) { stopped = m_private.stop(QStringLiteral("fast")); });
        QVERIFY(e);
        QCOMPARE(e->Message(), QStringLiteral("terminating connection due to administrator command"));
        QCOMPARE(e->Loss(), ConnectionLoss::ServerShutdown);
        QVERIFY(stopped);
        QVERIFY(!con.Connected());
    }

    // Last: the server resets itself after a killed process, and a session
    // opened before it has noticed would be ended with it.
    void killedBackendIsBrokenLink()
    {
        const QString why = m_private.start();
        REQUIRE_PG(m_private.server, why);
        TADOConnection con;
        con.ConnectionString = m_private.server.connectionString();
        con.Open();
        // SIGKILL ends the process without any error message, so the socket simply closes; this is
        // classed as LinkBroken, not ServerShutdown.
        const auto e = interrupted(con, m_private.server, "ado-kill", [](int pid) { ::kill(pid, SIGKILL); });
        QVERIFY(e);
        QVERIFY2(e->Message().contains(QLatin1String("server closed the connection unexpectedly")),
                 qPrintable(e->Message()));
        QCOMPARE(e->Loss(), ConnectionLoss::LinkBroken);
        QVERIFY(!con.Connected());
    }
};

// The test runs on a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_ADOPostgres)
#include "tst_ADOPostgres.moc"
