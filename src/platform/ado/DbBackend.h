#pragma once
// What the connection component needs of a client library: open from the
// connection string's keys, execute a batch, tell the server's and the
// database's names. One implementation per client library.
#include "platform/ado/ADO.h"
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// The parsed connection string and the folder relative file names start from.
struct ConnectionParams {
    QMap<QString, QString> keys;   // lower-cased keys, see ParseConnectionString
    QString provider;              // as written, without its ".N" version
    QString baseFolder;

    QString value(const char* key) const { return keys.value(QString::fromLatin1(key)); }
};

// What a cursor knows of one result column.
enum class DbType { Unknown, Text, Integer, Float, Boolean, Date, DateTime, Blob };

struct DbColumn {
    QString name;
    DbType type = DbType::Text;
    QString baseTable;    // the table it comes from, as SQL text (quoted); empty for an expression
    QString baseColumn;   // its name in that table
};

// The rows of one SELECT, read as they are asked for and kept by the cursor
// in the client library's own form where that is compact.
class DbCursor {
public:
    virtual ~DbCursor() = default;
    virtual const QList<DbColumn>& Columns() const = 0;
    // Reads up to n further rows; answers how many came (fewer at the end).
    virtual qint64 Fetch(qint64 n) = 0;
    // A value of a row read so far: qlonglong, double, bool, QString, QDate,
    // QDateTime, QByteArray or null.
    virtual QVariant Value(qint64 row, int column) const = 0;
};

class DbBackend {
public:
    virtual ~DbBackend() = default;
    // Runs every statement of the batch, discarding rows; throws EDatabaseError
    // on the first failing statement. timeoutSeconds 0 means no limit.
    // hooks.idle, when set, is called about ten times a second while the
    // server works, where the client library lets the wait be split;
    // hooks.messages, when set, receives what the server says besides errors
    // and the rows the statements changed. hooks.sent, when set, is called
    // once as soon as the batch is with the server, before its answer is
    // awaited, where the backend sends and then waits (PostgreSQL); what it
    // throws comes out of Execute once the batch has ended, unless the batch
    // failed.
    struct Hooks {
        const std::function<void()>* idle = nullptr;
        ServerMessages* messages = nullptr;
        const std::function<void()>* sent = nullptr;
    };
    // The batch comes as UTF-8, the form every client library is handed in
    // the end (ODBC's wide calls aside).
    virtual void Execute(const QByteArray& batch, int timeoutSeconds, const Hooks& hooks) = 0;
    // Asks the server to stop the running batch; called from any thread,
    // never at the same time as the backend's destruction.
    virtual void Cancel() = 0;
    // Whether Cancel may also run in a signal handler that interrupted the
    // thread executing a batch (it takes no lock and allocates nothing).
    virtual bool CancelsFromSignalHandler() const { return false; }
    virtual std::optional<bool> InTransaction() const { return std::nullopt; }
    // Null where the backend has no server.
    virtual QVariant ServerName() const = 0;
    virtual QString DefaultDatabase() const = 0;

    // The n-th parameter marker (n from 1) of a statement for OpenCursor and
    // ExecuteParams.
    virtual QString Placeholder(int n) const { Q_UNUSED(n); return QStringLiteral("?"); }
    // One SELECT with its parameter values bound (never pasted into the text).
    virtual std::unique_ptr<DbCursor> OpenCursor(const QString& sql, const QVariantList& params) = 0;
    // One statement with bound parameter values; answers the rows it changed.
    virtual qint64 ExecuteParams(const QString& sql, const QVariantList& params) = 0;
    // The primary key's columns of a table named as in DbColumn::baseTable;
    // empty when it has none.
    virtual QStringList PrimaryKey(const QString& table) = 0;
    // Inserts one row: values (bound) into columns of table (names as SQL
    // text; no columns: the defaults). Answers what the new row holds in the
    // columns of returning, as the database stored them (keys and defaults
    // it gave), read back by the same statement where the database can
    // (RETURNING); an empty list where it cannot, the row inserted all the same.
    virtual QVariantList Insert(const QString& table, const QStringList& columns, const QVariantList& values,
                                const QStringList& returning);

protected:
    // "INSERT INTO table (columns) VALUES (markers)", or "... DEFAULT VALUES".
    QString InsertSql(const QString& table, const QStringList& columns) const;
};

// What each client library is handed, without connecting (tests and fuzzing
// reach the key handling this way): the SQLite file ("Data Source" relative
// to the base folder; EDatabaseError when it is missing), the libpq keywords
// with their values (none empty).
QString SqliteDatabasePath(const ConnectionParams& params);
std::vector<std::pair<const char*, QByteArray>> PostgresSettings(const ConnectionParams& params);

// The length SQLite's prepare is given for the rest of a batch, which ends
// at a NUL: the rest with that NUL (so that SQLite reads it in place instead
// of copying it first), or -1 (read up to the NUL) for a rest whose length
// would not fit an int and would otherwise wrap and prepare only a piece.
int SqlitePrepareLength(qsizetype rest);

// An identifier in double quotes, inner quotes doubled: SQLite, PostgreSQL
// and SQL Server (QUOTED_IDENTIFIER is on under ODBC) all read it so.
QString QuoteIdentifier(const QString& name);

// Each throws EDatabaseError when the connection cannot be made.
std::unique_ptr<DbBackend> OpenSqlite(const ConnectionParams& params);
std::unique_ptr<DbBackend> OpenPostgres(const ConnectionParams& params);
// kind: SqlServer for the SQL Server providers (driver looked up by name),
// Msdasql for the generic ODBC provider.
enum class OdbcKind { SqlServer, Msdasql };
std::unique_ptr<DbBackend> OpenOdbc(const ConnectionParams& params, OdbcKind kind);
// The ODBC connection string OpenOdbc hands the driver manager, given the
// drivers it lists as installed (SQLDrivers). Throws EDatabaseError for a
// string that would name a library or a file (see ADO.h) and for a missing
// SQL Server driver.
QString OdbcConnectionString(const ConnectionParams& params, OdbcKind kind, const QStringList& installedDrivers);

} // namespace platform
