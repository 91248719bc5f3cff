#pragma once
// TornKeyComboBox: a drop-down combo box whose entries each carry a hidden
// key. The user sees and picks texts; the program reads and writes keys.
//
// - Entry i of the box belongs to key i of KeyList(). Entries are only
//   appended (AddKey and its variants) or all removed (Clear); a key already
//   listed is not added again. Keys compare without regard to letter case
//   unless SetCaseSensitive(true) (the file and folder variants on systems
//   whose file names tell case apart).
// - Writing Key (trimmed of blanks) selects a listed key and never fires
//   OnChange; an empty key selects the entry with key "0" when there is one,
//   else shows the placeholder ErsterEintrag; an unknown key changes nothing.
// - Typing never edits the text: a character from code 32 to 255 searches the
//   entries by the beginning of their text (letter case ignored character by
//   character; the search text is kept upper-cased), without Wraparound
//   by the typed prefix (the matched part is selected; a prefix that matches
//   nothing loses its last characters until one matches), with Wraparound by
//   the last character alone, from the entry after the last match. Backspace
//   and the focus entering reset the search. Other characters (above 255,
//   control characters) reach the edit part.
// - After a user's change (a choice from the list, a search hit, an edit of
//   the text) the key of the first entry with the shown text (letter case
//   ignored) becomes current, empty when none has it, then OnChange fires.
// - The drop-down shows as many rows as there are entries, at most 8.
//
// Keys are looked up in a hash table and the texts sit in a plain list model, so
// filling a box with 100,000 entries and searching it stay fast. Entries come
// only through AddKey and its variants: Qt's addItem does nothing here.
#include "platform/Currency.h"
#include "platform/forms/Form.h"

#include <QComboBox>
#include <QHash>
#include <QString>
#include <QStringList>

// A key or text as a hash key that ignores letter case (code point by code
// point, as QString::compare does) unless caseSensitive; no folded copy is made.
struct TornLookupText {
    QString text;
    bool caseSensitive = false;
    friend bool operator==(const TornLookupText& a, const TornLookupText& b)
    {
        return a.text.compare(b.text, a.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
    }
};
size_t qHash(const TornLookupText& key, size_t seed = 0) noexcept;

struct TornKeyString {
    QString Key;
    QString Text;
};

class TornKeyComboBox : public QComboBox {
    Q_OBJECT
public:
    // The most rows the drop-down list shows.
    static constexpr int kMaxDropDownRows = 8;
    // Placeholder and text of the entry AddKeyNZ adds.
    static const QString kNichtZugeordnet;

    explicit TornKeyComboBox(QWidget* parent = nullptr);

    // Shown while no key is selected; writing a new one shows it at once.
    QString ErsterEintrag() const { return m_ersterEintrag; }
    void SetErsterEintrag(const QString& text);
    bool Wraparound() const { return m_wraparound; }
    void SetWraparound(bool on) { m_wraparound = on; }

    QString Key() const { return m_key; }
    void SetKey(const QString& key);
    // 0 when the key is no decimal integer.
    qint32 KeyAsInteger() const;
    void SetKeyAsInteger(qint32 value);
    // The key read as a number (dots group digits, the regional decimal mark).
    platform::Currency KeyAsCurrency() const;
    // Written with the regional decimal separator: 12.5 gives "12,5" in Germany.
    void SetKeyAsCurrency(platform::Currency value);
    const QStringList& KeyList() const { return m_keys; }
    QStringList Items() const;

    // Tells the parameter store to keep the list of entries too.
    bool ornPAR_Save_Keys() const { return m_saveKeys; }
    void SetornPAR_Save_Keys(bool on) { m_saveKeys = on; }

    bool CaseSensitive() const { return m_caseSensitive; }
    // Only on an empty box.
    void SetCaseSensitive(bool on);

    virtual void AddKey(const QString& key, const QString& text);
    virtual void AddKeyInt(qint32 number, const QString& text);
    // Key: the minutes; text: hours ":" minutes, each two digits (510: "08:30").
    void AddKeyDplMinutenHH_MM(qint32 minutes);
    void AddKeyString(const TornKeyString& entry);
    // Makes "[nicht zugeordnet]" the placeholder (the shown text stays) and adds it as the key's entry.
    void AddKeyNZ(const QString& key);
    void AddKeyIntNZ();

    // Empties entries and keys; the placeholder is shown. (Qt's clear() would
    // leave the keys behind.)
    void Clear();
    // Selects a listed key (as the list writes it) and fires OnChange; false when it is not listed.
    bool SelectKey(const QString& key);
    bool KeyExists(const QString& key) const;
    void ResetSearch() { m_searchText.clear(); }
    // The typed prefix of the search, upper-cased.
    QString SearchText() const { return m_searchText; }

    platform::TNotifyEvent OnChange;
    platform::TNotifyEvent OnEnter;
    platform::TNotifyEvent OnExit;

protected:
    // After a user's change of the shown text.
    virtual void Change();

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TornLookupText Lookup(const QString& s) const { return {s, m_caseSensitive}; }
    // The first entry with the text, -1 when none has it.
    int IndexOfText(const QString& text) const;
    int IndexOfKey(const QString& key) const;
    void ShowEntry(int index);
    void ShowPlaceholder();
    bool TextStartsWithSearch(int index) const;
    void Search(QChar c);

    QStringList m_keys;
    QHash<TornLookupText, int> m_keyIndex;  // key -> its entry
    QString m_key;
    QString m_ersterEintrag;
    QString m_searchText;
    int m_lastWrapMatch = 0;
    bool m_wraparound = false;
    bool m_saveKeys = false;
    bool m_caseSensitive = false;
};
