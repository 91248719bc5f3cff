#pragma once
// The main window's log pane: a read-only, multi-line text pane that stays
// fast with millions of lines.
//
// A script run logs every line of its script, so the pane must take a
// million lines in a fraction of a second. A QPlainTextEdit keeps a text block
// per line and lays all of them out (seconds, and several times the text's size
// in memory). Here the whole content is one QString and a table of where each
// line starts; only the lines inside the visible area are ever painted. The font
// is fixed-pitch, so a position on screen is a column and needs no layout.
//
// Lines end at CR LF, a lone CR or a lone LF. The stored text keeps the breaks
// it was given (so SetText can share the caller's string); appended lines are
// separated by LF. Text() and every copy join the lines with CR LF.
//
// Like any multi-line edit it takes Enter itself (and does nothing with it),
// so the window's Enter-as-Tab rule leaves it alone.
//
// Columns: one per UTF-16 code unit; a tab advances to the next multiple of
// eight columns.
#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class QMenu;

namespace platform {

class TLogMemo : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A place in the text: line number and code-unit index inside the line.
    struct Pos {
        qsizetype line = 0;
        qsizetype index = 0;
        friend auto operator<=>(const Pos&, const Pos&) = default;
    };

    explicit TLogMemo(QWidget* parent = nullptr);

    void Clear();
    // Replaces the content. A break at the very end makes no extra empty line;
    // an empty text leaves no line at all.
    void SetText(const QString& text);
    // Lines joined with CR LF, without a break after the last one.
    QString Text() const;

    // Appends one line (a line holding breaks becomes several lines; an empty
    // one is one empty line) and shows the end of the log, as a memo does
    // whose lines are added to.
    void AppendLine(QStringView line);
    // For a built text (a QStringBuilder expression becomes a QString, not a view).
    void AppendLine(const QString& line) { AppendLine(QStringView(line)); }
    void AppendLines(const QStringList& lines);
    // Appends the lines of a text whose lines end at CR LF, CR or LF (a break
    // at its end makes no extra empty line), such as a whole log at once.
    void AppendText(QStringView text);

    // The view follows appended lines lazily: the scroll bars and the move to
    // the end are done once, when the event loop next runs or something asks
    // where the view stands (so a million single appends stay cheap). Inside
    // BeginUpdate/EndUpdate they wait for the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    qsizetype LineCount() const { return qsizetype(m_starts.size()); }
    QString Line(qsizetype i) const { return LineView(i).toString(); }

    // Caret and selection; the selection runs from the anchor to the caret.
    Pos CaretPos() const { return m_caret; }
    bool HasSelection() const { return m_anchor != m_caret; }
    QString SelectedText() const;
    void Select(Pos anchor, Pos caret);
    void SelectAll();
    // The selection onto the clipboard service, as plain text.
    void CopyToClipboard() const;

    // The first line and column shown at the top left.
    qsizetype TopLine() const;
    int LeftColumn() const;
    // How many whole lines the visible area holds (at least one).
    int VisibleLines() const;
    // Where a point of the viewport falls in the text.
    Pos PosAt(QPoint viewportPoint) const;
    // The viewport point at the top left of a text position's character cell.
    QPoint PointOf(Pos pos) const;

    // The context menu with "Kopieren" and "Alles markieren"; the caller owns it.
    QMenu* CreateContextMenu(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QStringView LineView(qsizetype i) const;
    qsizetype LineEnd(qsizetype i) const;
    // Records the lines of m_text from offset on (that part is already in it).
    void ScanLines(qsizetype offset);
    // Makes the stored text end with a break, so that a new line can follow.
    void CloseLastLine();
    void ContentAppended();
    void ShowPendingEnd();
    // Brings a view left behind by appends up to date before it is read.
    void CatchUp() const;
    void UpdateMetrics();
    void UpdateScrollBars();
    Pos Clamped(Pos pos) const;
    Pos LastPos() const;
    void MoveCaret(Pos pos, bool extend, bool keepGoalColumn = false);
    void EnsureVisible(Pos pos);

    QString m_text;
    std::vector<qsizetype> m_starts;   // where each line begins in m_text
    int m_maxColumns = 0;              // the widest line, for the horizontal bar
    int m_updateDepth = 0;
    bool m_endPending = false;         // lines appended, view not yet at the end
    bool m_catchUpPosted = false;

    Pos m_anchor;
    Pos m_caret;
    int m_goalColumn = -1;             // kept across Up/Down and page moves

    qreal m_charWidth = 8;
    int m_lineHeight = 16;
    int m_ascent = 12;
};

} // namespace platform
