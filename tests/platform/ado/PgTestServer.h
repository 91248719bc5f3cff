#pragma once
// The PostgreSQL server the tests talk to: the one scripts/test started
// (ORN_PG_SOCKET, ORN_PG_PORT, ORN_PG_USER), or a private one from scripts/pg
// for tests that stop or crash it. Without a server the tests fail on CI and
// are skipped elsewhere.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

struct PgTestServer {
    QString socket;
    QString port;
    QString user;

    bool available() const { return !socket.isEmpty(); }

    // The socket folder as Location, the port through Data Source.
    QString connectionString(const QString& extra = QString()) const
    {
        return QStringLiteral("Provider=PostgreSQL.1;Location=%1;Data Source=localhost,%2;User ID=%3;"
                              "Initial Catalog=postgres;%4")
            .arg(socket, port, user, extra);
    }

    static PgTestServer fromEnvironment()
    {
        return {qEnvironmentVariable("ORN_PG_SOCKET"), qEnvironmentVariable("ORN_PG_PORT", QStringLiteral("5432")),
                qEnvironmentVariable("ORN_PG_USER")};
    }

    static QString script() { return qEnvironmentVariable("ORN_SOURCE_DIR") + QStringLiteral("/scripts/pg"); }

    // Starts a server of its own in dir; empty on failure, with the reason in *error.
    static PgTestServer start(const QString& dir, QString* error)
    {
        // Run as root, the server's user must pass through the folders above.
        QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ExeOther | QFileDevice::ReadOther);
        QProcess p;
        p.start(script(), {QStringLiteral("start"), dir + QStringLiteral("/pg")});
        p.waitForFinished(120000);
        PgTestServer server;
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            *error = script() + QStringLiteral(": ") + p.errorString() + QLatin1Char(' ')
                     + QString::fromUtf8(p.readAllStandardError());
            return server;
        }
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QString value = line.section(QLatin1Char('='), 1);
            if (line.startsWith(QLatin1String("ORN_PG_SOCKET=")))
                server.socket = value;
            else if (line.startsWith(QLatin1String("ORN_PG_PORT=")))
                server.port = value;
            else if (line.startsWith(QLatin1String("ORN_PG_USER=")))
                server.user = value;
        }
        return server;
    }

    static bool stop(const QString& dir, const QString& mode)
    {
        return QProcess::execute(script(), {QStringLiteral("stop"), dir + QStringLiteral("/pg"), mode}) == 0;
    }
};

// Fails on CI, skips elsewhere.
#define REQUIRE_PG(server, why)                                                   \
    do {                                                                          \
        if (!(server).available()) {                                              \
            if (qEnvironmentVariableIsSet("CI"))                                  \
                QFAIL(qPrintable(QStringLiteral("no PostgreSQL server: ") + why)); \
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + why));    \
        }                                                                         \
    } while (false)
