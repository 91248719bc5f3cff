/*
 * Holds the log as one string plus the offset of each line start, with the widest column kept for
 * the horizontal bar. Appends extend both through ScanLines, move the caret to the last line and
 * mark the end as pending. One queued call, or the outermost EndUpdate, then sets the bars and
 * scrolls down. Every reader of the scroll position calls CatchUp first, so it never sees a stale
 * view. Painting walks only the visible rows and expands tabs per row, and the selection is the
 * span between the anchor and caret positions.
 */
#include "platform/gui/LogMemo.h"
#include "platform/Services.h"
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {

namespace {

constexpr int kTabWidth = 8;
// Text does not touch the frame, as in an edit control.
constexpr int kMargin = 2;

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// A tab jumps to the next multiple of eight: column 3 gives 8, column 8 gives 16; any other unit
// takes one column.
qsizetype Advance(qsizetype column, char16_t c)
{
    return c == u'\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
}

qsizetype ColumnOf(QStringView line, qsizetype index)
{
    qsizetype column = 0;
    for (qsizetype i = 0; i < index; ++i)
        column = Advance(column, line[i].unicode());
    return column;
}

// The character boundary nearest to a (fractional) column.
qsizetype IndexAtColumn(QStringView line, qreal column)
{
    // A column before the middle of a character's cell lands before it: in "ab", column 0.4 gives
    // index 0 and 0.6 gives 1; a leading tab spans columns 0 to 8, so column 5 lands after it.
    qsizetype at = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const qsizetype next = Advance(at, line[i].unicode());
        if (column < (at + next) / 2.0)
            return i;
        at = next;
    }
    return line.size();
}

// The part of a line that falls into columns [first, first + count), tabs
// expanded to blanks.
QString ShownPart(QStringView line, qsizetype first, qsizetype count)
{
    QString shown;
    const qsizetype end = first + count;
    qsizetype column = 0;
    for (qsizetype i = 0; i < line.size() && column < end; ++i) {
        const char16_t c = line[i].unicode();
        const qsizetype next = Advance(column, c);
        if (c == u'\t') {
            // Only the visible part of a tab is drawn: with first 5, a tab covering columns 0 to 8
            // yields three blanks.
            const qsizetype blanks = std::min(next, end) - std::max(column, first);
            if (blanks > 0)
                shown.append(QString(blanks, u' '));
        } else if (column >= first) {
            shown.append(QChar(c));
        }
        column = next;
    }
    return shown;
}

// Negative values become 0, which keeps scroll ranges from going negative when everything fits.
int ClampToInt(qsizetype v) { return int(std::clamp<qsizetype>(v, 0, INT_MAX)); }

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

} // namespace

TLogMemo::TLogMemo(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Both bars always there, as the log pane was designed.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // A multi-line pane: Enter here is its own key, which a window must not
    // turn into a move to the next control.
    setInputMethodHints(Qt::ImhMultiLine);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);

    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(13);
    setFont(f);
    // Metrics come before the scroll bars, whose ranges divide by the character width and line
    // height.
    UpdateMetrics();
    UpdateScrollBars();
}

// --- content -------------------------------------------------------------

qsizetype TLogMemo::LineEnd(qsizetype i) const
{
    // A line's stored end is the next line's start, or the text end for the last line; its break,
    // LF, CR or CR LF, is then stripped.
    qsizetype end = i + 1 < LineCount() ? m_starts[size_t(i) + 1] : m_text.size();
    const QChar* text = m_text.constData();
    if (end > m_starts[size_t(i)] && text[end - 1] == u'\n')
        --end;
    if (end > m_starts[size_t(i)] && text[end - 1] == u'\r')
        --end;
    return end;
}

QStringView TLogMemo::LineView(qsizetype i) const
{
    if (i < 0 || i >= LineCount())
        return {};
    const qsizetype start = m_starts[size_t(i)];
    return QStringView(m_text).mid(start, LineEnd(i) - start);
}

void TLogMemo::ScanLines(qsizetype offset)
{
    const QChar* text = m_text.constData();
    const qsizetype size = m_text.size();
    // Nothing after the offset adds no line, which is how an empty text ends up with no lines.
    if (offset >= size)
        return;
    // The offset starts a new line, so the text before it must already end in a break;
    // CloseLastLine sees to that.
    m_starts.push_back(offset);
    qsizetype column = 0;
    // Starting from the stored maximum means the width only grows across appends, never shrinks
    // until Clear.
    qsizetype widest = m_maxColumns;
    for (qsizetype i = offset; i < size; ++i) {
        const char16_t c = text[i].unicode();
        // Tab, CR and LF all lie at or below CR; other control characters below it still take one
        // column through Advance.
        if (c > u'\r') {   // the common case: neither a break nor a tab
            ++column;
            continue;
        }
        if (!IsBreak(c)) {
            column = Advance(column, c);
            continue;
        }
        widest = std::max(widest, column);
        column = 0;
        // A CR followed by LF is one break, not an empty line between them.
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        // A break at the very end records no start, so "a\n" is one line, not two.
        if (i + 1 < size)
            m_starts.push_back(i + 1);
    }
    // The last line counts too, even without a closing break.
    m_maxColumns = ClampToInt(std::max(widest, column));
}

void TLogMemo::CloseLastLine()
{
    if (m_starts.empty())
        return;
    // An empty line added by AppendLine starts at the text end, so hasBreak is false and the LF
    // appended here ends it.
    const bool hasBreak = m_text.size() > m_starts.back() && IsBreak(m_text.back().unicode());
    if (!hasBreak)
        m_text.append(u'\n');
}

void TLogMemo::Clear()
{
    m_text = QString();
    // Swapping with an empty vector also frees its capacity, which assignment or clear would keep.
    std::vector<qsizetype>().swap(m_starts);
    m_maxColumns = 0;
    m_anchor = m_caret = Pos();
    m_goalColumn = -1;
    m_endPending = false;
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void TLogMemo::SetText(const QString& text)
{
    Clear();
    m_text = text;   // shared, not copied, until something is appended
    // Clear has reset the widest column, so the scan measures the new text alone.
    ScanLines(0);
    UpdateScrollBars();
    viewport()->update();
}

void TLogMemo::AppendText(QStringView text)
{
    // An empty text adds no line, unlike an empty AppendLine.
    if (text.isEmpty())
        return;
    CloseLastLine();
    const qsizetype offset = m_text.size();
    m_text.append(text);
    ScanLines(offset);
    ContentAppended();
}

void TLogMemo::AppendLine(QStringView line)
{
    if (!line.isEmpty()) {
        AppendText(line);
        return;
    }
    CloseLastLine();
    // The empty line has no characters; its break is written by the next append's CloseLastLine.
    m_starts.push_back(m_text.size());
    ContentAppended();
}

void TLogMemo::AppendLines(const QStringList& lines)
{
    // One unit per line for its break, plus one below for a break CloseLastLine may add first, so
    // a large batch allocates once.
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 1;
    m_text.reserve(m_text.size() + total + 1);
    m_starts.reserve(m_starts.size() + size_t(lines.size()));
    // Inside the bracket each append only marks the end as pending; EndUpdate shows it once.
    BeginUpdate();
    for (const QString& line : lines)
        AppendLine(line);
    EndUpdate();
}

void TLogMemo::BeginUpdate()
{
    ++m_updateDepth;
}

void TLogMemo::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate does nothing.
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        ShowPendingEnd();
}

void TLogMemo::ContentAppended()
{
    // Each append drops any selection and puts the caret at the start of the last line.
    m_caret = m_anchor = Pos{std::max<qsizetype>(LineCount() - 1, 0), 0};
    m_goalColumn = -1;
    m_endPending = true;
    // Only one catch-up is queued however many appends follow before the event loop runs.
    if (m_updateDepth > 0 || m_catchUpPosted)
        return;
    m_catchUpPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_catchUpPosted = false;
            ShowPendingEnd();
        },
        Qt::QueuedConnection);
}

void TLogMemo::ShowPendingEnd()
{
    if (!m_endPending)
        return;
    m_endPending = false;
    UpdateScrollBars();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

// Const readers such as TopLine need it, hence the cast; inside an update bracket it leaves the
// view as it stands.
void TLogMemo::CatchUp() const
{
    if (m_endPending && m_updateDepth == 0)
        const_cast<TLogMemo*>(this)->ShowPendingEnd();
}

QString TLogMemo::Text() const
{
    if (LineCount() == 0)
        return QString();
    QString text;
    const Pos last = LastPos();
    // Room for the stored text plus one unit per line, since a CR LF may take the place of a
    // one-unit break.
    text.reserve(m_text.size() + LineCount());
    for (qsizetype i = 0; i <= last.line; ++i) {
        if (i > 0)
            text.append(u"\r\n");
        text.append(LineView(i));
    }
    return text;
}

// --- caret and selection -------------------------------------------------

TLogMemo::Pos TLogMemo::LastPos() const
{
    if (LineCount() == 0)
        return Pos();
    return Pos{LineCount() - 1, LineView(LineCount() - 1).size()};
}

TLogMemo::Pos TLogMemo::Clamped(Pos pos) const
{
    if (LineCount() == 0)
        return Pos();
    pos.line = std::clamp<qsizetype>(pos.line, 0, LineCount() - 1);
    // Out-of-range positions snap to the nearest valid one: on three lines ending with "abc", {5,
    // 99} becomes {2, 3}.
    pos.index = std::clamp<qsizetype>(pos.index, 0, LineView(pos.line).size());
    return pos;
}

QString TLogMemo::SelectedText() const
{
    // Positions compare by line, then index, so min and max order the selection whatever its
    // direction.
    const Pos from = std::min(m_anchor, m_caret);
    const Pos to = std::max(m_anchor, m_caret);
    if (from.line == to.line)
        return LineView(from.line).mid(from.index, to.index - from.index).toString();
    QString text;
    text.reserve(m_starts[size_t(to.line)] - m_starts[size_t(from.line)] + (to.line - from.line) + to.index);
    text.append(LineView(from.line).mid(from.index));
    for (qsizetype i = from.line + 1; i < to.line; ++i) {
        text.append(u"\r\n");
        text.append(LineView(i));
    }
    text.append(u"\r\n");
    text.append(LineView(to.line).left(to.index));
    return text;
}

void TLogMemo::Select(Pos anchor, Pos caret)
{
    // The anchor is set first; MoveCaret with extend keeps it and clamps the caret on its own.
    m_anchor = Clamped(anchor);
    MoveCaret(caret, true);
}

void TLogMemo::SelectAll()
{
    Select(Pos(), LastPos());
}

void TLogMemo::CopyToClipboard() const
{
    if (HasSelection())
        services().clipboard->setText(SelectedText());
}

void TLogMemo::MoveCaret(Pos pos, bool extend, bool keepGoalColumn)
{
    m_caret = Clamped(pos);
    if (!extend)
        m_anchor = m_caret;
    if (!keepGoalColumn)
        m_goalColumn = -1;
    EnsureVisible(m_caret);
    viewport()->update();
}

// --- geometry ------------------------------------------------------------

void TLogMemo::UpdateMetrics()
{
    const QFontMetricsF fm(font());
    // At least one pixel either way, since positions and visible counts divide by these.
    m_charWidth = std::max<qreal>(fm.horizontalAdvance(u'M'), 1);
    m_lineHeight = std::max(int(std::ceil(fm.height())), 1);
    m_ascent = int(std::ceil(fm.ascent()));
}

int TLogMemo::VisibleLines() const
{
    return std::max(viewport()->height() / m_lineHeight, 1);
}

static int VisibleColumns(int width, qreal charWidth)
{
    // A narrow or empty viewport still counts as one column.
    return std::max(int(width / charWidth), 1);
}

void TLogMemo::UpdateScrollBars()
{
    const int lines = VisibleLines();
    QScrollBar* v = verticalScrollBar();
    // With 100 lines and 20 visible the range is 0 to 80, so the last line can sit at the bottom.
    v->setRange(0, ClampToInt(LineCount() - lines));
    v->setPageStep(lines);
    v->setSingleStep(1);

    const int columns = VisibleColumns(viewport()->width() - kMargin, m_charWidth);
    QScrollBar* h = horizontalScrollBar();
    // One column more than the widest line, so that a caret at its end shows.
    h->setRange(0, ClampToInt(qsizetype(m_maxColumns) + 1 - columns));
    h->setPageStep(columns);
    h->setSingleStep(1);
}

qsizetype TLogMemo::TopLine() const
{
    // While an end is pending, the scroll bar values are stale, so they are caught up before being
    // read.
    CatchUp();
    return verticalScrollBar()->value();
}

int TLogMemo::LeftColumn() const
{
    CatchUp();
    return horizontalScrollBar()->value();
}

TLogMemo::Pos TLogMemo::PosAt(QPoint point) const
{
    if (LineCount() == 0)
        return Pos();
    // Integer division rounds toward zero, so a point just above the viewport would read as the
    // top row; it is taken as the row above instead.
    const qsizetype row = point.y() < 0 ? -1 : point.y() / m_lineHeight;
    const qsizetype line = std::clamp<qsizetype>(TopLine() + row, 0, LineCount() - 1);
    // Fractional on purpose: with character width 8, x = 14 lies 1.5 columns past the left column,
    // which IndexAtColumn rounds to a boundary.
    const qreal column = LeftColumn() + (point.x() - kMargin) / m_charWidth;
    return Pos{line, IndexAtColumn(LineView(line), column)};
}

QPoint TLogMemo::PointOf(Pos pos) const
{
    const qsizetype column = ColumnOf(LineView(pos.line), pos.index);
    return QPoint(kMargin + int(std::lround((column - LeftColumn()) * m_charWidth)),
                  int((pos.line - TopLine()) * m_lineHeight));
}

void TLogMemo::EnsureVisible(Pos pos)
{
    CatchUp();
    QScrollBar* v = verticalScrollBar();
    const int lines = VisibleLines();
    if (pos.line < v->value())
        v->setValue(ClampToInt(pos.line));
    else if (pos.line >= v->value() + lines)
        v->setValue(ClampToInt(pos.line - lines + 1));

    QScrollBar* h = horizontalScrollBar();
    const int columns = VisibleColumns(viewport()->width() - kMargin, m_charWidth);
    const qsizetype column = ColumnOf(LineView(pos.line), pos.index);
    if (column < h->value())
        h->setValue(ClampToInt(column));
    else if (column >= h->value() + columns)
        h->setValue(ClampToInt(column - columns + 1));
}

// --- events --------------------------------------------------------------

void TLogMemo::paintEvent(QPaintEvent*)
{
    CatchUp();
    QPainter p(viewport());
    p.setFont(font());
    const QPalette& pal = palette();
    const qsizetype top = TopLine();
    const qsizetype left = LeftColumn();
    // One row more than whole rows fit, so a partly visible last row is painted too.
    const qsizetype end = std::min(LineCount(), top + viewport()->height() / m_lineHeight + 1);
    // Two spare columns cover cells cut at the right edge.
    const qsizetype columns = VisibleColumns(viewport()->width(), m_charWidth) + 2;
    const Pos from = std::min(m_anchor, m_caret);
    const Pos to = std::max(m_anchor, m_caret);
    const int width = viewport()->width();

    for (qsizetype i = top; i < end; ++i) {
        const int y = int((i - top) * m_lineHeight);
        const QStringView line = LineView(i);
        const QString shown = ShownPart(line, left, columns);
        const QPointF baseline(kMargin, y + m_ascent);
        p.setPen(pal.color(QPalette::Text));
        p.drawText(baseline, shown);

        if (from == to || i < from.line || i > to.line)
            continue;
        const qsizetype first = i == from.line ? ColumnOf(line, from.index) : 0;
        // A selected line break shows as one selected cell after the line.
        const qsizetype last = i == to.line ? ColumnOf(line, to.index) : ColumnOf(line, line.size()) + 1;
        // The band starts no further left than the text margin and ends no further right than the
        // viewport.
        const qreal x0 = kMargin + std::max<qreal>((first - left) * m_charWidth, 0);
        const qreal x1 = std::min<qreal>(kMargin + (last - left) * m_charWidth, width);
        if (x1 <= x0)
            continue;
        const QRectF band(x0, y, x1 - x0, m_lineHeight);
        p.fillRect(band, pal.color(QPalette::Highlight));
        // The same text is drawn again in the highlight colour, clipped to the band, so only
        // selected characters change colour.
        p.save();
        p.setClipRect(band);
        p.setPen(pal.color(QPalette::HighlightedText));
        p.drawText(baseline, shown);
        p.restore();
    }

    // A one-pixel caret, drawn only with focus and only on a painted row.
    if (hasFocus() && m_caret.line >= top && m_caret.line < end) {
        const QPoint at = PointOf(m_caret);
        p.fillRect(QRect(at.x(), at.y(), 1, m_lineHeight), pal.color(QPalette::Text));
    }
}

void TLogMemo::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new size changes how many lines and columns fit, so ranges are set before a pending end
    // scrolls by them.
    UpdateScrollBars();
    CatchUp();
}

void TLogMemo::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateMetrics();
        UpdateScrollBars();
        viewport()->update();
    }
}

// Painting reads the scroll values directly, so a scroll repaints everything instead of moving
// pixels.
void TLogMemo::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TLogMemo::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret is painted only with focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void TLogMemo::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TLogMemo::keyPressEvent(QKeyEvent* event)
{
    CatchUp();
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    Pos pos = m_caret;
    // Up, Down and the page keys keep the column the caret came from.
    auto vertical = [&](qsizetype lines) {
        if (m_goalColumn < 0)
            m_goalColumn = ClampToInt(ColumnOf(LineView(pos.line), pos.index));
        // The upper bound is at least 0, so an empty log cannot give std::clamp a bound below its
        // lower one.
        const qsizetype line = std::clamp<qsizetype>(pos.line + lines, 0, std::max<qsizetype>(LineCount() - 1, 0));
        MoveCaret(Pos{line, IndexAtColumn(LineView(line), m_goalColumn)}, extend, true);
    };
    switch (event->key()) {
    case Qt::Key_Left:
        // At a line's start Left wraps to the end of the line above; Right wraps the other way
        // below.
        if (pos.index > 0)
            --pos.index;
        else if (pos.line > 0)
            pos = Pos{pos.line - 1, LineView(pos.line - 1).size()};
        MoveCaret(pos, extend);
        return;
    case Qt::Key_Right:
        if (pos.index < LineView(pos.line).size())
            ++pos.index;
        else if (pos.line + 1 < LineCount())
            pos = Pos{pos.line + 1, 0};
        MoveCaret(pos, extend);
        return;
    case Qt::Key_Up:
        vertical(-1);
        return;
    case Qt::Key_Down:
        vertical(1);
        return;
    case Qt::Key_PageUp:
        // The view moves a page, clamped by the scroll bar, and the caret follows by the same
        // number of lines.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - VisibleLines());
        vertical(-VisibleLines());
        return;
    case Qt::Key_PageDown:
        verticalScrollBar()->setValue(verticalScrollBar()->value() + VisibleLines());
        vertical(VisibleLines());
        return;
    case Qt::Key_Home:
        // Ctrl takes Home and End to the whole text's start and end instead of the line's.
        MoveCaret(ctrl ? Pos() : Pos{pos.line, 0}, extend);
        return;
    case Qt::Key_End:
        MoveCaret(ctrl ? LastPos() : Pos{pos.line, LineView(pos.line).size()}, extend);
        return;
    default:
        // Other keys, Enter among them, go to the base class.
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TLogMemo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Shift extends the selection from the current anchor instead of starting a new one.
    MoveCaret(PosAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void TLogMemo::mouseMoveEvent(QMouseEvent* event)
{
    // Moves without the left button held are no drag and change nothing.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    CatchUp();
    // Dragging past an edge scrolls that way, one step per move.
    const QPoint at = event->position().toPoint();
    const QRect area = viewport()->rect();
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    if (at.y() < area.top())
        v->setValue(v->value() - 1);
    else if (at.y() > area.bottom())
        v->setValue(v->value() + 1);
    if (at.x() < area.left())
        h->setValue(h->value() - 1);
    else if (at.x() > area.right())
        h->setValue(h->value() + 1);
    // Past the bottom the caret goes to the last whole line shown, the one just scrolled in.
    const QPoint inside(std::clamp(at.x(), 0, area.right()),
                        std::clamp(at.y(), 0, VisibleLines() * m_lineHeight - 1));
    MoveCaret(PosAt(inside), true);
}

void TLogMemo::mouseReleaseEvent(QMouseEvent* event)
{
    // The selection is complete with the last move; the release only ends the drag.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void TLogMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Pos at = PosAt(event->position().toPoint());
    const QStringView line = LineView(at.line);
    qsizetype first = at.index;
    qsizetype last = at.index;
    // A word is letters, digits and underscores on both sides of the click; between two non-word
    // characters the selection stays empty.
    while (first > 0 && IsWordChar(line[first - 1]))
        --first;
    while (last < line.size() && IsWordChar(line[last]))
        ++last;
    Select(Pos{at.line, first}, Pos{at.line, last});
}

QMenu* TLogMemo::CreateContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QAction* copy = menu->addAction(QStringLiteral("Kopieren"), this, &TLogMemo::CopyToClipboard);
    copy->setShortcut(QKeySequence::Copy);
    // Enabled states are taken now, so a menu kept after the selection changes shows old states.
    copy->setEnabled(HasSelection());
    QAction* all = menu->addAction(QStringLiteral("Alles markieren"), this, &TLogMemo::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(LineCount() > 0);
    return menu;
}

void TLogMemo::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateContextMenu(this);
    // exec blocks until the menu closes, so deleting it right after is the end of its use.
    menu->exec(event->globalPos());
    delete menu;
}

} // namespace platform
