#pragma once
// The query data set over a TADOConnection (SQLite, PostgreSQL, ODBC).
//
// SQL is one SELECT; ":Name" marks a parameter (not inside quotes or
// comments, "::" stays a PostgreSQL cast). Parameter values come from
// Parameters, and for a detail set (MasterSource set) from the master's
// current record: a parameter named like a master field takes that field's
// value, and the detail reads its rows anew when those values change.
// Rows are read as they are needed: Open reads the first screenful, Last and
// RecordCount read the rest.
// Changes are written with statements whose values are bound parameters,
// never text pasted into SQL: UPDATE ... WHERE the primary key and the
// changed columns still hold the values read (so a row changed or deleted
// underneath is reported, not overwritten), INSERT of the columns that have
// a value, DELETE by the primary key. A posted new record shows what the
// database stored (the key it generated, the defaults it filled in) where the
// database tells in the same step: PostgreSQL and SQLite, also behind their
// ODBC drivers; elsewhere it keeps what was typed until a Refresh. The set is writable only when every
// column comes from one table (expressions aside) and that table's whole
// primary key is among them; otherwise Edit, Insert and Delete raise
// EDataSetError naming the reason, in German. A failing write raises the
// database's message and the set keeps its editing state (see DataSet.h).
// Closing the connection closes the set first.
#include "platform/ado/ADO.h"
#include "platform/data/DataSet.h"
#include <QMap>
#include <QPointer>

namespace platform {

class DbCursor;
struct DbColumn;

class TADOQuery : public TDataSet {
    Q_OBJECT
public:
    explicit TADOQuery(QObject* owner = nullptr);
    ~TADOQuery() override;

    TADOConnection* Connection() const { return m_connection.data(); }
    void SetConnection(TADOConnection* connection);

    QString SQL;
    // Values of ":Name" parameters, by name (case-insensitive).
    void SetParameter(const QString& name, const QVariant& value);
    QVariant Parameter(const QString& name) const;
    // Opens read-only whatever the result is.
    bool ReadOnly = false;

    bool CanModify() const override;
    // Why the open set cannot be changed; empty when it can.
    QString ReadOnlyReason() const { return m_readOnlyReason; }
    // The table changes go to (as SQL text) and its key; empty when read-only.
    QString UpdateTable() const { return m_table; }
    QStringList KeyFields() const;

protected:
    void DoOpen() override;
    void DoClose() override;
    qint64 FetchRows(qint64 n) override;
    QVariant SourceValue(qint64 row, int field) const override;
    void WriteUpdate(const QVariantList& oldValues, const QVariantList& newValues) override;
    void WriteInsert(QVariantList& values) override;
    void WriteDelete(const QVariantList& oldValues) override;
    QString ReadOnlyMessage() const override;
    void MasterChanged() override;

private:
    TADOConnection* connection() const;
    // The SQL with backend markers and the values in marker order.
    QString boundSql(QVariantList& values) const;
    QVariant parameterValue(const QString& name) const;
    void findUpdateTable();
    // Appends "col = ?" (or "col IS NULL") for field f with value v.
    QString condition(int field, const QVariant& value, QVariantList& params) const;

    QPointer<TADOConnection> m_connection;
    QMap<QString, QVariant> m_parameters;   // lower-cased names
    std::unique_ptr<DbCursor> m_cursor;
    QVariantList m_boundValues;             // parameter values the rows were read with
    QString m_table;
    QStringList m_baseColumns;              // per field: its column in m_table, empty for none
    QList<int> m_keyFields;
    QString m_readOnlyReason;
};

} // namespace platform
