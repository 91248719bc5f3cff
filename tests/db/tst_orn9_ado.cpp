// Data-link files, connecting, executing and reporting against real SQLite files.
#include "CapturingServices.h"
#include "DataLinkFiles.h"
#include "db/orn9_ado.h"
#include "lib/gui/kel_tools.h"
#include "platform/ProgramEnd.h"
#include <QtTest>

using namespace platform;

namespace {

// The byte-order mark on its own; windowsDataLink output starts with it, as mid(2) in the row
// without a mark shows, while utf16le text gets it only by prepending this.
const QByteArray kBom("\xFF\xFE", 2);

} // namespace

// Runs orn9_ado against real SQLite files in one temporary folder that every test shares; each
// test uses its own database name so the files do not collide.
class tst_orn9_ado : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeFile(const QString& name, const QByteArray& bytes) { return writeTestFile(m_dir.filePath(name), bytes); }

    // A connection to a fresh SQLite file, opened through a data-link file.
    void openSqlite(TADOConnection& con, const QString& dbName)
    {
        // The data source is a bare file name, which connectsRelativeToTheDataLinkFolder shows is
        // resolved against the folder of the data-link file, so the database is made inside m_dir.
        const QString udl = writeFile(dbName + QStringLiteral(".udl"),
                                      windowsDataLink(QStringLiteral("Provider=SQLite;Data Source=") + dbName));
        QVERIFY(orn9_ado::UDLVerbinden(&con, udl, true));
    }

    // Captured boxes, and a command on a fresh SQLite file.
    struct Session {
        CapturingServices services;
        TADOConnection con;
        TADOCommand cmd;
        // The members are constructed in the order services, con, cmd and destroyed in reverse, so
        // the connection that cmd points to outlives cmd, and the capture outlives both.
        Session() { cmd.Connection = &con; }
    };

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // kel_tools comes first; developerMachineGetsTheReportOnTheClipboard re-runs its
        // Initialize after changing the marker folder, which shows that Initialize is where the
        // developer check is taken.
        kel_tools::Initialize();
        orn9_ado::Initialize();
    }

    void udlText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        const QString line = QStringLiteral("Provider=SQLOLEDB.1;Password=x;User ID=sa;Data Source=SRV01\\SQLEXPRESS");
        // The rows show the rule: the file is read as UTF-16, with or without the mark, and the
        // result is the first line that starts with "Provider=" in any letter case, returned
        // unchanged.
        QTest::newRow("as Windows writes it") << windowsDataLink(line) << line;
        QTest::newRow("without byte-order mark") << windowsDataLink(line).mid(2) << line;
        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("only the mark") << kBom << QString();
        // The stray byte after the UTF-16 text is dropped, and the CR LF still ends the first
        // line, so only the first provider line comes back.
        QTest::newRow("odd length") << utf16le(QStringLiteral("Provider=A\r\nProvider=B")) + 'x' << QStringLiteral("Provider=A");
        QTest::newRow("odd byte cut off") << utf16le(QStringLiteral("Provider=A")) + 'x' << QStringLiteral("Provider=A");
        QTest::newRow("binary") << QByteArray("\x00\x01\xFF\x7F\x0D\x00\x0A\x00\x80\x81", 10) << QString();
        // Text in UTF-8 is not read as a data link at all, even though it contains a provider
        // line, and this holds with the UTF-8 mark as well.
        QTest::newRow("UTF-8") << QByteArray("[oledb]\r\nProvider=SQLite;Data Source=a.db\r\n") << QString();
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBFProvider=SQLite\r\n") << QString();
        QTest::newRow("lower-case provider") << windowsDataLink(QStringLiteral("provider=sqlite;data source=a.db"))
                                             << QStringLiteral("provider=sqlite;data source=a.db");
        // A leading blank means the line does not start with the prefix, so nothing is found.
        QTest::newRow("leading blank") << windowsDataLink(QStringLiteral(" Provider=SQLite")) << QString();
        QTest::newRow("first of several") << windowsDataLink(QStringLiteral("Provider=A;x=1\r\nPROVIDER=B"))
                                          << QStringLiteral("Provider=A;x=1");
        QTest::newRow("kept unchanged") << kBom + utf16le(QStringLiteral("Provider=SQLite ; Data Source = ä.db  "))
                                        << QStringLiteral("Provider=SQLite ; Data Source = ä.db  ");
        // A lone CR or a lone LF ends a line just as CR LF does.
        QTest::newRow("lone CR") << utf16le(QStringLiteral("[oledb]\rProvider=A\rProvider=B")) << QStringLiteral("Provider=A");
        QTest::newRow("lone LF") << utf16le(QStringLiteral("[oledb]\nProvider=A\n")) << QStringLiteral("Provider=A");
        QTest::newRow("prefix only") << utf16le(QStringLiteral("Provider=")) << QStringLiteral("Provider=");
        // Without the equals sign the word alone does not count as a provider line.
        QTest::newRow("Provider without =") << utf16le(QStringLiteral("Provider SQLite")) << QString();
    }

    void udlText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const QString path = writeFile(QStringLiteral("case.udl"), bytes);
        QCOMPARE(orn9_ado::UDLVerbindungsText(path), expected);
    }

    void udlTextOfMissingFileAndFolder()
    {
        // A missing file, a folder and an empty path each give an empty text instead of failing.
        QCOMPARE(orn9_ado::UDLVerbindungsText(m_dir.filePath(QStringLiteral("nichtda.udl"))), QString());
        QCOMPARE(orn9_ado::UDLVerbindungsText(m_dir.path()), QString());
        QCOMPARE(orn9_ado::UDLVerbindungsText(QString()), QString());
    }

    void connectsRelativeToTheDataLinkFolder()
    {
        CapturingServices services;
        // The data link sits in its own subfolder, so the relative "rel.db" can only be found
        // there if it is resolved against that subfolder.
        QTemporaryDir sub(m_dir.filePath(QStringLiteral("sub-XXXXXX")));
        const QString udl = writeTestFile(sub.filePath(QStringLiteral("x.udl")), windowsDataLink(QStringLiteral("Provider=SQLite;Data Source=rel.db")));
        TADOConnection con;
        QStringList events;
        // Records one description per connect; the comparison below requires exactly one call,
        // made while the connection is open.
        con.AfterConnect = [&](QObject*) { events << orn9_ado::VerbindungsBeschreibung(&con); };
        QVERIFY(orn9_ado::UDLVerbinden(&con, udl, true));
        QVERIFY(con.Connected());
        // UDLVerbinden leaves the login prompt off, so connecting shows no login dialog.
        QVERIFY(!con.LoginPrompt);
        QCOMPARE(con.BaseFolder, sub.path());
        // The database file was created in the data link's folder, not in the working folder.
        QVERIFY(QFileInfo::exists(sub.filePath(QStringLiteral("rel.db"))));
        QCOMPARE(events, QStringList{orn9_ado::VerbindungsBeschreibung(&con)});
        QVERIFY(events.first().contains(QStringLiteral("rel.db")));
        QVERIFY(services.messages.isEmpty());
    }

    void missingDataLinkFile_data()
    {
        QTest::addColumn<bool>("report");
        QTest::newRow("reported") << true;
        QTest::newRow("quiet") << false;
    }

    void missingDataLinkFile()
    {
        QFETCH(bool, report);
        CapturingServices services;
        TADOConnection con;
        // An already open connection, to prove that a missing data link leaves it alone.
        openSqlite(con, QStringLiteral("keep.db"));
        const QString missing = m_dir.filePath(QStringLiteral("fehlt.udl"));
        QVERIFY(!orn9_ado::UDLVerbinden(&con, missing, report));
        QVERIFY(con.Connected());   // untouched
        if (report) {
            QCOMPARE(services.messages.size(), 1);
            // The missing path sits on its own line between the two parts of the message, with CR
            // as the line separator.
            QCOMPARE(services.messages.first().text, QStringLiteral("Datei\r") + missing + QStringLiteral("\rnicht vorhanden."));
            QCOMPARE(services.messages.first().type, MsgDlgType::Error);
            // The missing file counts as an error and comes with exactly one beep.
            QCOMPARE(services.beeps, 1);
        } else {
            QVERIFY(services.messages.isEmpty());
        }
    }

    void noConnectionDataClosesTheOpenConnection_data()
    {
        // Uses the same reported and quiet rows as missingDataLinkFile.
        missingDataLinkFile_data();
    }

    void noConnectionDataClosesTheOpenConnection()
    {
        QFETCH(bool, report);
        CapturingServices services;
        TADOConnection con;
        openSqlite(con, QStringLiteral("close.db"));
        // A UTF-8 file exists but, as the udlText rows show, yields no connection text; unlike a
        // missing file, this closes the open connection.
        const QString utf8 = writeFile(QStringLiteral("utf8.udl"), QByteArray("[oledb]\r\nProvider=SQLite;Data Source=a.db\r\n"));
        QVERIFY(!orn9_ado::UDLVerbinden(&con, utf8, report));
        QVERIFY(!con.Connected());
        if (report) {
            QCOMPARE(services.messages.size(), 1);
            QCOMPARE(services.messages.first().text,
                     QStringLiteral("Die Datei ") + utf8 + QStringLiteral(" enthält keine Verbindungsdaten."));
            QCOMPARE(services.messages.first().type, MsgDlgType::Information);
            // This case is information only and makes no beep, unlike the missing file.
            QCOMPARE(services.beeps, 0);
        } else {
            QVERIFY(services.messages.isEmpty());
        }
    }

    // Even with report set to false, a failed open shows one message, and that message leaves out
    // the password given in the data-link text.
    void failedOpenIsReportedEvenWhenQuiet()
    {
        CapturingServices services;
        TADOConnection con;
        const QString udl = writeFile(QStringLiteral("bad.udl"), windowsDataLink(QStringLiteral("Provider=Unbekannt;Password=Geheim42")));
        QVERIFY(!orn9_ado::UDLVerbinden(&con, udl, false));
        QVERIFY(!con.Connected());
        QCOMPARE(services.messages.size(), 1);
        const QString prefix = QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden.\r");
        QVERIFY2(services.messages.first().text.startsWith(prefix), qPrintable(services.messages.first().text));
        // Something must follow the first line, which is the cause of the failure.
        QVERIFY(services.messages.first().text.size() > prefix.size());
        QVERIFY(!services.messages.first().text.contains(QStringLiteral("Geheim42")));
        QCOMPARE(services.messages.first().type, MsgDlgType::Information);
    }

    void executesWithSingleQuotes()
    {
        Session s;
        openSqlite(s.con, QStringLiteral("quotes.db"));
        // The check lets only the single-quoted text in.
        QVERIFY(orn9_ado::SQLAusfuehren(&s.cmd, QStringLiteral("CREATE TABLE t (v TEXT CHECK (v = 'Müller'))")));
        const QString batch = QStringLiteral("INSERT INTO t VALUES (\"Müller\")");
        // The insert only passes the check because the double-quoted "Müller" is sent as 'Müller'.
        QVERIFY(orn9_ado::SQLAusfuehren(&s.cmd, batch));
        // CommandText holds the rewritten text, while LetzteSQLAnweisung keeps the batch exactly
        // as it was given.
        QCOMPARE(s.cmd.CommandText, QStringLiteral("INSERT INTO t VALUES ('Müller')"));
        QCOMPARE(orn9_ado::LetzteSQLAnweisung(), batch);

        // Nothing to execute: nothing changes.
        QVERIFY(!orn9_ado::SQLAusfuehren(&s.cmd, QString()));
        // A null command also returns false, and neither call replaces the last batch.
        QVERIFY(!orn9_ado::SQLAusfuehren(nullptr, QStringLiteral("SELECT 1")));
        QCOMPARE(orn9_ado::LetzteSQLAnweisung(), batch);
        QVERIFY(s.services.messages.isEmpty());
    }

    // Double quotes become single ones except where they are data or
    // commentary; everything else of the text stays as written.
    void befehlsText_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("sent");
        // The rows are written as UTF-16 literals, so umlauts and the emoji's surrogate pair reach
        // QString unchanged.
        const auto row = [](const char* name, const char16_t* batch, const char16_t* sent) {
            QTest::newRow(name) << QString::fromUtf16(batch) << QString::fromUtf16(sent);
        };
        row("names and strings", u"SELECT \"Name\" FROM t", u"SELECT 'Name' FROM t");
        row("inside a literal", u"SELECT 'Robert \"Bumps\" Blackwell'", u"SELECT 'Robert \"Bumps\" Blackwell'");
        // The doubled single quote keeps the literal open, so "x" stays inside it and only "y"
        // after it is changed.
        row("doubled quote in a literal", u"SELECT 'it''s \"x\"', \"y\"", u"SELECT 'it''s \"x\"', 'y'");
        row("line comment", u"SELECT 1 -- \"x\"\r\nSELECT \"y\"", u"SELECT 1 -- \"x\"\r\nSELECT 'y'");
        row("line comment ends at a lone LF", u"-- \"x\"\n\"y\"", u"-- \"x\"\n'y'");
        row("block comment", u"/* \"x\"\r\n\"y\" */ \"z\"", u"/* \"x\"\r\n\"y\" */ 'z'");
        row("block comments nest", u"/* /* */ \"z\" */ \"w\"", u"/* /* */ \"z\" */ 'w'");
        row("comment marks inside a literal", u"'--' \"a\" '/*' \"b\"", u"'--' 'a' '/*' 'b'");
        row("comment marks inside a double-quoted text", u"\"a -- b\", \"c /* d\", \"e\"", u"'a -- b', 'c /* d', 'e'");
        // A doubled double quote inside double-quoted text becomes a doubled single quote, so the
        // text still holds one quote character.
        row("quote inside a double-quoted text", u"\"a\"\"b\", \"c\"", u"'a''b', 'c'");
        // An unclosed literal or comment runs to the end of the batch, so nothing after it is
        // changed.
        row("unclosed literal", u"SELECT 'x \"y\"", u"SELECT 'x \"y\"");
        row("unclosed comment", u"/* \"y\"", u"/* \"y\"");
        // A single minus or slash starts no comment, so the quoted names around them are still
        // changed.
        row("lone minus and slash", u"SELECT 1-\"a\"/\"b\"", u"SELECT 1-'a'/'b'");
        row("umlauts and an emoji beside quotes", u"SELECT \"Größe 😀\", 'ä\"ö' -- \"ü\"", u"SELECT 'Größe 😀', 'ä\"ö' -- \"ü\"");
    }

    void befehlsText()
    {
        QFETCH(QString, batch);
        QFETCH(QString, sent);
        QCOMPARE(orn9_ado::SQLBefehlsText(batch), sent);
        // The same for a batch in UTF-8, whose bytes of other characters are
        // never taken for a quote or a comment mark.
        QCOMPARE(orn9_ado::SQLBefehlsText(batch.toUtf8()), sent.toUtf8());
    }

    // The data of a literal stays data, and what the script says is what runs.
    void literalDataIsNoSql()
    {
        Session s;
        openSqlite(s.con, QStringLiteral("literal.db"));
        QVERIFY(orn9_ado::SQLAusfuehren(&s.cmd, QStringLiteral("CREATE TABLE t (v TEXT)")));
        QVERIFY(orn9_ado::SQLAusfuehren(&s.cmd, QStringLiteral("INSERT INTO t VALUES ('Robert \"Bumps\" Blackwell')")));
        // The literal holds a double quote, a closing bracket, a semicolon and a comment mark; the
        // sent text must equal the batch, so none of them took effect.
        const QString note = QStringLiteral("INSERT INTO t VALUES ('note: \"); delete from t; --')");
        QVERIFY(orn9_ado::SQLAusfuehren(&s.cmd, note));
        QCOMPARE(s.cmd.CommandText, note);
        // Both rows are there, each as written; the check fails the batch otherwise.
        QVERIFY(orn9_ado::SQLAusfuehren(&s.cmd, QStringLiteral(
            "CREATE TABLE ok (n INTEGER CHECK (n = 2)); INSERT INTO ok SELECT count(*) FROM t "
            "WHERE v IN ('Robert \"Bumps\" Blackwell', 'note: \"); delete from t; --')")));
        QVERIFY(s.services.messages.isEmpty());
    }

    void failedBatchReportExact()
    {
        Session s;
        openSqlite(s.con, QStringLiteral("fail.db"));
        // The double-quoted "a" is sent as 'a', so the failure comes only from the missing table.
        const QString batch = QStringLiteral("SELECT \"a\" FROM nichtda");
        QString message;
        // SQLAusfuehren shows its report and then lets the database error reach the caller;
        // returning normally fails the test.
        try {
            orn9_ado::SQLAusfuehren(&s.cmd, batch);
            QFAIL("the failure must pass on");
        } catch (const EDatabaseError& e) {
            message = e.Message();
        }
        QVERIFY(message.contains(QStringLiteral("nichtda")));
        QCOMPARE(s.services.messages.size(), 1);
        // Header, blank line, the database message and the batch as given, with its double quotes,
        // each ending in CR.
        QCOMPARE(s.services.messages.first().text,
                 QStringLiteral("Fehler bei SQL-Anweisung \r\r") + message + QStringLiteral("\r") + batch + QStringLiteral("\r"));
        QCOMPARE(s.services.messages.first().type, MsgDlgType::Error);
        QCOMPARE(s.services.beeps, 1);
        // The developer marker is not set here, so the report is not copied to the clipboard.
        QCOMPARE(s.services.clipboardText, QString());   // not a developer machine
    }

    void batchWithNulIsRefused()
    {
        Session s;
        openSqlite(s.con, QStringLiteral("nul.db"));
        QVERIFY(orn9_ado::SQLAusfuehren(&s.cmd, QStringLiteral("CREATE TABLE t (n INTEGER)")));
        // The NUL sits between two statements; the whole batch must be refused before either one
        // runs.
        const QString batch = QStringLiteral("INSERT INTO t VALUES (1);") + QChar(0) + QStringLiteral("DROP TABLE t");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, orn9_ado::SQLAusfuehren(&s.cmd, batch));
        QCOMPARE(s.services.messages.size(), 1);
        QVERIFY(s.services.messages.first().text.startsWith(QStringLiteral("Fehler bei SQL-Anweisung \r\rDie SQL-Anweisung enthält ein NUL-Zeichen")));
        QVERIFY(s.services.messages.first().text.endsWith(QStringLiteral("\r") + batch + QStringLiteral("\r")));
        // Nothing of it ran: the table is there and empty.
        QVERIFY(orn9_ado::SQLAusfuehren(&s.cmd, QStringLiteral("CREATE TABLE c (n INTEGER CHECK (n = 0)); INSERT INTO c SELECT COUNT(*) FROM t")));
    }

    void lostConnection_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("loss");
        QTest::addColumn<int>("exitCode");
        const int none = int(ConnectionLoss::None);
        // The service-stopped text gives exit code 2 and the send-failed text gives 3; when both
        // appear, 2 wins, and other letter case matches neither, giving 0.
        QTest::newRow("service stopped") << QStringLiteral("[Microsoft][ODBC] Der SQL Server-Dienst wurde angehalten. (3621)") << none << 2;
        QTest::newRow("send failed") << QStringLiteral("[DBNETLIB][ConnectionWrite (send()).]Allgemeiner Netzwerkfehler.") << none << 3;
        QTest::newRow("both texts") << QStringLiteral("[DBNETLIB][ConnectionWrite (send()).] Der SQL Server-Dienst wurde angehalten.") << none << 2;
        QTest::newRow("other letter case") << QStringLiteral("der sql server-dienst wurde angehalten.") << none << 0;
        QTest::newRow("other letter case 2") << QStringLiteral("[dbnetlib][connectionwrite (send()).]") << none << 0;
        // The ConnectionLoss value alone gives 2 for a server shutdown and 3 for a broken link,
        // whatever the message text says.
        QTest::newRow("server shutting down") << QStringLiteral("FATAL: terminating connection due to administrator command")
                                              << int(ConnectionLoss::ServerShutdown) << 2;
        QTest::newRow("link broken") << QStringLiteral("server closed the connection unexpectedly")
                                     << int(ConnectionLoss::LinkBroken) << 3;
        QTest::newRow("ordinary") << QStringLiteral("syntax error") << none << 0;
    }

    void lostConnection()
    {
        QFETCH(QString, message);
        QFETCH(int, loss);
        QFETCH(int, exitCode);
        Session s;
        openSqlite(s.con, QStringLiteral("lost.db"));
        // This sets the last batch to the text as given, double quotes in the comment included,
        // which the expected report below contains.
        QVERIFY(orn9_ado::SQLAusfuehren(&s.cmd, QStringLiteral("SELECT 1 -- Stapel \"x\"")));
        const QString report = QStringLiteral("\r") + message + QStringLiteral("\rSELECT 1 -- Stapel \"x\"\rZusatz");
        int ended = 0;
        try {
            // SQLFehler ends the program by throwing ProgramTermination when the connection is
            // lost; otherwise it returns after reporting and ended stays 0.
            orn9_ado::SQLFehler(EDatabaseError(message, ConnectionLoss(loss)), QStringLiteral("Zusatz"));
        } catch (const ProgramTermination& end) {
            ended = end.ExitCode();
        }
        QCOMPARE(ended, exitCode);
        QCOMPARE(s.services.messages.size(), 1);
        // A lost connection gets its own header and a closing notice that the program ends; any
        // other error gets the usual SQL header.
        QCOMPARE(s.services.messages.first().text,
                 exitCode ? QString(QStringLiteral("Es besteht keine Verbindung zur Datenbank mehr.\r") + report
                                    + QStringLiteral("\r\rDas Programm wird beendet."))
                          : QString(QStringLiteral("Fehler bei SQL-Anweisung \r") + report));
        QCOMPARE(s.services.messages.first().type, MsgDlgType::Error);
    }

    void developerMachineGetsTheReportOnTheClipboard()
    {
        QTemporaryDir marker;
        // An empty file with this name in the marker folder is enough for IstEntwicklerRechner to
        // return true.
        QFile f(marker.filePath(QStringLiteral("__PROGBUILD.cpp")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        kel_tools::SetzeEntwicklerMarkerVerzeichnis(marker.path());
        kel_tools::Initialize();
        QVERIFY(kel_tools::IstEntwicklerRechner());
        CapturingServices services;
        orn9_ado::SQLFehler(EDatabaseError(QStringLiteral("kaputt")), QString());
        // The marker folder is reset and re-read before the comparison, because a failing QCOMPARE
        // leaves the test at once and would leave later tests on a developer machine.
        kel_tools::SetzeEntwicklerMarkerVerzeichnis(QString());
        kel_tools::Initialize();
        // The clipboard gets the report without its header: the message and the last batch, each
        // framed by CR.
        QCOMPARE(services.clipboardText, QStringLiteral("\rkaputt\r") + orn9_ado::LetzteSQLAnweisung() + QStringLiteral("\r"));
    }

    void finalizeClearsTheLastBatch()
    {
        Session s;
        openSqlite(s.con, QStringLiteral("fin.db"));
        QVERIFY(orn9_ado::SQLAusfuehren(&s.cmd, QStringLiteral("SELECT 2")));
        // Finalize forgets the last batch, so LetzteSQLAnweisung then returns an empty text.
        orn9_ado::Finalize();
        QCOMPARE(orn9_ado::LetzteSQLAnweisung(), QString());
    }
};

QTEST_GUILESS_MAIN(tst_orn9_ado)
#include "tst_orn9_ado.moc"
