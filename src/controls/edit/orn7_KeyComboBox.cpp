#include "controls/edit/orn7_KeyComboBox.h"

#include "lib/orn7_str.h"
#include "platform/FormatSettings.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The shown texts as a plain list: appending one is a vector append and one
// notification, where Qt's item model would build an item object per entry.
// Entries are added only by AddKey, so the model takes no inserts of its own:
// Qt's addItem and insertItem do nothing on this box.
class TextModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_texts.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_texts.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return m_texts.at(index.row());
    }
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override
    {
        if (parent.isValid() || row < 0 || count <= 0 || row + count > m_texts.size())
            return false;
        beginRemoveRows(parent, row, row + count - 1);
        m_texts.remove(row, count);
        endRemoveRows();
        return true;
    }
    void append(const QString& text)
    {
        const int row = int(m_texts.size());
        beginInsertRows({}, row, row);
        m_texts.append(text);
        endInsertRows();
    }
    const QString& text(int row) const { return m_texts.at(row); }

private:
    QStringList m_texts;
};

} // namespace

const QString TornKeyComboBox::kNichtZugeordnet = QStringLiteral("[nicht zugeordnet]");

TornKeyComboBox::TornKeyComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setModel(new TextModel(this));
    setEditable(true);
    // No completion, no entries made by Enter: the list holds what the program put in.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(kMaxDropDownRows);
    connect(this, &QComboBox::activated, this, [this] { Change(); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Change(); });
}

size_t qHash(const TornLookupText& key, size_t seed) noexcept
{
    if (key.caseSensitive)
        return qHash(key.text, seed);
    size_t h = seed;
    const qsizetype n = key.text.size();
    const QChar* p = key.text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), p[++i].unicode());
        h = h * 31 + QChar::toCaseFolded(c);
    }
    return h;
}

namespace {

// Inserts the key unless it is there already, with one look-up (Qt 6.4's
// QHash has no tryEmplace); answers whether it did.
bool InsertNew(QHash<TornLookupText, int>& hash, const TornLookupText& key, int index)
{
    const qsizetype before = hash.size();
    int& slot = hash[key];
    if (hash.size() == before)
        return false;
    slot = index;
    return true;
}

} // namespace

int TornKeyComboBox::IndexOfText(const QString& text) const
{
    // A plain walk: it runs once per user's change, and a table of texts
    // would cost every AddKey of a large box.
    const auto* texts = static_cast<const TextModel*>(model());
    const Qt::CaseSensitivity cs = m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Texts of another length are told apart without a comparison: simple
    // case folding keeps each character's length.
    for (int i = 0; i < count(); ++i)
        if (texts->text(i).size() == text.size() && texts->text(i).compare(text, cs) == 0)
            return i;
    return -1;
}

int TornKeyComboBox::IndexOfKey(const QString& key) const
{
    return m_keyIndex.value(Lookup(key), -1);
}

bool TornKeyComboBox::KeyExists(const QString& key) const
{
    return IndexOfKey(key) >= 0;
}

void TornKeyComboBox::SetCaseSensitive(bool on)
{
    if (count() == 0)
        m_caseSensitive = on;
}

QStringList TornKeyComboBox::Items() const
{
    QStringList texts;
    texts.reserve(count());
    for (int i = 0; i < count(); ++i)
        texts.append(itemText(i));
    return texts;
}

void TornKeyComboBox::ShowEntry(int index)
{
    setCurrentIndex(index);
    // The same index again leaves a text the user changed; show the entry's own.
    setEditText(itemText(index));
}

void TornKeyComboBox::ShowPlaceholder()
{
    setCurrentIndex(-1);
    setEditText(m_ersterEintrag);
}

void TornKeyComboBox::SetErsterEintrag(const QString& text)
{
    if (text == m_ersterEintrag)
        return;
    m_ersterEintrag = text;
    setEditText(text);
}

void TornKeyComboBox::AddKey(const QString& key, const QString& text)
{
    const int index = count();
    // One look-up: the entry goes in only where the key is new.
    if (!InsertNew(m_keyIndex, Lookup(key), index))
        return;
    m_keys.append(key);
    const bool wasEmpty = index == 0;
    const QString shown = wasEmpty ? currentText() : QString();
    static_cast<TextModel*>(model())->append(text);
    if (m_key == key) {
        ShowEntry(index);
    } else if (wasEmpty) {
        // Qt makes the first entry of an empty box the current one; here the shown text stays.
        setCurrentIndex(-1);
        setEditText(shown);
    }
    if (maxVisibleItems() != qMin(count(), kMaxDropDownRows))
        setMaxVisibleItems(qMin(count(), kMaxDropDownRows));
}

void TornKeyComboBox::AddKeyInt(qint32 number, const QString& text)
{
    AddKey(QString::number(number), text);
}

void TornKeyComboBox::AddKeyDplMinutenHH_MM(qint32 minutes)
{
    AddKeyInt(minutes, orn7_str::IntToStr2(minutes / 60) + QLatin1Char(':') + orn7_str::IntToStr2(minutes % 60));
}

void TornKeyComboBox::AddKeyString(const TornKeyString& entry)
{
    AddKey(entry.Key, entry.Text);
}

void TornKeyComboBox::AddKeyNZ(const QString& key)
{
    m_ersterEintrag = kNichtZugeordnet;
    AddKey(key, kNichtZugeordnet);
}

void TornKeyComboBox::AddKeyIntNZ()
{
    AddKeyNZ(QStringLiteral("0"));
}

void TornKeyComboBox::Clear()
{
    clear();
    m_keys.clear();
    m_keyIndex.clear();
    m_key.clear();
    ShowPlaceholder();
}

void TornKeyComboBox::SetKey(const QString& key)
{
    const QString v = orn7_str::TrimSpaces(key);
    const int index = IndexOfKey(v);
    if (index >= 0) {
        m_key = v;
        ShowEntry(index);
        return;
    }
    if (!v.isEmpty())
        return;
    const int zero = IndexOfKey(QStringLiteral("0"));
    if (zero >= 0) {
        m_key = QStringLiteral("0");
        ShowEntry(zero);
    } else {
        m_key.clear();
        ShowPlaceholder();
    }
}

qint32 TornKeyComboBox::KeyAsInteger() const
{
    bool ok = false;
    const qint32 value = m_key.toInt(&ok, 10);
    return ok ? value : 0;
}

void TornKeyComboBox::SetKeyAsInteger(qint32 value)
{
    SetKey(QString::number(value));
}

platform::Currency TornKeyComboBox::KeyAsCurrency() const
{
    return platform::Currency::FromDouble(orn7_str::TextToNumber(m_key));
}

void TornKeyComboBox::SetKeyAsCurrency(platform::Currency value)
{
    SetKey(platform::FloatToStr(value.ToDouble()));
}

bool TornKeyComboBox::SelectKey(const QString& key)
{
    const int index = IndexOfKey(key);
    if (index < 0)
        return false;
    SetKey(m_keys.at(index));
    if (OnChange)
        OnChange(this);
    return true;
}

void TornKeyComboBox::Change()
{
    const int index = IndexOfText(currentText());
    m_key = index >= 0 ? m_keys.at(index) : QString();
    if (OnChange)
        OnChange(this);
}

bool TornKeyComboBox::TextStartsWithSearch(int index) const
{
    // Letter case ignored character by character: no upper-cased copy of
    // every entry is made, so a keystroke over 100,000 entries stays quick.
    return !m_searchText.isEmpty()
        && QStringView(static_cast<const TextModel*>(model())->text(index)).startsWith(m_searchText, Qt::CaseInsensitive);
}

void TornKeyComboBox::Search(QChar c)
{
    const QString upper = orn7_str::LocaleUpper(QString(c));
    const int n = count();
    if (m_wraparound) {
        m_searchText = upper;
        int hit = -1;
        for (int i = m_lastWrapMatch + 1; i < n && hit < 0; ++i)
            if (TextStartsWithSearch(i))
                hit = i;
        for (int i = 0; i < n && hit < 0; ++i)
            if (TextStartsWithSearch(i))
                hit = i;
        if (hit < 0)
            return;
        SetKey(m_keys.at(hit));
        m_lastWrapMatch = hit;
        Change();
        return;
    }
    m_searchText += upper;
    // An empty search text matches nothing: an unknown first letter changes nothing.
    while (!m_searchText.isEmpty()) {
        for (int i = 0; i < n; ++i) {
            if (TextStartsWithSearch(i)) {
                SetKey(m_keys.at(i));
                lineEdit()->setSelection(0, int(m_searchText.size()));
                Change();
                return;
            }
        }
        m_searchText.chop(1);
    }
}

void TornKeyComboBox::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool commandKey = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_Backspace && !commandKey) {
        ResetSearch();
        lineEdit()->setCursorPosition(0);
        lineEdit()->deselect();
        event->accept();
        return;
    }
    if (text.size() == 1 && !commandKey && text.at(0).unicode() >= 32 && text.at(0).unicode() <= 255) {
        Search(text.at(0));
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

// The drop-down list takes the focus only while it is open: the box is not
// left or entered then.
void TornKeyComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return;
    ResetSearch();
    if (OnEnter)
        OnEnter(this);
}

void TornKeyComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && OnExit)
        OnExit(this);
}

void TornKeyComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    lineEdit()->setCursorPosition(0);
    lineEdit()->deselect();
}
