// The query data set on real databases: an SQLite file, the throwaway
// PostgreSQL server and SQLite behind its ODBC driver. Every case runs on
// each backend.
#include "AdoTest.h"
#include "PgTestServer.h"
#include "platform/data/ADOQuery.h"
#include "platform/data/DataSource.h"
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using namespace Qt::StringLiterals;

// Every slot takes its backend from a data row and opens its own connection through connect, which
// drops the test tables first, so rows can share the SQLite file and the server without seeing
// each other's tables.
class tst_ADOQuery : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Takes the throwaway server's settings from the environment; available() tells whether one
    // can be reached.
    PgTestServer m_pg = PgTestServer::fromEnvironment();

    // A fresh connection on the backend the row names; its tables dropped.
    std::unique_ptr<TADOConnection> connect(const QString& backend)
    {
        auto con = std::make_unique<TADOConnection>();
        // "odbc postgres" reaches the same server through the PostgreSQL Unicode ODBC driver, with
        // the socket as Servername; any other name means SQLite through the ODBC data source
        // Lager.
        if (backend == u"sqlite"_s)
            con->ConnectionString = u"Provider=SQLite;Data Source="_s + m_dir.filePath(u"q.db"_s);
        else if (backend == u"postgres"_s)
            con->ConnectionString = m_pg.connectionString();
        else if (backend == u"odbc postgres"_s)
            con->ConnectionString = u"Provider=MSDASQL;Driver=PostgreSQL Unicode;Servername=%1;Port=%2;Database=postgres;"
                                    "User ID=%3"_s.arg(m_pg.socket, m_pg.port, m_pg.user);
        else
            con->ConnectionString = u"Provider=MSDASQL;Data Source=Lager"_s;
        con->Open();
        // Dropped after opening because the SQLite file and the server keep their tables from
        // earlier rows and slots.
        for (const char* t : {"pos", "lager", "lagerart", "frei", "art"})
            execute(*con, u"DROP TABLE IF EXISTS "_s + QLatin1String(t));
        return con;
    }

    bool skip(const QString& backend)
    {
        // A PostgreSQL row is skipped only when no server is available and CI is not set; with CI
        // set, the row runs and fails at connect.
        return backend.contains(u"postgres"_s) && !m_pg.available() && !qEnvironmentVariableIsSet("CI");
    }

    // One value read with a fresh query, beside the set under test.
    static QVariant scalar(TADOConnection& con, const QString& sql)
    {
        // A separate query on the same connection reads what is stored, not the record buffered in
        // the set under test.
        TADOQuery q;
        q.SetConnection(&con);
        q.SQL = sql;
        q.Open();
        return q.Field(0)->Value();
    }

    static void createLager(TADOConnection& con, int rows)
    {
        execute(con, u"CREATE TABLE lager (nr INTEGER PRIMARY KEY, ort VARCHAR(80) NOT NULL UNIQUE, menge INTEGER)"_s);
        // One statement, so that SQLite commits once and ODBC takes it.
        if (rows)
            execute(con, u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                         "INSERT INTO lager SELECT i, 'Ort ' || i, i * 10 FROM n"_s.arg(rows));
    }

    // Holds the connection and its query together; because con is declared first, query is
    // destroyed first, before the connection it uses.
    struct Opened {
        std::unique_ptr<TADOConnection> con;
        std::unique_ptr<TADOQuery> query;
    };

    // The backend's connection with a table "lager" of rows rows, and a query open on sql.
    Opened openLager(const QString& backend, int rows, const QString& sql)
    {
        // Members are initialised in brace order, so connect runs before the query is made.
        Opened o{connect(backend), std::make_unique<TADOQuery>()};
        createLager(*o.con, rows);
        o.query->SetConnection(o.con.get());
        o.query->SQL = sql;
        o.query->Open();
        return o;
    }

    // The three rows shared by every backend-wide test; "odbc postgres" appears only in
    // postedRecordShowsGeneratedKey.
    static void backends()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlite") << u"sqlite"_s;
        QTest::newRow("postgres") << u"postgres"_s;
        QTest::newRow("odbc") << u"odbc"_s;
    }

private Q_SLOTS:
    // Runs once before any row, preparing the local ODBC configuration in the temporary folder
    // that the odbc rows connect through.
    void initTestCase() { useLocalOdbc(m_dir.path(), false); }

    void readsRowsAsNeeded_data() { backends(); }
    void readsRowsAsNeeded()
    {
        QFETCH(QString, backend);
        if (skip(backend)) QSKIP("no PostgreSQL server");
        Opened o = openLager(backend, 3000, u"SELECT * FROM lager ORDER BY nr"_s);
        TADOConnection* con = o.con.get();
        TADOQuery& q = *o.query;
        // Rows are fetched on demand, so just after Open fewer than all 3000 are loaded.
        QVERIFY(q.LoadedCount() < 3000);
        QCOMPARE(q.Field(1)->AsString(), u"Ort 1"_s);
        // MENGE finds the field menge, so names match regardless of case.
        QCOMPARE(q.FieldByName(u"MENGE"_s)->Value().toInt(), 10);
        q.Last();
        QCOMPARE(q.RecNo(), qint64(3000));
        QCOMPARE(q.Field(0)->Value().toInt(), 3000);
        QVERIFY(q.Eof());
        // Last loads the rest: RecNo and RecordCount are 3000, and Eof is set on the last record.
        QCOMPARE(q.RecordCount(), qint64(3000));
        QVERIFY(q.CanModify());
        // A single-table query that includes the primary key is editable, with nr as its key.
        QCOMPARE(q.KeyFields(), QStringList{u"nr"_s});
        // Closing the connection closes the set first.
        con->Close();
        QVERIFY(!q.Active());
    }

    void editingRoundTrips_data() { backends(); }
    void editingRoundTrips()
    {
        QFETCH(QString, backend);
        if (skip(backend)) QSKIP("no PostgreSQL server");
        Opened o = openLager(backend, 3, u"SELECT nr, ort, menge FROM lager ORDER BY nr"_s);
        TADOConnection* con = o.con.get();
        TADOQuery& q = *o.query;

        q.Next();
        q.Edit();
        // Quotes, semicolons and SQL are data.
        const QString nasty = u"O'Brien\"; DROP TABLE lager; --"_s;
        q.Field(1)->SetValue(nasty);
        q.Field(2)->SetValue(qlonglong(99));
        // Next moves to record 2, and Post writes both fields to the row with nr = 2.
        q.Post();
        // The text comes back unchanged and the table still exists, so none of it was run as SQL.
        QCOMPARE(scalar(*con, u"SELECT ort FROM lager WHERE nr = 2"_s).toString(), nasty);
        QCOMPARE(scalar(*con, u"SELECT menge FROM lager WHERE nr = 2"_s).toInt(), 99);

        q.Append();
        q.Field(0)->SetValue(qlonglong(10));
        q.Field(1)->SetValue(u"Neu; mit 'Semikolon'"_s);
        q.Post();
        QCOMPARE(scalar(*con, u"SELECT ort FROM lager WHERE nr = 10"_s).toString(), u"Neu; mit 'Semikolon'"_s);
        // menge was never set on the appended record, so it is stored as NULL, not 0.
        QVERIFY(scalar(*con, u"SELECT menge FROM lager WHERE nr = 10"_s).isNull());

        q.First();
        q.Edit();
        q.Field(1)->SetValue(u"verworfen"_s);
        q.Cancel();
        QCOMPARE(scalar(*con, u"SELECT ort FROM lager WHERE nr = 1"_s).toString(), u"Ort 1"_s);
        // Cancel drops the edit: neither the database nor the field shows the new text.
        QCOMPARE(q.Field(1)->AsString(), u"Ort 1"_s);

        q.Insert();
        q.Field(0)->SetValue(qlonglong(20));
        q.Field(1)->SetValue(u"nie gespeichert"_s);
        q.Cancel();
        // The cancelled insert leaves 4 rows: the 3 created plus nr 10.
        QCOMPARE(scalar(*con, u"SELECT count(*) FROM lager"_s).toInt(), 4);

        q.Delete();
        // After the cancelled insert the set is back on record 1, which Delete removes.
        QCOMPARE(scalar(*con, u"SELECT count(*) FROM lager WHERE nr = 1"_s).toInt(), 0);
        QCOMPARE(q.RecordCount(), qint64(3));
        q.Refresh();
        QCOMPARE(q.RecordCount(), qint64(3));
        q.Last();
        // RecordCount stays 3 both before and after Refresh, and Last shows nr 10, the highest in
        // ORDER BY nr.
        QCOMPARE(q.Field(1)->AsString(), u"Neu; mit 'Semikolon'"_s);
    }

    // A unique key refuses the value: the database's message, the set still
    // editing with the typed values; corrected, the same record posts.
    void failingPostKeepsTypedValues_data() { backends(); }
    void failingPostKeepsTypedValues()
    {
        QFETCH(QString, backend);
        if (skip(backend)) QSKIP("no PostgreSQL server");
        Opened o = openLager(backend, 2, u"SELECT * FROM lager ORDER BY nr"_s);
        TADOConnection* con = o.con.get();
        TADOQuery& q = *o.query;
        q.Edit();
        q.Field(1)->SetValue(u"Ort 2"_s);
        q.Field(2)->SetValue(qlonglong(5));
        const QString message = errorOf([&] { q.Post(); });
        // Record 1 gets "Ort 2", which record 2 already holds; the backend's message may be
        // English or German, hence either word is accepted.
        QVERIFY2(message.contains(u"unique"_s, Qt::CaseInsensitive) || message.contains(u"eindeutig"_s), qPrintable(message));
        QCOMPARE(q.State(), TDataSetState::dsEdit);
        QCOMPARE(q.Field(1)->AsString(), u"Ort 2"_s);
        QCOMPARE(q.Field(2)->Value().toInt(), 5);
        // menge of nr 1 is still 10, so the failed update changed nothing.
        QCOMPARE(scalar(*con, u"SELECT menge FROM lager WHERE nr = 1"_s).toInt(), 10);
        q.Field(1)->SetValue(u"Ort 1b"_s);
        q.Post();
        // Once ort no longer collides, the same edit posts.
        QCOMPARE(scalar(*con, u"SELECT ort FROM lager WHERE nr = 1"_s).toString(), u"Ort 1b"_s);

        q.Insert();
        q.Field(0)->SetValue(qlonglong(2));
        q.Field(1)->SetValue(u"doppelt"_s);
        QVERIFY(failureOf([&] { q.Post(); }));
        // Key 2 is taken, so the post fails and the set stays in dsInsert with the typed values;
        // Cancel then leaves 2 records.
        QCOMPARE(q.State(), TDataSetState::dsInsert);
        QCOMPARE(q.Field(1)->AsString(), u"doppelt"_s);
        q.Cancel();
        QCOMPARE(q.RecordCount(), qint64(2));
    }

    // A row changed or deleted by someone else is not overwritten.
    void rowChangedUnderneath_data() { backends(); }
    void rowChangedUnderneath()
    {
        QFETCH(QString, backend);
        if (skip(backend)) QSKIP("no PostgreSQL server");
        Opened o = openLager(backend, 2, u"SELECT * FROM lager ORDER BY nr"_s);
        TADOConnection* con = o.con.get();
        TADOQuery& q = *o.query;
        q.Last();
        execute(*con, u"UPDATE lager SET menge = 77 WHERE nr = 1"_s);
        execute(*con, u"DELETE FROM lager WHERE nr = 2"_s);
        q.Edit();
        q.Field(2)->SetValue(qlonglong(1));
        // Record 2 was deleted meanwhile, so Post finds no row, reports it with "inzwischen" in
        // the message, and keeps the edit.
        QVERIFY(errorOf([&] { q.Post(); }).contains(u"inzwischen"_s));
        QCOMPARE(q.State(), TDataSetState::dsEdit);
        q.Cancel();
        q.First();
        q.Edit();
        q.Field(2)->SetValue(qlonglong(2));
        QVERIFY(errorOf([&] { q.Post(); }).contains(u"inzwischen"_s));
        // Although nr 1 still exists, its changed menge makes the post fail too, so matching the
        // key alone is not enough, and 77 stays.
        QCOMPARE(scalar(*con, u"SELECT menge FROM lager WHERE nr = 1"_s).toInt(), 77);
    }

    void readOnlyResults_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("reason");
        // Each read-only reason is checked on every backend: a join, a table without a primary
        // key, a select missing the key column, and a pure expression.
        for (const QString& b : {u"sqlite"_s, u"postgres"_s, u"odbc"_s}) {
            QTest::addRow("%s join", qPrintable(b))
                << b << u"SELECT l.nr, f.wert FROM lager l JOIN frei f ON f.nr = l.nr"_s << u"mehreren Tabellen"_s;
            QTest::addRow("%s no key", qPrintable(b)) << b << u"SELECT * FROM frei"_s << u"keinen Primärschlüssel"_s;
            QTest::addRow("%s key missing", qPrintable(b)) << b << u"SELECT ort FROM lager"_s << u"Primärschlüssels"_s;
            QTest::addRow("%s expression", qPrintable(b)) << b << u"SELECT count(*) AS n FROM lager"_s << u"keiner Tabelle"_s;
        }
    }
    void readOnlyResults()
    {
        QFETCH(QString, backend);
        QFETCH(QString, sql);
        QFETCH(QString, reason);
        if (skip(backend)) QSKIP("no PostgreSQL server");
        auto con = connect(backend);
        createLager(*con, 2);
        // frei has no primary key.
        execute(*con, u"CREATE TABLE frei (nr INTEGER, wert VARCHAR(10))"_s);
        execute(*con, u"INSERT INTO frei VALUES (1, 'x')"_s);
        TADOQuery q;
        q.SetConnection(con.get());
        q.SQL = sql;
        q.Open();
        QVERIFY(!q.CanModify());
        try {
            q.Edit();
            QFAIL("Edit on a read-only result");
        } catch (const EDataSetError& e) {
            // The message starts with a fixed prefix and then names the reason; after the refused
            // Edit the set is still in dsBrowse.
            QVERIFY2(e.Message().startsWith(u"Die Datenmenge kann nicht geändert werden: "_s), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
        }
        QCOMPARE(q.State(), TDataSetState::dsBrowse);
        QVERIFY_THROWS_EXCEPTION(EDataSetError, q.Delete());
        QVERIFY_THROWS_EXCEPTION(EDataSetError, q.Insert());
    }

    // A posted new record shows what the database stored: the key it
    // generated and the default it filled in; the record is then changed
    // and deleted through that key.
    void postedRecordShowsGeneratedKey_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("key");
        QTest::newRow("sqlite") << u"sqlite"_s << u"INTEGER PRIMARY KEY"_s;
        QTest::newRow("postgres serial") << u"postgres"_s << u"SERIAL PRIMARY KEY"_s;
        QTest::newRow("postgres identity") << u"postgres"_s << u"INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY"_s;
        QTest::newRow("odbc sqlite") << u"odbc"_s << u"INTEGER PRIMARY KEY"_s;
        QTest::newRow("odbc postgres") << u"odbc postgres"_s << u"SERIAL PRIMARY KEY"_s;
    }
    void postedRecordShowsGeneratedKey()
    {
        QFETCH(QString, backend);
        QFETCH(QString, key);
        if (skip(backend)) QSKIP("no PostgreSQL server");
        auto con = connect(backend);
        // preis defaults to 9.5, so the posted record must show a value only the database filled
        // in.
        execute(*con, u"CREATE TABLE art (id %1, name VARCHAR(20) NOT NULL, preis NUMERIC(8,2) DEFAULT 9.5)"_s.arg(key));
        // One row inserted beforehand makes the generated key of the new record 2.
        execute(*con, u"INSERT INTO art (name) VALUES ('vorher')"_s);
        TADOQuery q;
        q.SetConnection(con.get());
        q.SQL = u"SELECT id, name, preis FROM art ORDER BY id"_s;
        q.Open();
        q.Append();
        q.FieldByName(u"name"_s)->SetValue(u"neu"_s);
        q.Post();
        // After Post the record holds id 2 and preis 9.5, neither of which the set was given.
        QCOMPARE(q.FieldByName(u"id"_s)->Value(), QVariant(qlonglong(2)));
        QCOMPARE(q.FieldByName(u"preis"_s)->Value().toDouble(), 9.5);
        QCOMPARE(q.FieldByName(u"name"_s)->AsString(), u"neu"_s);
        q.Edit();
        q.FieldByName(u"name"_s)->SetValue(u"geändert"_s);
        q.Post();
        // Edit and Delete find the row through the key obtained at Post.
        QCOMPARE(scalar(*con, u"SELECT name FROM art WHERE id = 2"_s).toString(), u"geändert"_s);
        q.Delete();
        QCOMPARE(scalar(*con, u"SELECT count(*) FROM art"_s).toInt(), 1);
        // A failing insert still raises the database's error.
        q.Append();
        // name is NOT NULL, so an appended record with nothing set fails to post and the set stays
        // in dsInsert.
        QVERIFY(failureOf([&] { q.Post(); }));
        QCOMPARE(q.State(), TDataSetState::dsInsert);
    }

    // A detail set follows the master's record through ":nr".
    void detailSet_data() { backends(); }
    void detailSet()
    {
        QFETCH(QString, backend);
        if (skip(backend)) QSKIP("no PostgreSQL server");
        auto con = connect(backend);
        createLager(*con, 3);
        execute(*con, u"CREATE TABLE pos (id INTEGER PRIMARY KEY, nr INTEGER, text VARCHAR(20))"_s);
        execute(*con, u"INSERT INTO pos VALUES (1, 1, 'a'), (2, 1, 'b'), (3, 3, 'c')"_s);
        TADOQuery master;
        master.SetConnection(con.get());
        master.SQL = u"SELECT * FROM lager ORDER BY nr"_s;
        TDataSource masterSource;
        masterSource.SetDataSet(&master);
        TADOQuery detail;
        detail.SetConnection(con.get());
        // The ":nr" inside the comment must not be taken as a parameter; only the one after "nr ="
        // binds to the master's nr.
        detail.SQL = u"SELECT * FROM pos WHERE nr = :nr -- ':nr' in a comment\nORDER BY id"_s;
        detail.SetMasterSource(&masterSource);
        master.Open();
        detail.Open();
        // The master stands on nr 1, which has pos rows 1 and 2.
        QCOMPARE(detail.RecordCount(), qint64(2));
        master.Next();
        QVERIFY(detail.IsEmpty());
        // nr 2 has no pos rows: the detail is empty, with Bof and Eof both true.
        QVERIFY(detail.Bof() && detail.Eof());
        master.Next();
        QCOMPARE(detail.RecordCount(), qint64(1));
        // nr 3 has one row, "c".
        QCOMPARE(detail.FieldByName(u"text"_s)->AsString(), u"c"_s);
        detail.Edit();
        detail.FieldByName(u"text"_s)->SetValue(u"geändert"_s);
        detail.Post();
        // The detail row is edited and written back through its own key id.
        QCOMPARE(scalar(*con, u"SELECT text FROM pos WHERE id = 3"_s).toString(), u"geändert"_s);
        QVERIFY(detail.MasterSource());
    }
};

// Database tests need no widgets, so a QCoreApplication runs the slots.
QTEST_GUILESS_MAIN(tst_ADOQuery)
#include "tst_ADOQuery.moc"
