// PostgreSQL over libpq.
#include "platform/ado/DbBackend.h"
#include "platform/ado/RowStore.h"
#include <QCoreApplication>
#include <QScopeGuard>
#include <libpq-fe.h>
#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <poll.h>
#include <sched.h>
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
// code points, where the caller counts UTF-16 code units. The batch is UTF-8:
// a code point starts at every byte but a continuation byte (10xxxxxx), and
// one of four bytes (11110xxx) takes two UTF-16 units.
qsizetype positionOf(const PGresult* result, const QByteArray& batch)
{
    const char* field = PQresultErrorField(result, PG_DIAG_STATEMENT_POSITION);
    qint64 chars = field ? QByteArray(field).toLongLong() : 0;
    if (chars <= 0)
        return 0;
    qsizetype units = 0;
    for (const char c : batch) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80)
            continue;
        if (--chars == 0)
            return units + 1;
        units += byte >= 0xF0 ? 2 : 1;
    }
    return 0;
}


// The settings a connection was made with, so that a cursor can open a
// second session of its own.
using PgSettings = std::vector<std::pair<QByteArray, QByteArray>>;

PgConnection connect(const PgSettings& settings)
{
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [key, value] : settings) {
        keywords.push_back(key.constData());
        values.push_back(value.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PgConnection conn(PQconnectdbParams(keywords.data(), values.data(), 0));
    if (!conn)
        throw EDatabaseError(QStringLiteral("libpq kann keine Verbindung anlegen (kein Speicher)."));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw EDatabaseError(trimmedText(PQerrorMessage(conn.get())));
    PQsetNoticeProcessor(conn.get(), [](void*, const char*) {}, nullptr);
    return conn;
}

// Type OIDs of pg_type that are not text.
DbType typeOfOid(Oid oid)
{
    switch (oid) {
    case 16: return DbType::Boolean;
    case 20: case 21: case 23: case 26: return DbType::Integer;
    case 700: case 701: case 1700: case 790: return DbType::Float;
    case 1082: return DbType::Date;
    case 1114: case 1184: return DbType::DateTime;
    case 17: return DbType::Blob;
    default: return DbType::Text;
    }
}

// A value as the server sent it in text form, read by its column's type.
QVariant valueOf(QByteArrayView text, DbType type)
{
    switch (type) {
    case DbType::Boolean: return text.startsWith('t');
    case DbType::Integer: return text.toLongLong();
    case DbType::Float: return text.toDouble();
    case DbType::Date: return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
    case DbType::DateTime: {
        const QString t = QString::fromLatin1(text).replace(QLatin1Char(' '), QLatin1Char('T'));
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        return dt.isValid() ? QVariant(dt) : QVariant(t);
    }
    case DbType::Blob: {
        // PQunescapeBytea reads up to a NUL.
        const QByteArray escaped = text.toByteArray();
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(escaped.constData()), &size);
        QByteArray b(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return b;
    }
    default: return QString::fromUtf8(text);
    }
}

// Parameters go as text; the server reads each by the type it needs.
struct PgParams {
    std::vector<QByteArray> texts;
    std::vector<const char*> values;

    explicit PgParams(const QVariantList& params)
    {
        texts.reserve(size_t(params.size()));
        for (const QVariant& v : params) {
            if (v.isNull()) {
                texts.emplace_back();
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Double: texts.push_back(QByteArray::number(v.toDouble(), 'g', 17)); break;
            case QMetaType::Bool: texts.push_back(v.toBool() ? "t" : "f"); break;
            case QMetaType::QDate: texts.push_back(v.toDate().toString(Qt::ISODate).toLatin1()); break;
            case QMetaType::QDateTime: texts.push_back(v.toDateTime().toString(Qt::ISODateWithMs).toLatin1()); break;
            case QMetaType::QByteArray: texts.push_back("\\x" + v.toByteArray().toHex()); break;
            default: texts.push_back(v.toString().toUtf8());
            }
        }
        for (size_t i = 0; i < texts.size(); ++i)
            values.push_back(params.at(qsizetype(i)).isNull() ? nullptr : texts[i].constData());
    }
};

// A cursor in a read-only transaction of a session of its own: the rows
// come in chunks, each packed into the row store as the server's text and
// read by the column's type when asked for; the data set's own session stays
// free for its UPDATE, INSERT and DELETE.
class PostgresCursor : public DbCursor {
public:
    PostgresCursor(PgConnection conn, const QString& sql, const QVariantList& params, PGconn* main)
        : m_conn(std::move(conn))
    {
        exec("BEGIN READ ONLY");
        PgParams p(params);
        const QByteArray declare = "DECLARE orn_cursor NO SCROLL CURSOR FOR " + sql.toUtf8();
        check(PgResult(PQexecParams(m_conn.get(), declare.constData(), int(p.values.size()), nullptr,
                                    p.values.data(), nullptr, nullptr, 0)).get());
        // The first chunk, a screenful or more, also describes the columns.
        send(0);
        const PgResult first = receive();
        store(first.get());
        describe(first.get(), main);
    }

    const QList<DbColumn>& Columns() const override { return m_columns; }

    qint64 Fetch(qint64 n) override
    {
        // Rows read before (the first chunk) are handed out first.
        qint64 wanted = n - (m_rows.Rows() - m_delivered);
        if (wanted > 0 && !m_done) {
            send(wanted);
            while (true) {
                const PgResult r = receive();
                wanted -= PQntuples(r.get());
                // The server reads the next chunk while this one is stored.
                const bool more = wanted > 0 && !m_done;
                if (more)
                    send(wanted);
                store(r.get());
                if (!more)
                    break;
            }
        }
        const qint64 got = m_rows.Rows() - m_delivered;
        m_delivered = m_rows.Rows();
        return got;
    }

    QVariant Value(qint64 row, int column) const override
    {
        const RowStore::Cell cell = m_rows.At(row, column);
        return cell.kind == RowStore::Kind::Null ? QVariant() : valueOf(cell.bytes, m_columns.at(column).type);
    }

private:
    void exec(const char* sql) { check(PgResult(PQexec(m_conn.get(), sql)).get()); }

    void check(const PGresult* r)
    {
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE)
            throw EDatabaseError(messageOf(r, m_conn.get()), lossOf(r, m_conn.get()));
    }

    // Asks for the next n rows without waiting: at least 200, at most about
    // half a megabyte of them. The server gathers a FETCH's rows before it
    // sends them, in a temporary file once they pass its work_mem (4 MB by
    // default; 50,000 rows of six short columns did): chunks that stay in
    // memory cost it about a tenth less time over a million rows.
    void send(qint64 n)
    {
        constexpr qint64 kChunkBytes = 512 * 1024;
        const qint64 rowBytes = m_rows.Rows() > 0 ? std::max<qint64>(1, m_rows.Bytes() / m_rows.Rows()) : 64;
        m_asked = std::clamp<qint64>(n, 200, std::max<qint64>(200, kChunkBytes / rowBytes));
        const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(m_asked) + " FROM orn_cursor";
        if (!PQsendQuery(m_conn.get(), fetch.constData()))
            check(nullptr);
    }

    // The answer to what send asked for; fewer rows than asked mean the end.
    PgResult receive()
    {
        PgResult r(PQgetResult(m_conn.get()));
        while (PgResult rest{PQgetResult(m_conn.get())}) {
        }
        check(r.get());
        if (PQntuples(r.get()) < m_asked)
            m_done = true;
        return r;
    }

    void store(const PGresult* r)
    {
        const int rows = PQntuples(r);
        const int columns = PQnfields(r);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                if (PQgetisnull(r, row, column))
                    m_rows.AddNull();
                else
                    m_rows.AddText(QByteArrayView(PQgetvalue(r, row, column), PQgetlength(r, row, column)));
            }
            m_rows.EndRow();
        }
    }

    void describe(const PGresult* r, PGconn* main)
    {
        QMap<Oid, QString> tables;
        for (int i = 0; i < PQnfields(r); ++i) {
            DbColumn c;
            c.name = QString::fromUtf8(PQfname(r, i));
            c.type = typeOfOid(PQftype(r, i));
            const Oid table = PQftable(r, i);
            const int column = PQftablecol(r, i);
            if (table != InvalidOid && column > 0) {
                if (!tables.contains(table))
                    tables.insert(table, lookup(main, "SELECT $1::oid::regclass::text", {QByteArray::number(table)}));
                c.baseTable = tables.value(table);
                c.baseColumn = lookup(main, "SELECT attname FROM pg_attribute WHERE attrelid = $1::oid AND attnum = $2::int",
                                      {QByteArray::number(table), QByteArray::number(column)});
            }
            m_columns << c;
        }
    }

    static QString lookup(PGconn* conn, const char* sql, const std::vector<QByteArray>& args)
    {
        std::vector<const char*> values;
        for (const QByteArray& a : args)
            values.push_back(a.constData());
        PgResult r(PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1)
            return QString();
        return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    }

    PgConnection m_conn;
    QList<DbColumn> m_columns;
    RowStore m_rows;
    qint64 m_delivered = 0;
    qint64 m_asked = 0;   // rows the last FETCH asked for
    bool m_done = false;
};

class PostgresBackend : public DbBackend {
public:
    PostgresBackend(PgConnection conn, PgSettings settings)
        : m_conn(std::move(conn)), m_settings(std::move(settings)), m_cancel(PQgetCancel(m_conn.get()))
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

    void Execute(const QByteArray& batch, int timeoutSeconds, const Hooks& hooks) override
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
        if (!PQsendQuery(m_conn.get(), batch.constData()))
            check(nullptr);
        // The caller's work while the server works; the answer is read in
        // any case, so that the connection stays in step.
        std::exception_ptr callerFailed;
        if (hooks.sent) {
            try {
                (*hooks.sent)();
            } catch (...) {
                callerFailed = std::current_exception();
            }
        }
        awaitAwake();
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
                // Read in place: with messages on this runs for every batch.
                if (m_messages && *PQcmdTuples(r.get()))
                    m_messages->AddRows(std::strtoll(PQcmdTuples(r.get()), nullptr, 10));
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
        if (callerFailed)
            std::rethrow_exception(callerFailed);
    }

    // PQcancel is made for another thread or a signal handler.
    void Cancel() override
    {
        char error[256];
        if (m_cancel)
            PQcancel(m_cancel.get(), error, int(sizeof error));
    }
    bool CancelsFromSignalHandler() const override { return true; }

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

    QString Placeholder(int n) const override { return QLatin1Char('$') + QString::number(n); }

    std::unique_ptr<DbCursor> OpenCursor(const QString& sql, const QVariantList& params) override
    {
        return std::make_unique<PostgresCursor>(connect(m_settings), sql, params, m_conn.get());
    }

    qint64 ExecuteParams(const QString& sql, const QVariantList& params) override
    {
        PgParams p(params);
        PgResult r(PQexecParams(m_conn.get(), sql.toUtf8().constData(), int(p.values.size()), nullptr,
                                p.values.data(), nullptr, nullptr, 0));
        check(r.get());
        return QByteArray(PQcmdTuples(r.get())).toLongLong();
    }

    QVariantList Insert(const QString& table, const QStringList& columns, const QVariantList& values,
                        const QStringList& returning) override
    {
        QString sql = InsertSql(table, columns);
        if (!returning.isEmpty())
            sql += QStringLiteral(" RETURNING ") + returning.join(QStringLiteral(", "));
        PgParams p(values);
        PgResult r(PQexecParams(m_conn.get(), sql.toUtf8().constData(), int(p.values.size()), nullptr,
                                p.values.data(), nullptr, nullptr, 0));
        check(r.get());
        QVariantList stored;
        if (PQntuples(r.get()) == 1) {
            for (int i = 0; i < PQnfields(r.get()); ++i)
                stored << (PQgetisnull(r.get(), 0, i)
                               ? QVariant()
                               : valueOf(QByteArrayView(PQgetvalue(r.get(), 0, i), PQgetlength(r.get(), 0, i)),
                                         typeOfOid(PQftype(r.get(), i))));
        }
        return stored;
    }

    QStringList PrimaryKey(const QString& table) override
    {
        const QByteArray name = table.toUtf8();
        const char* values[] = {name.constData()};
        PgResult r(PQexecParams(m_conn.get(),
                                "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                                "AND a.attnum = ANY(i.indkey) WHERE i.indrelid = $1::regclass AND i.indisprimary "
                                "ORDER BY array_position(i.indkey, a.attnum)",
                                1, nullptr, values, nullptr, nullptr, 0));
        check(r.get());
        QStringList key;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            key << QString::fromUtf8(PQgetvalue(r.get(), i, 0));
        return key;
    }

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

    // A server on this machine answers a small statement within tens of
    // microseconds, sooner than a process that has gone to sleep is woken
    // again (on a virtual machine by far), so the answer is first awaited
    // awake for a short while. Where answers keep coming later than that (slow
    // statements, a server far away), ever more batches in a row wait asleep
    // from the start, so that a long run does not keep a processor busy for
    // nothing; one late answer among quick ones costs a single batch.
    void awaitAwake()
    {
        if (m_sleepAtOnce > 0) {
            --m_sleepAtOnce;
            return;
        }
        const auto until = std::chrono::steady_clock::now() + kAwakeWait;
        while (PQisBusy(m_conn.get())) {
            // A broken link is left for PQgetResult to report.
            if (!PQconsumeInput(m_conn.get()))
                return;
            if (std::chrono::steady_clock::now() >= until) {
                m_lateAnswers = std::min(m_lateAnswers + 1, 6);
                m_sleepAtOnce = (1 << m_lateAnswers) - 1;
                return;
            }
            // Lets the server run first where it shares this processor.
            sched_yield();
        }
        m_lateAnswers = 0;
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
    PgSettings m_settings;
    std::unique_ptr<PGcancel, PgFreeCancel> m_cancel;
    ServerMessages* m_messages = nullptr;   // while a batch that collects runs
    QString m_server;
    QString m_database;
    int m_timeout = -1;   // unknown: a role or database may carry its own limit
    static constexpr std::chrono::microseconds kAwakeWait{200};
    int m_lateAnswers = 0;   // in a row, up to 6
    int m_sleepAtOnce = 0;   // batches left that wait asleep from the start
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
    PgSettings used;
    for (const auto& [key, value] : PostgresSettings(params)) {
        used.emplace_back(QByteArray(key), value);
    }
    PgConnection conn = connect(used);
    return std::make_unique<PostgresBackend>(std::move(conn), std::move(used));
}

} // namespace platform
