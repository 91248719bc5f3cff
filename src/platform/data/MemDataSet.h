#pragma once
// A data set whose rows live in memory: for tests, demos and lists a window
// builds itself. Fields are declared with AddFieldDef before Open; rows given
// with AppendRow are the stored rows, and Post, Delete and Insert change
// them, so a Refresh shows what was posted (an inserted row then stands at
// the end). ReadOnly makes Edit, Insert and Delete fail.
#include "platform/data/DataSet.h"

namespace platform {

class TMemDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TMemDataSet(QObject* owner = nullptr);
    ~TMemDataSet() override;

    void AddFieldDef(const QString& name, TFieldType type);
    // Stored rows; rows appended while the set is open show after Refresh.
    void AppendRow(const QVariantList& values);
    const std::vector<QVariantList>& Rows() const { return m_rows; }

    bool ReadOnly = false;
    bool CanModify() const override { return !ReadOnly; }

protected:
    void DoOpen() override;
    void DoClose() override;
    qint64 FetchRows(qint64 n) override;
    QVariant SourceValue(qint64 row, int field) const override;
    void WriteUpdate(const QVariantList& oldValues, const QVariantList& newValues) override;
    void WriteInsert(QVariantList& values) override;
    void WriteDelete(const QVariantList& oldValues) override;

private:
    struct Def { QString name; TFieldType type; };
    std::vector<Def> m_defs;
    std::vector<QVariantList> m_rows;
    std::vector<QVariantList> m_snapshot;   // the rows as they were when opened
    qint64 m_fetched = 0;
};

} // namespace platform
