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

class DbBackend {
public:
    virtual ~DbBackend() = default;
    // Runs every statement of the batch, discarding rows; throws EDatabaseError
    // on the first failing statement. timeoutSeconds 0 means no limit.
    // hooks.idle, when set, is called about ten times a second while the
    // server works, where the client library lets the wait be split;
    // hooks.messages, when set, receives what the server says besides errors
    // and the rows the statements changed.
    struct Hooks {
        const std::function<void()>* idle = nullptr;
        ServerMessages* messages = nullptr;
    };
    virtual void Execute(const QString& batch, int timeoutSeconds, const Hooks& hooks) = 0;
    // Asks the server to stop the running batch; called from any thread,
    // never at the same time as the backend's destruction.
    virtual void Cancel() = 0;
    virtual std::optional<bool> InTransaction() const { return std::nullopt; }
    // Null where the backend has no server.
    virtual QVariant ServerName() const = 0;
    virtual QString DefaultDatabase() const = 0;
};

// What each client library is handed, without connecting (tests and fuzzing
// reach the key handling this way): the SQLite file ("Data Source" relative
// to the base folder; EDatabaseError when it is missing), the libpq keywords
// with their values (none empty).
QString SqliteDatabasePath(const ConnectionParams& params);
std::vector<std::pair<const char*, QByteArray>> PostgresSettings(const ConnectionParams& params);

// The length SQLite's prepare is given for the rest of a batch: the rest
// itself, or -1 (read up to the terminating NUL) for a rest beyond an int,
// whose length would otherwise wrap and prepare only a piece of it.
int SqlitePrepareLength(qsizetype rest);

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
