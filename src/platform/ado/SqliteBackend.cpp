// The embedded database: libsqlite3 on a file named by "Data Source".
#include "platform/ado/DbBackend.h"
#include "platform/ado/RowStore.h"
#include "platform/SystemError.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <climits>
#include <sqlite3.h>

namespace platform {

namespace {

struct SqliteClose { void operator()(sqlite3* db) const { sqlite3_close_v2(db); } };
struct SqliteFinalize { void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); } };
using SqliteDb = std::unique_ptr<sqlite3, SqliteClose>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

// The file a data source names. Windows data-link files write "\", which is a
// folder separator here too; a relative name starts at the data-link file.
QString databasePath(const QString& dataSource, const QString& baseFolder)
{
    if (dataSource == QLatin1String(":memory:"))
        return dataSource;
    QString path = dataSource;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(path) && !baseFolder.isEmpty())
        path = QDir(baseFolder).filePath(path);
    return QDir::cleanPath(path);
}

DbType typeOfDeclaration(const char* declared)
{
    const QByteArray d = QByteArray(declared ? declared : "").toUpper();
    if (d.contains("INT"))
        return DbType::Integer;
    if (d.contains("BOOL"))
        return DbType::Boolean;
    if (d.contains("DATETIME") || d.contains("TIMESTAMP"))
        return DbType::DateTime;
    if (d.contains("DATE"))
        return DbType::Date;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB") || d.contains("NUM") || d.contains("DEC")
        || d.contains("MONEY"))
        return DbType::Float;
    if (d.contains("BLOB"))
        return DbType::Blob;
    return DbType::Text;
}

// The value of column i of the row the statement stands on, into the row
// being added (text as SQLite keeps it, UTF-8).
void storeValue(RowStore& store, sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        store.AddInteger(sqlite3_column_int64(st, i));
        break;
    case SQLITE_FLOAT:
        store.AddFloat(sqlite3_column_double(st, i));
        break;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        store.AddText(QByteArrayView(text, sqlite3_column_bytes(st, i)));
        break;
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(st, i));
        store.AddBlob(QByteArrayView(blob, sqlite3_column_bytes(st, i)));
        break;
    }
    default:
        store.AddNull();
    }
}

void bindValue(sqlite3* db, sqlite3_stmt* st, int i, const QVariant& v)
{
    int rc = SQLITE_OK;
    switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
    case QMetaType::UnknownType:
        rc = sqlite3_bind_null(st, i);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        rc = sqlite3_bind_int64(st, i, v.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(st, i, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        rc = sqlite3_bind_blob64(st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate:
        rc = sqlite3_bind_text16(st, i, v.toDate().toString(Qt::ISODate).utf16(), -1, SQLITE_TRANSIENT);
        break;
    case QMetaType::QDateTime:
        rc = sqlite3_bind_text16(st, i, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).utf16(), -1,
                                 SQLITE_TRANSIENT);
        break;
    default: {
        const QString text = v.toString();
        rc = sqlite3_bind_text16(st, i, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    }
    }
    if (rc != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
}

// Rows are stepped as they are asked for; the values read are kept packed.
class SqliteCursor : public DbCursor {
public:
    SqliteCursor(sqlite3* db, SqliteStatement st) : m_db(db), m_st(std::move(st))
    {
        const int n = sqlite3_column_count(m_st.get());
        for (int i = 0; i < n; ++i) {
            DbColumn c;
            c.name = QString::fromUtf8(sqlite3_column_name(m_st.get(), i));
            c.type = typeOfDeclaration(sqlite3_column_decltype(m_st.get(), i));
            if (const char* table = sqlite3_column_table_name(m_st.get(), i)) {
                const char* schema = sqlite3_column_database_name(m_st.get(), i);
                c.baseTable = (schema && qstrcmp(schema, "main") != 0
                                   ? QuoteIdentifier(QString::fromUtf8(schema)) + QLatin1Char('.') : QString())
                              + QuoteIdentifier(QString::fromUtf8(table));
                c.baseColumn = QString::fromUtf8(sqlite3_column_origin_name(m_st.get(), i));
            }
            m_columns << c;
        }
    }

    const QList<DbColumn>& Columns() const override { return m_columns; }

    qint64 Fetch(qint64 n) override
    {
        qint64 got = 0;
        const int width = int(m_columns.size());
        while (!m_done && got < n) {
            const int rc = sqlite3_step(m_st.get());
            if (rc == SQLITE_DONE) {
                m_done = true;
                m_st.reset();
                break;
            }
            if (rc != SQLITE_ROW)
                throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
            for (int i = 0; i < width; ++i)
                storeValue(m_rows, m_st.get(), i);
            m_rows.EndRow();
            ++got;
        }
        return got;
    }

    QVariant Value(qint64 row, int column) const override
    {
        return m_rows.Value(row, column);
    }

private:
    sqlite3* m_db;
    SqliteStatement m_st;
    QList<DbColumn> m_columns;
    RowStore m_rows;
    bool m_done = false;
};

class SqliteBackend : public DbBackend {
public:
    SqliteBackend(SqliteDb db, QString database) : m_db(std::move(db)), m_database(std::move(database)) {}

    void Execute(const QByteArray& text, int timeoutSeconds, const Hooks& hooks) override
    {
        // Waiting for another connection's lock is part of the time-out; with
        // none, the wait has no practical end either. (Set when it changes:
        // a run of small batches would otherwise pay for it on every one.)
        if (timeoutSeconds != m_busyTimeout) {
            sqlite3_busy_timeout(m_db.get(), timeoutSeconds > 0 ? timeoutSeconds * 1000 : INT_MAX);
            m_busyTimeout = timeoutSeconds;
        }
        m_deadline = timeoutSeconds > 0 ? qint64(timeoutSeconds) * 1000 : -1;
        m_idle = hooks.idle;
        // Rows the batch changed (SQLite cannot tell a statement that
        // changed none from one that changes nothing, so none is no report).
        const sqlite3_int64 changesBefore = sqlite3_total_changes64(m_db.get());
        const auto countRows = qScopeGuard([&] {
            const sqlite3_int64 changed = sqlite3_total_changes64(m_db.get()) - changesBefore;
            if (hooks.messages && changed > 0)
                hooks.messages->AddRows(changed);
        });
        watch(m_deadline >= 0 || m_idle);

        const char* tail = text.constData();
        const char* const end = text.constData() + text.size();
        // Read up to its NUL (the byte array's own terminator), a batch must
        // hold no other.
        if (end - tail >= INT_MAX && text.contains('\0'))
            throw EDatabaseError(QStringLiteral("Die SQL-Anweisung enthält ein NUL-Zeichen (Code 0) und wurde nicht ausgeführt."));
        while (tail < end) {
            sqlite3_stmt* raw = nullptr;
            const char* next = nullptr;
            int rc = sqlite3_prepare_v2(m_db.get(), tail, SqlitePrepareLength(end - tail), &raw, &next);
            SqliteStatement statement(raw);
            if (rc != SQLITE_OK)
                fail(rc, text, tail);
            if (next == tail)
                break;
            tail = next;
            if (!statement)   // only blanks or a comment
                continue;
            while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE)
                fail(rc, text, nullptr);
        }
    }

    // Safe from another thread; outside a statement it does nothing.
    void Cancel() override { sqlite3_interrupt(m_db.get()); }
    // sqlite3_interrupt only sets a flag that the running statement reads.
    bool CancelsFromSignalHandler() const override { return true; }

    std::optional<bool> InTransaction() const override { return sqlite3_get_autocommit(m_db.get()) == 0; }

    QVariant ServerName() const override { return QVariant(); }
    QString DefaultDatabase() const override { return m_database; }

    std::unique_ptr<DbCursor> OpenCursor(const QString& sql, const QVariantList& params) override
    {
        watch(false);
        return std::make_unique<SqliteCursor>(m_db.get(), prepare(sql, params));
    }

    qint64 ExecuteParams(const QString& sql, const QVariantList& params) override
    {
        watch(false);
        m_deadline = -1;
        SqliteStatement st = prepare(sql, params);
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            fail(rc, QByteArray(), nullptr);
        return sqlite3_changes64(m_db.get());
    }

    QStringList PrimaryKey(const QString& table) override
    {
        // table_info numbers the key's columns from 1 in the key's order.
        SqliteStatement st = prepare(QStringLiteral("SELECT name, pk FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"),
                                     {unquoted(table)});
        QStringList key;
        while (sqlite3_step(st.get()) == SQLITE_ROW)
            key << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        return key;
    }

    // RETURNING (SQLite 3.35 on) reads the new row in the same statement.
    QVariantList Insert(const QString& table, const QStringList& columns, const QVariantList& values,
                        const QStringList& returning) override
    {
        watch(false);
        m_deadline = -1;
        QString sql = InsertSql(table, columns);
        if (!returning.isEmpty())
            sql += QStringLiteral(" RETURNING ") + returning.join(QStringLiteral(", "));
        SqliteStatement st = prepare(sql, values);
        QVariantList stored;
        int rc = sqlite3_step(st.get());
        if (rc == SQLITE_ROW) {
            RowStore row;
            const int n = sqlite3_column_count(st.get());
            for (int i = 0; i < n; ++i)
                storeValue(row, st.get(), i);
            row.EndRow();
            for (int i = 0; i < n; ++i)
                stored << row.Value(0, i);
            rc = sqlite3_step(st.get());
        }
        if (rc != SQLITE_DONE)
            fail(rc, QByteArray(), nullptr);
        return stored;
    }

private:
    // The plain name of a table given as QuoteIdentifier made it (a schema
    // other than main is left out: table_info looks in every schema).
    static QString unquoted(const QString& table)
    {
        QString name = table.section(QStringLiteral("\".\""), -1);
        if (name.startsWith(QLatin1Char('"')))
            name.remove(0, 1);
        if (name.endsWith(QLatin1Char('"')))
            name.chop(1);
        return name.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }

    SqliteStatement prepare(const QString& sql, const QVariantList& params)
    {
        sqlite3_stmt* raw = nullptr;
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(m_db.get(), text.constData(), int(text.size()), &raw, nullptr);
        SqliteStatement st(raw);
        if (rc != SQLITE_OK)
            fail(rc, QByteArray(), nullptr);
        if (!st)
            throw EDatabaseError(QStringLiteral("Die Abfrage enthält keine Anweisung."));
        for (int i = 0; i < params.size(); ++i)
            bindValue(m_db.get(), st.get(), i + 1, params.at(i));
        return st;
    }

    // The progress handler keeps the time-out and calls the idle hook while a
    // batch runs; set or removed only when that changes.
    void watch(bool on)
    {
        if (on) {
            m_clock.start();
            m_lastIdle = 0;
        }
        if (on != m_watching) {
            sqlite3_progress_handler(m_db.get(), on ? 1000 : 0, on ? &SqliteBackend::progress : nullptr, this);
            m_watching = on;
        }
    }

    static int progress(void* self)
    {
        auto* me = static_cast<SqliteBackend*>(self);
        const qint64 now = me->m_clock.elapsed();
        if (me->m_deadline >= 0 && now > me->m_deadline)
            return 1;
        if (me->m_idle && now - me->m_lastIdle >= 100) {
            me->m_lastIdle = now;
            // Nothing may be thrown through SQLite's own frames.
            try {
                (*me->m_idle)();
            } catch (...) {
            }
        }
        return 0;
    }

    // prepared: the text a failed prepare was given, whose error offset
    // SQLite counts in bytes from there.
    [[noreturn]] void fail(int rc, const QByteArray& text, const char* prepared) const
    {
        if (rc == SQLITE_INTERRUPT && m_deadline >= 0 && m_clock.elapsed() > m_deadline)
            throw EDatabaseError(QStringLiteral("Zeitüberschreitung: die Anweisung lief länger als %1 Sekunden.")
                                     .arg(m_deadline / 1000));
        qsizetype position = 0;
        const int offset = prepared ? sqlite3_error_offset(m_db.get()) : -1;
        if (offset >= 0 && prepared - text.constData() + offset <= text.size())
            position = QString::fromUtf8(text.constData(), prepared - text.constData() + offset).size() + 1;
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db.get())), ConnectionLoss::None, position);
    }

    SqliteDb m_db;
    QString m_database;
    QElapsedTimer m_clock;
    bool m_watching = false;   // whether the progress handler is set
    int m_busyTimeout = -1;    // seconds, as last set; -1 before the first batch
    qint64 m_deadline = -1;
    const std::function<void()>* m_idle = nullptr;
    qint64 m_lastIdle = 0;
};

} // namespace

int SqlitePrepareLength(qsizetype rest)
{
    return rest >= INT_MAX ? -1 : int(rest) + 1;
}

QString SqliteDatabasePath(const ConnectionParams& params)
{
    const QString dataSource = params.value("data source").trimmed();
    if (dataSource.isEmpty())
        throw EDatabaseError(QStringLiteral("Für den Provider %1 fehlt die Datenbankdatei (\"Data Source\").")
                                 .arg(params.provider));
    return databasePath(dataSource, params.baseFolder);
}

std::unique_ptr<DbBackend> OpenSqlite(const ConnectionParams& params)
{
    const QString path = SqliteDatabasePath(params);
    sqlite3* raw = nullptr;
    // Created when missing, as SQLite does: the embedded database starts empty.
    // One thread at a time uses a connection (another only interrupts it,
    // which SQLite allows without its lock), so the connection goes without
    // the lock SQLite would otherwise take and release in every call: a
    // million rows read are some twenty million calls.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteDb db(raw);
    if (rc != SQLITE_OK) {
        // The file system's reason (in German where it is a common one) says
        // more than SQLite's "unable to open database file".
        const int systemError = db ? sqlite3_system_errno(db.get()) : 0;
        const QString reason = systemError ? SystemErrorReason(systemError)
                             : db          ? QString::fromUtf8(sqlite3_errmsg(db.get()))
                                           : QString::fromUtf8(sqlite3_errstr(rc));
        throw EDatabaseError(QStringLiteral("Die Datenbankdatei %1 kann nicht geöffnet werden: %2").arg(path, reason));
    }
    sqlite3_extended_result_codes(db.get(), 0);
    return std::make_unique<SqliteBackend>(std::move(db), QFileInfo(path).fileName());
}

} // namespace platform
