/*
 * Parses connection strings, picks a database backend by provider name and wraps it in
 * TADOConnection. Every path that throws out of the connection goes through Rethrow, which masks
 * the passwords collected at Open in the message. An error that reports a lost connection drops
 * the backend, so Connected() turns false. Cancel and SetBackend share m_backendLock, so a backend
 * is never swapped out while Cancel runs on it. TADOCommand only forwards its text as UTF-8 to its
 * connection's Execute.
 */
#include "platform/ado/ADO.h"
#include "platform/ado/DbBackend.h"
#include "platform/Logging.h"
#include "platform/VectorState.h"
#include <QRegularExpression>
#include <algorithm>

namespace platform {

namespace {

// This uses Unicode whitespace, which is wider than the ODBC blanks of isOdbcBlank.
bool isBlank(QChar c) { return c.isSpace(); }

// Reads a value quoted with q from s at i (just after the opening quote); a
// doubled q stands for one q.
QString readQuoted(const QString& s, qsizetype& i, QChar q)
{
    // Example: for s = "a""b" followed by ;x, with i just after the opening quote, the value is
    // a"b and i stops at the ";".
    QString value;
    while (i < s.size()) {
        const QChar c = s.at(i++);
        if (c != q) {
            value += c;
        } else if (i < s.size() && s.at(i) == q) {
            value += q;
            ++i;
        } else {
            break;
        }
    }
    // Anything between the closing quote and the next ";" is not part of it.
    while (i < s.size() && s.at(i) != QLatin1Char(';'))
        ++i;
    return value;
}

// The provider's name without its version suffix: "SQLOLEDB.1" -> "SQLOLEDB".
QString providerName(const QString& provider)
{
    // Only a trailing dot and digits go, so "MSOLEDBSQL.19" becomes "MSOLEDBSQL" while "SQLNCLI11"
    // stays as it is and is matched by startsWith in openBackend.
    static const QRegularExpression version(QStringLiteral("\\.\\d+$"));
    QString name = provider.trimmed();
    name.remove(version);
    return name;
}

std::unique_ptr<DbBackend> openBackend(const ConnectionParams& params)
{
    // The match ignores case because the name is upper-cased first.
    const QString p = params.provider.toUpper();
    if (p == QLatin1String("SQLITE"))
        return OpenSqlite(params);
    if (p == QLatin1String("POSTGRESQL") || p == QLatin1String("PGNP"))
        return OpenPostgres(params);
    if (p == QLatin1String("SQLOLEDB") || p.startsWith(QLatin1String("SQLNCLI"))
        || p.startsWith(QLatin1String("MSOLEDBSQL")))
        return OpenOdbc(params, OdbcKind::SqlServer);
    if (p == QLatin1String("MSDASQL"))
        return OpenOdbc(params, OdbcKind::Msdasql);
    if (p.isEmpty())
        throw EDatabaseError(QStringLiteral("Die Verbindungszeichenfolge nennt keinen Provider."));
    // The message quotes the provider value as written in the string, version suffix and all, not
    // the stripped name.
    throw EDatabaseError(QStringLiteral("Der Provider \"%1\" wird nicht unterstützt "
                                        "(möglich: SQLite, PostgreSQL, PGNP, SQLOLEDB, SQLNCLI, "
                                        "MSOLEDBSQL, MSDASQL).").arg(params.keys.value(QStringLiteral("provider"))));
}

// A word character, as far as masking goes: a password standing next to one
// is a piece of a longer word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// ODBC's blanks before a key, as the C library's isspace() sees them.
bool isOdbcBlank(QChar c)
{
    // Codes 9 to 13 are tab, LF, VT, FF and CR.
    return c == QLatin1Char(' ') || (c.unicode() >= 9 && c.unicode() <= 13);
}

} // namespace

QString UnbracedOdbcValue(const QString& value)
{
    // Example: "{a}}b}" gives a}b, since a doubled "}" inside stands for one.
    if (value.size() < 2 || !value.startsWith(QLatin1Char('{')) || !value.endsWith(QLatin1Char('}')))
        return value;
    QString inner;
    for (qsizetype i = 1; i < value.size() - 1; ++i) {
        if (value.at(i) == QLatin1Char('}')) {
            // A lone "}" ends the braces before the value's end: "{a}b}" is no braced value.
            if (i + 1 >= value.size() - 1 || value.at(i + 1) != QLatin1Char('}'))
                return value;
            ++i;
        }
        inner += value.at(i);
    }
    return inner;
}

QList<OdbcAttribute> ParseOdbcAttributes(QStringView s)
{
    QList<OdbcAttribute> result;
    qsizetype i = 0;
    for (;;) {
        while (i < s.size() && (isOdbcBlank(s.at(i)) || s.at(i) == QLatin1Char(';')))
            ++i;
        // Example: "PWD={a;b}}c};UID=u" gives PWD = a;b}c and UID = u, with keys kept untrimmed
        // and in their case. Text after the last "=" with no further "=" ends the list.
        const qsizetype eq = s.indexOf(QLatin1Char('='), i);
        if (i >= s.size() || eq < 0)
            return result;
        const QString key = s.sliced(i, eq - i).toString();
        i = eq + 1;
        QString value;
        if (i < s.size() && s.at(i) == QLatin1Char('{')) {
            ++i;
            while (i < s.size()) {
                if (s.at(i) == QLatin1Char('}')) {
                    if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s.at(i++);
            }
        } else {
            qsizetype end = s.indexOf(QLatin1Char(';'), i);
            if (end < 0)
                end = s.size();
            value = s.sliced(i, end - i).toString();
            i = end;
        }
        result.append({key, value});
    }
}

QStringList ConnectionSecrets(const QMap<QString, QString>& keys)
{
    QStringList secrets;
    // Empty values are skipped, so a missing key adds nothing.
    for (const char* key : {"password", "pwd"}) {
        const QString value = keys.value(QString::fromLatin1(key));
        if (value.isEmpty())
            continue;
        secrets << value;
        // MSDASQL hands a braced value to its driver without the braces.
        if (const QString inner = UnbracedOdbcValue(value); inner != value && !inner.isEmpty())
            secrets << inner;
    }
    // An ODBC string by ODBC's rules: "PWD={a;b}" is the one password "a;b".
    QMap<QString, QString> extended;
    for (const auto& [key, value] : ParseOdbcAttributes(keys.value(QStringLiteral("extended properties"))))
        extended.insert(key.trimmed().toLower(), value);
    for (const char* key : {"password", "pwd"}) {
        const QString value = extended.value(QString::fromLatin1(key));
        if (!value.isEmpty())
            secrets << value;
    }
    // Longest first, so that a secret containing a shorter one is masked whole: with "abc" and
    // "ab", masking "ab" first would leave "***c". removeDuplicates keeps the first copy, so this
    // order holds.
    std::sort(secrets.begin(), secrets.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    secrets.removeDuplicates();
    return secrets;
}

QString MaskSecrets(const QString& text, const QStringList& secrets)
{
    static const QString mask = QStringLiteral("***");
    QString result = text;
    for (const QString& secret : secrets) {
        if (secret.isEmpty())
            continue;
        qsizetype from = 0;
        while ((from = result.indexOf(secret, from)) >= 0) {
            const qsizetype end = from + secret.size();
            // A match is masked only when no letter, digit or "_" touches it on either side: "ab"
            // is masked in "pw=ab;" but not in "tab".
            const bool alone = (from == 0 || !isWordChar(result.at(from - 1)))
                               && (end == result.size() || !isWordChar(result.at(end)));
            if (!alone) {
                // Stepping by one finds matches that overlap the rejected one.
                ++from;
                continue;
            }
            result.replace(from, secret.size(), mask);
            from += mask.size();
        }
    }
    return result;
}

QMap<QString, QString> ParseConnectionString(const QString& s)
{
    QMap<QString, QString> result;
    qsizetype i = 0;
    while (i < s.size()) {
        while (i < s.size() && (isBlank(s.at(i)) || s.at(i) == QLatin1Char(';')))
            ++i;
        // The key runs to the first single "="; "==" belongs to the key.
        QString key;
        bool hasValue = false;
        while (i < s.size() && s.at(i) != QLatin1Char(';')) {
            const QChar c = s.at(i++);
            if (c != QLatin1Char('=')) {
                key += c;
            } else if (i < s.size() && s.at(i) == QLatin1Char('=')) {
                key += c;
                ++i;
            } else {
                hasValue = true;
                break;
            }
        }
        // A segment without a single "=" is dropped; i already stands at its ";" or at the end.
        if (!hasValue)
            continue;
        while (i < s.size() && isBlank(s.at(i)))
            ++i;
        QString value;
        if (i < s.size() && (s.at(i) == QLatin1Char('"') || s.at(i) == QLatin1Char('\''))) {
            const QChar q = s.at(i++);
            value = readQuoted(s, i, q);
        } else {
            const qsizetype end = s.indexOf(QLatin1Char(';'), i);
            // An unquoted value is trimmed; a quoted one keeps its blanks.
            value = s.mid(i, end < 0 ? -1 : end - i).trimmed();
            i = end < 0 ? s.size() : end;
        }
        key = key.trimmed().toLower();
        // The first provider wins, while for every other key a later entry replaces an earlier
        // one.
        if (key.isEmpty() || (key == QLatin1String("provider") && result.contains(key)))
            continue;
        result.insert(key, value);
    }
    return result;
}

TADOConnection::TADOConnection(QObject* owner) : QObject(owner) {}

// Released without the disconnect events: their handlers may belong to an
// owner that is being destroyed already.
TADOConnection::~TADOConnection()
{
    release();
}

void TADOConnection::release()
{
    if (!m_backend)
        return;
    // The signal comes while m_backend is still set.
    Q_EMIT releasing();
    SetBackend(nullptr);
}

QString QuoteIdentifier(const QString& name)
{
    // Example: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// This checks that a backend is open and runs action. A database error drops the backend when it
// reports a lost connection, and is thrown again with its message masked.
template <class F>
auto TADOConnection::guarded(F&& action) -> decltype(action())
{
    if (!m_backend)
        throw EDatabaseError(QStringLiteral("Die Verbindung zur Datenbank ist nicht geöffnet."));
    try {
        return action();
    } catch (const EDatabaseError& e) {
        if (e.Loss() != ConnectionLoss::None)
            release();
        Rethrow(e);
    }
}

std::unique_ptr<DbCursor> TADOConnection::OpenCursor(const QString& sql, const QVariantList& params)
{
    return guarded([&] { return m_backend->OpenCursor(sql, params); });
}

qint64 TADOConnection::ExecuteParams(const QString& sql, const QVariantList& params)
{
    return guarded([&] { return m_backend->ExecuteParams(sql, params); });
}

QStringList TADOConnection::PrimaryKey(const QString& table)
{
    return guarded([&] { return m_backend->PrimaryKey(table); });
}

QVariantList TADOConnection::Insert(const QString& table, const QStringList& columns, const QVariantList& values,
                                    const QStringList& returning)
{
    return guarded([&] { return m_backend->Insert(table, columns, values, returning); });
}

QString TADOConnection::Placeholder(int n) const
{
    // Without a backend, the placeholder is "?".
    return m_backend ? m_backend->Placeholder(n) : QStringLiteral("?");
}

void TADOConnection::Open()
{
    if (Connected())
        return;
    // BeforeConnect runs before the string is parsed, so it may still change ConnectionString or
    // BaseFolder.
    if (BeforeConnect)
        BeforeConnect(this);
    ConnectionParams params;
    params.keys = ParseConnectionString(ConnectionString);
    params.provider = providerName(params.keys.value(QStringLiteral("provider")));
    params.baseFolder = BaseFolder;
    // The secrets are gathered before connecting, so a failed connect already has its message
    // masked.
    m_secrets = ConnectionSecrets(params.keys);
    // Provider and data source only: the rest of the string may hold a password.
    const QString target = params.provider + QLatin1Char(' ') + params.keys.value(QStringLiteral("data source"));
    try {
        SetBackend(openBackend(params));
    } catch (const EDatabaseError& e) {
        qCWarning(lcStorage).noquote() << "connect" << target << "failed:" << MaskSecrets(e.Message(), m_secrets);
        Rethrow(e);
    }
    qCDebug(lcStorage).noquote() << "connected" << target;
    if (AfterConnect)
        AfterConnect(this);
}

void TADOConnection::Close()
{
    // The disconnect events come only from here; the destructor skips them.
    if (!Connected())
        return;
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    qCDebug(lcStorage) << "disconnect";
    release();
    if (AfterDisconnect)
        AfterDisconnect(this);
}

bool TADOConnection::Connected() const
{
    return m_backend != nullptr;
}

QVariant TADOConnection::Property(const QString& name) const
{
    if (name.compare(QLatin1String("Server Name"), Qt::CaseInsensitive) != 0)
        throw EDatabaseError(QStringLiteral("Die Verbindung hat keine Eigenschaft \"%1\".").arg(name));
    return m_backend ? m_backend->ServerName() : QVariant();
}

QString TADOConnection::DefaultDatabase() const
{
    return m_backend ? m_backend->DefaultDatabase() : QString();
}

std::optional<bool> TADOConnection::InTransaction() const
{
    return m_backend ? m_backend->InTransaction() : std::nullopt;
}

void TADOConnection::Execute(const QByteArray& batch, int timeoutSeconds)
{
    if (!m_backend)
        throw EDatabaseError(QStringLiteral("Die Verbindung zur Datenbank ist nicht geöffnet."));
    // When CancelRequested() answers true, nothing is sent and the error is marked as cancelled
    // (the last argument).
    if (CancelRequested())
        throw EDatabaseError(QStringLiteral("Die Ausführung wurde abgebrochen."), ConnectionLoss::None, 0, true);
    m_messages.Clear();
    // Each hook is set only when its callback or flag is set; the messages of this batch replace
    // the last batch's, cleared above.
    DbBackend::Hooks hooks;
    if (WhileExecuting)
        hooks.idle = &WhileExecuting;
    if (CollectMessages)
        hooks.messages = &m_messages;
    if (AfterSending)
        hooks.sent = &AfterSending;
    qCDebug(lcStorage) << "execute" << batch.size() << "bytes, time-out" << timeoutSeconds;
    try {
        // Clearing the upper vector halves right before the backend works lets the client
        // library's SSE code run at full speed, since the QString hashing done beforehand may have
        // left them set.
        ClearUpperVectorState();
        m_backend->Execute(batch, timeoutSeconds, hooks);
    } catch (const EDatabaseError& e) {
        qCWarning(lcStorage).noquote() << "execute failed:" << MaskSecrets(e.Message(), m_secrets);
        if (e.Loss() != ConnectionLoss::None)
            release();
        // The server's own words for a cancelled statement differ by backend.
        if (e.Loss() == ConnectionLoss::None && CancelRequested())
            Rethrow(EDatabaseError(e.Message(), e.Loss(), e.Position(), true));
        Rethrow(e);
    }
}

void TADOConnection::SetBackend(std::unique_ptr<DbBackend> backend)
{
    // old outlives the lock scope, so the previous backend is destroyed after the lock is
    // released; the lock covers only the swap.
    std::unique_ptr<DbBackend> old;
    {
        const std::lock_guard<std::mutex> lock(m_backendLock);
        old = std::exchange(m_backend, std::move(backend));
    }
}

void TADOConnection::Cancel()
{
    m_cancelRequested.store(true);
    // The lock keeps SetBackend from swapping out and destroying the backend while Cancel is
    // called on it.
    const std::lock_guard<std::mutex> lock(m_backendLock);
    if (m_backend)
        m_backend->Cancel();
}

void TADOConnection::CancelFromSignalHandler()
{
    m_cancelRequested.store(true);
    // This takes no lock and calls Cancel only on a backend whose CancelsFromSignalHandler answers
    // true.
    if (DbBackend* backend = m_backend.get(); backend && backend->CancelsFromSignalHandler())
        backend->Cancel();
}

bool TADOConnection::CancelsFromSignalHandler() const
{
    return m_backend && m_backend->CancelsFromSignalHandler();
}

void TADOConnection::Rethrow(const EDatabaseError& error) const
{
    // Loss, position and the cancelled flag are kept; only the message is masked.
    throw EDatabaseError(MaskSecrets(error.Message(), m_secrets), error.Loss(), error.Position(), error.Cancelled());
}

TADOCommand::TADOCommand(QObject* owner) : QObject(owner) {}

void TADOCommand::Execute()
{
    ExecuteUtf8(CommandText.toUtf8());
}

void TADOCommand::ExecuteUtf8(const QByteArray& batch)
{
    if (!Connection)
        throw EDatabaseError(QStringLiteral("Der Befehl ist mit keiner Verbindung verbunden."));
    Connection->Execute(batch, CommandTimeout);
}

QString DbBackend::InsertSql(const QString& table, const QStringList& columns) const
{
    // Placeholders are numbered from 1 in column order: columns a, b give VALUES (Placeholder(1),
    // Placeholder(2)). The table and columns are put in as given, without quoting.
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    QStringList markers;
    for (int i = 1; i <= columns.size(); ++i)
        markers << Placeholder(i);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
}

QVariantList DbBackend::Insert(const QString& table, const QStringList& columns, const QVariantList& values,
                               const QStringList& returning)
{
    // The base version runs a plain INSERT and answers an empty list whatever returning asks for.
    Q_UNUSED(returning);
    ExecuteParams(InsertSql(table, columns), values);
    return {};
}

} // namespace platform
