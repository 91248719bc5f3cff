#pragma once
// The database connection and command components: a connection string by
// OLE DB rules, opened over the client library its provider names, and a
// command that executes whole batches.
//
//   Provider (any case, ".N" optional)   library      keys
//   SQLite                               libsqlite3   Data Source (file, relative to BaseFolder; ":memory:")
//   PostgreSQL, PGNP                     libpq        Data Source (host[,port]), Location (socket folder),
//                                                     Initial Catalog, User ID, Password
//   SQLOLEDB, SQLNCLI*, MSOLEDBSQL*      ODBC         Data Source, Initial Catalog, User ID, Password,
//                                                     Integrated Security; driver: Microsoft's
//                                                     "ODBC Driver N for SQL Server", else FreeTDS
//   MSDASQL                              ODBC         Data Source (= DSN), Driver, User ID, Password,
//                                                     Initial Catalog, Extended Properties, any other
//                                                     key passed to the driver as written
//
// A data-link file names no library: with MSDASQL, "Driver" must be a driver
// the ODBC driver manager lists as installed (SQLDrivers), never a path, and
// the keys that make the manager or a driver read, write or load a file of
// the data-link file's choosing (FILEDSN, SAVEFILE, DMEnvAttr, DMConnAttr,
// DMStmtAttr, and the SQLite driver's LoadExt and Tracefile) are refused, at
// the top level and inside "Extended Properties", with a German message
// naming the key.
//
// "Server Name": none for SQLite; the host for PostgreSQL ("localhost" for a
// socket); SQL_SERVER_NAME of the ODBC driver. DefaultDatabase: the SQLite
// file's name, current_database(), SQL_DATABASE_NAME.
#include "platform/Exception.h"
#include <QObject>
#include <QString>
#include <QVariant>
#include <QList>
#include <QMap>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <memory>
#include <utility>

namespace platform {

// Why a database error happened, as far as the backend can tell: the server
// shutting down ends the program with exit code 2, a broken link with 3.
// ServerShutdown: SQLSTATE 57P01-57P03 (libpq, or passed on by an ODBC
// driver); note that PostgreSQL reports pg_terminate_backend as 57P01 too.
// LinkBroken: libpq's connection bad after any other error (a killed server
// process, a dropped network), ODBC SQLSTATE 08S01, 08S02, 08007.
enum class ConnectionLoss { None, ServerShutdown, LinkBroken };

class EDatabaseError : public Exception {
public:
    EDatabaseError(QString message, ConnectionLoss loss = ConnectionLoss::None, qsizetype position = 0,
                   bool cancelled = false)
        : Exception(std::move(message)), m_loss(loss), m_position(position), m_cancelled(cancelled) {}
    ConnectionLoss Loss() const { return m_loss; }
    // The batch failed because TADOConnection::Cancel asked it to stop.
    bool Cancelled() const { return m_cancelled; }
    // Where in the executed text the server places the error, as a 1-based
    // index of UTF-16 code units; 0 when it does not tell. PostgreSQL gives
    // the error position of a syntax or name error, SQLite the offset of the
    // token it could not take.
    qsizetype Position() const { return m_position; }

private:
    ConnectionLoss m_loss;
    qsizetype m_position;
    bool m_cancelled;
};

class DbBackend;
class DbCursor;

// What the server says besides errors while a batch runs: PostgreSQL's
// notices and warnings, ODBC's informational messages (SQL Server's PRINT),
// and the rows the statements changed. A flood is cut off: the first
// kMaxLines lines are kept, the rest only counted.
struct ServerMessages {
    static constexpr qsizetype kMaxLines = 1000;
    QStringList lines;
    qint64 dropped = 0;
    qint64 rowsAffected = -1;   // -1: the backend did not tell

    void Add(const QString& line)
    {
        if (lines.size() < kMaxLines)
            lines.append(line);
        else
            ++dropped;
    }
    void AddRows(qint64 rows) { rowsAffected = (rowsAffected < 0 ? 0 : rowsAffected) + rows; }
    void Clear() { *this = ServerMessages(); }
};

class TADOConnection : public QObject {
    Q_OBJECT
public:
    explicit TADOConnection(QObject* owner = nullptr);
    ~TADOConnection() override;

    QString ConnectionString;
    bool LoginPrompt = true;   // no login dialog exists here; kept for callers that switch it off

    // Opens over the provider the connection string names. Throws EDatabaseError
    // (unknown provider, missing driver, refused login ...). Fires BeforeConnect
    // and AfterConnect (not AfterConnect when opening fails). Does nothing on an
    // open connection, as the VCL's; reconnecting is Close() then Open().
    void Open();
    // Closes when open; fires BeforeDisconnect and AfterDisconnect. A connection
    // lost while executing counts as closed already: no events then.
    void Close();
    bool Connected() const;
    // A provider property by name; "Server Name" is the server's own name
    // (null where the provider has none, and on a closed connection).
    // Throws EDatabaseError for a name the provider does not know.
    QVariant Property(const QString& name) const;
    // The database the open connection uses; empty when closed.
    QString DefaultDatabase() const;
    // Whether a transaction is open on the connection (also one that failed
    // and waits for its rollback): PostgreSQL's transaction status, SQLite's
    // autocommit flag; nullopt where the backend cannot tell (ODBC) and on a
    // closed connection.
    std::optional<bool> InTransaction() const;

    std::function<void(QObject* Sender)> BeforeConnect;
    std::function<void(QObject* Sender)> AfterConnect;
    std::function<void(QObject* Sender)> BeforeDisconnect;
    std::function<void(QObject* Sender)> AfterDisconnect;

    // The folder relative data sources are taken from (the data-link file's).
    QString BaseFolder;

    DbBackend* Backend() const { return m_backend.get(); }

    // Asks the server to stop the batch that runs now (PostgreSQL's cancel
    // request, sqlite3_interrupt, SQLCancel) and makes every later Execute
    // fail at once, until ResetCancel. Callable from any thread and at any
    // time, also while the connection opens or is closed. A batch it stops
    // fails with an EDatabaseError whose Cancelled() is true.
    void Cancel();
    // The same for a signal handler that interrupted the thread executing
    // the batches, where the backend allows it (SQLite, PostgreSQL); other
    // backends' batches stop before the next one. Takes no lock: the
    // interrupted thread cannot be closing the connection at the same time.
    void CancelFromSignalHandler();
    bool CancelsFromSignalHandler() const;
    bool CancelRequested() const { return m_cancelRequested.load(); }
    void ResetCancel() { m_cancelRequested.store(false); }

    // Called now and then (about ten times a second) while a batch runs on
    // PostgreSQL or SQLite, on the thread that executes it: lets a window
    // repaint and take a cancel. Not for ODBC, whose call blocks.
    std::function<void()> WhileExecuting;
    // Called once per batch, on the thread that executes it, as soon as the
    // batch is with the server and before its answer is awaited (PostgreSQL;
    // SQLite works in the calling thread and ODBC's call blocks, so neither
    // calls it): a caller prepares its next batch there while the server
    // works. It must not send anything on this connection. What it throws
    // comes out of the command's Execute after the batch has ended, unless the
    // batch failed.
    std::function<void()> AfterSending;

    // Off by default: when on, every Execute collects what the server says
    // besides errors into LastMessages (also for a batch that fails).
    bool CollectMessages = false;
    const ServerMessages& LastMessages() const { return m_messages; }

    // For data sets: the backend's statements with bound parameters. Each
    // throws EDatabaseError (no open connection, the server's message); a lost
    // connection is dropped, as in a command's Execute.
    std::unique_ptr<DbCursor> OpenCursor(const QString& sql, const QVariantList& params);
    qint64 ExecuteParams(const QString& sql, const QVariantList& params);
    QStringList PrimaryKey(const QString& table);
    // See DbBackend::Insert.
    QVariantList Insert(const QString& table, const QStringList& columns, const QVariantList& values,
                        const QStringList& returning);
    QString Placeholder(int n) const;

Q_SIGNALS:
    // Sent before the client connection goes (Close, a lost link, the
    // destructor), so that cursors over it are dropped first.
    void releasing();

private:
    template <class F> auto guarded(F&& action) -> decltype(action());
    void release();
    friend class TADOCommand;
    // Runs a batch on the open connection. A lost connection is dropped here,
    // so that Connected() tells the truth afterwards.
    void Execute(const QByteArray& utf8Batch, int timeoutSeconds);
    // Error texts never show a password of the connection string.
    [[noreturn]] void Rethrow(const EDatabaseError& error) const;

    // Replaces the backend under the lock that Cancel takes.
    void SetBackend(std::unique_ptr<DbBackend> backend);

    std::unique_ptr<DbBackend> m_backend;
    QStringList m_secrets;
    std::atomic<bool> m_cancelRequested{false};
    ServerMessages m_messages;
    mutable std::mutex m_backendLock;   // Cancel from another thread vs. closing
};

class TADOCommand : public QObject {
    Q_OBJECT
public:
    explicit TADOCommand(QObject* owner = nullptr);

    TADOConnection* Connection = nullptr;
    QString CommandText;
    int CommandTimeout = 30;   // seconds; 0 means no limit

    // Runs every statement of CommandText, discarding result sets. Throws
    // EDatabaseError with the server's message when any statement fails, and
    // when there is no open connection.
    void Execute();
    // The same for a batch at hand as UTF-8, which every client library is
    // handed in the end (CommandText is left as it is): a caller that has
    // its batches as UTF-8 bytes need not make text of them first. The
    // libraries read it up to its terminating NUL, which every QByteArray
    // has but one made by fromRawData.
    void ExecuteUtf8(const QByteArray& batch);
};

// The connection string's keys and values by OLE DB rules: "key=value;" pairs,
// keys case-insensitive, values quoted with " or ' may hold ";" (the enclosing
// quote doubled inside), blanks around keys and unquoted values trimmed, "=="
// in a key is one "=". A repeated key: the last one counts, except Provider,
// where the first does. Pairs without "=" are ignored. Keys are stored
// lower-cased.
QMap<QString, QString> ParseConnectionString(const QString& connectionString);

// An ODBC connection string's attributes in order, read as the ODBC driver
// manager reads them: blanks and ";" before a key skipped, the key up to "="
// as written, a value in braces up to the "}" that is not doubled ("}}" is
// one "}"), any other value up to ";". Reading ends at a key without "=".
using OdbcAttribute = std::pair<QString, QString>;
QList<OdbcAttribute> ParseOdbcAttributes(QStringView connectionString);
// A value written the ODBC way in braces, as MSDASQL strings often hold them
// ("Driver={SQLite3 ODBC}"): its inner text, "}}" read as "}". Any other
// value as it stands.
QString UnbracedOdbcValue(const QString& value);

// The passwords of a parsed connection string ("Password", "PWD"), also those
// inside the ODBC string that MSDASQL takes as "Extended Properties"; longest
// first, so that a password containing another is masked whole.
QStringList ConnectionSecrets(const QMap<QString, QString>& keys);

// The text with every occurrence of a secret that stands on its own replaced
// by "***": one bounded on each side by the text's end or a character that is
// no letter, digit or "_" (a blank, a quote, a "/"). A piece of a word is left
// alone, so a short password is not spelt out by the gaps it leaves in words.
QString MaskSecrets(const QString& text, const QStringList& secrets);

} // namespace platform
