// ODBC over unixODBC: SQL Server through an installed driver (Microsoft's or
// FreeTDS), and any driver or DSN through MSDASQL.
#include "platform/ado/DbBackend.h"
#include "platform/ado/RowStore.h"
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <mutex>
#include <vector>

namespace platform {

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC with UTF-16 SQLWCHAR expected");

// As long as ADO waits for a connection by default.
constexpr SQLULEN kLoginTimeout = 15;

struct HandleFree {
    SQLSMALLINT type;
    void operator()(SQLHANDLE h) const
    {
        if (type == SQL_HANDLE_DBC)
            SQLDisconnect(h);
        SQLFreeHandle(type, h);
    }
};
using Handle = std::unique_ptr<void, HandleFree>;

const SQLWCHAR* wide(const QString& s) { return reinterpret_cast<const SQLWCHAR*>(s.utf16()); }

// The driver's diagnostic records, one line each, and whether one of them says
// the link is gone (08S01 communication link failure, 08S02 physical link
// closed, 08007 connection failure during a transaction) or the server is
// going away (57P01-57P03, which the PostgreSQL driver passes on from the
// server, as libpq does).
struct Diagnostics {
    QString message;
    ConnectionLoss loss = ConnectionLoss::None;
};

Diagnostics diagnosticsOf(SQLSMALLINT type, SQLHANDLE handle)
{
    Diagnostics d;
    QStringList lines;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::vector<SQLWCHAR> text(1024);
        SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(text.size())) {
            text.resize(size_t(length) + 1);
            rc = SQLGetDiagRecW(type, handle, i, state, &native, text.data(), SQLSMALLINT(text.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc))
            break;
        const QString sqlState = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
        if (sqlState == QLatin1String("08S01") || sqlState == QLatin1String("08S02")
            || sqlState == QLatin1String("08007"))
            d.loss = ConnectionLoss::LinkBroken;
        else if (d.loss == ConnectionLoss::None
                 && (sqlState == QLatin1String("57P01") || sqlState == QLatin1String("57P02")
                     || sqlState == QLatin1String("57P03")))
            d.loss = ConnectionLoss::ServerShutdown;
        const QString line = QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()),
                                                qMin<qsizetype>(length, qsizetype(text.size()) - 1)).trimmed();
        if (!line.isEmpty() && !lines.contains(line))
            lines << line;
    }
    d.message = lines.join(QLatin1Char('\n'));
    if (d.message.isEmpty())
        d.message = QStringLiteral("Der ODBC-Treiber meldet einen Fehler ohne Beschreibung.");
    return d;
}

[[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle)
{
    const Diagnostics d = diagnosticsOf(type, handle);
    throw EDatabaseError(d.message, d.loss);
}

Handle allocate(SQLSMALLINT type, SQLHANDLE parent, SQLSMALLINT parentType)
{
    SQLHANDLE h = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &h))) {
        if (parent != SQL_NULL_HANDLE)
            fail(parentType, parent);
        throw EDatabaseError(QStringLiteral("Die ODBC-Umgebung kann nicht angelegt werden."));
    }
    return Handle(h, HandleFree{type});
}

QString infoText(SQLHDBC dbc, SQLUSMALLINT what)
{
    SQLWCHAR buffer[512] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, what, buffer, sizeof buffer, &length)))
        return QString();
    const qsizetype chars = qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), chars);
}

// The installed drivers' names, as odbcinst lists them.
QStringList installedDrivers(SQLHENV env)
{
    QStringList names;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    SQLWCHAR name[256];
    SQLWCHAR attributes[1024];
    SQLSMALLINT nameLength = 0, attributesLength = 0;
    while (SQL_SUCCEEDED(SQLDriversW(env, direction, name, 256, &nameLength, attributes, 1024, &attributesLength))) {
        names << QString::fromUtf16(reinterpret_cast<const char16_t*>(name), qMin<SQLSMALLINT>(nameLength, 255));
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

// Microsoft's own driver, the newest first, else FreeTDS.
QString sqlServerDriver(const QStringList& drivers, const QString& provider)
{
    QStringList microsoft;
    for (const QString& d : drivers)
        if (d.contains(QLatin1String("for SQL Server"), Qt::CaseInsensitive))
            microsoft << d;
    if (!microsoft.isEmpty()) {
        std::sort(microsoft.begin(), microsoft.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) > 0;
        });
        return microsoft.first();
    }
    for (const QString& d : drivers)
        if (d.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive))
            return d;
    throw EDatabaseError(QStringLiteral("Für den Provider %1 ist kein ODBC-Treiber für SQL Server installiert: "
                                        "weder \"ODBC Driver … for SQL Server\" noch \"FreeTDS\" ist in odbcinst "
                                        "eingetragen.").arg(provider));
}

// An ODBC attribute; braces only where the value needs them, as not every
// driver reads braced values.
QString attribute(const QString& key, const QString& value)
{
    const bool plain = !value.contains(QLatin1Char(';')) && !value.startsWith(QLatin1Char('{'))
                       && value.trimmed() == value;
    if (plain)
        return key + QLatin1Char('=') + value + QLatin1Char(';');
    return key + QStringLiteral("={") + QString(value).replace(QStringLiteral("}"), QStringLiteral("}}"))
           + QStringLiteral("};");
}

bool isTrue(const QString& v)
{
    return v.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0
           || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
           || v.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

// unixODBC hands a wide connection string to its own parser with every
// character cut to its low byte, so "\u013B" reads as ";" there and a value
// could smuggle in a key of its own, and a character whose low byte is 0 ends
// the string early. The string is used only when the manager's reading of it
// is the one intended.
QString lowBytes(QStringView s)
{
    QString narrow(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        narrow[i] = QChar(char16_t(s.at(i).unicode() & 0xFF));
    return narrow;
}

QString managerReading(QStringView s)
{
    const QString narrow = lowBytes(s);
    const qsizetype end = narrow.indexOf(QChar(0));
    return end < 0 ? narrow : narrow.left(end);
}

// Keys that make the driver manager or a driver read, write or load a file
// the connection string names: a file DSN (which may name a driver library
// by path), a file the connection is saved to, the manager's attribute
// strings (which can set a translation library or a trace file), and the
// SQLite driver's extension loader.
bool isRefusedKey(const QString& key)
{
    static const QStringList refused = {QStringLiteral("filedsn"),    QStringLiteral("savefile"),
                                        QStringLiteral("dmenvattr"),  QStringLiteral("dmconnattr"),
                                        QStringLiteral("dmstmtattr"), QStringLiteral("loadext"),
                                        QStringLiteral("tracefile")};
    return refused.contains(key.trimmed(), Qt::CaseInsensitive);
}

const QString kOnlyInstalled = QStringLiteral("eine Datenverknüpfungsdatei verwendet über ODBC nur installierte "
                                              "Treiber und Datenquellen");

QString installedList(const QStringList& installed)
{
    return installed.isEmpty() ? QStringLiteral("keine")
                               : QLatin1Char('"') + installed.join(QStringLiteral("\", \"")) + QLatin1Char('"');
}

// Where a key stood, for the messages, which name every key in upper case.
QString placeOf(bool extended)
{
    return extended ? QStringLiteral(" in \"Extended Properties\"") : QString();
}

// The installed driver a "Driver" value names, in the spelling odbcinst
// lists it. A path or any name not installed is refused: the driver manager
// would load such a value as a library.
QString installedDriver(const QString& key, const QString& value, bool extended, const QStringList& installed)
{
    const QString name = value.trimmed();
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        throw EDatabaseError(QStringLiteral("Der Wert von \"%1\"%2 ist ein Pfad (%3): %4 (installiert: %5).")
                                 .arg(key, placeOf(extended), value, kOnlyInstalled, installedList(installed)));
    for (const QString& driver : installed)
        if (driver.compare(name, Qt::CaseInsensitive) == 0)
            return driver;
    throw EDatabaseError(QStringLiteral("Der ODBC-Treiber \"%1\" (Schlüssel \"%2\"%3) ist nicht installiert "
                                        "(installiert: %4).")
                             .arg(value, key, placeOf(extended), installedList(installed)));
}

// MSDASQL: the OLE DB names of the usual keys become ODBC's, every other key
// goes to the driver as written, and the attributes of "Extended Properties"
// (an ODBC string already) follow; a repeated key keeps its first place and
// its last value, as the driver manager reads it.
QList<OdbcAttribute> msdasqlAttributes(const ConnectionParams& p, const QStringList& installed)
{
    static const QMap<QString, QString> renamed = {
        {QStringLiteral("data source"), QStringLiteral("DSN")},
        {QStringLiteral("user id"), QStringLiteral("UID")},
        {QStringLiteral("password"), QStringLiteral("PWD")},
        {QStringLiteral("initial catalog"), QStringLiteral("DATABASE")},
        {QStringLiteral("driver"), QStringLiteral("DRIVER")},
    };
    static const QStringList oledbOnly = {QStringLiteral("provider"), QStringLiteral("persist security info"),
                                          QStringLiteral("extended properties")};
    QList<OdbcAttribute> attributes;
    const auto add = [&](const QString& written, const QString& value, bool extended) {
        const QString key = written.trimmed();
        // The driver manager matches keys by their low bytes (see lowBytes),
        // without regard to case.
        const QString seen = lowBytes(key);
        if (isRefusedKey(seen))
            throw EDatabaseError(QStringLiteral("Der Schlüssel \"%1\"%2 ist nicht erlaubt: %3.")
                                     .arg(key.toUpper(), placeOf(extended), kOnlyInstalled));
        const bool driver = seen.compare(QLatin1String("driver"), Qt::CaseInsensitive) == 0;
        const QString v = driver ? installedDriver(key.toUpper(), value, extended, installed) : value;
        for (OdbcAttribute& a : attributes) {
            if (a.first.compare(key, Qt::CaseInsensitive) == 0) {
                a.second = v;
                return;
            }
        }
        attributes.append({key, v});
    };
    for (auto it = p.keys.cbegin(); it != p.keys.cend(); ++it)
        if (!oledbOnly.contains(it.key()))
            add(renamed.value(it.key(), it.key()), UnbracedOdbcValue(it.value()), false);
    for (const auto& [key, value] : ParseOdbcAttributes(p.value("extended properties")))
        add(key, value, true);
    return attributes;
}

QList<OdbcAttribute> sqlServerAttributes(const ConnectionParams& p, const QString& driver)
{
    QList<OdbcAttribute> a{{QStringLiteral("DRIVER"), driver}};
    const QString dataSource = p.value("data source").trimmed();
    const bool freeTds = driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive);
    const qsizetype comma = dataSource.indexOf(QLatin1Char(','));
    if (freeTds && comma >= 0) {
        // FreeTDS takes the port on its own.
        a.append({QStringLiteral("SERVER"), dataSource.left(comma).trimmed()});
        a.append({QStringLiteral("PORT"), dataSource.mid(comma + 1).trimmed()});
    } else if (!dataSource.isEmpty()) {
        a.append({QStringLiteral("SERVER"), dataSource});
    }
    if (const QString db = p.value("initial catalog"); !db.isEmpty())
        a.append({QStringLiteral("DATABASE"), db});
    if (isTrue(p.value("integrated security"))) {
        a.append({QStringLiteral("Trusted_Connection"), QStringLiteral("yes")});
    } else {
        if (const QString uid = p.value("user id"); !uid.isEmpty())
            a.append({QStringLiteral("UID"), uid});
        if (const QString pwd = p.value("password"); !pwd.isEmpty())
            a.append({QStringLiteral("PWD"), pwd});
    }
    return a;
}

// A driver reads its own keys, some of them without regard to braces: a value
// holding ";LoadExt=..." would load a library through the SQLite driver.
void checkDriverReading(const OdbcAttribute& a)
{
    const QStringList pieces = lowBytes(a.second).split(QLatin1Char(';'));
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString key = pieces.at(i).section(QLatin1Char('='), 0, 0);
        if (pieces.at(i).contains(QLatin1Char('=')) && isRefusedKey(key))
            throw EDatabaseError(QStringLiteral("Der Wert von \"%1\" enthält den Schlüssel \"%2\", der nicht erlaubt "
                                                "ist: %3.")
                                     .arg(a.first.toUpper(), key.trimmed().toUpper(), kOnlyInstalled));
    }
}

QString connectionString(const QList<OdbcAttribute>& attributes)
{
    QString s;
    for (const OdbcAttribute& a : attributes) {
        checkDriverReading(a);
        s += attribute(a.first, a.second);
    }
    const QList<OdbcAttribute> managerReads = ParseOdbcAttributes(managerReading(s));
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        const OdbcAttribute& a = attributes.at(i);
        if (i >= managerReads.size() || managerReads.at(i).first != lowBytes(a.first)
            || managerReads.at(i).second != lowBytes(a.second))
            throw EDatabaseError(QStringLiteral("Der Schlüssel \"%1\" enthält Zeichen, die der ODBC-Treibermanager "
                                                "anders liest als geschrieben (ein NUL-Zeichen oder ein Zeichen, "
                                                "dessen unteres Byte \";\", \"=\", \"{\" oder \"}\" ist); die "
                                                "Verbindung wird nicht hergestellt.")
                                     .arg(a.first.toUpper()));
    }
    if (managerReads.size() != attributes.size())
        throw EDatabaseError(QStringLiteral("Der ODBC-Treibermanager liest die Verbindungszeichenfolge anders als "
                                            "geschrieben; die Verbindung wird nicht hergestellt."));
    return s;
}

} // namespace

QString OdbcConnectionString(const ConnectionParams& params, OdbcKind kind, const QStringList& installedDrivers)
{
    return connectionString(kind == OdbcKind::SqlServer
                                ? sqlServerAttributes(params, sqlServerDriver(installedDrivers, params.provider))
                                : msdasqlAttributes(params, installedDrivers));
}

namespace {

Handle connect(SQLHENV env, const QString& connection)
{
    Handle dbc = allocate(SQL_HANDLE_DBC, env, SQL_HANDLE_ENV);
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeout), 0);
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnectW(dbc.get(), nullptr, const_cast<SQLWCHAR*>(wide(connection)), SQL_NTS,
                                           nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        const Diagnostics d = diagnosticsOf(SQL_HANDLE_DBC, dbc.get());
        // Not connected: the handle must not be disconnected, only freed.
        SQLFreeHandle(SQL_HANDLE_DBC, dbc.release());
        throw EDatabaseError(d.message);
    }
    return dbc;
}

QString wideText(const SQLWCHAR* text, qsizetype chars)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), chars);
}

QString columnText(SQLHSTMT st, SQLUSMALLINT column, SQLUSMALLINT field)
{
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLColAttributeW(st, column, field, buffer, sizeof buffer, &length, nullptr)))
        return QString();
    return wideText(buffer, qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 255));
}

DbType typeOfSql(SQLLEN type)
{
    switch (type) {
    case SQL_BIT: return DbType::Boolean;
    case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT: return DbType::Integer;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: case SQL_NUMERIC: case SQL_DECIMAL: return DbType::Float;
    case SQL_TYPE_DATE: case SQL_DATE: return DbType::Date;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: return DbType::DateTime;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY: return DbType::Blob;
    default: return DbType::Text;
    }
}

// The statement's parameters, bound from the values (kept alive with the statement).
struct OdbcParams {
    std::vector<QString> texts;
    std::vector<qlonglong> integers;
    std::vector<double> doubles;
    std::vector<SQLLEN> lengths;

    void bind(SQLHSTMT st, const QVariantList& params)
    {
        const size_t n = size_t(params.size());
        texts.resize(n);
        integers.resize(n);
        doubles.resize(n);
        lengths.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const QVariant& v = params.at(qsizetype(i));
            const SQLUSMALLINT number = SQLUSMALLINT(i + 1);
            SQLRETURN rc;
            if (v.isNull()) {
                lengths[i] = SQL_NULL_DATA;
                rc = SQLBindParameter(st, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0, &lengths[i]);
            } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Bool) {
                integers[i] = v.toLongLong();
                lengths[i] = 0;
                rc = SQLBindParameter(st, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &integers[i], 0,
                                      &lengths[i]);
            } else if (v.typeId() == QMetaType::Double) {
                doubles[i] = v.toDouble();
                lengths[i] = 0;
                rc = SQLBindParameter(st, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &doubles[i], 0,
                                      &lengths[i]);
            } else {
                texts[i] = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                           : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                                : v.toString();
                lengths[i] = SQLLEN(texts[i].size() * qsizetype(sizeof(SQLWCHAR)));
                rc = SQLBindParameter(st, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                      SQLULEN(qMax<qsizetype>(texts[i].size(), 1)), 0,
                                      const_cast<ushort*>(texts[i].utf16()), lengths[i], &lengths[i]);
            }
            if (!SQL_SUCCEEDED(rc))
                fail(SQL_HANDLE_STMT, st);
        }
    }
};

Handle execute(SQLHDBC dbc, const QString& sql, const QVariantList& params, OdbcParams& bound)
{
    Handle st = allocate(SQL_HANDLE_STMT, dbc, SQL_HANDLE_DBC);
    if (!SQL_SUCCEEDED(SQLPrepareW(st.get(), const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS)))
        fail(SQL_HANDLE_STMT, st.get());
    bound.bind(st.get(), params);
    const SQLRETURN rc = SQLExecute(st.get());
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        fail(SQL_HANDLE_STMT, st.get());
    return st;
}

// Adds the value of a column of the row fetched to the row being stored:
// integers and floats as numbers, everything else as text.
void storeColumn(SQLHSTMT st, SQLUSMALLINT column, DbType type, RowStore& rows)
{
    SQLLEN indicator = 0;
    if (type == DbType::Integer || type == DbType::Boolean) {
        qlonglong v = 0;
        if (!SQL_SUCCEEDED(SQLGetData(st, column, SQL_C_SBIGINT, &v, 0, &indicator)))
            fail(SQL_HANDLE_STMT, st);
        if (indicator == SQL_NULL_DATA)
            rows.AddNull();
        else
            rows.AddInteger(v);
        return;
    }
    if (type == DbType::Float) {
        double v = 0;
        if (!SQL_SUCCEEDED(SQLGetData(st, column, SQL_C_DOUBLE, &v, 0, &indicator)))
            fail(SQL_HANDLE_STMT, st);
        if (indicator == SQL_NULL_DATA)
            rows.AddNull();
        else
            rows.AddFloat(v);
        return;
    }
    // Text in pieces: a driver hands out at most the buffer at a time.
    QString text;
    SQLWCHAR buffer[1024];
    while (true) {
        const SQLRETURN rc = SQLGetData(st, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            fail(SQL_HANDLE_STMT, st);
        if (indicator == SQL_NULL_DATA) {
            rows.AddNull();
            return;
        }
        const qsizetype max = qsizetype(sizeof buffer / sizeof(SQLWCHAR)) - 1;
        const qsizetype chars = indicator == SQL_NO_TOTAL || indicator / qsizetype(sizeof(SQLWCHAR)) > max
                                    ? max : indicator / qsizetype(sizeof(SQLWCHAR));
        text += wideText(buffer, chars);
        if (rc == SQL_SUCCESS)
            break;
    }
    rows.AddText(text.toUtf8());
}

// A stored value read by its column's type.
QVariant valueOf(const RowStore::Cell& cell, DbType type)
{
    switch (cell.kind) {
    case RowStore::Kind::Null:
        return QVariant();
    case RowStore::Kind::Integer:
        return type == DbType::Boolean ? QVariant(cell.integer != 0) : QVariant(qlonglong(cell.integer));
    case RowStore::Kind::Float:
        return cell.number;
    default:
        break;
    }
    QString text = QString::fromUtf8(cell.bytes);
    switch (type) {
    case DbType::Date:
        return QDate::fromString(text.left(10), Qt::ISODate);
    case DbType::DateTime: {
        const QDateTime dt = QDateTime::fromString(text.left(19).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
        return dt.isValid() ? QVariant(dt) : QVariant(text);
    }
    default:
        return text;
    }
}

DbType columnType(SQLHSTMT st, SQLUSMALLINT column)
{
    SQLLEN type = 0;
    SQLColAttributeW(st, column, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
    return typeOfSql(type);
}

// A cursor on a connection of its own (drivers such as SQL Server's allow
// one pending result per connection); the values are kept packed.
class OdbcCursor : public DbCursor {
public:
    OdbcCursor(Handle dbc, const QString& sql, const QVariantList& params)
        : m_dbc(std::move(dbc)), m_st(execute(m_dbc.get(), sql, params, m_params))
    {
        SQLSMALLINT n = 0;
        SQLNumResultCols(m_st.get(), &n);
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i) {
            DbColumn c;
            c.name = columnText(m_st.get(), i, SQL_DESC_LABEL);
            c.type = columnType(m_st.get(), i);
            const QString table = columnText(m_st.get(), i, SQL_DESC_BASE_TABLE_NAME);
            if (!table.isEmpty()) {
                const QString schema = columnText(m_st.get(), i, SQL_DESC_SCHEMA_NAME);
                c.baseTable = (schema.isEmpty() ? QString() : QuoteIdentifier(schema) + QLatin1Char('.'))
                              + QuoteIdentifier(table);
                c.baseColumn = columnText(m_st.get(), i, SQL_DESC_BASE_COLUMN_NAME);
                if (c.baseColumn.isEmpty())
                    c.baseColumn = columnText(m_st.get(), i, SQL_DESC_NAME);
            }
            m_columns << c;
        }
    }

    const QList<DbColumn>& Columns() const override { return m_columns; }

    qint64 Fetch(qint64 n) override
    {
        qint64 got = 0;
        while (!m_done && got < n) {
            const SQLRETURN rc = SQLFetch(m_st.get());
            if (rc == SQL_NO_DATA) {
                m_done = true;
                break;
            }
            if (!SQL_SUCCEEDED(rc))
                fail(SQL_HANDLE_STMT, m_st.get());
            for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(m_columns.size()); ++i)
                storeColumn(m_st.get(), i, m_columns.at(i - 1).type, m_rows);
            m_rows.EndRow();
            ++got;
        }
        return got;
    }

    QVariant Value(qint64 row, int column) const override
    {
        return valueOf(m_rows.At(row, column), m_columns.at(column).type);
    }

private:
    Handle m_dbc;
    OdbcParams m_params;
    Handle m_st;
    QList<DbColumn> m_columns;
    RowStore m_rows;
    bool m_done = false;
};

class OdbcBackend : public DbBackend {
public:
    OdbcBackend(Handle env, Handle dbc, QString connection)
        : m_env(std::move(env)), m_dbc(std::move(dbc)), m_connection(std::move(connection))
    {
        m_server = infoText(m_dbc.get(), SQL_SERVER_NAME);
        m_database = infoText(m_dbc.get(), SQL_DATABASE_NAME);
        const QString dbms = infoText(m_dbc.get(), SQL_DBMS_NAME);
        if (dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
            m_readBack = ReadBack::Returning;
        else if (dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
            m_readBack = ReadBack::Rowid;
    }

    void Execute(const QByteArray& utf8Batch, int timeoutSeconds, const Hooks& hooks) override
    {
        const QString batch = QString::fromUtf8(utf8Batch);
        Handle stmt = allocate(SQL_HANDLE_STMT, m_dbc.get(), SQL_HANDLE_DBC);
        const Running running(*this, stmt.get());
        // A driver without time-outs answers "option value changed" or fails; it then runs without.
        SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeoutSeconds)), 0);
        // SQL_NO_DATA here only says that a first UPDATE or DELETE hit no
        // rows: the later results are read all the same, and an error in any
        // of them fails the batch.
        SQLRETURN rc = SQLExecDirectW(stmt.get(), const_cast<SQLWCHAR*>(wide(batch)), SQL_NTS);
        while (true) {
            if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
                fail(SQL_HANDLE_STMT, stmt.get());
            if (hooks.messages)
                collect(stmt.get(), rc, *hooks.messages);
            rc = SQLMoreResults(stmt.get());
            if (rc == SQL_NO_DATA)
                break;
        }
    }

    // PRINT and other informational messages come as the diagnostics of a
    // result that succeeded with info; rows as its row count.
    static void collect(SQLHSTMT stmt, SQLRETURN rc, ServerMessages& messages)
    {
        if (rc == SQL_SUCCESS_WITH_INFO) {
            const Diagnostics d = diagnosticsOf(SQL_HANDLE_STMT, stmt);
            for (const QString& line : d.message.split(QLatin1Char('\n')))
                messages.Add(line);
        }
        // A result with columns is a row set, not a change.
        SQLSMALLINT columns = 0;
        SQLLEN rows = -1;
        if (rc != SQL_NO_DATA && SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns)) && columns == 0
            && SQL_SUCCEEDED(SQLRowCount(stmt, &rows)) && rows >= 0)
            messages.AddRows(rows);
    }

    // SQLCancel may come from another thread while SQLExecDirectW waits.
    void Cancel() override
    {
        const std::lock_guard<std::mutex> lock(m_runningLock);
        if (m_running)
            SQLCancel(m_running);
    }

    QVariant ServerName() const override { return m_server; }
    QString DefaultDatabase() const override { return m_database; }

    std::unique_ptr<DbCursor> OpenCursor(const QString& sql, const QVariantList& params) override
    {
        return std::make_unique<OdbcCursor>(connect(m_env.get(), m_connection), sql, params);
    }

    qint64 ExecuteParams(const QString& sql, const QVariantList& params) override
    {
        OdbcParams bound;
        Handle st = execute(m_dbc.get(), sql, params, bound);
        SQLLEN rows = 0;
        SQLRowCount(st.get(), &rows);
        return rows;
    }

    // Behind PostgreSQL's driver RETURNING reads the new row back; behind
    // SQLite's, whose driver hands out no rows of an INSERT, the row of
    // last_insert_rowid() is read after it (a table without rowid answers
    // nothing). Other databases insert without answering.
    QVariantList Insert(const QString& table, const QStringList& columns, const QVariantList& values,
                        const QStringList& returning) override
    {
        if (m_readBack == ReadBack::None || returning.isEmpty())
            return DbBackend::Insert(table, columns, values, returning);
        const QString list = returning.join(QStringLiteral(", "));
        OdbcParams bound;
        if (m_readBack == ReadBack::Returning)
            return readRow(execute(m_dbc.get(), InsertSql(table, columns) + QStringLiteral(" RETURNING ") + list, values,
                                   bound));
        ExecuteParams(InsertSql(table, columns), values);
        try {
            return readRow(execute(m_dbc.get(),
                                   QStringLiteral("SELECT %1 FROM %2 WHERE rowid = last_insert_rowid()").arg(list, table),
                                   {}, bound));
        } catch (const EDatabaseError& e) {
            if (e.Loss() != ConnectionLoss::None)
                throw;
            return {};   // stored all the same
        }
    }

    QStringList PrimaryKey(const QString& table) override
    {
        // The table as the cursor named it: ["schema".]"name".
        QStringList parts;
        static const QRegularExpression part(QStringLiteral("\"((?:[^\"]|\"\")*)\""));
        for (auto it = part.globalMatch(table); it.hasNext();)
            parts << it.next().captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        if (parts.isEmpty())
            return {};
        const QString name = parts.last();
        const QString schema = parts.size() > 1 ? parts.first() : QString();
        Handle st = allocate(SQL_HANDLE_STMT, m_dbc.get(), SQL_HANDLE_DBC);
        if (!SQL_SUCCEEDED(SQLPrimaryKeysW(st.get(), nullptr, 0,
                                           schema.isEmpty() ? nullptr : const_cast<SQLWCHAR*>(wide(schema)),
                                           schema.isEmpty() ? 0 : SQL_NTS, const_cast<SQLWCHAR*>(wide(name)), SQL_NTS)))
            return {};
        QMap<int, QString> key;
        while (SQL_SUCCEEDED(SQLFetch(st.get()))) {
            SQLWCHAR column[256] = {};
            SQLLEN length = 0;
            SQLSMALLINT sequence = 0;
            SQLLEN seqLength = 0;
            SQLGetData(st.get(), 4, SQL_C_WCHAR, column, sizeof column, &length);
            SQLGetData(st.get(), 5, SQL_C_SSHORT, &sequence, 0, &seqLength);
            if (length > 0)
                key.insert(sequence, wideText(column, qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 255)));
        }
        return key.values();
    }

private:
    // The first row of a statement's result, each value read by its column's
    // type; empty when there is none. A driver may run the statement only
    // when the row is fetched: its error is the statement's.
    static QVariantList readRow(const Handle& st)
    {
        SQLSMALLINT n = 0;
        SQLNumResultCols(st.get(), &n);
        if (n == 0)
            return {};
        const SQLRETURN rc = SQLFetch(st.get());
        if (rc == SQL_NO_DATA)
            return {};
        if (!SQL_SUCCEEDED(rc))
            fail(SQL_HANDLE_STMT, st.get());
        RowStore row;
        QList<DbType> types;
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i) {
            types << columnType(st.get(), i);
            storeColumn(st.get(), i, types.last(), row);
        }
        row.EndRow();
        QVariantList stored;
        for (int i = 0; i < n; ++i)
            stored << valueOf(row.At(0, i), types.at(i));
        return stored;
    }

    // The statement a cancel reaches, for as long as it runs.
    class Running {
    public:
        Running(OdbcBackend& backend, SQLHSTMT stmt) : m_backend(backend) { set(stmt); }
        ~Running() { set(SQL_NULL_HSTMT); }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        void set(SQLHSTMT stmt)
        {
            const std::lock_guard<std::mutex> lock(m_backend.m_runningLock);
            m_backend.m_running = stmt;
        }
        OdbcBackend& m_backend;
    };

    std::mutex m_runningLock;
    SQLHSTMT m_running = SQL_NULL_HSTMT;
    Handle m_env;
    Handle m_dbc;
    QString m_connection;
    QString m_server;
    QString m_database;
    // How an inserted row is read back.
    enum class ReadBack { None, Returning, Rowid } m_readBack = ReadBack::None;
};

} // namespace

std::unique_ptr<DbBackend> OpenOdbc(const ConnectionParams& params, OdbcKind kind)
{
    Handle env = allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE, SQL_HANDLE_ENV);
    SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    const QString connection = OdbcConnectionString(params, kind, installedDrivers(env.get()));
    Handle dbc = connect(env.get(), connection);
    return std::make_unique<OdbcBackend>(std::move(env), std::move(dbc), connection);
}

} // namespace platform
