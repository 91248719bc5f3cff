#include "controls/edit/orn7_KeyComboBox.h"

#include "lib/orn7_str.h"
#include "platform/FormatSettings.h"

#include <QKeyEvent>
#include <QLineEdit>

const QString TornKeyComboBox::kNichtZugeordnet = QStringLiteral("[nicht zugeordnet]");

TornKeyComboBox::TornKeyComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // No completion, no entries made by Enter: the list holds what the program put in.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(kMaxDropDownRows);
    connect(this, &QComboBox::activated, this, [this] { Change(); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Change(); });
}

QString TornKeyComboBox::Folded(const QString& s) const
{
    return m_caseSensitive ? s : s.toCaseFolded();
}

int TornKeyComboBox::IndexOfKey(const QString& key) const
{
    return m_keyIndex.value(Folded(key), -1);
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
    const QString folded = Folded(key);
    if (m_keyIndex.contains(folded))
        return;
    const int index = count();
    m_keys.append(key);
    m_keyIndex.insert(folded, index);
    m_textIndex.insert(Folded(text), index); // keeps an earlier entry with the same text
    const bool wasEmpty = index == 0;
    const QString shown = currentText();
    addItem(text);
    if (m_key == key) {
        ShowEntry(index);
    } else if (wasEmpty) {
        // Qt makes the first entry of an empty box the current one; here the shown text stays.
        setCurrentIndex(-1);
        setEditText(shown);
    }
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
    m_textIndex.clear();
    m_upperTexts.clear();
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
    const int index = m_textIndex.value(Folded(currentText()), -1);
    m_key = index >= 0 ? m_keys.at(index) : QString();
    if (OnChange)
        OnChange(this);
}

const QString& TornKeyComboBox::UpperText(int index)
{
    // Upper-cased as far as a search has come, so filling the box stays cheap.
    while (m_upperTexts.size() <= index)
        m_upperTexts.append(orn7_str::LocaleUpper(itemText(int(m_upperTexts.size()))));
    return m_upperTexts.at(index);
}

void TornKeyComboBox::Search(QChar c)
{
    const QString upper = orn7_str::LocaleUpper(QString(c));
    const int n = count();
    if (m_wraparound) {
        m_searchText = upper;
        int hit = -1;
        for (int i = m_lastWrapMatch + 1; i < n && hit < 0; ++i)
            if (UpperText(i).startsWith(m_searchText))
                hit = i;
        for (int i = 0; i < n && hit < 0; ++i)
            if (UpperText(i).startsWith(m_searchText))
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
            if (UpperText(i).startsWith(m_searchText)) {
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
