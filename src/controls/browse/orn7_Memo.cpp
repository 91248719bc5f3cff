/*
 * Renders rows as fixed-width text in the editor and at the same time builds an HTML table and
 * tab-separated lines of the same values. SetColumns supplies the column count and widths that
 * AddRow and AddRuler read. Each menu action is built by AddMenuItem and calls its member handler
 * with the action as sender. m_settingFont marks the memo's own setFont calls, so changeEvent ends
 * m_parentFont only for fonts assigned from outside, and event() re-applies the window's font on a
 * parent change while m_parentFont still holds.
 */
#include "controls/browse/orn7_Memo.h"
#include "lib/gui/kel_tools.h"
#include "lib/orn7_str.h"
#include "platform/Services.h"
#include "platform/forms/Memo.h"
#include <QAction>
#include <QCollator>
#include <QContextMenuEvent>
#include <QMenu>
#include <algorithm>

using namespace orn7_str;

namespace {

const QString kHtmlTableStart = QStringLiteral("<table>");
const QString kHtmlTableEnd = QStringLiteral("</table>");

// A value as one field of a tab-separated line.
QString RinselField(QString value)
{
    // CR LF is replaced first so that a Windows line break becomes one blank, not two.
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar c : {QLatin1Char('\t'), QLatin1Char('\r'), QLatin1Char('\n')})
        value.replace(c, QLatin1Char(' '));
    return value;
}

} // namespace

TornMemo::TornMemo(QWidget* parent)
    : QPlainTextEdit(parent)
{
    // The setFont calls below are the memo's own, so changeEvent must not treat them as an
    // assigned font.
    m_settingFont = true;
    setFont(QFont(QStringLiteral("Courier New"), 10));
    // Placed on a window, the memo shows the window's font.
    m_parentFont = true;
    if (parentWidget())
        setFont(QFont());
    m_settingFont = false;
    m_fillText = QStringLiteral("*");
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // "40;20;" gives 2 columns and a line width of 41 + 21 = 62. The next line but one overwrites
    // this with 80, which holds until SetColumns runs again.
    SetColumns(QStringLiteral("40;20;"), QStringLiteral("L;R;"));
    m_menu = new QMenu(this);
    m_lineWidth = 80;
    QAction* selectAll = AddMenuItem(QStringLiteral("Alles Markieren"), &TornMemo::SelectAllClick);
    // Shown as "Strg+A" in the German menu; the editor itself answers the key.
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    selectAll->setShortcutContext(Qt::WidgetShortcut);
    AddMenuItem(QStringLiteral("Alles ins Clipboard"), &TornMemo::CopyAllClick);
    // Checked once, so the developer items are present or absent for the memo's whole life.
    if (kel_tools::IstEntwicklerRechner()) {
        AddMenuItem(QStringLiteral("Zeilen Sortieren"), &TornMemo::SortLinesClick);
        AddMenuItem(QStringLiteral("Alles im HTML-Format ins Clipboard"), &TornMemo::CopyHTMLClick);
        AddMenuItem(QStringLiteral("Alles im Rinsel-Format ins Clipboard"), &TornMemo::CopyRinselClick);
    }
    m_noClear = false;
}

TornMemo::~TornMemo() = default;

QAction* TornMemo::AddMenuItem(const QString& caption, void (TornMemo::*click)(QObject*))
{
    QAction* item = m_menu->addAction(caption);
    // The action is captured so the handler receives the menu item as its sender.
    connect(item, &QAction::triggered, this, [this, item, click] { (this->*click)(item); });
    return item;
}

QStringList TornMemo::Lines() const
{
    return platform::MemoLines(this);
}

void TornMemo::SetLines(const QStringList& lines)
{
    platform::SetMemoLines(this, lines);
}

void TornMemo::Clear()
{
    if (m_noClear)
        return;
    clear();
    HTMLLines.clear();
    RinselLines.clear();
}

void TornMemo::SetColumns(const QString& widths, const QString& alignments)
{
    m_widths = widths;
    m_alignments = alignments;
    // Example: widths "40;20;" with alignments "L;" gives 2 columns; the second column has an
    // empty alignment and so is left-aligned.
    m_columnCount = IntMax(CountSemicolons(widths), CountSemicolons(alignments));
    m_lineWidth = 0;
    for (int i = 0; i < m_columnCount; ++i)
        m_lineWidth += Width(i) + 1;
}

int TornMemo::Width(int column) const
{
    // A column past the end of the width list has an empty field, which is no integer and so gets
    // width 20.
    return ListFieldInt(m_widths, column, 20);
}

bool TornMemo::IsRight(int column) const
{
    // Blanks around the letter are ignored, and "r" counts as "R".
    return TrimSpaces(ListField(m_alignments, column)).compare(QLatin1String("R"), Qt::CaseInsensitive) == 0;
}

QChar TornMemo::FillChar() const
{
    return m_fillText.isEmpty() ? QLatin1Char(' ') : m_fillText.at(0);
}

void TornMemo::AddRow(const QStringList& values)
{
    QString text;
    QString html = QStringLiteral("<tr>");
    QStringList rinsel;
    for (int i = 0; i < m_columnCount; ++i) {
        // Past the end of values this is an empty string, so missing values become blank cells.
        const QString value = values.value(i);
        // A negative width yields an empty cell rather than a negative pad.
        const int width = qMax(0, Width(i));
        const bool right = IsRight(i);
        QString cell;
        // Example with width 5: "123" gives "123  " left or "  123" right; "123456" gives "12345"
        // left or "*****" right with the default fill text.
        if (value.size() <= width)
            cell = right ? value.rightJustified(width) : value.leftJustified(width);
        else
            cell = right ? RepeatChar(FillChar(), width) : value.left(width);
        if (i > 0)
            text += QLatin1Char(' ');
        text += cell;
        html += (right ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) + value.toHtmlEscaped()
            + QStringLiteral("</td>");
        rinsel.append(RinselField(value));
    }
    html += QStringLiteral("</tr>");
    // Trimming stops a short last column from leaving trailing blanks on the line.
    appendPlainText(TrimRightSpaces(text));
    if (HTMLLines.isEmpty())
        HTMLLines << kHtmlTableStart << kHtmlTableEnd;
    // Each row goes just before the closing "</table>" line, so rows stay in the order they were
    // added.
    HTMLLines.insert(HTMLLines.size() - 1, html);
    RinselLines.append(rinsel.join(QLatin1Char('\t')));
}

void TornMemo::AddRuler()
{
    // Width minus one: for 62, the ruler is 61 characters, which is 40 + 1 + 20, exactly a full
    // row with its inner separators.
    appendPlainText(RepeatChar(FillChar(), qMax(0, m_lineWidth - 1)));
    if (HTMLLines.isEmpty())
        HTMLLines << kHtmlTableStart << kHtmlTableEnd;
    HTMLLines.insert(HTMLLines.size() - 1,
                     QStringLiteral("<tr><td colspan=\"%1\"><hr></td></tr>").arg(qMax(1, m_columnCount)));
}

void TornMemo::SelectAllClick(QObject*)
{
    selectAll();
}

void TornMemo::CopyAllClick(QObject*)
{
    // Joined with CR LF like every other copy of the library, so the text
    // pastes alike into Windows and Linux programs.
    QString text = toPlainText();
    // toPlainText separates lines with LF only.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    kel_tools::TextInZwischenablage(text);
    platform::services().sound->beep();
}

void TornMemo::SortLinesClick(QObject*)
{
    QStringList lines = Lines();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps lines that the collator treats as equal in their existing order. The
    // collator uses the default locale.
    std::stable_sort(lines.begin(), lines.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    SetLines(lines);
}

void TornMemo::CopyHTMLClick(QObject*)
{
    kel_tools::ListeInZwischenablage(HTMLLines);
}

void TornMemo::CopyRinselClick(QObject*)
{
    kel_tools::ListeInZwischenablage(RinselLines);
}

void TornMemo::changeEvent(QEvent* event)
{
    // A font given to the memo itself ends its taking the window's font.
    if (event->type() == QEvent::FontChange && !m_settingFont && testAttribute(Qt::WA_SetFont))
        m_parentFont = false;
    QPlainTextEdit::changeEvent(event);
}

bool TornMemo::event(QEvent* event)
{
    // While following the window's font, a new parent's font is taken over again.
    if (event->type() == QEvent::ParentChange && m_parentFont && parentWidget()) {
        m_settingFont = true;
        setFont(QFont());
        m_settingFont = false;
    }
    return QPlainTextEdit::event(event);
}

void TornMemo::contextMenuEvent(QContextMenuEvent* event)
{
    // Replaces the editor's standard context menu with the memo's own menu.
    m_menu->exec(event->globalPos());
}
