#include "platform/ado/ADO.h"
#include "platform/ado/DbBackend.h"
#include <QRegularExpression>
#include <algorithm>

namespace platform {

namespace {

bool isBlank(QChar c) { return c.isSpace(); }

// Reads a value quoted with q from s at i (just after the opening quote); a
// doubled q stands for one q.
QString readQuoted(const QString& s, qsizetype& i, QChar q)
{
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
    static const QRegularExpression version(QStringLiteral("\\.\\d+$"));
    QString name = provider.trimmed();
    name.remove(version);
    return name;
}

std::unique_ptr<DbBackend> openBackend(const ConnectionParams& params)
{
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
    throw EDatabaseError(QStringLiteral("Der Provider \"%1\" wird nicht unterstützt "
                                        "(möglich: SQLite, PostgreSQL, PGNP, SQLOLEDB, SQLNCLI, "
                                        "MSOLEDBSQL, MSDASQL).").arg(params.keys.value(QStringLiteral("provider"))));
}

// The passwords a connection string holds, also inside the ODBC string that
// MSDASQL takes as "Extended Properties".
QStringList secretsOf(const QMap<QString, QString>& keys)
{
    QStringList secrets;
    for (const char* key : {"password", "pwd"}) {
        const QString value = keys.value(QString::fromLatin1(key));
        if (!value.isEmpty())
            secrets << value;
    }
    const QString extended = keys.value(QStringLiteral("extended properties"));
    if (!extended.isEmpty())
        secrets << secretsOf(ParseConnectionString(extended));
    // Longest first, so that a password containing another is masked whole.
    std::sort(secrets.begin(), secrets.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return secrets;
}

} // namespace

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
            value = s.mid(i, end < 0 ? -1 : end - i).trimmed();
            i = end < 0 ? s.size() : end;
        }
        key = key.trimmed().toLower();
        if (key.isEmpty() || (key == QLatin1String("provider") && result.contains(key)))
            continue;
        result.insert(key, value);
    }
    return result;
}

TADOConnection::TADOConnection(QObject* owner) : QObject(owner) {}

// Released without the disconnect events: their handlers may belong to an
// owner that is being destroyed already.
TADOConnection::~TADOConnection() = default;

void TADOConnection::Open()
{
    if (Connected())
        return;
    if (BeforeConnect)
        BeforeConnect(this);
    ConnectionParams params;
    params.keys = ParseConnectionString(ConnectionString);
    params.provider = providerName(params.keys.value(QStringLiteral("provider")));
    params.baseFolder = BaseFolder;
    m_secrets = secretsOf(params.keys);
    try {
        m_backend = openBackend(params);
    } catch (const EDatabaseError& e) {
        Rethrow(e);
    }
    if (AfterConnect)
        AfterConnect(this);
}

void TADOConnection::Close()
{
    if (!Connected())
        return;
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    m_backend.reset();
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

void TADOConnection::Execute(const QString& batch, int timeoutSeconds)
{
    if (!m_backend)
        throw EDatabaseError(QStringLiteral("Die Verbindung zur Datenbank ist nicht geöffnet."));
    try {
        m_backend->Execute(batch, timeoutSeconds);
    } catch (const EDatabaseError& e) {
        if (e.Loss() != ConnectionLoss::None)
            m_backend.reset();
        Rethrow(e);
    }
}

void TADOConnection::Rethrow(const EDatabaseError& error) const
{
    QString message = error.Message();
    for (const QString& secret : m_secrets)
        message.replace(secret, QStringLiteral("***"));
    throw EDatabaseError(message, error.Loss());
}

TADOCommand::TADOCommand(QObject* owner) : QObject(owner) {}

void TADOCommand::Execute()
{
    if (!Connection)
        throw EDatabaseError(QStringLiteral("Der Befehl ist mit keiner Verbindung verbunden."));
    Connection->Execute(CommandText, CommandTimeout);
}

} // namespace platform
