/*
 * Turns the SQL text into a statement with bound values and opens a cursor on the connection. It
 * adds one field per result column and then works out whether rows can be written back. Each
 * ":Name" marker becomes the connection's placeholder, and its value comes from the active
 * master's field of that name or else from the stored parameters. findUpdateTable runs after every
 * DoOpen and fills m_baseColumns, m_keyFields and m_table. WriteUpdate, WriteInsert and
 * WriteDelete build their statements from those three members. MasterChanged compares freshly
 * bound values with m_boundValues and reopens only when they differ.
 */
#include "platform/data/ADOQuery.h"
#include "platform/ado/ADO.h"
#include "platform/ado/DbBackend.h"
#include "platform/data/DataSource.h"

namespace platform {

namespace {

// Any DbType not listed here becomes ftString. Integer columns always map to ftLargeint, never to
// ftInteger.
TFieldType fieldTypeOf(DbType type)
{
    switch (type) {
    case DbType::Integer: return TFieldType::ftLargeint;
    case DbType::Float: return TFieldType::ftFloat;
    case DbType::Boolean: return TFieldType::ftBoolean;
    case DbType::Date: return TFieldType::ftDate;
    case DbType::DateTime: return TFieldType::ftDateTime;
    case DbType::Blob: return TFieldType::ftBlob;
    case DbType::Unknown: return TFieldType::ftUnknown;
    default: return TFieldType::ftString;
    }
}

// QChar::isLetterOrNumber accepts letters and digits of any script, so such names also count as
// parameter names.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Calls visit(name) for each ":Name" parameter outside quotes and comments
// and builds the text with each replaced by what visit answers.
template <class F>
QString replaceParameters(const QString& sql, F&& visit)
{
    QString out;
    out.reserve(sql.size());
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        // A quoted run is copied unchanged up to its matching close, which is ']' for '['. An
        // unterminated quote runs to the end of the text. A doubled quote such as 'it''s' is read
        // as two adjacent runs and comes out the same.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = sql.indexOf(close, i + 1);
            j = j < 0 ? n : j + 1;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            out += QStringLiteral("::");
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql.at(i + 1))
                   && (i == 0 || !isNameChar(sql.at(i - 1)))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            // The name is passed with its original case. Lookups lower-case it later.
            out += visit(sql.mid(i + 1, j - i - 1));
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace

TADOQuery::TADOQuery(QObject* owner) : TDataSet(owner) {}

TADOQuery::~TADOQuery()
{
    // The cursor goes before the connection it reads from.
    m_cursor.reset();
}

// The set is closed before the switch, so a cursor of the old connection never outlives the
// change. The old connection's signals to this object are dropped. The new connection's releasing
// signal closes this set. Passing the current connection again leaves an open set open.
void TADOQuery::SetConnection(TADOConnection* connection)
{
    if (m_connection == connection)
        return;
    Close();
    if (m_connection)
        disconnect(m_connection, nullptr, this, nullptr);
    m_connection = connection;
    if (connection)
        connect(connection, &TADOConnection::releasing, this, [this] { Close(); });
}

void TADOQuery::SetParameter(const QString& name, const QVariant& value)
{
    // Keys are lower-cased, so "CustID" and "custid" name the same parameter, and the later call
    // wins.
    m_parameters.insert(name.toLower(), value);
}

QVariant TADOQuery::Parameter(const QString& name) const
{
    return m_parameters.value(name.toLower());
}

// Throws both when no connection was set and when the QPointer was cleared because the connection
// object was destroyed.
TADOConnection* TADOQuery::connection() const
{
    if (!m_connection)
        throw EDataSetError(QStringLiteral("Die Abfrage ist mit keiner Verbindung verbunden."));
    return m_connection;
}

QVariant TADOQuery::parameterValue(const QString& name) const
{
    // A master field takes precedence over a stored parameter of the same name, but only while the
    // master is active. FindField matches case-insensitively. When the master has no current
    // record, the field's value is null.
    if (TDataSource* master = MasterSource()) {
        if (TDataSet* set = master->DataSet(); set && set->Active()) {
            if (TField* f = set->FindField(name))
                return f->Value();
        }
    }
    return m_parameters.value(name.toLower());
}

// Every occurrence appends a value. ":Id" used twice therefore yields two values, with
// placeholders numbered 1 and 2. Placeholder receives the 1-based position of the value just
// appended, so callers pass an empty list.
QString TADOQuery::boundSql(QVariantList& values) const
{
    TADOConnection* con = connection();
    return replaceParameters(SQL, [&](const QString& name) {
        values << parameterValue(name);
        return con->Placeholder(int(values.size()));
    });
}

void TADOQuery::DoOpen()
{
    // The order matters. The connection is checked, the values are bound and the cursor is opened
    // before m_boundValues or any field changes. If OpenCursor throws, both stay as they were.
    // findUpdateTable reads the same cursor's columns afterwards.
    TADOConnection* con = connection();
    if (!con->Connected())
        throw EDataSetError(QStringLiteral("Die Verbindung zur Datenbank ist nicht geöffnet."));
    QVariantList values;
    const QString sql = boundSql(values);
    m_cursor = con->OpenCursor(sql, values);
    m_boundValues = values;
    for (const DbColumn& c : m_cursor->Columns())
        AddField(c.name, fieldTypeOf(c.type));
    findUpdateTable();
}

// m_baseColumns gets one entry per column, in the same order as AddField, so a field index also
// indexes m_baseColumns. Tables are collected once each, in column order. A join over tables a and
// b gives the reason "(a, b)". Key columns are found by an exact, case-sensitive match on the base
// column name. m_table is set only when every check passes.
void TADOQuery::findUpdateTable()
{
    m_table.clear();
    m_baseColumns.clear();
    m_keyFields.clear();
    m_readOnlyReason.clear();
    QStringList tables;
    for (const DbColumn& c : m_cursor->Columns()) {
        m_baseColumns << c.baseColumn;
        if (!c.baseTable.isEmpty() && !tables.contains(c.baseTable))
            tables << c.baseTable;
    }
    if (ReadOnly) {
        m_readOnlyReason = QStringLiteral("sie ist als schreibgeschützt geöffnet");
        return;
    }
    if (tables.size() != 1) {
        m_readOnlyReason = tables.isEmpty() ? QStringLiteral("ihre Spalten stammen aus keiner Tabelle")
                                            : QStringLiteral("ihre Spalten stammen aus mehreren Tabellen (%1)")
                                                  .arg(tables.join(QStringLiteral(", ")));
        return;
    }
    const QStringList key = connection()->PrimaryKey(tables.first());
    if (key.isEmpty()) {
        m_readOnlyReason = QStringLiteral("die Tabelle %1 hat keinen Primärschlüssel").arg(tables.first());
        return;
    }
    for (const QString& k : key) {
        const qsizetype field = m_baseColumns.indexOf(k);
        if (field < 0) {
            m_readOnlyReason = QStringLiteral("die Spalte %1 des Primärschlüssels der Tabelle %2 fehlt in der Abfrage")
                                   .arg(k, tables.first());
            // The partly filled key list is cleared so KeyFields stays empty while the set is
            // read-only.
            m_keyFields.clear();
            return;
        }
        m_keyFields << int(field);
    }
    m_table = tables.first();
}

void TADOQuery::DoClose()
{
    m_cursor.reset();
}

// After a database error the cursor is gone, so later calls return 0. LoadMore then sees a short
// fetch and treats the rows as all loaded.
qint64 TADOQuery::FetchRows(qint64 n)
{
    if (!m_cursor)
        return 0;
    try {
        return m_cursor->Fetch(n);
    } catch (const EDatabaseError&) {
        // The cursor cannot go on; the rows read so far stay.
        m_cursor.reset();
        throw;
    }
}

QVariant TADOQuery::SourceValue(qint64 row, int field) const
{
    return m_cursor ? m_cursor->Value(row, field) : QVariant();
}

// Both checks are needed: a closed set has an empty reason and also an empty table.
bool TADOQuery::CanModify() const
{
    return Active() && m_readOnlyReason.isEmpty() && !m_table.isEmpty();
}

// The names are the set's field names, which are the query's column labels, not the base column
// names.
QStringList TADOQuery::KeyFields() const
{
    QStringList names;
    for (int f : m_keyFields)
        names << Field(f)->FieldName();
    return names;
}

QString TADOQuery::ReadOnlyMessage() const
{
    // The reason is empty only while the set is closed, or when the set is writable. In those
    // cases the generic "not opened" text is used.
    return QStringLiteral("Die Datenmenge kann nicht geändert werden: %1.")
        .arg(m_readOnlyReason.isEmpty() ? QStringLiteral("sie ist nicht geöffnet") : m_readOnlyReason);
}

// A null old value is matched with IS NULL, because "= NULL" matches no row, and no parameter is
// added. Otherwise the placeholder number is the value's position in params, so one numbering
// covers SET and WHERE together.
QString TADOQuery::condition(int field, const QVariant& value, QVariantList& params) const
{
    const QString column = QuoteIdentifier(m_baseColumns.at(field));
    if (value.isNull())
        return column + QStringLiteral(" IS NULL");
    params << value;
    return column + QStringLiteral(" = ") + connection()->Placeholder(int(params.size()));
}

// Only fields that have a base column and a changed value are set, so expression columns are never
// written. For fields id, name and qty, changing name from "A" to "B" gives params ["B", old id,
// "A"]. The statement is "SET name = p1 WHERE id = p2 AND name = p3". Zero affected rows raises an
// error.
void TADOQuery::WriteUpdate(const QVariantList& oldValues, const QVariantList& newValues)
{
    TADOConnection* con = connection();
    QVariantList params;
    QStringList sets;
    QList<int> changed;
    for (int f = 0; f < FieldCount(); ++f) {
        if (m_baseColumns.at(f).isEmpty() || oldValues.at(f) == newValues.at(f))
            continue;
        changed << f;
        params << newValues.at(f);
        sets << QuoteIdentifier(m_baseColumns.at(f)) + QStringLiteral(" = ") + con->Placeholder(int(params.size()));
    }
    if (sets.isEmpty())
        return;
    QStringList where;
    for (int f : m_keyFields)
        where << condition(f, oldValues.at(f), params);
    // Changed non-key columns must still hold their old values in the WHERE. A concurrent change
    // to them therefore matches no row. Key fields are skipped here because they already appear
    // above.
    for (int f : changed)
        if (!m_keyFields.contains(f))
            where << condition(f, oldValues.at(f), params);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(m_table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    if (con->ExecuteParams(sql, params) == 0)
        throw EDatabaseError(QStringLiteral("Der Datensatz wurde nicht gespeichert: er wurde inzwischen von einem anderen "
                                            "Benutzer geändert oder gelöscht."));
}

// Null values are left out of the column list so the database can apply its defaults. Every base
// column is still asked back. If the returned list does not match in size, for example when it is
// empty, values keeps what was typed.
void TADOQuery::WriteInsert(QVariantList& values)
{
    TADOConnection* con = connection();
    QVariantList params;
    QStringList columns;
    QStringList returning;
    QList<int> returned;
    for (int f = 0; f < FieldCount(); ++f) {
        if (m_baseColumns.at(f).isEmpty())
            continue;
        const QString column = QuoteIdentifier(m_baseColumns.at(f));
        returning << column;
        returned << f;
        if (values.at(f).isNull())
            continue;
        columns << column;
        params << values.at(f);
    }
    // The record shows what the database stored: the key it generated, the
    // defaults it filled in, each value as the column keeps it.
    // Where the database cannot tell (ODBC to other databases), the record
    // keeps what was typed; a Refresh shows the rest.
    const QVariantList stored = con->Insert(m_table, columns, params, returning);
    if (stored.size() == returned.size()) {
        for (int i = 0; i < returned.size(); ++i)
            values[returned.at(i)] = stored.at(i);
    }
}

// Only the key is compared, so a row whose other columns changed meanwhile is still deleted. When
// no row matches, the error leaves the record in the set.
void TADOQuery::WriteDelete(const QVariantList& oldValues)
{
    QVariantList params;
    QStringList where;
    for (int f : m_keyFields)
        where << condition(f, oldValues.at(f), params);
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where.join(QStringLiteral(" AND ")));
    if (connection()->ExecuteParams(sql, params) == 0)
        throw EDatabaseError(QStringLiteral("Der Datensatz wurde nicht gelöscht: er wurde inzwischen von einem anderen "
                                            "Benutzer geändert oder gelöscht."));
}

void TADOQuery::MasterChanged()
{
    // The values are rebound against the master's new current record. When they equal the values
    // the rows were read with and the set is browsing, nothing is reread. Otherwise the base class
    // cancels any edit and reopens.
    QVariantList values;
    boundSql(values);
    if (values == m_boundValues && State() == TDataSetState::dsBrowse)
        return;
    TDataSet::MasterChanged();
}

} // namespace platform
