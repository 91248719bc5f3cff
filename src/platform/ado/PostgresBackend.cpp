// PostgreSQL over libpq.
#include "platform/ado/DbBackend.h"
#include <QCoreApplication>
#include <libpq-fe.h>
#include <vector>

namespace platform {

namespace {

struct PgFinish { void operator()(PGconn* c) const { PQfinish(c); } };
struct PgClear { void operator()(PGresult* r) const { PQclear(r); } };
using PgConnection = std::unique_ptr<PGconn, PgFinish>;
using PgResult = std::unique_ptr<PGresult, PgClear>;

// As long as ADO waits for a connection by default.
constexpr const char* kConnectTimeout = "15";

QString trimmedText(const char* text)
{
    return QString::fromUtf8(text).trimmed();
}

// The server's own words: the primary message with its detail and hint; the
// whole libpq text for errors that libpq makes up itself (lost link).
QString messageOf(const PGresult* result, const PGconn* conn)
{
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    if (!primary)
        return trimmedText(result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    QString message = QString::fromUtf8(primary);
    if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
        message += QLatin1Char('\n') + QString::fromUtf8(detail);
    if (const char* hint = PQresultErrorField(result, PG_DIAG_MESSAGE_HINT))
        message += QLatin1Char('\n') + QString::fromUtf8(hint);
    return message;
}

// 57P01 admin_shutdown (fast/smart shutdown, and also pg_terminate_backend),
// 57P02 crash_shutdown (another backend died), 57P03 cannot_connect_now: the
// server is going away. A connection that is bad after any other error has
// lost its link (a killed backend, a dropped network).
ConnectionLoss lossOf(const PGresult* result, const PGconn* conn)
{
    const QByteArray state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    if (state == "57P01" || state == "57P02" || state == "57P03")
        return ConnectionLoss::ServerShutdown;
    if (PQstatus(conn) == CONNECTION_BAD)
        return ConnectionLoss::LinkBroken;
    return ConnectionLoss::None;
}

void ignoreNotice(void*, const char*) {}

class PostgresBackend : public DbBackend {
public:
    explicit PostgresBackend(PgConnection conn) : m_conn(std::move(conn))
    {
        // NOTICE lines would otherwise go to standard error.
        PQsetNoticeProcessor(m_conn.get(), &ignoreNotice, nullptr);
        const char* host = PQhost(m_conn.get());
        // A socket folder says nothing to a reader; it is this machine.
        m_server = (!host || !*host || host[0] == '/') ? QStringLiteral("localhost") : QString::fromUtf8(host);
        m_database = QString::fromUtf8(PQdb(m_conn.get()));
        PgResult r(PQexec(m_conn.get(), "SELECT current_database()"));
        if (PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) == 1)
            m_database = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    }

    void Execute(const QString& batch, int timeoutSeconds) override
    {
        if (timeoutSeconds != m_timeout) {
            // Applies to every statement of a batch on its own (PostgreSQL 13 on).
            const QByteArray set = "SET statement_timeout = " + QByteArray::number(qint64(timeoutSeconds) * 1000);
            check(PgResult(PQexec(m_conn.get(), set.constData())).get());
            m_timeout = timeoutSeconds;
        }
        // Sent whole, so the server runs every statement; all results are
        // read, the first error is the batch's.
        if (!PQsendQuery(m_conn.get(), batch.toUtf8().constData()))
            check(nullptr);
        PgResult failure;
        while (PgResult r{PQgetResult(m_conn.get())}) {
            switch (PQresultStatus(r.get())) {
            case PGRES_COPY_IN:
                PQputCopyEnd(m_conn.get(), "COPY FROM STDIN is not supported here");
                break;
            case PGRES_COPY_OUT:
                for (char* row = nullptr; PQgetCopyData(m_conn.get(), &row, 0) > 0; PQfreemem(row)) {
                }
                break;
            case PGRES_FATAL_ERROR:
            case PGRES_BAD_RESPONSE:
                if (!failure)
                    failure = std::move(r);
                break;
            default:
                break;
            }
            if (PQstatus(m_conn.get()) == CONNECTION_BAD && !failure)
                break;
        }
        if (failure || PQstatus(m_conn.get()) == CONNECTION_BAD)
            throw EDatabaseError(messageOf(failure.get(), m_conn.get()), lossOf(failure.get(), m_conn.get()));
    }

    QVariant ServerName() const override { return m_server; }
    QString DefaultDatabase() const override { return m_database; }

private:
    void check(const PGresult* result)
    {
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE)
            throw EDatabaseError(messageOf(result, m_conn.get()), lossOf(result, m_conn.get()));
    }

    PgConnection m_conn;
    QString m_server;
    QString m_database;
    int m_timeout = -1;   // unknown: a role or database may carry its own limit
};

} // namespace

std::unique_ptr<DbBackend> OpenPostgres(const ConnectionParams& params)
{
    // "Data Source" is host[,port]; "Location" names the socket folder.
    const QString dataSource = params.value("data source").trimmed();
    const qsizetype comma = dataSource.indexOf(QLatin1Char(','));
    QString host = comma < 0 ? dataSource : dataSource.left(comma).trimmed();
    const QString port = comma < 0 ? QString() : dataSource.mid(comma + 1).trimmed();
    const QString location = params.value("location").trimmed();
    if (!location.isEmpty())
        host = location;

    const QByteArray appName = QCoreApplication::applicationName().toUtf8();
    const std::pair<const char*, QByteArray> settings[] = {
        {"host", host.toUtf8()},
        {"port", port.toUtf8()},
        {"dbname", params.value("initial catalog").toUtf8()},
        {"user", params.value("user id").toUtf8()},
        {"password", params.value("password").toUtf8()},
        {"client_encoding", "UTF8"},
        {"connect_timeout", kConnectTimeout},
        {"fallback_application_name", appName},
    };
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [key, value] : settings) {
        if (value.isEmpty())
            continue;
        keywords.push_back(key);
        values.push_back(value.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);

    PgConnection conn(PQconnectdbParams(keywords.data(), values.data(), 0));
    if (!conn)
        throw EDatabaseError(QStringLiteral("libpq kann keine Verbindung anlegen (kein Speicher)."));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw EDatabaseError(trimmedText(PQerrorMessage(conn.get())));
    return std::make_unique<PostgresBackend>(std::move(conn));
}

} // namespace platform
