// Connection strings by OLE DB rules, ODBC strings as the driver manager reads
// them, what a connection string hands each client library, and the masking of
// its passwords in error texts.
#include "platform/ado/ADO.h"
#include "platform/ado/DbBackend.h"
#include <QtTest>

using namespace platform;

// Turns UTF-8 literals into the expected lists of the data rows: key and value pairs for the
// parsers, or plain password lists for the secret and mask tests.
static QStringList pairsOf(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// Data-driven tests: each slot named X takes its rows from X_data, and QFETCH reads the row's
// columns by the names given to addColumn.
class tst_ADOConnectionString : public QObject {
    Q_OBJECT

    static QString odbcStringOf(const QString& text)
    {
        ConnectionParams params;
        // The provider is cut at its first dot, so "SQLOLEDB.1" compares as "SQLOLEDB"; only
        // MSDASQL picks the MSDASQL kind, and every other provider is handed over as SQL Server.
        params.keys = ParseConnectionString(text);
        params.provider = params.keys.value(QStringLiteral("provider")).section(QLatin1Char('.'), 0, 0);
        const OdbcKind kind = params.provider == QLatin1String("MSDASQL") ? OdbcKind::Msdasql : OdbcKind::SqlServer;
        // The installed driver list is fixed here, so the expected strings name "SQLite3 ODBC" and
        // "FreeTDS" whatever the machine has.
        return OdbcConnectionString(params, kind, {QStringLiteral("SQLite3 ODBC"), QStringLiteral("FreeTDS")});
    }

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pairs");   // key, value, key, value ... in key order
        // Keys come back lower-cased, and the expected pairs are sorted by key because a QMap
        // yields them in that order.
        QTest::newRow("plain") << QStringLiteral("Provider=SQLite.1;Data Source=lager.db")
                               << pairsOf({"data source", "lager.db", "provider", "SQLite.1"});
        // Blanks around keys and unquoted values are dropped, while the blank inside "SQL EXPRESS"
        // stays.
        QTest::newRow("case and blanks") << QStringLiteral("  PROVIDER = SQLOLEDB ;  Data SOURCE =  SRV01\\SQL EXPRESS  ;")
                                         << pairsOf({"data source", "SRV01\\SQL EXPRESS", "provider", "SQLOLEDB"});
        QTest::newRow("double quotes hold ;") << QStringLiteral("Password=\"ge;heim\";User ID=sa")
                                              << pairsOf({"password", "ge;heim", "user id", "sa"});
        QTest::newRow("single quotes hold \"") << QStringLiteral("Password='sag \"ja\"'")
                                               << pairsOf({"password", "sag \"ja\""});
        // Within a quoted value a doubled quote stands for one quote, so "a""b;c" yields a"b;c.
        QTest::newRow("doubled quote") << QStringLiteral("Password=\"a\"\"b;c\"")
                                       << pairsOf({"password", "a\"b;c"});
        QTest::newRow("quoted blanks kept") << QStringLiteral("Password=\" x \" ;User ID=u")
                                            << pairsOf({"password", " x ", "user id", "u"});
        QTest::newRow("text after quote dropped") << QStringLiteral("Password=\"x\"y;User ID=u")
                                                  << pairsOf({"password", "x", "user id", "u"});
        // A doubled "=" inside a key stands for one "=", and the first single "=" ends the key.
        QTest::newRow("== in key") << QStringLiteral("a==b=c") << pairsOf({"a=b", "c"});
        QTest::newRow("= in value") << QStringLiteral("Extended Properties=\"DSN=Lager;UID=u\";x=a=b")
                                    << pairsOf({"extended properties", "DSN=Lager;UID=u", "x", "a=b"});
        // A repeated key keeps its last value, yet Provider keeps its first, as the next row
        // shows.
        QTest::newRow("last repeat counts") << QStringLiteral("User ID=a;user id=b") << pairsOf({"user id", "b"});
        QTest::newRow("first provider counts") << QStringLiteral("Provider=SQLite;Provider=MSDASQL")
                                               << pairsOf({"provider", "SQLite"});
        // Empty pairs and pairs without "=" are skipped without an error.
        QTest::newRow("pair without =") << QStringLiteral("Provider=SQLite;;kaputt;Data Source=x")
                                        << pairsOf({"data source", "x", "provider", "SQLite"});
        QTest::newRow("empty value") << QStringLiteral("Password=;User ID=u") << pairsOf({"password", "", "user id", "u"});
        // An unclosed quote takes the rest of the text as the value.
        QTest::newRow("unclosed quote") << QStringLiteral("Password=\"a;b") << pairsOf({"password", "a;b"});
        QTest::newRow("empty") << QString() << QStringList();
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pairs);
        // QMap iteration runs in ascending key order, which is the order of the expected lists.
        const QMap<QString, QString> parsed = ParseConnectionString(text);
        QStringList actual;
        for (auto it = parsed.cbegin(); it != parsed.cend(); ++it)
            actual << it.key() << it.value();
        QCOMPARE(actual, pairs);
    }

    void parseOdbc_data()
    {
        QTest::addColumn<QString>("text");
        // Unlike the OLE DB parser, keys keep their case and the pairs keep the order of the
        // string.
        QTest::addColumn<QStringList>("pairs");   // key, value ... in the string's order
        QTest::newRow("plain") << QStringLiteral("DSN=Lager;UID=u") << pairsOf({"DSN", "Lager", "UID", "u"});
        QTest::newRow("braces hold ;") << QStringLiteral("PWD={a;b};UID=u") << pairsOf({"PWD", "a;b", "UID", "u"});
        // Inside braces "}}" stands for one "}", so the value runs on past ";DRIVER=x;" to the
        // last brace.
        QTest::newRow("doubled brace") << QStringLiteral("PWD={a}};DRIVER=x;}") << pairsOf({"PWD", "a};DRIVER=x;"});
        QTest::newRow("unclosed brace") << QStringLiteral("PWD={a;b") << pairsOf({"PWD", "a;b"});
        // Leading blanks and semicolons are skipped, but blanks beside "=" belong to the key and
        // the value.
        QTest::newRow("blanks before a key") << QStringLiteral(" \t;; DSN = x ") << pairsOf({"DSN ", " x "});
        // A key without "=" does not end at ";": it runs to the next "=", giving the key
        // "kaputt;UID".
        QTest::newRow("key without = ends") << QStringLiteral("DSN=x;kaputt;UID=u") << pairsOf({"DSN", "x", "kaputt;UID", "u"});
        QTest::newRow("no = at all") << QStringLiteral("DSN;x") << QStringList();
        QTest::newRow("empty") << QString() << QStringList();
    }

    void parseOdbc()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pairs);
        QStringList actual;
        for (const auto& [key, value] : ParseOdbcAttributes(text))
            actual << key << value;
        QCOMPARE(actual, pairs);
    }

    // The passwords of a connection string, the ODBC one inside Extended
    // Properties read by ODBC's rules.
    void secrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("secrets");
        QTest::newRow("Password") << QStringLiteral("Provider=SQLite;Password=geheim") << pairsOf({"geheim"});
        // The expected lists put the longer password first, here abc before ab.
        QTest::newRow("PWD and Password") << QStringLiteral("Password=ab;PWD=abc") << pairsOf({"abc", "ab"});
        QTest::newRow("braced PWD in Extended Properties")
            << QStringLiteral("Provider=MSDASQL;Extended Properties=\"DSN=x;PWD={a;b}\"") << pairsOf({"a;b"});
        // A braced PWD at the top level is reported both as written and as ODBC reads it, with the
        // braces gone and "}}" made one "}".
        QTest::newRow("braced PWD at the top") << QStringLiteral("Provider=MSDASQL;PWD={x}}y}") << pairsOf({"{x}}y}", "x}y"});
        QTest::newRow("none") << QStringLiteral("Provider=SQLite;Data Source=x") << QStringList();
    }

    void secrets()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, secrets);
        QCOMPARE(ConnectionSecrets(ParseConnectionString(text)), secrets);
    }

    // Only an occurrence that stands as the password is masked: a
    // one-letter password must not turn every word holding the letter into a
    // riddle that spells it.
    void mask_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<QString>("masked");
        // A match counts only where the characters on both sides are not letters, digits or "_",
        // as the following rows trace.
        QTest::newRow("letter inside words") << QStringLiteral("unable to open database file") << pairsOf({"e"})
                                             << QStringLiteral("unable to open database file");
        QTest::newRow("letter alone") << QStringLiteral("password e was refused") << pairsOf({"e"})
                                      << QStringLiteral("password *** was refused");
        QTest::newRow("quoted") << QStringLiteral("user \"geheim\" failed") << pairsOf({"geheim"})
                                << QStringLiteral("user \"***\" failed");
        // "/" and "." are not word characters, so a password forming a path segment is masked.
        QTest::newRow("in a path") << QStringLiteral("socket /geheim/.s.PGSQL.5432") << pairsOf({"geheim"})
                                   << QStringLiteral("socket /***/.s.PGSQL.5432");
        QTest::newRow("at both ends") << QStringLiteral("geheim") << pairsOf({"geheim"}) << QStringLiteral("***");
        QTest::newRow("digits and _ are word characters") << QStringLiteral("x1 1x _x x_ x") << pairsOf({"x"})
                                                          << QStringLiteral("x1 1x _x x_ ***");
        // "ä" counts as a letter, so the K of "Käse" stays and only the lone K is masked.
        QTest::newRow("umlaut is a letter") << QStringLiteral("Käse K") << pairsOf({"K"}) << QStringLiteral("Käse ***");
        // Both the longer and the shorter password are masked where each stands alone.
        QTest::newRow("longer first") << QStringLiteral("ab=abc") << pairsOf({"abc", "ab"}) << QStringLiteral("***=***");
        QTest::newRow("semicolon inside") << QStringLiteral("pwd a;b!") << pairsOf({"a;b"}) << QStringLiteral("pwd ***!");
        // Each standalone occurrence is masked, while "xx" stays because its x's border each
        // other.
        QTest::newRow("repeated") << QStringLiteral("x,x,xx,x") << pairsOf({"x"}) << QStringLiteral("***,***,xx,***");
    }

    void mask()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, secrets);
        QFETCH(QString, masked);
        QCOMPARE(MaskSecrets(text, secrets), masked);
    }

    // What each ODBC provider hands the driver manager, given its installed
    // drivers; values in braces only where they need them.
    void odbcString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("odbc");
        // "srv,1433" in Data Source is split into SERVER and PORT.
        QTest::newRow("SQL Server over FreeTDS")
            << QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv,1433;Initial Catalog=Lager;User ID=sa;Password=geheim")
            << QStringLiteral("DRIVER=FreeTDS;SERVER=srv;PORT=1433;DATABASE=Lager;UID=sa;PWD=geheim;");
        // A value holding ";" or "}" goes in braces with each "}" doubled, so a;}b becomes
        // {a;}}b}.
        QTest::newRow("SQL Server, password with ; and }")
            << QStringLiteral("Provider=SQLOLEDB;Data Source=srv;User ID=sa;Password=\"a;}b\"")
            << QStringLiteral("DRIVER=FreeTDS;SERVER=srv;UID=sa;PWD={a;}}b};");
        // Integrated security gives Trusted_Connection=yes, and the password and user are left
        // out.
        QTest::newRow("SQL Server, integrated")
            << QStringLiteral("Provider=SQLNCLI11;Data Source=srv;Integrated Security=SSPI;Password=x")
            << QStringLiteral("DRIVER=FreeTDS;SERVER=srv;Trusted_Connection=yes;");
        // Data Source, User ID and Password become DSN, UID and PWD, Port is passed on
        // lower-cased, and Persist Security Info is dropped; the keys appear in case-insensitive
        // alphabetical order.
        QTest::newRow("MSDASQL renames and passes on")
            << QStringLiteral("Provider=MSDASQL;Data Source=Lager;User ID=u;Password=p;Port=5;Persist Security Info=False")
            << QStringLiteral("DSN=Lager;PWD=p;port=5;UID=u;");
        // The driver name is matched without regard to case against the installed list and written
        // in its listed spelling.
        QTest::newRow("MSDASQL driver in its listed spelling")
            << QStringLiteral("Provider=MSDASQL;Driver={sqlite3 odbc};Database=x.db")
            << QStringLiteral("database=x.db;DRIVER=SQLite3 ODBC;");
        // The database in Extended Properties replaces a.db yet keeps the slot of the earlier key.
        QTest::newRow("Extended Properties follow, a repeat keeps its place")
            << QStringLiteral("Provider=MSDASQL;Driver=SQLite3 ODBC;Database=a.db;Extended Properties=\"database=b.db;PWD={x;y}\"")
            << QStringLiteral("database=b.db;DRIVER=SQLite3 ODBC;PWD={x;y};");
    }

    void odbcString()
    {
        QFETCH(QString, text);
        QFETCH(QString, odbc);
        QCOMPARE(odbcStringOf(text), odbc);
    }

    // The driver manager reads a wide string by the low byte of each
    // character (U+014E as "N", U+013B as ";"), so a key or a value written
    // with such characters is checked as the manager reads it.
    void odbcStringRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // U+014E ends in the byte of "N", so the manager would read FILEDSN, a key that is
        // refused.
        QTest::newRow("FILEDSN spelt with a wide character")
            << QStringLiteral("Provider=MSDASQL;Extended Properties=\"FILEDS\u014E=x.dsn\"")
            << QStringLiteral("Der Schlüssel \"FILEDS\u014E\" in \"Extended Properties\" ist nicht erlaubt");
        // U+0152 ends in the byte of "R", so the manager would read DRIVER, and a path as its
        // value is refused.
        QTest::newRow("DRIVER spelt with a wide character")
            << QStringLiteral("Provider=MSDASQL;Extended Properties=\"DRIVE\u0152=/tmp/x.so\"")
            << QStringLiteral("Der Wert von \"DRIVE\u0152\" in \"Extended Properties\" ist ein Pfad (/tmp/x.so)");
        // U+0100 ends in a zero byte, which would cut the user name short; the message names the
        // ODBC key UID.
        QTest::newRow("NUL in a value")
            << QStringLiteral("Provider=SQLOLEDB;Data Source=srv;User ID=a\u0100b;Password=x")
            << QStringLiteral("Der Schlüssel \"UID\" enthält Zeichen, die der ODBC-Treibermanager anders liest");
        // The password is read by ODBC's rules as well, so "; loadext =y" inside it shows a
        // forbidden key, named in upper case with its blanks trimmed.
        QTest::newRow("key of a value seen by a driver")
            << QStringLiteral("Provider=SQLOLEDB;Data Source=srv;Password=\"x; loadext =y\"")
            << QStringLiteral("Der Wert von \"PWD\" enthält den Schlüssel \"LOADEXT\", der nicht erlaubt ist");
    }

    void odbcStringRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QString error;
        // A string that is accepted leaves error empty, and since every message is non-empty the
        // check below then fails.
        try {
            odbcStringOf(text);
        } catch (const EDatabaseError& e) {
            error = e.Message();
        }
        // Only the start of the message is compared, so any detail after it is allowed; the actual
        // text is printed on failure.
        QVERIFY2(error.startsWith(message), qPrintable(error));
    }
};

// The main function runs the tests without a GUI application; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_ADOConnectionString)
#include "tst_ADOConnectionString.moc"
