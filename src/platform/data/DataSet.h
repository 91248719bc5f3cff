#pragma once
// The data set: a cursor over records with the VCL's observable behaviour.
//
// States: dsInactive (closed), dsBrowse, dsEdit, dsInsert. Open moves to the
// first record; Close goes back to dsInactive.
// BOF/EOF: both true on an empty set. First sets BOF (and EOF only when the
// set is empty), Last sets EOF likewise. Next at the last record stays there
// and sets EOF, Prior at the first sets BOF; any move that does move clears
// both. MoveBy(n) moves as far as it can and sets BOF or EOF when it stopped
// short; it answers the distance moved.
// Editing: Edit copies the current record into an edit buffer (on an empty
// set it inserts instead), Insert opens an empty record before the current
// one, Append one after the last record (fetching every row first). Field
// values can only be set in dsEdit or dsInsert. Post writes the buffer
// (WriteUpdate/WriteInsert of the concrete set) and goes back to dsBrowse;
// when the write fails the error travels on and the set stays in its editing
// state with every typed value, so nothing typed is lost and nothing is half
// stored. Cancel drops the buffer (an inserted record disappears). Delete
// removes the current record (in dsInsert it is Cancel). Moving in an editing
// state posts first, as the VCL's CheckBrowseMode does.
// Notifications reach the data sources (DataSource.h) in the VCL's order: a
// state change first, then the data event; DisableControls holds them back
// until the matching EnableControls, which then sends one state change (when
// the state differs) and one data-set change.
// Rows: a concrete set delivers the rows of its source through FetchRows and
// SourceValue, so rows are read as they are needed; RecordCount and Last read
// them all. Bookmarks are stable record identities for the life of the opened
// set (they survive inserts, edits and deletes of other records).
// Master/detail: a set whose MasterSource is set is a detail set; it reads
// its rows anew whenever the master's record changes (MasterChanged).
#include "platform/Exception.h"
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class TDataSet;
class TDataSource;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum class TFieldType { ftUnknown, ftString, ftInteger, ftLargeint, ftFloat, ftBoolean, ftDate, ftDateTime, ftBlob };

// Errors of the data layer itself (wrong state, unknown field, read-only set).
class EDataSetError : public Exception { public: using Exception::Exception; };

using TBookmark = qint64;

class TField {
public:
    TField(TDataSet* dataSet, int index, QString name, TFieldType type);

    TDataSet* DataSet() const { return m_dataSet; }
    int Index() const { return m_index; }
    const QString& FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }

    // The value of the current record (the edit buffer in an editing state);
    // null on an empty set.
    QVariant Value() const;
    // Only in dsEdit or dsInsert; the value is kept as given (text stays text).
    void SetValue(const QVariant& value);
    bool IsNull() const { return Value().isNull(); }
    QString AsString() const;
    // The value for display: dates and numbers with the process format
    // settings (short date, decimal separator), Booleans as "True"/"False".
    QString DisplayText() const;
    // Sets the value from a text typed by the user, read by the field's type
    // with the process format settings; an empty text gives null. Throws
    // EConvertError with a German message for a text that does not fit.
    void SetText(const QString& text);

    // The display text of a value of this field's type.
    QString TextOf(const QVariant& value) const;

private:
    TDataSet* m_dataSet;
    int m_index;
    QString m_name;
    TFieldType m_type;
};

class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    TDataSetState State() const { return m_state; }
    bool Active() const { return m_state != TDataSetState::dsInactive; }
    void SetActive(bool value);
    void Open();
    void Close();

    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    // Reads every row; 0 when closed.
    qint64 RecordCount();
    // No record at all (does not read further rows).
    bool IsEmpty();
    // 1-based number of the current record; 0 when there is none.
    qint64 RecNo() const;
    // Moves to the record with the 1-based number (as far as there are rows).
    void SetRecNo(qint64 recNo);

    int FieldCount() const { return int(m_fields.size()); }
    TField* Field(int index) const { return m_fields.at(size_t(index)).get(); }
    TField* FindField(const QString& name) const;
    // Throws EDataSetError naming the field when there is none.
    TField* FieldByName(const QString& name) const;

    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Reads the rows anew, staying on the same record where it still exists.
    void Refresh();
    // Whether Edit, Insert and Delete are possible at all.
    virtual bool CanModify() const { return true; }
    // Whether an edited field value differs from the stored record.
    bool Modified() const { return m_modified; }

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    TBookmark Bookmark() const;
    bool BookmarkValid(TBookmark bookmark) const;
    // Throws EDataSetError when the record no longer exists.
    void GotoBookmark(TBookmark bookmark);

    // The master whose current record selects the rows of this detail set.
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* source);

    // For views: the rows read so far, and whether more may follow.
    qint64 LoadedCount() const { return qint64(m_order.size()); }
    bool AllLoaded() const { return m_allLoaded; }
    // Reads up to n more rows; answers how many came.
    qint64 LoadMore(qint64 n);
    // The value of the record at a 0-based position without moving to it
    // (the edit buffer for the record being edited or inserted).
    QVariant ValueAt(qint64 index, int field) const;
    // The 0-based position of the current record; -1 when there is none.
    qint64 CurrentIndex() const { return m_current; }
    // While a view draws a record, the fields read that record, as the VCL
    // grid makes the drawn row its link's active record (so a colour event
    // can look at the row it colours); -1 goes back to the current record.
    void SetDisplayRecord(qint64 index) { m_display = index; }
    // The record the fields read: the one being drawn, else the current one.
    qint64 ActiveIndex() const { return m_display >= 0 ? m_display : m_current; }
    // The record number of an index as a bookmark, for multi-select.
    TBookmark BookmarkAt(qint64 index) const;
    qint64 IndexOfBookmark(TBookmark bookmark) const;

    std::function<void(TDataSet* DataSet)> BeforePost;
    std::function<void(TDataSet* DataSet)> AfterPost;
    std::function<void(TDataSet* DataSet)> AfterScroll;

    // Data sources call these to register themselves.
    void AttachSource(TDataSource* source);
    void DetachSource(TDataSource* source);
    enum class Event { UpdateState, DataSetChange, DataSetScroll, RecordChange, FieldChange, LayoutChange };

protected:
    // The concrete set: columns and rows of the source.
    // DoOpen defines the fields with AddField and prepares the rows.
    virtual void DoOpen() = 0;
    virtual void DoClose() = 0;
    // Reads up to n further rows of the source; answers how many came. Rows
    // are numbered from 0 in the order they come.
    virtual qint64 FetchRows(qint64 n) = 0;
    virtual QVariant SourceValue(qint64 row, int field) const = 0;
    // Writes a change; throws (EDatabaseError, EDataSetError) when it cannot,
    // leaving the source as it was. WriteInsert may complete the values
    // (keys the database gave).
    virtual void WriteUpdate(const QVariantList& oldValues, const QVariantList& newValues) = 0;
    virtual void WriteInsert(QVariantList& values) = 0;
    virtual void WriteDelete(const QVariantList& oldValues) = 0;
    // Raised by Edit, Insert and Delete when CanModify is false.
    virtual QString ReadOnlyMessage() const;
    // The master's record changed: a detail set reads its rows anew.
    virtual void MasterChanged();

    void AddField(const QString& name, TFieldType type);
    void ClearFields();

private:
    friend class TField;
    friend class TDataSource;
    friend class MasterLink;

    // A record is a source row (id >= 0, its index) or a record added here (id < 0).
    QVariantList recordValues(qint64 id) const;
    bool ensureLoaded(qint64 index);
    void loadAll();
    void checkActive() const;
    void checkBrowseMode();
    void checkModify();
    void setState(TDataSetState state);
    void dataEvent(Event event, const TField* field = nullptr);
    void resetRows();
    void reopenSource();
    void setFieldValue(int field, const QVariant& value);

    TDataSetState m_state = TDataSetState::dsInactive;
    std::vector<std::unique_ptr<TField>> m_fields;
    std::vector<qint64> m_order;                 // record ids in display order
    QHash<qint64, QVariantList> m_changed;       // source rows changed here
    std::vector<QVariantList> m_added;           // records added here: id -(i+1)
    qint64 m_sourceRows = 0;
    bool m_allLoaded = false;
    bool m_cursorOpen = false;                   // the source delivers rows
    qint64 m_current = -1;
    qint64 m_display = -1;
    bool m_bof = true;
    bool m_eof = true;
    QVariantList m_buffer;                       // the edit buffer
    qint64 m_insertAt = -1;                      // where an inserted record stands
    bool m_modified = false;
    int m_disableCount = 0;
    TDataSetState m_disabledState = TDataSetState::dsInactive;
    bool m_eventWhileDisabled = false;
    QList<TDataSource*> m_sources;
    QPointer<QObject> m_masterSource;   // a TDataSource
    class MasterLink* m_masterLink = nullptr;
};

const char* StateName(TDataSetState state);

} // namespace platform
