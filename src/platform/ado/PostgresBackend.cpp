// PostgreSQL over libpq.
#include "platform/ado/DbBackend.h"
#include <QCoreApplication>
#include <QScopeGuard>
#include <libpq-fe.h>
#include <cerrno>
#include <poll.h>
#include <vector>

namespace platform {

namespace {

struct PgFinish { void operator()(PGconn* c) const { PQfinish(c); } };
struct PgClear { void operator()(PGresult* r) const { PQclear(r); } };
struct PgFreeCancel { void operator()(PGcancel* c) const { PQfreeCancel(c); } };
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

// The server counts its error position in characters of the query text:
// code points, where the text counts UTF-16 code units.
qsizetype positionOf(const PGresult* result, const QString& batch)
{
    const char* field = PQresultErrorField(result, PG_DIAG_STATEMENT_POSITION);
    qint64 chars = field ? QByteArray(field).toLongLong() : 0;
    if (chars <= 0)
        return 0;
    qsizetype i = 0;
    while (--chars > 0 && i < batch.size())
        i += (batch.at(i).isHighSurrogate() && i + 1 < batch.size() && batch.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return i < batch.size() ? i + 1 : 0;
}


class PostgresBackend : public DbBackend {
public:
    explicit PostgresBackend(PgConnection conn) : m_conn(std::move(conn)), m_cancel(PQgetCancel(m_conn.get()))
    {
        // NOTICE lines would otherwise go to standard error; they are kept
        // only while a batch that collects them runs.
        PQsetNoticeReceiver(m_conn.get(), &PostgresBackend::notice, this);
        const char* host = PQhost(m_conn.get());
        // A socket folder says nothing to a reader; it is this machine.
        m_server = (!host || !*host || host[0] == '/') ? QStringLiteral("localhost") : QString::fromUtf8(host);
        m_database = QString::fromUtf8(PQdb(m_conn.get()));
        PgResult r(PQexec(m_conn.get(), "SELECT current_database()"));
        if (PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) == 1)
            m_database = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    }

    void Execute(const QString& batch, int timeoutSeconds, const Hooks& hooks) override
    {
        m_messages = hooks.messages;
        const auto stopCollecting = qScopeGuard([this] { m_messages = nullptr; });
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
        if (hooks.idle)
            waitIdling(*hooks.idle);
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
            case PGRES_COMMAND_OK:   // a SELECT's row count is no change
                if (m_messages && *PQcmdTuples(r.get()))
                    m_messages->AddRows(QByteArray(PQcmdTuples(r.get())).toLongLong());
                break;
            default:
                break;
            }
            if (PQstatus(m_conn.get()) == CONNECTION_BAD && !failure)
                break;
        }
        if (failure || PQstatus(m_conn.get()) == CONNECTION_BAD)
            throw EDatabaseError(messageOf(failure.get(), m_conn.get()), lossOf(failure.get(), m_conn.get()),
                                 positionOf(failure.get(), batch));
    }

    // PQcancel is made for another thread or a signal handler.
    void Cancel() override
    {
        char error[256];
        if (m_cancel)
            PQcancel(m_cancel.get(), error, int(sizeof error));
    }

    std::optional<bool> InTransaction() const override
    {
        switch (PQtransactionStatus(m_conn.get())) {
        case PQTRANS_IDLE:
            return false;
        case PQTRANS_INTRANS:
        case PQTRANS_INERROR:
            return true;
        default:
            return std::nullopt;
        }
    }

    QVariant ServerName() const override { return m_server; }
    QString DefaultDatabase() const override { return m_database; }

private:
    // "NOTICE: ..." with the server's severity word (in its language).
    static void notice(void* self, const PGresult* result)
    {
        ServerMessages* messages = static_cast<PostgresBackend*>(self)->m_messages;
        if (!messages)
            return;
        if (messages->lines.size() >= ServerMessages::kMaxLines) {
            ++messages->dropped;
            return;
        }
        const char* severity = PQresultErrorField(result, PG_DIAG_SEVERITY);
        const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        messages->Add(primary ? QString::fromUtf8(severity ? severity : "NOTICE") + QStringLiteral(": ") + QString::fromUtf8(primary)
                              : trimmedText(PQresultErrorMessage(result)));
    }

    // Waits for the server's answer in slices; a broken link is left for
    // PQgetResult to report.
    void waitIdling(const std::function<void()>& idle)
    {
        const int socket = PQsocket(m_conn.get());
        while (PQisBusy(m_conn.get())) {
            pollfd fd{socket, POLLIN, 0};
            const int ready = ::poll(&fd, 1, 100);
            if (ready == 0) {
                idle();
                continue;
            }
            if ((ready < 0 && errno != EINTR) || !PQconsumeInput(m_conn.get()))
                return;
        }
    }

    void check(const PGresult* result)
    {
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE)
            throw EDatabaseError(messageOf(result, m_conn.get()), lossOf(result, m_conn.get()));
    }

    PgConnection m_conn;
    std::unique_ptr<PGcancel, PgFreeCancel> m_cancel;
    ServerMessages* m_messages = nullptr;   // while a batch that collects runs
    QString m_server;
    QString m_database;
    int m_timeout = -1;   // unknown: a role or database may carry its own limit
};

} // namespace

std::vector<std::pair<const char*, QByteArray>> PostgresSettings(const ConnectionParams& params)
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
    const std::pair<const char*, QByteArray> all[] = {
        {"host", host.toUtf8()},
        {"port", port.toUtf8()},
        {"dbname", params.value("initial catalog").toUtf8()},
        {"user", params.value("user id").toUtf8()},
        {"password", params.value("password").toUtf8()},
        {"client_encoding", "UTF8"},
        {"connect_timeout", kConnectTimeout},
        {"fallback_application_name", appName},
    };
    std::vector<std::pair<const char*, QByteArray>> settings;
    for (const auto& setting : all)
        if (!setting.second.isEmpty())
            settings.push_back(setting);
    return settings;
}

std::unique_ptr<DbBackend> OpenPostgres(const ConnectionParams& params)
{
    const std::vector<std::pair<const char*, QByteArray>> settings = PostgresSettings(params);
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [key, value] : settings) {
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
