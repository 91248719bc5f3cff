// The SQL Server providers over ODBC, with FreeTDS as the installed driver.
// No SQL Server runs here: what is checked is that the provider finds the
// driver by name and that the driver's own message reaches the error, without
// the password. (A listener that hangs up makes FreeTDS retry for minutes, so
// the port is one where nothing listens.)
#include "AdoTest.h"
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

class tst_ADOSqlServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { useLocalOdbc(m_dir.path(), true); }

    void unreachableServerThroughFreeTds_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("password");
        QTest::newRow("SQLNCLI11") << QStringLiteral("Provider=SQLNCLI11;Data Source=127.0.0.1,1;"
                                                     "Initial Catalog=Lager;User ID=sa;Password=Adaptive")
                                   << QStringLiteral("Adaptive");
        QTest::newRow("MSOLEDBSQL.1, quoted") << QStringLiteral("Provider=MSOLEDBSQL.1;Data Source=\"127.0.0.1, 1\";"
                                                                "User ID=sa;Password=\"connect;{x}\"")
                                              << QStringLiteral("connect;{x}");
        QTest::newRow("SQLOLEDB.1, integrated") << QStringLiteral("Provider=sqloledb.1;Integrated Security=SSPI;"
                                                                  "Data Source=127.0.0.1,1")
                                                << QString();
    }

    void unreachableServerThroughFreeTds()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, password);
        TADOConnection con;
        con.ConnectionString = connectionString;
        const QString message = errorOf([&] { con.Open(); });
        QVERIFY2(message.startsWith(QLatin1String("[FreeTDS][SQL Server]")), qPrintable(message));
        if (!password.isEmpty())
            QVERIFY2(!message.contains(password), qPrintable(message));
        QVERIFY(!con.Connected());
    }
};

QTEST_GUILESS_MAIN(tst_ADOSqlServer)
#include "tst_ADOSqlServer.moc"
