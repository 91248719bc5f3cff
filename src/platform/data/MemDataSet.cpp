/*
 * Holds rows in memory. The field definitions become fields on each open. m_rows are the stored
 * rows, which every write changes. m_snapshot is the copy that the open set reads, and m_fetched
 * counts how many of its rows have been delivered. Writes find a stored row by comparing every
 * value, so it is the first equal row that gets updated or deleted.
 */
#include "platform/data/MemDataSet.h"
#include <algorithm>

namespace platform {

TMemDataSet::TMemDataSet(QObject* owner) : TDataSet(owner) {}

TMemDataSet::~TMemDataSet() = default;

void TMemDataSet::AddFieldDef(const QString& name, TFieldType type)
{
    m_defs.push_back({name, type});
}

void TMemDataSet::AppendRow(const QVariantList& values)
{
    // Pads short rows with nulls up to the number of definitions; longer rows are kept as given.
    QVariantList row = values;
    while (row.size() < qsizetype(m_defs.size()))
        row << QVariant();
    m_rows.push_back(row);
}

void TMemDataSet::DoOpen()
{
    for (const Def& d : m_defs)
        AddField(d.name, d.type);
    // The open set reads a copy, so that changes written below do not move
    // the rows under its feet.
    m_snapshot = m_rows;
    m_fetched = 0;
}

void TMemDataSet::DoClose()
{
    m_snapshot.clear();
    m_fetched = 0;
}

qint64 TMemDataSet::FetchRows(qint64 n)
{
    // With 5 snapshot rows, 3 already fetched and n = 10, the call answers 2; once every row has
    // been fetched it answers 0.
    const qint64 got = std::min<qint64>(n, qint64(m_snapshot.size()) - m_fetched);
    m_fetched += got;
    return got;
}

QVariant TMemDataSet::SourceValue(qint64 row, int field) const
{
    // QList::value gives a null QVariant for a field past the end of a short row.
    return m_snapshot.at(size_t(row)).value(field);
}

void TMemDataSet::WriteUpdate(const QVariantList& oldValues, const QVariantList& newValues)
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), oldValues);
    // If the stored row no longer matches the values read at open, no row is found and the write
    // fails, leaving m_rows untouched.
    if (it == m_rows.end())
        throw EDataSetError(QStringLiteral("Der Datensatz wurde inzwischen geändert oder gelöscht."));
    *it = newValues;
}

void TMemDataSet::WriteInsert(QVariantList& values)
{
    // The values stay exactly as given, with no keys filled in; the new row shows at the end after
    // a Refresh.
    m_rows.push_back(values);
}

void TMemDataSet::WriteDelete(const QVariantList& oldValues)
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), oldValues);
    if (it == m_rows.end())
        throw EDataSetError(QStringLiteral("Der Datensatz wurde inzwischen geändert oder gelöscht."));
    m_rows.erase(it);
}

} // namespace platform
