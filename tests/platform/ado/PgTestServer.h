#pragma once
// The PostgreSQL server the tests talk to: the one scripts/test started
// (ORN_PG_SOCKET, ORN_PG_PORT, ORN_PG_USER), or a private one from scripts/pg
// for tests that stop or crash it. Without a server the tests fail on CI and
// are skipped elsewhere.
#include "AdoTest.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <libpq-fe.h>
#include <chrono>
#include <functional>
#include <thread>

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

    // A libpq connection string for a session beside the component.
    QByteArray conninfo() const
    {
        return QStringLiteral("host=%1 port=%2 user=%3 dbname=postgres").arg(socket, port, user).toUtf8();
    }

    // The process id of the session running a statement that holds marker;
    // 0 when none shows up within 20 seconds. Safe to call from any thread.
    int sessionRunning(const QByteArray& marker) const
    {
        const QByteArray find = "SELECT pid FROM pg_stat_activity WHERE pid <> pg_backend_pid() AND state = 'active' "
                                "AND query LIKE '%" + marker + "%'";
        PGconn* c = PQconnectdb(conninfo().constData());
        int pid = 0;
        for (int tries = 0; !pid && tries < 800; ++tries) {
            PGresult* r = PQexec(c, find.constData());
            if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
                pid = atoi(PQgetvalue(r, 0, 0));
            PQclear(r);
            if (!pid)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        PQfinish(c);
        return pid;
    }

    static bool stop(const QString& dir, const QString& mode)
    {
        return QProcess::execute(script(), {QStringLiteral("stop"), dir + QStringLiteral("/pg"), mode}) == 0;
    }
};

// A server of a test's own, for the tests that stop or crash it; started on
// first use, stopped at the end.
class PrivatePgServer {
public:
    ~PrivatePgServer()
    {
        if (server.available())
            PgTestServer::stop(m_dir.path(), QStringLiteral("immediate"));
    }
    // The reason when it cannot start.
    QString start()
    {
        QString error;
        if (!server.available())
            server = PgTestServer::start(m_dir.path(), &error);
        return error;
    }
    bool stop(const QString& mode)
    {
        const bool stopped = PgTestServer::stop(m_dir.path(), mode);
        server = {};
        return stopped;
    }

    PgTestServer server;

private:
    QTemporaryDir m_dir;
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

// One value read over a connection of its own, beside the component.
inline QString scalar(const PgTestServer& s, const QByteArray& sql)
{
    PGconn* c = PQconnectdb(s.conninfo().constData());
    PGresult* r = PQexec(c, sql.constData());
    const QString value = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                              ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                              : QStringLiteral("<%1>").arg(QString::fromUtf8(PQerrorMessage(c)).trimmed());
    PQclear(r);
    PQfinish(c);
    return value;
}

// Waits on a thread of its own until a statement holding `marker` runs in
// another session, then hands that session's process id to `act`. The main
// thread meanwhile sits in Execute.
inline std::thread whenRunning(const PgTestServer& s, const QString& marker, std::function<void(int pid)> act)
{
    return std::thread([s, marker = marker.toUtf8(), act] {
        if (const int pid = s.sessionRunning(marker))
            act(pid);
    });
}

// Runs a long statement holding `marker` while `act` gets its server process
// id on a second thread; the error the statement ends with.
inline std::optional<platform::EDatabaseError> interrupted(platform::TADOConnection& con, const PgTestServer& s,
                                                          const char* marker, std::function<void(int pid)> act)
{
    const QString m = QString::fromLatin1(marker);
    std::thread helper = whenRunning(s, m, std::move(act));
    const auto e = failureOf([&] { execute(con, QStringLiteral("SELECT pg_sleep(60) /* %1 */").arg(m)); });
    helper.join();
    return e;
}
