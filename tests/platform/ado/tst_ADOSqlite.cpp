// The connection and command components on SQLite files, and what they do
// whatever the provider: events, open/close rules, provider errors.
#include "AdoTest.h"
#include "platform/ado/DbBackend.h"
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <thread>

using namespace platform;


// Each slot builds its own TADOConnection, but all files share the one temporary folder kept for
// the whole run, so slots that need a fresh file use their own names (batch.db, later.db,
// events.db), while :memory: gives every connection its own empty database.
class tst_ADOSqlite : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Lines written by the handlers that logEvents installs; init empties it before each slot and
    // data row, so a comparison sees only the events of the current connection.
    QStringList m_events;

    // Absolute path inside the temporary folder, used to check on disk what a relative Data Source
    // created and to read results through sqliteScalar, beside the connection.
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // BaseFolder is set before Open so that a relative Data Source resolves inside the temporary
    // folder; dataSource is appended unquoted, so a value containing ';' must bring its own
    // quotes, as the quoted data row does.
    void open(TADOConnection& con, const QString& dataSource)
    {
        con.BaseFolder = m_dir.path();
        con.ConnectionString = QStringLiteral("Provider=SQLite.1;Data Source=") + dataSource;
        con.Open();
    }

    // Each event logs what a handler would see: the connection state and the
    // description's parts.
    void logEvents(TADOConnection& con)
    {
        // The outer lambda fixes the event's name and the inner one is the handler; since
        // Connected and DefaultDatabase are read when the event fires, BeforeConnect logs "closed"
        // with an empty database part.
        auto log = [this, &con](const char* name) {
            return [this, &con, name](QObject* sender) {
                // Also checks that the connection passes itself as the sender.
                QCOMPARE(sender, &con);
                m_events << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(name), con.Connected() ? QStringLiteral("open") : QStringLiteral("closed"), con.DefaultDatabase());
            };
        };
        con.BeforeConnect = log("BeforeConnect");
        con.AfterConnect = log("AfterConnect");
        con.BeforeDisconnect = log("BeforeDisconnect");
        con.AfterDisconnect = log("AfterDisconnect");
    }

private Q_SLOTS:
    // Runs before every slot and every data row, so events from one row never leak into the next
    // comparison.
    void init() { m_events.clear(); }

    void dataSourceRelativeToBaseFolder_data()
    {
        QTest::addColumn<QString>("dataSource");
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("database");
        QTest::newRow("name") << QStringLiteral("lager.db") << QStringLiteral("lager.db") << QStringLiteral("lager.db");
        // The backslash is taken as a folder separator: the file lands in daten/lager2.db, which
        // is why the test creates daten first, and DefaultDatabase reports only the file name.
        QTest::newRow("backslash folder") << QStringLiteral("daten\\lager2.db") << QStringLiteral("daten/lager2.db")
                                          << QStringLiteral("lager2.db");
        // The quotes let ';' stand inside the value and are removed, so the file created is
        // a;b.db.
        QTest::newRow("quoted with ;") << QStringLiteral("\"a;b.db\"") << QStringLiteral("a;b.db") << QStringLiteral("a;b.db");
    }

    void dataSourceRelativeToBaseFolder()
    {
        QFETCH(QString, dataSource);
        QFETCH(QString, created);
        QFETCH(QString, database);
        // Created before Open because opening into a missing folder fails, as the "missing folder"
        // row of failedOpen shows.
        QDir(m_dir.path()).mkpath(QStringLiteral("daten"));
        TADOConnection con;
        open(con, dataSource);
        QVERIFY(con.Connected());
        QVERIFY(QFileInfo::exists(file(created)));
        QCOMPARE(con.DefaultDatabase(), database);
        // SQLite has no server, so "Server Name" is a known property whose value is null; an
        // unknown name throws instead, as unknownPropertyIsAnError checks.
        const QVariant server = con.Property(QStringLiteral("Server Name"));
        QVERIFY(server.isNull());
    }

    void absolutePathAndMemory()
    {
        TADOConnection con;
        // An absolute Data Source does not use BaseFolder, so even a nonexistent base folder still
        // lets the file be created in the temporary folder; the lower-case keys and provider name
        // are accepted as well.
        con.BaseFolder = QStringLiteral("/nonexistent");
        con.ConnectionString = QStringLiteral("provider=sqlite;data source=") + file(QStringLiteral("abs.db"));
        con.Open();
        QVERIFY(QFileInfo::exists(file(QStringLiteral("abs.db"))));
        con.Close();
        // After Close the same object reopens on another database; ":memory:" is not joined to
        // BaseFolder, and DefaultDatabase reports it as written.
        con.ConnectionString = QStringLiteral("Provider=SQLITE;Data Source=:memory:");
        con.Open();
        execute(con, QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1);"));
        QCOMPARE(con.DefaultDatabase(), QStringLiteral(":memory:"));
    }

    void runsEveryStatementOfABatch()
    {
        TADOConnection con;
        open(con, QStringLiteral("batch.db"));
        // Statements are split at ';' across CRLF line ends; the SELECT's rows are dropped, and
        // neither the comment between statements nor the one after the last ';' may be run as a
        // statement of its own.
        execute(con, QStringLiteral("CREATE TABLE t (x INTEGER);\r\n"
                                    "INSERT INTO t VALUES (1);\r\n"
                                    "SELECT * FROM t;\r\n"
                                    "-- a comment between statements\r\n"
                                    "INSERT INTO t VALUES (2);\r\n"
                                    "/* and one at the end */  "));
        // Read through a separate SQLite handle on the file, so the sum 1 + 2 = 3 shows that both
        // INSERTs were committed, not only visible to this connection.
        QCOMPARE(sqliteScalar(file(QStringLiteral("batch.db")), "SELECT sum(x) FROM t"), QStringLiteral("3"));
    }

    // Each statement commits on its own: those before the failing one stay,
    // those after it are not run.
    void laterStatementFailsTheBatch()
    {
        TADOConnection con;
        open(con, QStringLiteral("later.db"));
        execute(con, QStringLiteral("CREATE TABLE t (x INTEGER)"));
        QCOMPARE(errorOf([&] {
                     execute(con, QStringLiteral("INSERT INTO t VALUES (1); INSERT INTO fehlt VALUES (2);\n"
                                                 "INSERT INTO t VALUES (3);"));
                 }),
                 QStringLiteral("no such table: fehlt"));
        // The first INSERT of the failing batch stays and the third never ran, so group_concat
        // yields "1" alone, not "1,3".
        QCOMPARE(sqliteScalar(file(QStringLiteral("later.db")), "SELECT group_concat(x) FROM t"), QStringLiteral("1"));
        // A failed statement does not close the connection.
        QVERIFY(con.Connected());
    }

    void serverMessageReachesTheError_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("at");   // where the error offset points; empty: none
        // Position is 1-based over the whole batch: in "SELECT 1; SELEKT 2" indexOf finds SELEKT
        // at 10, so 11 is expected. In the umlaut and emoji row the comma sits at UTF-16 index 37
        // but at UTF-8 byte 40 (ä is 2 bytes for 1 unit, the emoji 4 bytes for 2 units), so 38
        // only comes out once bytes are converted back and counted from the batch's start, not
        // from the second statement's.
        QTest::newRow("syntax") << QStringLiteral("SELECT 1; SELEKT 2") << QStringLiteral("near \"SELEKT\": syntax error")
                                << QStringLiteral("SELEKT");
        // SQLite counts bytes of UTF-8, the position UTF-16 code units.
        QTest::newRow("after umlaut and emoji") << QStringLiteral("SELECT 'ä\U0001F600';\r\nSELECT 1 FROM t WHERE ,")
                                                << QStringLiteral("near \",\": syntax error") << QStringLiteral(",");
        // A constraint failure has no place in the text to point at, so the at column is empty and
        // Position must be 0.
        QTest::newRow("unique") << QStringLiteral("CREATE TABLE u (x UNIQUE); INSERT INTO u VALUES (1), (1)")
                                << QStringLiteral("UNIQUE constraint failed: u.x") << QString();
        // The trigger's RAISE text, with non-ASCII letters, must arrive unchanged as the message.
        QTest::newRow("trigger") << QStringLiteral("CREATE TABLE g (x);\n"
                                                   "CREATE TRIGGER g_leer BEFORE INSERT ON g "
                                                   "BEGIN SELECT RAISE(ABORT, 'Größe überschritten'); END;\n"
                                                   "INSERT INTO g VALUES (1)")
                                 << QStringLiteral("Größe überschritten") << QString();
    }

    void serverMessageReachesTheError()
    {
        QFETCH(QString, batch);
        QFETCH(QString, message);
        QFETCH(QString, at);
        TADOConnection con;
        open(con, QStringLiteral(":memory:"));
        // failureOf yields the caught error object, empty when nothing was thrown, hence the
        // QVERIFY before it is used.
        const auto e = failureOf([&] { execute(con, batch); });
        QVERIFY(e);
        QCOMPARE(e->Message(), message);
        QCOMPARE(e->Position(), at.isEmpty() ? 0 : batch.indexOf(at) + 1);
    }

    void cancelFromAnotherThreadAndTransaction()
    {
        TADOConnection con;
        open(con, QStringLiteral(":memory:"));
        // BEGIN without COMMIT leaves the transaction open across execute calls; InTransaction is
        // optional, and for SQLite it holds true here.
        execute(con, QStringLiteral("BEGIN; CREATE TABLE t (x)"));
        QCOMPARE(con.InTransaction(), std::optional<bool>(true));
        // The recursive query below never ends, so only this Cancel, issued 300 ms later from
        // another thread while execute blocks the test thread, can stop it.
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            con.Cancel();
        });
        const auto e = failureOf([&] {
            execute(con, QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"));
        });
        // Joined before any check, so that a failing QVERIFY cannot return while the thread still
        // uses con.
        canceller.join();
        QVERIFY(e);
        QVERIFY(e->Cancelled());
        QCOMPARE(e->Message(), QStringLiteral("interrupted"));
        // ResetCancel comes before the next statement; the COMMIT that follows succeeds and clears
        // InTransaction, showing that the interrupt ended only the query and left the open
        // transaction in place.
        con.ResetCancel();
        execute(con, QStringLiteral("COMMIT"));
        QCOMPARE(con.InTransaction(), std::optional<bool>(false));
    }

    // SQLite has no notices; the rows a batch changed are told when there are any.
    void rowsChanged()
    {
        TADOConnection con;
        open(con, QStringLiteral(":memory:"));
        // Set before execute, so that LastMessages is filled for each batch.
        con.CollectMessages = true;
        execute(con, QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1), (2); SELECT * FROM t; UPDATE t SET x = 3"));
        // Counted over the whole batch: two rows inserted plus two updated make 4; CREATE and
        // SELECT add nothing.
        QCOMPARE(con.LastMessages().rowsAffected, 4);
        execute(con, QStringLiteral("SELECT * FROM t"));
        // A batch that changes no row reports -1, not 0, and has no message lines.
        QCOMPARE(con.LastMessages().rowsAffected, -1);
        QVERIFY(con.LastMessages().lines.isEmpty());
    }

    void timeOutStopsARunawayStatement()
    {
        TADOConnection con;
        open(con, QStringLiteral(":memory:"));
        const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                               "SELECT count(*) FROM c");
        // The third argument is the time-out in seconds; the endless query fails after 1 second
        // with the time-out message instead of running on.
        QCOMPARE(errorOf([&] { execute(con, endless, 1); }),
                 QStringLiteral("Zeitüberschreitung: die Anweisung lief länger als 1 Sekunden."));
        // A following statement with 0 as its time-out still runs on the same, still open
        // connection.
        execute(con, QStringLiteral("SELECT 1"), 0);
        QVERIFY(con.Connected());
    }

    void eventsFireAroundOpenAndClose()
    {
        TADOConnection con;
        logEvents(con);
        open(con, QStringLiteral("events.db"));
        // Only the first Open and the first Close fire events, so four lines are expected;
        // DefaultDatabase is empty while the connection is closed.
        open(con, QStringLiteral("events.db"));   // already open: nothing happens
        con.Close();
        con.Close();                               // already closed: nothing happens
        QCOMPARE(m_events, (QStringList{QStringLiteral("BeforeConnect closed "), QStringLiteral("AfterConnect open events.db"),
                                        QStringLiteral("BeforeDisconnect open events.db"),
                                        QStringLiteral("AfterDisconnect closed ")}));
    }

    void failedOpen_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("message");
        // The message lists the provider names this build accepts.
        QTest::newRow("unknown provider")
            << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb")
            << QStringLiteral("Der Provider \"Microsoft.Jet.OLEDB.4.0\" wird nicht unterstützt (möglich: SQLite, "
                              "PostgreSQL, PGNP, SQLOLEDB, SQLNCLI, MSOLEDBSQL, MSDASQL).");
        QTest::newRow("no provider") << QStringLiteral("Data Source=x.db")
                                     << QStringLiteral("Die Verbindungszeichenfolge nennt keinen Provider.");
        QTest::newRow("no data source") << QStringLiteral("Provider=SQLite")
                                        << QStringLiteral("Für den Provider SQLite fehlt die Datenbankdatei (\"Data Source\").");
        // The folder does not exist, so the reason given is the file system's.
        QTest::newRow("missing folder")
            << QStringLiteral("Provider=SQLite;Data Source=/nonexistent/x.db")
            << QStringLiteral("Die Datenbankdatei /nonexistent/x.db kann nicht geöffnet werden: Datei oder Ordner nicht gefunden");
        // A short password is masked where it stands alone, not inside words,
        // where the gaps would spell it.
        QTest::newRow("one-letter password")
            << QStringLiteral("Provider=SQLite;Data Source=/nonexistent/e/x.db;Password=e")
            << QStringLiteral("Die Datenbankdatei /nonexistent/***/x.db kann nicht geöffnet werden: Datei oder Ordner nicht gefunden");
        // The file system's reasons come in German, not as SQLite's words.
        QTest::newRow("folder") << QStringLiteral("Provider=SQLite;Data Source=/tmp")
                                << QStringLiteral("Die Datenbankdatei /tmp kann nicht geöffnet werden: Das ist ein Ordner, keine Datei");
    }

    void failedOpen()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, message);
        TADOConnection con;
        logEvents(con);
        con.ConnectionString = connectionString;
        // The error text is compared whole, so masked passwords and German reasons must match
        // exactly.
        QCOMPARE(errorOf([&] { con.Open(); }), message);
        QVERIFY(!con.Connected());
        // A failed Open fires BeforeConnect but none of the other three events, and the connection
        // stays closed.
        QCOMPARE(m_events, QStringList{QStringLiteral("BeforeConnect closed ")});
    }

    // A batch of 4 GiB or more was prepared with its length cut to an int,
    // so only a piece of it ran; such a rest is now read to its end. A
    // shorter one is given with its terminating NUL, so SQLite needs no copy.
    void prepareLengthDoesNotWrap_data()
    {
        QTest::addColumn<qint64>("rest");
        QTest::addColumn<int>("length");
        // A rest of 100 bytes is passed as 101, its NUL included.
        QTest::newRow("small") << qint64(100) << 101;
        // INT_MAX - 1 bytes plus the NUL is exactly INT_MAX, the longest length an int can carry.
        QTest::newRow("largest with its NUL") << qint64(INT_MAX) - 1 << INT_MAX;
        // INT_MAX plus the NUL would not fit, so -1 is returned, which makes SQLite read up to the
        // terminating NUL.
        QTest::newRow("largest int") << qint64(INT_MAX) << -1;
        QTest::newRow("beyond an int") << qint64(INT_MAX) + 1 << -1;
        // Cut to 32 bits, 4 GiB + 10 would become 10, and only 10 bytes would run; -1 is expected
        // instead.
        QTest::newRow("4 GiB and 10 bytes") << (qint64(4) << 30) + 10 << -1;
        // Cut to 32 bits, 5 GiB would become 1 GiB, a positive length that would run only the
        // first gigabyte.
        QTest::newRow("5 GiB") << (qint64(5) << 30) << -1;
    }

    void prepareLengthDoesNotWrap()
    {
        QFETCH(qint64, rest);
        QFETCH(int, length);
        QCOMPARE(SqlitePrepareLength(rest), length);
    }

    void commandNeedsAnOpenConnection()
    {
        TADOCommand cmd;
        cmd.CommandText = QStringLiteral("SELECT 1");
        // A command without a Connection fails with one message; with a connection that was never
        // opened, it fails with another, since Execute does not open the connection itself.
        QCOMPARE(errorOf([&] { cmd.Execute(); }), QStringLiteral("Der Befehl ist mit keiner Verbindung verbunden."));
        TADOConnection con;
        cmd.Connection = &con;
        QCOMPARE(errorOf([&] { cmd.Execute(); }), QStringLiteral("Die Verbindung zur Datenbank ist nicht geöffnet."));
    }

    void unknownPropertyIsAnError()
    {
        TADOConnection con;
        open(con, QStringLiteral(":memory:"));
        // "DBMS Name" is not a property of this provider and throws, while "server name" in lower
        // case finds "Server Name" and returns null.
        QCOMPARE(errorOf([&] { con.Property(QStringLiteral("DBMS Name")); }),
                 QStringLiteral("Die Verbindung hat keine Eigenschaft \"DBMS Name\"."));
        QVERIFY(con.Property(QStringLiteral("server name")).isNull());
    }
};

// No widgets are used, so the slots run under a QCoreApplication.
QTEST_GUILESS_MAIN(tst_ADOSqlite)
#include "tst_ADOSqlite.moc"
