// The embedded database: libsqlite3 on a file named by "Data Source".
#include "platform/ado/DbBackend.h"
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

class SqliteBackend : public DbBackend {
public:
    SqliteBackend(SqliteDb db, QString database) : m_db(std::move(db)), m_database(std::move(database)) {}

    void Execute(const QString& batch, int timeoutSeconds, const Hooks& hooks) override
    {
        // Waiting for another connection's lock is part of the time-out; with
        // none, the wait has no practical end either.
        sqlite3_busy_timeout(m_db.get(), timeoutSeconds > 0 ? timeoutSeconds * 1000 : INT_MAX);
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
        m_clock.start();
        m_lastIdle = 0;
        sqlite3_progress_handler(m_db.get(), m_deadline < 0 && !m_idle ? 0 : 1000, &SqliteBackend::progress, this);

        const QByteArray text = batch.toUtf8();
        const char* tail = text.constData();
        const char* const end = text.constData() + text.size();
        // Read up to its NUL, a batch must hold no other.
        if (end - tail > INT_MAX && text.contains('\0'))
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

    std::optional<bool> InTransaction() const override { return sqlite3_get_autocommit(m_db.get()) == 0; }

    QVariant ServerName() const override { return QVariant(); }
    QString DefaultDatabase() const override { return m_database; }

private:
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
    qint64 m_deadline = -1;
    const std::function<void()>* m_idle = nullptr;
    qint64 m_lastIdle = 0;
};

} // namespace

int SqlitePrepareLength(qsizetype rest)
{
    return rest > INT_MAX ? -1 : int(rest);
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
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
