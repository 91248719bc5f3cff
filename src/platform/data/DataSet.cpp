/*
 * Provides navigation and editing over rows that a subclass reads on demand, and forwards every
 * change as an event to attached data sources. m_order maps display positions to ids. An id of 0
 * or more is a source row number in fetch order, and -k is the posted insert m_added[k-1].
 * kInserting marks the unposted record. Source rows that were edited keep their values in
 * m_changed, which overrides SourceValue. Edits go into m_buffer, and Post calls WriteUpdate or
 * WriteInsert before it touches any state. MasterLink reruns a detail set through MasterChanged
 * when its master's record changes.
 */
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/FormatSettings.h"
#include <QDateTime>
#include <algorithm>
#include <limits>

namespace platform {

namespace {

// The record being inserted stands in the display order under this id until
// it is posted.
constexpr qint64 kInserting = std::numeric_limits<qint64>::min();
// Rows read in one go when a view or a move needs more.
constexpr qint64 kFetchChunk = 256;

bool isEditing(TDataSetState s) { return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert; }

// The text fallbacks run in order: ISO with milliseconds, plain ISO, then the first ten characters
// as an ISO date at midnight. The result is invalid when none of them parses.
QDateTime dateTimeOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString();
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        dt = QDate::fromString(text.left(10), Qt::ISODate).startOfDay();
    return dt;
}

QString numberText(double value)
{
    return FloatToStr(value);
}

} // namespace

// Follows the master's record for a detail set.
class MasterLink : public TDataLink {
public:
    explicit MasterLink(TDataSet* detail) : m_detail(detail) {}

protected:
    void ActiveChanged() override { notify(); }
    void DataSetChanged() override { notify(); }
    // A null field means the whole record changed, as on a scroll. Single-field edits in the
    // master do not requery the detail.
    void RecordChanged(TField* field) override
    {
        if (!field)
            notify();
    }

private:
    void notify()
    {
        // An inactive detail is skipped. It binds the master's current values when it is next
        // opened.
        if (m_detail->Active())
            m_detail->MasterChanged();
    }
    TDataSet* m_detail;
};

// --- TField ----------------------------------------------------------------

TField::TField(TDataSet* dataSet, int index, QString name, TFieldType type)
    : m_dataSet(dataSet), m_index(index), m_name(std::move(name)), m_type(type)
{
}

QVariant TField::Value() const
{
    // With no current record, ActiveIndex is negative and the value is null.
    const qint64 active = m_dataSet->ActiveIndex();
    return active < 0 ? QVariant() : m_dataSet->ValueAt(active, m_index);
}

void TField::SetValue(const QVariant& value)
{
    m_dataSet->setFieldValue(m_index, value);
}

QString TField::AsString() const
{
    return Value().toString();
}

QString TField::DisplayText() const
{
    return TextOf(Value());
}

// A null value gives empty text. A Float that cannot be converted, and a date that cannot be
// parsed, fall back to the raw text. A DateTime at exactly midnight shows only its date.
QString TField::TextOf(const QVariant& value) const
{
    if (value.isNull())
        return QString();
    switch (m_type) {
    case TFieldType::ftFloat:
        if (value.canConvert<double>()) {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (ok)
                return numberText(d);
        }
        return value.toString();
    case TFieldType::ftBoolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftDate: {
        const QDateTime dt = dateTimeOf(value);
        return dt.isValid() ? DateToStr(FromQDate(dt.date())) : value.toString();
    }
    case TFieldType::ftDateTime: {
        const QDateTime dt = dateTimeOf(value);
        if (!dt.isValid())
            return value.toString();
        const QString date = DateToStr(FromQDate(dt.date()));
        return dt.time() == QTime(0, 0) ? date : date + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case TFieldType::ftBlob:
        return QStringLiteral("(BLOB)");
    default:
        return value.toString();
    }
}

// Trimmed empty input clears non-string fields to null. String fields receive the untrimmed text.
// Booleans accept true, 1 and ja, or false, 0 and nein, in any case. Dates take the first
// space-separated part through TryStrToDate and the rest as H:mm:ss or H:mm. For ftDate the time
// is dropped. Invalid text throws before the value changes.
void TField::SetText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() && m_type != TFieldType::ftString) {
        SetValue(QVariant());
        return;
    }
    auto invalid = [&]() {
        return EConvertError(QStringLiteral("\"%1\" ist kein gültiger Wert für das Feld %2.").arg(text, m_name));
    };
    switch (m_type) {
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (!ok)
            throw invalid();
        SetValue(v);
        return;
    }
    case TFieldType::ftFloat: {
        double v = 0;
        if (!TryStrToFloat(t, v))
            throw invalid();
        SetValue(v);
        return;
    }
    case TFieldType::ftBoolean: {
        const QString l = t.toLower();
        if (l == QLatin1String("true") || l == QLatin1String("1") || l == QLatin1String("ja"))
            SetValue(true);
        else if (l == QLatin1String("false") || l == QLatin1String("0") || l == QLatin1String("nein"))
            SetValue(false);
        else
            throw invalid();
        return;
    }
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: {
        const QString datePart = t.section(QLatin1Char(' '), 0, 0);
        TDateTime d = 0;
        if (!TryStrToDate(datePart, d))
            throw invalid();
        QDateTime dt = ToQDate(d).startOfDay();
        const QString timePart = t.section(QLatin1Char(' '), 1).trimmed();
        if (!timePart.isEmpty()) {
            QTime time = QTime::fromString(timePart, QStringLiteral("H:mm:ss"));
            if (!time.isValid())
                time = QTime::fromString(timePart, QStringLiteral("H:mm"));
            if (!time.isValid())
                throw invalid();
            dt.setTime(time);
        }
        if (m_type == TFieldType::ftDate)
            SetValue(dt.date());
        else
            SetValue(dt);
        return;
    }
    default:
        SetValue(text);
    }
}

// --- TDataSet --------------------------------------------------------------

TDataSet::TDataSet(QObject* owner) : QObject(owner) {}

// Each attached source has its set pointer nulled and its state updated, so none of them refers to
// this object after destruction.
TDataSet::~TDataSet()
{
    delete m_masterLink;
    for (TDataSource* source : std::as_const(m_sources)) {
        source->m_dataSet = nullptr;
        source->updateState();
    }
}

const char* StateName(TDataSetState state)
{
    switch (state) {
    case TDataSetState::dsInactive: return "dsInactive";
    case TDataSetState::dsBrowse: return "dsBrowse";
    case TDataSetState::dsEdit: return "dsEdit";
    case TDataSetState::dsInsert: return "dsInsert";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}

void TDataSet::SetActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

// Fields are cleared first so DoOpen adds a fresh set of them. If DoOpen throws, the set stays
// inactive with no fields. m_cursorOpen is set before ensureLoaded so that LoadMore actually
// fetches the first chunk.
void TDataSet::Open()
{
    if (Active())
        return;
    ClearFields();
    DoOpen();
    m_cursorOpen = true;
    resetRows();
    ensureLoaded(0);
    m_current = m_order.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_order.empty();
    setState(TDataSetState::dsBrowse);
    dataEvent(Event::DataSetChange);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    // Pending edits are dropped, not posted. The field objects remain until the next Open.
    DoClose();
    m_cursorOpen = false;
    resetRows();
    m_buffer.clear();
    m_current = -1;
    m_bof = m_eof = true;
    setState(TDataSetState::dsInactive);
}

void TDataSet::resetRows()
{
    m_order.clear();
    // shrink_to_fit releases the memory of a large order.
    m_order.shrink_to_fit();
    m_changed.clear();
    m_added.clear();
    m_sourceRows = 0;
    m_allLoaded = false;
    m_insertAt = -1;
}

// The state is left as it was. A failed reopen closes the set and rethrows. The new fields are
// compared with the old ones by name and type in order. When they match, the old objects are
// restored and the new ones discarded, so held TField pointers stay valid. Otherwise views get a
// LayoutChange.
void TDataSet::reopenSource()
{
    DoClose();
    // The same columns keep their field objects, which views and callers hold.
    std::vector<std::unique_ptr<TField>> old = std::move(m_fields);
    m_fields.clear();
    try {
        DoOpen();
    } catch (...) {
        Close();
        throw;
    }
    bool same = old.size() == m_fields.size();
    for (size_t i = 0; same && i < old.size(); ++i)
        same = old[i]->FieldName() == m_fields[i]->FieldName() && old[i]->DataType() == m_fields[i]->DataType();
    if (same)
        m_fields = std::move(old);
    resetRows();
    ensureLoaded(0);
    if (!same)
        dataEvent(Event::LayoutChange);
}

void TDataSet::checkActive() const
{
    if (!Active())
        throw EDataSetError(QStringLiteral("Die Operation ist bei einer geschlossenen Datenmenge nicht möglich."));
}

qint64 TDataSet::LoadMore(qint64 n)
{
    if (m_allLoaded || n <= 0 || !m_cursorOpen)
        return 0;
    // Ids come from the running m_sourceRows, so an id is the row's number in the source. Asking
    // for 256 and getting 100 marks the end.
    const qint64 got = FetchRows(n);
    // push_back grows the order geometrically; reserving each chunk's exact
    // size would copy the whole order once per chunk.
    for (qint64 i = 0; i < got; ++i)
        m_order.push_back(m_sourceRows++);
    if (got < n)
        m_allLoaded = true;
    return got;
}

bool TDataSet::ensureLoaded(qint64 index)
{
    while (index >= qint64(m_order.size()) && !m_allLoaded) {
        // Each fetch asks for at least one chunk, or for enough to reach the index. With 10 rows
        // loaded, index 1000 asks for 991. The loop ends because a short fetch sets m_allLoaded.
        const qint64 want = std::max(kFetchChunk, index + 1 - qint64(m_order.size()));
        LoadMore(want);
    }
    return index < qint64(m_order.size());
}

void TDataSet::loadAll()
{
    while (!m_allLoaded) {
        // Growing chunks keep the number of calls small on large tables.
        LoadMore(std::max<qint64>(kFetchChunk, qint64(m_order.size())));
    }
}

void TDataSet::checkBrowseMode()
{
    checkActive();
    // Leaving an edit posts it when anything was modified and cancels it otherwise. A failed Post
    // propagates and leaves the set editing.
    if (isEditing(m_state)) {
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::First()
{
    checkBrowseMode();
    ensureLoaded(0);
    m_current = m_order.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_order.empty();
    dataEvent(Event::DataSetScroll);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::Last()
{
    checkBrowseMode();
    // Everything is fetched first. An empty set ends with no current record.
    loadAll();
    m_current = qint64(m_order.size()) - 1;
    m_eof = true;
    m_bof = m_order.empty();
    dataEvent(Event::DataSetScroll);
    if (AfterScroll)
        AfterScroll(this);
}

int TDataSet::MoveBy(int distance)
{
    checkBrowseMode();
    // Movement is refused only in a direction already at BOF or EOF. With 5 rows at index 3,
    // MoveBy(4) targets 7, stops at 4, returns 1 and sets EOF. At index 2, MoveBy(-5) stops at 0,
    // returns -2 and sets BOF.
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    m_bof = m_eof = false;
    int moved = 0;
    if (distance > 0) {
        const qint64 target = m_current + distance;
        ensureLoaded(target);
        const qint64 last = qint64(m_order.size()) - 1;
        const qint64 reached = std::min(target, last);
        moved = int(reached - m_current);
        m_current = reached;
        if (reached < target)
            m_eof = true;
    } else {
        const qint64 target = m_current + distance;
        const qint64 reached = std::max<qint64>(target, 0);
        moved = int(reached - m_current);
        m_current = reached;
        if (reached > target)
            m_bof = true;
    }
    if (m_order.empty()) {
        m_current = -1;
        m_bof = m_eof = true;
    }
    dataEvent(Event::DataSetScroll);
    if (AfterScroll)
        AfterScroll(this);
    return moved;
}

qint64 TDataSet::RecordCount()
{
    if (!Active())
        return 0;
    // Counting forces the whole result to be fetched.
    loadAll();
    return qint64(m_order.size());
}

bool TDataSet::IsEmpty()
{
    if (!Active())
        return true;
    // Fetches at most the first chunk.
    return !ensureLoaded(0);
}

qint64 TDataSet::RecNo() const
{
    return m_current < 0 ? 0 : m_current + 1;
}

void TDataSet::SetRecNo(qint64 recNo)
{
    // recNo is 1-based and clamped to the first and last record. No scroll event fires when the
    // position does not change.
    checkBrowseMode();
    if (recNo < 1)
        recNo = 1;
    ensureLoaded(recNo - 1);
    const qint64 target = std::min<qint64>(recNo - 1, qint64(m_order.size()) - 1);
    if (target == m_current)
        return;
    m_current = target;
    m_bof = m_eof = false;
    dataEvent(Event::DataSetScroll);
    if (AfterScroll)
        AfterScroll(this);
}

TField* TDataSet::FindField(const QString& name) const
{
    // The search is linear and case-insensitive; the first of several equal names wins.
    for (const auto& f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return f;
    throw EDataSetError(QStringLiteral("Feld \"%1\" nicht gefunden.").arg(name));
}

void TDataSet::AddField(const QString& name, TFieldType type)
{
    // The field's index equals its position in m_fields, which ValueAt and SourceValue rely on.
    m_fields.push_back(std::make_unique<TField>(this, int(m_fields.size()), name, type));
}

void TDataSet::ClearFields()
{
    m_fields.clear();
}

QString TDataSet::ReadOnlyMessage() const
{
    return QStringLiteral("Die Datenmenge kann nicht geändert werden: sie ist schreibgeschützt.");
}

void TDataSet::checkModify()
{
    checkActive();
    if (!CanModify())
        throw EDataSetError(ReadOnlyMessage());
}

// Returns a whole record by id: the buffer for the unposted record, the m_added entry for a
// negative id, the m_changed override, or otherwise each field from the source.
QVariantList TDataSet::recordValues(qint64 id) const
{
    if (id == kInserting)
        return m_buffer;
    if (id < 0)
        return m_added.at(size_t(-id - 1));
    const auto changed = m_changed.constFind(id);
    if (changed != m_changed.cend())
        return *changed;
    QVariantList values;
    values.reserve(qsizetype(m_fields.size()));
    for (int f = 0; f < int(m_fields.size()); ++f)
        values << SourceValue(id, f);
    return values;
}

QVariant TDataSet::ValueAt(qint64 index, int field) const
{
    if (index < 0 || index >= qint64(m_order.size()) || field < 0 || field >= FieldCount())
        return QVariant();
    // While editing, the current row shows the buffer, so readers see values that are not yet
    // posted.
    if (index == m_current && isEditing(m_state))
        return m_buffer.value(field);
    const qint64 id = m_order[size_t(index)];
    if (id < 0)
        return m_added.at(size_t(-id - 1)).value(field);
    const auto changed = m_changed.constFind(id);
    if (changed != m_changed.cend())
        return changed->value(field);
    return SourceValue(id, field);
}

void TDataSet::Edit()
{
    // Calling Edit while already editing does nothing. On an empty set it turns into Insert.
    // m_modified starts false, so a Post without changes writes nothing.
    if (isEditing(m_state))
        return;
    checkModify();
    if (IsEmpty()) {
        Insert();
        return;
    }
    m_buffer = recordValues(m_order[size_t(m_current)]);
    m_modified = false;
    setState(TDataSetState::dsEdit);
    dataEvent(Event::RecordChange);
}

void TDataSet::Insert()
{
    // A pending edit is posted first. The new record goes before the current one, or at position 0
    // when there is none, and every field starts null.
    checkBrowseMode();
    checkModify();
    m_buffer = QVariantList();
    for (int f = 0; f < FieldCount(); ++f)
        m_buffer << QVariant();
    m_insertAt = m_current < 0 ? 0 : m_current;
    m_order.insert(m_order.begin() + m_insertAt, kInserting);
    m_current = m_insertAt;
    m_modified = false;
    m_bof = m_eof = false;
    setState(TDataSetState::dsInsert);
    dataEvent(Event::DataSetChange);
}

void TDataSet::Append()
{
    checkBrowseMode();
    checkModify();
    // All rows are fetched so the new record lands after the true last row.
    loadAll();
    m_current = qint64(m_order.size()) - 1;
    m_buffer = QVariantList();
    for (int f = 0; f < FieldCount(); ++f)
        m_buffer << QVariant();
    m_insertAt = qint64(m_order.size());
    m_order.push_back(kInserting);
    m_current = m_insertAt;
    m_modified = false;
    m_bof = m_eof = false;
    setState(TDataSetState::dsInsert);
    dataEvent(Event::DataSetChange);
}

void TDataSet::setFieldValue(int field, const QVariant& value)
{
    if (!isEditing(m_state))
        throw EDataSetError(QStringLiteral("Die Datenmenge ist nicht im Bearbeitungs- oder Einfügemodus."));
    // Only the buffer changes; the source is written on Post. The event names the field.
    m_buffer[field] = value;
    m_modified = true;
    dataEvent(Event::FieldChange, m_fields[size_t(field)].get());
}

void TDataSet::Post()
{
    checkActive();
    if (!isEditing(m_state))
        return;
    if (BeforePost)
        BeforePost(this);
    // The write comes first: when it fails, the state, the buffer and the
    // order stay exactly as the user left them.
    const bool inserted = m_state == TDataSetState::dsInsert;
    // On an edit, WriteUpdate runs only if something was set and differs from the stored values.
    // The buffer is kept in every case. On an insert, the values WriteInsert returns are stored,
    // and the first posted insert gets id -1, which is m_added[0].
    if (!inserted) {
        const qint64 id = m_order[size_t(m_current)];
        const QVariantList old = recordValues(id);
        if (m_modified && old != m_buffer)
            WriteUpdate(old, m_buffer);
        if (id < 0)
            m_added[size_t(-id - 1)] = m_buffer;
        else
            m_changed.insert(id, m_buffer);
    } else {
        QVariantList values = m_buffer;
        WriteInsert(values);
        m_added.push_back(values);
        m_order[size_t(m_insertAt)] = -qint64(m_added.size());
        m_insertAt = -1;
    }
    m_buffer.clear();
    m_modified = false;
    if (inserted)
        m_bof = m_eof = false;
    setState(TDataSetState::dsBrowse);
    dataEvent(Event::DataSetChange);
    if (AfterPost)
        AfterPost(this);
}

void TDataSet::Cancel()
{
    checkActive();
    if (!isEditing(m_state))
        return;
    // The unposted record leaves the order, and the position is clamped when it was the last one.
    if (m_state == TDataSetState::dsInsert) {
        m_order.erase(m_order.begin() + m_insertAt);
        m_insertAt = -1;
        if (m_current >= qint64(m_order.size()))
            m_current = qint64(m_order.size()) - 1;
    }
    m_buffer.clear();
    m_modified = false;
    // An edit leaves the position, and so BOF and EOF, as they were.
    if (m_state == TDataSetState::dsInsert || m_order.empty())
        m_bof = m_eof = m_order.empty();
    setState(TDataSetState::dsBrowse);
    dataEvent(Event::DataSetChange);
}

void TDataSet::Delete()
{
    checkActive();
    // An unposted record is simply dropped.
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    checkModify();
    if (IsEmpty())
        throw EDataSetError(QStringLiteral("Die Datenmenge ist leer: es gibt keinen Datensatz zum Löschen."));
    // An edit is cancelled first, so WriteDelete receives the stored values and not the typed
    // ones.
    if (m_state == TDataSetState::dsEdit)
        Cancel();
    const qint64 id = m_order[size_t(m_current)];
    // If WriteDelete throws, the record stays. Afterwards, one more row is fetched where
    // available, so a current record remains when the source has more rows.
    WriteDelete(recordValues(id));
    m_order.erase(m_order.begin() + m_current);
    m_changed.remove(id);
    ensureLoaded(m_current);
    if (m_current >= qint64(m_order.size()))
        m_current = qint64(m_order.size()) - 1;
    m_bof = m_eof = m_order.empty();
    dataEvent(Event::DataSetChange);
}

void TDataSet::Refresh()
{
    checkBrowseMode();
    // The position is kept by index, not by bookmark, and clamped to the new row count. resetRows
    // drops posted inserts and edits because everything is read again.
    const qint64 position = m_current;
    reopenSource();
    ensureLoaded(position);
    m_current = m_order.empty() ? -1 : std::min(position, qint64(m_order.size()) - 1);
    m_bof = m_current <= 0;
    m_eof = m_order.empty();
    dataEvent(Event::DataSetChange);
}

void TDataSet::MasterChanged()
{
    // An edit is dropped, not posted, and the set returns to the first record of the new rows.
    if (isEditing(m_state))
        Cancel();
    reopenSource();
    m_current = m_order.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_order.empty();
    dataEvent(Event::DataSetChange);
}

void TDataSet::DisableControls()
{
    // Calls nest; the state is remembered only at the outermost call.
    if (m_disableCount++ == 0) {
        m_disabledState = m_state;
        m_eventWhileDisabled = false;
    }
}

void TDataSet::EnableControls()
{
    // Only the outermost call acts, and an unmatched call is ignored. It sends one UpdateState if
    // the state differs, and one DataSetChange if other events were held back.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (m_disabledState != m_state)
        dataEvent(Event::UpdateState);
    if (m_eventWhileDisabled && Active())
        dataEvent(Event::DataSetChange);
}

TBookmark TDataSet::Bookmark() const
{
    return BookmarkAt(m_current);
}

// An out-of-range index returns kInserting, which IndexOfBookmark rejects. Bookmarks are ids, so
// they follow a record across inserts and deletes. After a reopen the same source numbers are
// reused for the reread rows.
TBookmark TDataSet::BookmarkAt(qint64 index) const
{
    if (index < 0 || index >= qint64(m_order.size()))
        return kInserting;
    return m_order[size_t(index)];
}

qint64 TDataSet::IndexOfBookmark(TBookmark bookmark) const
{
    if (bookmark == kInserting)
        return -1;
    const auto it = std::find(m_order.cbegin(), m_order.cend(), bookmark);
    return it == m_order.cend() ? -1 : qint64(it - m_order.cbegin());
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    return IndexOfBookmark(bookmark) >= 0;
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    checkBrowseMode();
    const qint64 index = IndexOfBookmark(bookmark);
    if (index < 0)
        throw EDataSetError(QStringLiteral("Der Datensatz wurde nicht gefunden."));
    m_current = index;
    m_bof = m_eof = false;
    dataEvent(Event::DataSetScroll);
    if (AfterScroll)
        AfterScroll(this);
}

TDataSource* TDataSet::MasterSource() const
{
    return static_cast<TDataSource*>(m_masterSource.data());
}

void TDataSet::SetMasterSource(TDataSource* source)
{
    // A set cannot be its own master. Passing null deletes the link, and a later call creates a
    // new link.
    if (source && source->DataSet() == this)
        throw EDataSetError(QStringLiteral("Eine Datenmenge kann nicht ihre eigene Master-Datenmenge sein."));
    m_masterSource = source;
    if (!source) {
        delete m_masterLink;
        m_masterLink = nullptr;
        return;
    }
    if (!m_masterLink)
        m_masterLink = new MasterLink(this);
    m_masterLink->SetDataSource(source);
}

void TDataSet::AttachSource(TDataSource* source)
{
    if (!m_sources.contains(source))
        m_sources.append(source);
}

void TDataSet::DetachSource(TDataSource* source)
{
    m_sources.removeAll(source);
}

void TDataSet::setState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    // Leaving edit or insert mode clears m_modified.
    if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
        m_modified = false;
    dataEvent(Event::UpdateState);
}

void TDataSet::dataEvent(Event event, const TField* field)
{
    // While controls are disabled, events are only noted. UpdateState is not noted, because
    // EnableControls compares the states itself.
    if (m_disableCount > 0) {
        if (event != Event::UpdateState)
            m_eventWhileDisabled = true;
        return;
    }
    // A copy: a handler may attach or detach data sources.
    const QList<TDataSource*> sources = m_sources;
    for (TDataSource* source : sources)
        source->dataEvent(event, field);
}

} // namespace platform
