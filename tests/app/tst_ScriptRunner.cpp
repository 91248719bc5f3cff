// The script runner against real SQLite files: reading, cutting into batches,
// logging, the frame of a run and the post-run copy.
#include "CapturingServices.h"
#include "DataLinkFiles.h"
#include "app/ScriptRunner.h"
#include "db/orn9_ado.h"
#include "lib/gui/kel_tools.h"
#include <QtTest>
#include <sqlite3.h>

using namespace platform;

namespace {

// The 60-dash line the log shows after every GO line, as each expected log in the data rows shows.
const QString kDashes(60, u'-');
// Logged when text is left after the last separator, including a script with no GO at all. A tail
// of only blank lines does not bring it, as the "blanks after the last GO" row shows.
const QString kWarning = QStringLiteral("Hinweis: Der Text nach dem letzten GO wurde nicht ausgeführt.");

// The rows of the table "seen", read beside the component.
QStringList seenRows(const QString& dbPath)
{
    QStringList rows;
    sqlite3* db = nullptr;
    // Reads with SQLite directly and read-only, apart from the component under test, so what is
    // compared is what actually reached the file. A database that cannot be opened gives an empty
    // list.
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT v FROM seen ORDER BY rowid", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
        } else {
            // A failed prepare, such as a missing table, gives one "<message>" row, so the
            // comparison fails showing SQLite's reason.
            rows << QStringLiteral("<%1>").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        // sqlite3_finalize accepts a null statement, so this also runs after a failed prepare.
        sqlite3_finalize(st);
    }
    // SQLite asks for the handle to be closed even when opening failed, and sqlite3_close accepts
    // null.
    sqlite3_close(db);
    return rows;
}

// Host the runner talks to. It hands out the file names the test sets and its own connection and
// command. It records every logged line, the number of AppendLog calls and each value given to
// SetRunActionsEnabled. A normal run thus leaves actions as {false, true}.
class TestHost final : public app::ScriptHost {
public:
    QString udl, sql;
    TADOConnection con;
    TADOCommand cmd;
    QStringList log;
    QList<bool> actions;
    int logCalls = 0;

    // The command is bound to this host's connection, so both getters hand out a matching pair.
    TestHost() { cmd.Connection = &con; cmd.CommandTimeout = 0; }
    QString UDLFileName() override { return udl; }
    QString SQLFileName() override { return sql; }
    TADOConnection* Connection() override { return &con; }
    TADOCommand* Command() override { return &cmd; }
    void AppendLog(const app::ScriptLog& lines) override
    {
        // Counts hand-overs, not lines; millionLines and
        // keepsAnOpenConnectionAndAppendsRunAfterRun check how the log is batched.
        ++logCalls;
        log += lines.Lines();
    }
    void SetRunActionsEnabled(bool enabled) override { actions << enabled; }
};

} // namespace

class tst_ScriptRunner : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers each prepared case, so every data row and test gets its own case<N>.db, .udl and
    // .sql in m_dir. postRunCopy also uses it to give each row its own copy target.
    int m_case = 0;

    // A fresh database with the table "seen", its data-link file and a script.
    void prepare(TestHost& host, const QByteArray& script)
    {
        const QString name = QStringLiteral("case%1").arg(++m_case);
        const QString db = m_dir.filePath(name + QStringLiteral(".db"));
        sqlite3* h = nullptr;
        QCOMPARE(sqlite3_open(db.toUtf8().constData(), &h), SQLITE_OK);
        QCOMPARE(sqlite3_exec(h, "CREATE TABLE seen (v TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
        // The data link names the database by file name only.
        // noConnectionDataStopsQuietlyAfterTheBox shows the same text written as plain UTF-8 is
        // taken as holding no connection data.
        host.udl = writeTestFile(m_dir.filePath(name + QStringLiteral(".udl")), windowsDataLink(QStringLiteral("Provider=SQLite;Data Source=") + name + QStringLiteral(".db")));
        host.sql = writeTestFile(m_dir.filePath(name + QStringLiteral(".sql")), script);
    }

    // Derives the database path from the data-link name prepare chose. ".../case3.udl" loses its
    // four-character ".udl" and becomes ".../case3.db". This only holds while host.udl is still
    // the prepared file.
    QString dbOf(const TestHost& host) const
    {
        QString db = host.udl;
        db.chop(4);
        return db + QStringLiteral(".db");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Called once, before any test builds a runner.
        kel_tools::Initialize();
    }

    // Each row gives the raw script bytes, the expected log lines before the completion line, and
    // the values stored in "seen". The log keeps every line as written, each separator followed by
    // the dashes. The stored values show the text as sent.
    void script_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("log");     // without the completion line
        QTest::addColumn<QStringList>("rows");    // what the batches inserted

        const QString a = QStringLiteral("INSERT INTO seen VALUES ('a')");
        const QString b = QStringLiteral("INSERT INTO seen VALUES ('b')");
        const QString c = QStringLiteral("INSERT INTO seen VALUES ('c')");
        const QByteArray A = a.toUtf8(), B = b.toUtf8(), C = c.toUtf8();

        // Without a separator the only batch is never executed: it is logged, the warning follows,
        // and no row is stored.
        QTest::newRow("no GO") << A + "\n" << QStringList{a, kWarning} << QStringList{};
        // An empty file logs nothing but the completion line.
        QTest::newRow("empty script") << QByteArray() << QStringList{} << QStringList{};
        // Separators are matched case-insensitively and may carry surrounding blanks; each is
        // logged as written.
        QTest::newRow("GO variants") << A + "\ngo\n" + B + "\n  GO\n" + C + "\nGo  \n"
                                     << QStringList{a, QStringLiteral("go"), kDashes, b, QStringLiteral("  GO"), kDashes,
                                                    c, QStringLiteral("Go  "), kDashes}
                                     << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        // Inside a text literal these lines become part of the batch.
        QTest::newRow("not separators")
            << QByteArray("INSERT INTO seen VALUES ('\nGO;\nGO 2\n-- GO\nGO\t\n\tGO\nG O\n\xEF\xBC\xA7\xEF\xBC\xAF\n')\nGO\n")
            << QStringList{QStringLiteral("INSERT INTO seen VALUES ('"), QStringLiteral("GO;"), QStringLiteral("GO 2"),
                           QStringLiteral("-- GO"), QStringLiteral("GO\t"), QStringLiteral("\tGO"), QStringLiteral("G O"),
                           QStringLiteral("ＧＯ"), QStringLiteral("')"), QStringLiteral("GO"), kDashes}
            << QStringList{QStringLiteral("\r\nGO;\r\nGO 2\r\n-- GO\r\nGO  \r\n  GO\r\nG O\r\nＧＯ\r\n")};
        // Two separators in a row make an empty batch in between; it executes nothing and adds no
        // row.
        QTest::newRow("two GO in a row") << A + "\nGO\nGO\n" << QStringList{a, QStringLiteral("GO"), kDashes, QStringLiteral("GO"), kDashes}
                                         << QStringList{QStringLiteral("a")};
        QTest::newRow("text after the last GO") << A + "\nGO\n" + B << QStringList{a, QStringLiteral("GO"), kDashes, b, kWarning}
                                                << QStringList{QStringLiteral("a")};
        // Blank lines after the last separator are logged, including the empty last line before
        // the file's end, but bring no warning.
        QTest::newRow("blanks after the last GO") << A + "\nGO\n   \n\t\n\n" << QStringList{a, QStringLiteral("GO"), kDashes, QStringLiteral("   "), QStringLiteral("\t"), QString()}
                                                  << QStringList{QStringLiteral("a")};
        // CR LF, a lone CR and a lone LF each end a line.
        QTest::newRow("CR LF, CR and LF") << A + "\r\nGO\r" + B + "\nGO\r\n"
                                          << QStringList{a, QStringLiteral("GO"), kDashes, b, QStringLiteral("GO"), kDashes}
                                          << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // Empty lines before a separator are logged as empty strings.
        QTest::newRow("empty lines kept") << QByteArray("\r\n\r\n\nGO") << QStringList{QString(), QString(), QString(), QStringLiteral("GO"), kDashes}
                                          << QStringList{};
        // A literal spanning two lines is stored with the CR LF used to join lines, and the "--"
        // comment goes to the server with the batch.
        QTest::newRow("lines joined with CR LF") << QByteArray("INSERT INTO seen -- the table\nVALUES ('x\ny')\nGO\n")
                                                 << QStringList{QStringLiteral("INSERT INTO seen -- the table"), QStringLiteral("VALUES ('x"),
                                                                QStringLiteral("y')"), QStringLiteral("GO"), kDashes}
                                                 << QStringList{QStringLiteral("x\r\ny")};
        // The log keeps the tabs, while the stored value shows each tab sent as two spaces.
        QTest::newRow("tabs") << QByteArray("INSERT INTO seen\tVALUES ('\ta\t')\nGO") << QStringList{QStringLiteral("INSERT INTO seen\tVALUES ('\ta\t')"), QStringLiteral("GO"), kDashes}
                              << QStringList{QStringLiteral("  a  ")};
        // A double-quoted value is sent with single quotes, so it is stored as the text q.
        QTest::newRow("double quotes") << QByteArray("INSERT INTO seen VALUES (\"q\")\nGO") << QStringList{QStringLiteral("INSERT INTO seen VALUES (\"q\")"), QStringLiteral("GO"), kDashes}
                                       << QStringList{QStringLiteral("q")};
        // Inside the double-quoted value, each doubled "" turns into one ' in what is stored. The
        // quotes in the trailing comments stay and are not sent as a value.
        const QString mixed = QStringLiteral("INSERT INTO seen VALUES (\"\tä\U0001F600 \"\"q\"\"\t\") -- \"c\"");
        QTest::newRow("tabs, quotes and an emoji in UTF-8")
            << (mixed + QStringLiteral("\r\n\t-- \"ä\"\t\r\nGO")).toUtf8()
            << QStringList{mixed, QStringLiteral("\t-- \"ä\"\t"), QStringLiteral("GO"), kDashes}
            << QStringList{QStringLiteral("  ä\U0001F600 'q'  ")};
        const QString umlauts = QStringLiteral("ÄÖÜäöüß €");
        const QString uLine = QStringLiteral("INSERT INTO seen VALUES ('") + umlauts + QStringLiteral("')");
        // Bytes that are not valid UTF-8 and carry no mark are read as Windows-1252; the log and
        // the stored value show the decoded text.
        QTest::newRow("Windows-1252") << QByteArray("INSERT INTO seen VALUES ('\xC4\xD6\xDC\xE4\xF6\xFC\xDF \x80')\r\nGO\r\n")
                                      << QStringList{uLine, QStringLiteral("GO"), kDashes} << QStringList{umlauts};
        // The whole file decides: one byte that is no UTF-8 far behind the
        // first batch makes that batch's UTF-8 bytes Windows-1252 as well.
        const QString farComment = QStringLiteral("-- ") + QString(5 << 20, u'x') + QStringLiteral("ä");
        // 5 << 20 is 5,242,880 comment bytes before the one invalid byte. The encoding is chosen
        // for the whole file, so the valid UTF-8 pair in the first batch is read as two
        // Windows-1252 characters.
        QTest::newRow("Windows-1252 decided by the last byte")
            << QByteArray("INSERT INTO seen VALUES ('\xC3\xA4')\nGO\n-- ") + QByteArray(5 << 20, 'x') + "\xE4\n"
            << QStringList{QStringLiteral("INSERT INTO seen VALUES ('Ã¤')"), QStringLiteral("GO"), kDashes, farComment, kWarning}
            << QStringList{QStringLiteral("Ã¤")};
        QTest::newRow("UTF-8") << (uLine + QStringLiteral("\nGO\n")).toUtf8() << QStringList{uLine, QStringLiteral("GO"), kDashes} << QStringList{umlauts};
        // A UTF-8 mark is stripped and neither logged nor sent.
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + (uLine + QStringLiteral("\nGO\n")).toUtf8()
                                         << QStringList{uLine, QStringLiteral("GO"), kDashes} << QStringList{umlauts};
        // These encoders write no mark, so the mark is prefixed by hand in each UTF-16 row.
        QStringEncoder le(QStringEncoder::Utf16LE), be(QStringEncoder::Utf16BE);
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE") + QByteArray(le.encode(uLine + QStringLiteral("\r\nGO")))
                                   << QStringList{uLine, QStringLiteral("GO"), kDashes} << QStringList{umlauts};
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF") + QByteArray(be.encode(uLine + QStringLiteral("\rGO\r")))
                                   << QStringList{uLine, QStringLiteral("GO"), kDashes} << QStringList{umlauts};
        // "  go " separates, but " GO;" does not. The last batch, with no separator after it,
        // brings the warning.
        QTest::newRow("UTF-16 LE, spaced go") << QByteArray("\xFF\xFE") + QByteArray(le.encode(uLine + QStringLiteral("\n  go \n GO;\n")))
                                              << QStringList{uLine, QStringLiteral("  go "), kDashes, QStringLiteral(" GO;"), kWarning}
                                              << QStringList{umlauts};
        // A second mark is text of the first line, so "\uFEFFGO" is no separator.
        const QString markedGo = QString(QChar(0xFEFF)) + QStringLiteral("GO");
        QTest::newRow("UTF-8 mark twice") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFGO\n") << QStringList{markedGo, kWarning} << QStringList{};
        // The length 8 is given because the UTF-16 bytes contain NULs, which would end a plain C
        // string.
        QTest::newRow("UTF-16 LE mark twice") << QByteArray("\xFF\xFE\xFF\xFEG\0O\0", 8) << QStringList{markedGo, kWarning} << QStringList{};
        // The explicit length 12 keeps both NUL bytes. After the last separator they are logged as
        // QChar(0) and never sent.
        QTest::newRow("NUL bytes") << A + QByteArray("\nGO\n-- \0 x\n\0", 12)
                                   << QStringList{a, QStringLiteral("GO"), kDashes, QStringLiteral("-- ") + QChar(0) + QStringLiteral(" x"),
                                                  QString(QChar(0)), kWarning}
                                   << QStringList{QStringLiteral("a")};
    }

    void script()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, log);
        QFETCH(QStringList, rows);
        CapturingServices services;
        TestHost host;
        prepare(host, script);
        app::ScriptRunner runner(host);
        QVERIFY(runner.ax_SQLExecExecute());
        // The fetched list gets the completion line, "<script path> abgearbeitet.", appended
        // before the comparison.
        QCOMPARE(host.log, log << host.sql + QStringLiteral(" abgearbeitet."));
        QCOMPARE(seenRows(dbOf(host)), rows);
        QVERIFY(services.messages.isEmpty());
        // Run actions are disabled once at the start and enabled once at the end, with no other
        // switching.
        QCOMPARE(host.actions, (QList<bool>{false, true}));
        QCOMPARE(services.hintHistory.first(), QStringLiteral("SQL-Anfrage wird bearbeitet ..."));
        QCOMPARE(services.currentCursor, int(crDefault));
        // The wait cursor is the first one set and the default cursor is current after the run.
        QCOMPARE(services.cursorHistory.first(), int(crSQLWait));
    }

    // A script of a million lines runs to its end, every line logged once
    // and in order, every batch executed.
    void millionLines()
    {
        CapturingServices services;
        TestHost host;
        QByteArray script;
        script.reserve(12 * 1000 * 1000);
        // Every thousandth line is an insert followed by a separator, and the rest are comments.
        // That gives 1,000 batches of 1,000 lines each, the last batch inserting '1000000'.
        for (int i = 1; i <= 1000000; ++i) {
            if (i % 1000 == 0)
                script += "INSERT INTO seen VALUES ('" + QByteArray::number(i) + "')\nGO\n";
            else
                script += "-- " + QByteArray::number(i) + '\n';
        }
        prepare(host, script);
        app::ScriptRunner runner(host);
        QVERIFY(runner.ax_SQLExecExecute());
        // 1,000,000 comment and insert lines, 1,000 GO lines with their dashes, the completion line.
        QCOMPARE(host.log.size(), qsizetype(1000000 + 2 * 1000 + 1));
        QCOMPARE(host.log.at(0), QStringLiteral("-- 1"));
        // From the end the log reads: completion line, dashes, GO, the last insert, hence the
        // offsets -2 and -4.
        QCOMPARE(host.log.at(host.log.size() - 2), kDashes);
        QCOMPARE(host.log.at(host.log.size() - 4), QStringLiteral("INSERT INTO seen VALUES ('1000000')"));
        const QStringList rows = seenRows(dbOf(host));
        QCOMPARE(rows.size(), qsizetype(1000));
        QCOMPARE(rows.last(), QStringLiteral("1000000"));
        QVERIFY(services.messages.isEmpty());
        QVERIFY(host.logCalls > 1);   // handed over in chunks while it runs, not line by line
        QVERIFY(host.logCalls < 1000);
    }

    void missingFiles_data()
    {
        // "ok" keeps the prepared file; any other value replaces it. An empty value means an empty
        // file name.
        QTest::addColumn<QString>("udl");   // "ok" the prepared file, else a name relative to the folder
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("named"); // the name the box shows
        QTest::newRow("empty data-link name") << QString() << QStringLiteral("ok") << QString();
        QTest::newRow("data-link missing") << QStringLiteral("fehlt.udl") << QStringLiteral("ok") << QStringLiteral("fehlt.udl");
        QTest::newRow("data-link is a folder") << QStringLiteral(".") << QStringLiteral("ok") << QStringLiteral(".");
        QTest::newRow("script missing") << QStringLiteral("ok") << QStringLiteral("fehlt.sql") << QStringLiteral("fehlt.sql");
        QTest::newRow("script is a folder") << QStringLiteral("ok") << QStringLiteral(".") << QStringLiteral(".");
    }

    void missingFiles()
    {
        QFETCH(QString, udl);
        QFETCH(QString, sql);
        QFETCH(QString, named);
        CapturingServices services;
        TestHost host;
        prepare(host, "INSERT INTO seen VALUES ('a')\nGO\n");
        // An empty name stays empty instead of becoming the folder path, so the message for that
        // row names an empty file.
        auto place = [this](const QString& name) { return name.isEmpty() ? name : m_dir.filePath(name); };
        if (udl != QLatin1String("ok"))
            host.udl = place(udl);
        if (sql != QLatin1String("ok"))
            host.sql = place(sql);
        app::ScriptRunner runner(host);
        QVERIFY(!runner.ax_SQLExecExecute());
        QCOMPARE(services.messages.size(), 1);
        // The box text puts the name between CRs: "Datei\r<path>\rnicht vorhanden."
        QCOMPARE(services.messages.first().text, QStringLiteral("Datei\r") + place(named) + QStringLiteral("\rnicht vorhanden."));
        QVERIFY(host.log.isEmpty());
        // Files are checked before anything else happens: no log, no action switching and no
        // connection.
        QVERIFY(host.actions.isEmpty());
        QVERIFY(!host.con.Connected());
    }

    void noConnectionDataStopsQuietlyAfterTheBox()
    {
        CapturingServices services;
        TestHost host;
        prepare(host, "INSERT INTO seen VALUES ('a')\nGO\n");
        // Overwrites the prepared data link with the same text as plain UTF-8.
        writeTestFile(host.udl, "Provider=SQLite;Data Source=x.db\r\n");   // UTF-8: no connection data
        app::ScriptRunner runner(host);
        // This case returns false with one message box and no exception, before any logging or
        // action switching.
        QVERIFY(!runner.ax_SQLExecExecute());
        QCOMPARE(services.messages.size(), 1);
        QVERIFY(services.messages.first().text.endsWith(QStringLiteral(" enthält keine Verbindungsdaten.")));
        QVERIFY(host.log.isEmpty());
        QVERIFY(host.actions.isEmpty());
    }

    void failedBatchStopsTheRun()
    {
        CapturingServices services;
        TestHost host;
        prepare(host, "INSERT INTO seen VALUES ('a')\nGO\nINSERT INTO nichtda VALUES (1)\nGO\nINSERT INTO seen VALUES ('c')\nGO\n");
        app::ScriptRunner runner(host);
        // The failing second batch throws out of the run, so the third batch never executes.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, runner.ax_SQLExecExecute());
        const QString file = QFileInfo(host.sql).fileName();
        QCOMPARE(host.log, (QStringList{QStringLiteral("INSERT INTO seen VALUES ('a')"), QStringLiteral("GO"), kDashes,
                                        QStringLiteral("INSERT INTO nichtda VALUES (1)"), QStringLiteral("GO"), kDashes,
                                        QStringLiteral("Fehler in Stapel 2, Zeile 3 von %1.").arg(file),
                                        QStringLiteral("Fortsetzen mit diesem Stapel: ab Zeile 3 (--from-line 3).")}));
        // The first batch's insert stays stored; nothing undoes the batches that ran before the
        // failure.
        QCOMPARE(seenRows(dbOf(host)), QStringList{QStringLiteral("a")});
        QCOMPARE(services.messages.size(), 1);
        QVERIFY(services.messages.first().text.startsWith(QStringLiteral("Fehler bei SQL-Anweisung \r\r")));
        QVERIFY(services.messages.first().text.endsWith(QStringLiteral("\rINSERT INTO nichtda VALUES (1)\r")));
        // Even though the run threw, actions are enabled again, the cursor is back to default and
        // the hint is cleared.
        QCOMPARE(host.actions, (QList<bool>{false, true}));
        QCOMPARE(services.currentCursor, int(crDefault));
        QCOMPARE(services.currentHint, QString());
    }

    // The server's error position comes back as a line and column of the
    // file: through tabs (two spaces on the way), CR LF joins, umlauts and
    // characters beyond the BMP.
    void failurePlaceInTheFile_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("place");     // "Fehler in Stapel ..." without the file name
        QTest::addColumn<QString>("at");        // the position line, empty when none
        QTest::addColumn<int>("resume");
        QTest::newRow("tab and emoji before the error")
            << QByteArray("INSERT INTO seen VALUES ('a')\nGO\n-- \xC3\xA4 \xF0\x9F\x98\x80\nINSERT INTO seen\n"
                          "\tVALUES ('b') ,,\nGO\nINSERT INTO seen VALUES ('c')\nGO\n")
            << QStringLiteral("Fehler in Stapel 2, Zeilen 3–5 von ") << QStringLiteral("Fehlerstelle: Zeile 5, Spalte 16.") << 3;
        QTest::newRow("empty batch counts, error at a line start")
            << QByteArray("GO\nSELECT 1;\nSELEKT 2\nGO\n")
            << QStringLiteral("Fehler in Stapel 2, Zeilen 2–3 von ") << QStringLiteral("Fehlerstelle: Zeile 3, Spalte 1.") << 2;
        // The comma stands at column 26 of "SELECT 1 FROM seen WHERE ,". The BEGIN of batch 1
        // leaves a transaction open, which failurePlaceInTheFile adds to the expected lines.
        QTest::newRow("open transaction named")
            << QByteArray("BEGIN;\nINSERT INTO seen VALUES ('t')\nGO\nSELECT 1 FROM seen WHERE ,\nGO\n")
            << QStringLiteral("Fehler in Stapel 2, Zeile 4 von ") << QStringLiteral("Fehlerstelle: Zeile 4, Spalte 26.") << 4;
        // A constraint failure while executing reports no position, so only the line range and the
        // resume hint follow.
        QTest::newRow("runtime error: lines only")
            << QByteArray("CREATE TABLE u (x UNIQUE);\nINSERT INTO u VALUES (1), (1)\ngo\n")
            << QStringLiteral("Fehler in Stapel 1, Zeilen 1–2 von ") << QString() << 1;
    }

    void failurePlaceInTheFile()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, place);
        QFETCH(QString, at);
        QFETCH(int, resume);
        CapturingServices services;
        TestHost host;
        prepare(host, script);
        app::ScriptRunner runner(host);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, runner.ax_SQLExecExecute());
        // The place line ends with the script's bare file name and a full stop.
        QStringList expected{place + QFileInfo(host.sql).fileName() + QLatin1Char('.')};
        if (!at.isEmpty())
            expected << at;
        if (script.startsWith("BEGIN"))
            expected << QStringLiteral("Auf der Verbindung ist eine Transaktion offen; sie wird beim Trennen zurückgesetzt.");
        expected << QStringLiteral("Fortsetzen mit diesem Stapel: ab Zeile %1 (--from-line %1).").arg(resume);
        // Compares everything after the last dashes line, which is the separator of the failing
        // batch.
        QCOMPARE(host.log.mid(host.log.lastIndexOf(kDashes) + 1), expected);
    }

    void nulInsideABatchFailsIt()
    {
        CapturingServices services;
        TestHost host;
        // The explicit length 65 keeps the NUL inside the first line.
        prepare(host, QByteArray("INSERT INTO seen VALUES ('a');\0\nINSERT INTO seen VALUES ('b')\nGO\n", 65));
        app::ScriptRunner runner(host);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, runner.ax_SQLExecExecute());
        // Neither insert of the batch holding the NUL is stored; the batch fails as a whole and
        // one box is shown.
        QCOMPARE(seenRows(dbOf(host)), QStringList{});
        QCOMPARE(services.messages.size(), 1);
    }

    void keepsAnOpenConnectionAndAppendsRunAfterRun()
    {
        CapturingServices services;
        TestHost host;
        prepare(host, "INSERT INTO seen VALUES ('a')\nGO\n");
        int connects = 0;
        // Counts connects, to show the second run reuses the connection the first one opened.
        host.con.AfterConnect = [&](QObject*) { ++connects; };
        app::ScriptRunner runner(host);
        QVERIFY(runner.ax_SQLExecExecute());
        QVERIFY(runner.ax_SQLExecExecute());
        QCOMPARE(connects, 1);
        // Each run logs four lines (insert, GO, dashes, completion), and the second run's four
        // repeat the first's.
        QCOMPARE(host.log.size(), 8);
        QCOMPARE(host.log.mid(4), host.log.mid(0, 4));
        QCOMPARE(seenRows(dbOf(host)), (QStringList{QStringLiteral("a"), QStringLiteral("a")}));
        // The log arrives in bulk: the script's lines at once, then the completion line.
        QCOMPARE(host.logCalls, 4);
    }

    void unreadableScript()
    {
        CapturingServices services;
        TestHost host;
        prepare(host, "INSERT INTO seen VALUES ('a')\nGO\n");
        // Clearing every permission makes the script unreadable for an ordinary user.
        QFile::setPermissions(host.sql, QFileDevice::Permissions());
        QFile probe(host.sql);
        // A process that can still open the file, such as one run as root, cannot test this case.
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("running with rights that read any file");
        app::ScriptRunner runner(host);
        // A read failure throws EFileError instead of showing a box and returning false.
        QVERIFY_THROWS_EXCEPTION(EFileError, runner.ax_SQLExecExecute());
        QVERIFY(host.log.isEmpty());
        // Read before connecting: nothing was connected or switched.
        QVERIFY(!host.con.Connected());
        QVERIFY(host.actions.isEmpty());
    }

    // A script whose bytes break the encoding its mark names would run with
    // U+FFFD stored in the database or a byte dropped; it is refused before
    // anything connects, and the message names the byte.
    void brokenMarkedScriptIsRefused_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("message");   // %1 the file
        const QString line = QStringLiteral("INSERT INTO seen VALUES ('a')\r\nGO\r\n");
        QStringEncoder le(QStringEncoder::Utf16LE), be(QStringEncoder::Utf16BE);
        const QByteArray utf16le = QByteArray("\xFF\xFE") + QByteArray(le.encode(line));
        const QByteArray utf16be = QByteArray("\xFE\xFF") + QByteArray(be.encode(line));
        const QString half = QStringLiteral("Die Datei %1 ist als UTF-16 gekennzeichnet, enthält aber bei Byte %2 eine halbe "
                                            "Zeichenfolge (ein einzelnes Surrogat); sie wird nicht ausgeführt.");
        // The lone high surrogate is followed by 'x'. The byte named is the surrogate's offset
        // counted from the file's start, mark included, i.e. utf16le.size().
        QTest::newRow("UTF-16 LE, lone high surrogate")
            << utf16le + QByteArray("\x00\xD8" "x\x00", 4) << half.arg(QStringLiteral("%1"), QString::number(utf16le.size()));
        // A lone low surrogate placed between the whole text and a second copy of it without its
        // mark. The second copy starts with code units that are not surrogates, so the unit stays
        // unpaired.
        QTest::newRow("UTF-16 LE, lone low surrogate")
            << utf16le + QByteArray("\x00\xDC", 2) + utf16le.mid(2) << half.arg(QStringLiteral("%1"), QString::number(utf16le.size()));
        QTest::newRow("UTF-16 BE, high surrogate at the end")
            << utf16be + QByteArray("\xD8\x3D", 2) << half.arg(QStringLiteral("%1"), QString::number(utf16be.size()));
        // An odd byte count makes the last byte belong to no UTF-16 unit; its own zero-based
        // offset is named.
        QTest::newRow("UTF-16 BE, odd byte at the end")
            << utf16be + "G" << QStringLiteral("Die Datei %1 ist als UTF-16 gekennzeichnet, endet aber mit einem überzähligen "
                                               "Byte (Byte %2); sie wird nicht ausgeführt.").arg(QStringLiteral("%1"), QString::number(utf16be.size()));
        // Far behind the first batches (and the pieces a file is read in):
        // still refused before anything runs.
        QByteArray batches;
        // Each batch is 35 bytes, so 200,000 of them make 7,000,000 bytes, and the broken byte
        // lies far past the first batches.
        for (int i = 0; i < 200000; ++i)
            batches += "INSERT INTO seen VALUES ('a')\r\nGO\r\n";
        const QByteArray farUtf8 = "\xEF\xBB\xBF" + batches;
        // The broken byte follows "-- ", so its zero-based offset is farUtf8.size() + 3.
        QTest::newRow("UTF-8 with mark, broken sequence after 6 MB")
            << farUtf8 + "-- \xE4\r\n"
            << QStringLiteral("Die Datei %1 ist als UTF-8 gekennzeichnet, enthält aber bei Byte %2 keine gültige "
                              "UTF-8-Zeichenfolge; sie wird nicht ausgeführt.").arg(QStringLiteral("%1"), QString::number(farUtf8.size() + 3));
        // Encoding the same batches as UTF-16 doubles them to 14,000,000 bytes plus the 2-byte
        // mark.
        const QByteArray farUtf16 = QByteArray("\xFF\xFE") + QByteArray(le.encode(QString::fromLatin1(batches)));
        QTest::newRow("UTF-16 LE, lone surrogate after 13 MB")
            << farUtf16 + QByteArray("\x00\xDC", 2) << half.arg(QStringLiteral("%1"), QString::number(farUtf16.size()));
        // The 3-byte mark plus the 26 bytes of "INSERT INTO seen VALUES ('" put the broken
        // sequence at zero-based byte 29.
        QTest::newRow("UTF-8 with mark, broken sequence")
            << QByteArray("\xEF\xBB\xBFINSERT INTO seen VALUES ('\xC3\x28')\r\nGO\r\n")
            << QStringLiteral("Die Datei %1 ist als UTF-8 gekennzeichnet, enthält aber bei Byte 29 keine gültige "
                              "UTF-8-Zeichenfolge; sie wird nicht ausgeführt.");
    }

    void brokenMarkedScriptIsRefused()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, message);
        CapturingServices services;
        TestHost host;
        prepare(host, script);
        app::ScriptRunner runner(host);
        QString error;
        try {
            runner.ax_SQLExecExecute();
        } catch (const EFileError& e) {
            error = e.Message();
        }
        // The message names the full script path as the test set it.
        QCOMPARE(error, message.arg(host.sql));
        QVERIFY(!host.con.Connected());
        QVERIFY(host.log.isEmpty());
        QVERIFY(host.actions.isEmpty());
        QCOMPARE(seenRows(dbOf(host)), QStringList());
    }

    void postRunCopy_data()
    {
        QTest::addColumn<bool>("sameCase");
        QTest::newRow("exact trigger") << true;
        QTest::newRow("trigger in other case") << false;
    }

    void postRunCopy()
    {
        QFETCH(bool, sameCase);
        CapturingServices services;
        TestHost host;
        prepare(host, "INSERT INTO seen VALUES ('a')\nGO\n");
        const QString source = writeTestFile(m_dir.filePath(QStringLiteral("backup.bak")), "Sicherung");
        const QString target = m_dir.filePath(QStringLiteral("ziel-%1.bak").arg(m_case));
        app::ScriptRunner runner(host);
        // The rule is {trigger, source, target}. An upper-cased trigger must not match the
        // script's name, so the trigger is compared case-sensitively.
        runner.SetCopyRule({sameCase ? host.sql : host.sql.toUpper(), source, target});
        QVERIFY(runner.ax_SQLExecExecute());
        const QStringList copied{QStringLiteral("Kopiert nach ") + target, QString(60, u'=')};
        const QString done = host.sql + QStringLiteral(" abgearbeitet.");
        // Skipping the first three lines (insert, GO, dashes) leaves the copy report, "Kopiert
        // nach <target>" and a line of 60 '=', then the completion line.
        QCOMPARE(host.log.mid(3), sameCase ? copied + QStringList{done} : QStringList{done});
        QCOMPARE(QFileInfo::exists(target), sameCase);

        // A target as new as its source is not copied again.
        host.log.clear();
        // On the second run the target already exists with the source's age, so only the
        // completion line follows the batch.
        QVERIFY(runner.ax_SQLExecExecute());
        QCOMPARE(host.log.mid(3), QStringList{done});
    }

    // Backslashes and the colon are ordinary characters of a Linux file name:
    // the fixed trigger is a relative name, and a script of that name in the
    // working folder triggers the copy of a source of that folder.
    void fixedTriggerIsARelativeFileName()
    {
        // Trigger, source and target of the fixed rule are relative names, so they resolve against
        // the working folder set below.
        const app::CopyRule fixed = app::CopyRule::Fixed();
        CapturingServices services;
        TestHost host;
        prepare(host, "");
        const QString work = m_dir.filePath(QStringLiteral("arbeit"));
        QVERIFY(QDir().mkpath(work));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work));
        writeTestFile(fixed.trigger, "INSERT INTO seen VALUES ('a')\nGO\n");
        writeTestFile(fixed.source, "Sicherung");
        host.sql = fixed.trigger;
        app::ScriptRunner runner(host);
        // Results are stored first, so the working folder is restored before any check can end the
        // test early.
        const bool ran = runner.ax_SQLExecExecute();
        const bool copied = QFile::exists(fixed.target);
        QDir::setCurrent(before);
        QVERIFY(ran);
        QVERIFY(copied);
        QCOMPARE(host.log.mid(3), (QStringList{QStringLiteral("Kopiert nach ") + fixed.target, QString(60, u'='),
                                               fixed.trigger + QStringLiteral(" abgearbeitet.")}));
        // The copy lands in the working folder, resolved the same way as the trigger and the
        // source.
        QVERIFY(QFile::exists(QDir(work).filePath(fixed.target)));
    }
};

QTEST_GUILESS_MAIN(tst_ScriptRunner)
#include "tst_ScriptRunner.moc"
