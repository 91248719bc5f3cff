#pragma once
// TornMemo: the multi-line text control for listings and reports. Unwrapped,
// both scroll bars always shown, a context menu with "Alles Markieren"
// (Strg+A) and "Alles ins Clipboard" (the whole text, then a beep). On a
// developer machine (decided when the memo is built) the menu also sorts the
// lines (case-insensitive, by the user's locale) and copies the hidden HTML
// and "Rinsel" renderings, every line followed by CR LF.
//
// Font: "Courier New" 10 pt while the memo has no parent; once it is placed
// on a window it shows the window's font, until a font is assigned to the
// memo itself.
//
// Row output. SetColumns describes the columns: a width list ("40;20;") and an
// alignment list ("L;R;"), each entry ended by ";". The column count is the
// larger number of entries; a width that is no integer counts as 20; the line
// width is the sum of the widths plus one separating blank per column. A new
// memo has 2 columns and a line width of 80. AddRow(values) then writes one row
// in three forms at once:
// - text, into the memo's lines: each value filled with blanks to its column
//   width, left-aligned unless the column's letter is "R", columns separated by
//   one blank, trailing blanks cut. A value too long for its column: a left
//   (text) column shows its beginning; a right (number) column shows the fill
//   text across the width, since a cut number would read as a wrong number.
// - HTML, into HTMLLines: one line per row, "<tr><td>value</td>...</tr>", the
//   values escaped, "R" cells with align="right". The rows stand between a
//   line "<table>" and a line "</table>" that the first row adds, so a copy is
//   a complete table at any time.
// - "Rinsel", into RinselLines: the values joined by a tab (a tab, CR or LF in
//   a value becomes a blank), for pasting into a spreadsheet.
// Values beyond the column count are left out of all three; missing values
// are empty. AddRuler writes a line of the fill text across the line width
// (the last separator not counted) to the text, a ruled row to the HTML, and
// nothing to the "Rinsel" form, which holds data only.
//
// Clear empties the text and both hidden lists unless NoClear is set.
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

class TornMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TornMemo(QWidget* parent = nullptr);
    ~TornMemo() override;

    // The hidden renderings the developer items copy.
    QStringList HTMLLines;
    QStringList RinselLines;

    QStringList Lines() const;
    void SetLines(const QStringList& lines);

    // Empties the text and the hidden lists; nothing while NoClear is set.
    void Clear();
    bool NoClear() const { return m_noClear; }
    void SetNoClear(bool noClear) { m_noClear = noClear; }

    void SetColumns(const QString& widths, const QString& alignments);
    int ColumnCount() const { return m_columnCount; }
    int LineWidth() const { return m_lineWidth; }
    QString ColumnWidths() const { return m_widths; }
    QString ColumnAlignments() const { return m_alignments; }
    // One character; "*" after construction.
    QString FillText() const { return m_fillText; }
    void SetFillText(const QString& fillText) { m_fillText = fillText; }

    void AddRow(const QStringList& values);
    void AddRuler();

    QMenu* PopupMenu() const { return m_menu; }

    // The menu's actions; the sender is the menu item.
    void SelectAllClick(QObject* Sender);
    void CopyAllClick(QObject* Sender);
    void SortLinesClick(QObject* Sender);
    void CopyHTMLClick(QObject* Sender);
    void CopyRinselClick(QObject* Sender);

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QAction* AddMenuItem(const QString& caption, void (TornMemo::*click)(QObject*));
    bool IsRight(int column) const;
    int Width(int column) const;
    // The fill text's character; a blank when the fill text is empty.
    QChar FillChar() const;

    int m_columnCount = 0;
    int m_lineWidth = 0;
    QString m_widths;
    QString m_alignments;
    QMenu* m_menu = nullptr;
    QString m_fillText;
    bool m_noClear = false;
    // Whether the memo shows its parent's font (no font of its own assigned).
    bool m_parentFont = false;
    bool m_settingFont = false;
};
