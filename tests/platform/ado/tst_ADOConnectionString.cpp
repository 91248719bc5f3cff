// Connection strings by OLE DB rules.
#include "platform/ado/ADO.h"
#include <QtTest>

using namespace platform;

static QStringList pairsOf(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

class tst_ADOConnectionString : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pairs");   // key, value, key, value ... in key order
        QTest::newRow("plain") << QStringLiteral("Provider=SQLite.1;Data Source=lager.db")
                               << pairsOf({"data source", "lager.db", "provider", "SQLite.1"});
        QTest::newRow("case and blanks") << QStringLiteral("  PROVIDER = SQLOLEDB ;  Data SOURCE =  SRV01\\SQL EXPRESS  ;")
                                         << pairsOf({"data source", "SRV01\\SQL EXPRESS", "provider", "SQLOLEDB"});
        QTest::newRow("double quotes hold ;") << QStringLiteral("Password=\"ge;heim\";User ID=sa")
                                              << pairsOf({"password", "ge;heim", "user id", "sa"});
        QTest::newRow("single quotes hold \"") << QStringLiteral("Password='sag \"ja\"'")
                                               << pairsOf({"password", "sag \"ja\""});
        QTest::newRow("doubled quote") << QStringLiteral("Password=\"a\"\"b;c\"")
                                       << pairsOf({"password", "a\"b;c"});
        QTest::newRow("quoted blanks kept") << QStringLiteral("Password=\" x \" ;User ID=u")
                                            << pairsOf({"password", " x ", "user id", "u"});
        QTest::newRow("text after quote dropped") << QStringLiteral("Password=\"x\"y;User ID=u")
                                                  << pairsOf({"password", "x", "user id", "u"});
        QTest::newRow("== in key") << QStringLiteral("a==b=c") << pairsOf({"a=b", "c"});
        QTest::newRow("= in value") << QStringLiteral("Extended Properties=\"DSN=Lager;UID=u\";x=a=b")
                                    << pairsOf({"extended properties", "DSN=Lager;UID=u", "x", "a=b"});
        QTest::newRow("last repeat counts") << QStringLiteral("User ID=a;user id=b") << pairsOf({"user id", "b"});
        QTest::newRow("first provider counts") << QStringLiteral("Provider=SQLite;Provider=MSDASQL")
                                               << pairsOf({"provider", "SQLite"});
        QTest::newRow("pair without =") << QStringLiteral("Provider=SQLite;;kaputt;Data Source=x")
                                        << pairsOf({"data source", "x", "provider", "SQLite"});
        QTest::newRow("empty value") << QStringLiteral("Password=;User ID=u") << pairsOf({"password", "", "user id", "u"});
        QTest::newRow("unclosed quote") << QStringLiteral("Password=\"a;b") << pairsOf({"password", "a;b"});
        QTest::newRow("empty") << QString() << QStringList();
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pairs);
        const QMap<QString, QString> parsed = ParseConnectionString(text);
        QStringList actual;
        for (auto it = parsed.cbegin(); it != parsed.cend(); ++it)
            actual << it.key() << it.value();
        QCOMPARE(actual, pairs);
    }
};

QTEST_GUILESS_MAIN(tst_ADOConnectionString)
#include "tst_ADOConnectionString.moc"
