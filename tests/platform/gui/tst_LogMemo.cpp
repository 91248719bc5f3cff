/*
 * Tests TLogMemo, a line-based text view, through loading and appending text, selecting with
 * keyboard and mouse, copying, and scrolling, including a text of a million lines. The helpers in
 * the anonymous namespace read the lines back, turn a Pos into a viewport point, show the memo at
 * a fixed size and find a context menu action by its text. Tests that copy keep a
 * CapturingServices in scope and read the copied text from its clipboardText.
 */
#include "CapturingServices.h"
#include "platform/gui/LogMemo.h"
#include <QMenu>
#include <QScrollBar>
#include <QtTest>

using platform::TLogMemo;
using Pos = TLogMemo::Pos;

namespace {

QStringList LinesOf(const TLogMemo& memo)
{
    QStringList lines;
    for (qsizetype i = 0; i < memo.LineCount(); ++i)
        lines.append(memo.Line(i));
    return lines;
}

// A point inside the cell boundary before pos (just right of it, mid-line).
QPoint At(const TLogMemo& memo, Pos pos)
{
    return memo.PointOf(pos) + QPoint(1, memo.fontMetrics().height() / 2);
}

void Show(TLogMemo& memo)
{
    // The fixed size keeps VisibleLines, and the scroll positions computed from it, the same on
    // every run.
    memo.resize(420, 240);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
}

QAction* MenuAction(QMenu& menu, const QString& text)
{
    for (QAction* a : menu.actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

bool LastLineShown(const TLogMemo& memo)
{
    // Example: with 301 lines, TopLine 290 and 11 visible lines, last is 300 and 290 <= 300 < 301,
    // so the last line counts as shown.
    const qsizetype last = memo.LineCount() - 1;
    return memo.TopLine() <= last && last < memo.TopLine() + memo.VisibleLines();
}

} // namespace

class tst_LogMemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setTextSplitsLines_data();
    void setTextSplitsLines();
    void appendAfterSetText_data();
    void appendAfterSetText();
    void bulkAppendsMatchOneByOne();
    void selectAllAndCopy();
    void contextMenuCopiesSelection();
    void mouseDragCopiesRange_data();
    void mouseDragCopiesRange();
    void shiftClickExtends();
    void dragPastEdgeScrolls();
    void keyboardMovesCaret();
    void longLineScrollsSideways();
    void appendScrollsToEnd();
    void millionLinesScrollToEnd();
};

void tst_LogMemo::setTextSplitsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one line") << u"abc"_qs << QStringList{u"abc"_qs};
    QTest::newRow("CR LF") << u"a\r\nb"_qs << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("lone CR") << u"a\rb"_qs << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("lone LF") << u"a\nb"_qs << QStringList{u"a"_qs, u"b"_qs};
    // A break at the very end closes the last line instead of opening an empty one.
    QTest::newRow("trailing break") << u"a\r\n"_qs << QStringList{u"a"_qs};
    // The first break ends "a" and the second ends an empty line, which is kept.
    QTest::newRow("empty last line") << u"a\r\n\r\n"_qs << QStringList{u"a"_qs, QString()};
    QTest::newRow("break only") << u"\n"_qs << QStringList{QString()};
    // LF followed by CR counts as two breaks, unlike CR LF.
    QTest::newRow("LF then CR") << u"a\n\rb"_qs << QStringList{u"a"_qs, QString(), u"b"_qs};
    // A lone CR and then a CR LF pair leave one empty line between "a" and "b".
    QTest::newRow("CR then CR LF") << u"a\r\r\nb"_qs << QStringList{u"a"_qs, QString(), u"b"_qs};
    QTest::newRow("leading empty lines") << u"\r\n\nx"_qs << QStringList{QString(), QString(), u"x"_qs};
    QTest::newRow("tab and umlaut kept") << u"\tÄ = 1\r\nß"_qs << QStringList{u"\tÄ = 1"_qs, u"ß"_qs};
}

void tst_LogMemo::setTextSplitsLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    TLogMemo memo;
    // This line must disappear, because SetText replaces the text rather than adding to it.
    memo.AppendLine(u"replaced");
    memo.SetText(text);
    QCOMPARE(LinesOf(memo), lines);
    // Text() joins the lines with CR LF and adds no closing break.
    QCOMPARE(memo.Text(), lines.join(u"\r\n"));
    // Text() with a break after the last line comes back as the same lines
    // (without it, an empty last line would read as the text's closing break).
    TLogMemo again;
    again.SetText(memo.Text() + u"\r\n"_qs);
    // The empty case is skipped: "\r\n" alone reads back as one empty line, not as no lines.
    if (!lines.isEmpty())
        QCOMPARE(LinesOf(again), lines);
}

void tst_LogMemo::appendAfterSetText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("appended");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no break at end") << u"a"_qs << QStringList{u"b"_qs} << QStringList{u"a"_qs, u"b"_qs};
    // The closing break of the set text adds no empty line before the appended one.
    QTest::newRow("break at end") << u"a\r\n"_qs << QStringList{u"b"_qs} << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("lone CR at end") << u"a\r"_qs << QStringList{u"b"_qs} << QStringList{u"a"_qs, u"b"_qs};
    // The second LF ends an empty line, which stays in place before "b".
    QTest::newRow("empty last line") << u"a\n\n"_qs << QStringList{u"b"_qs}
                                     << QStringList{u"a"_qs, QString(), u"b"_qs};
    QTest::newRow("into empty") << QString() << QStringList{u"x"_qs} << QStringList{u"x"_qs};
    QTest::newRow("empty lines") << u"a"_qs << QStringList{QString(), QString(), u"c"_qs}
                                 << QStringList{u"a"_qs, QString(), QString(), u"c"_qs};
    // Breaks inside an appended line split it into separate lines.
    QTest::newRow("line holding breaks") << u"a"_qs << QStringList{u"b\r\nc"_qs, u"d"_qs}
                                         << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs};
}

void tst_LogMemo::appendAfterSetText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, appended);
    QFETCH(QStringList, lines);
    TLogMemo memo;
    memo.SetText(text);
    for (const QString& line : appended)
        memo.AppendLine(line);
    QCOMPARE(LinesOf(memo), lines);
    QCOMPARE(memo.Text(), lines.join(u"\r\n"));
}

void tst_LogMemo::bulkAppendsMatchOneByOne()
{
    QStringList lines;
    for (int i = 0; i < 500; ++i)
        lines.append(i % 7 == 0 ? QString() : u"Zeile %1\tmit Tab"_qs.arg(i));
    TLogMemo single, list, text, bracketed;
    single.SetText(u"Anfang"_qs);
    list.SetText(u"Anfang"_qs);
    text.SetText(u"Anfang"_qs);
    bracketed.SetText(u"Anfang"_qs);
    for (const QString& line : lines)
        single.AppendLine(line);
    list.AppendLines(lines);
    // The closing CR LF ends the last line without adding an empty one, so this matches the other
    // three ways.
    text.AppendText(QString(lines.join(u"\r\n") + u"\r\n"_qs));
    bracketed.BeginUpdate();
    for (const QString& line : lines)
        bracketed.AppendLine(line);
    bracketed.EndUpdate();

    const QString expected = u"Anfang\r\n"_qs + lines.join(u"\r\n");
    QCOMPARE(single.Text(), expected);
    QCOMPARE(list.Text(), expected);
    QCOMPARE(text.Text(), expected);
    QCOMPARE(bracketed.Text(), expected);
    // Appends batched between BeginUpdate and EndUpdate must leave the view and the caret where
    // single appends leave them.
    QCOMPARE(bracketed.TopLine(), single.TopLine());
    QCOMPARE(bracketed.CaretPos(), single.CaretPos());
}

void tst_LogMemo::selectAllAndCopy()
{
    CapturingServices services;
    TLogMemo memo;
    Show(memo);
    memo.SetText(u"erste Zeile\nzweite Zeile\r\n\r\nvierte\r\n"_qs);
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(services.clipboardText, QString());   // nothing selected, nothing copied

    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    // The copy uses CR LF even for the lone LF and drops the closing break, the same as Text().
    QCOMPARE(services.clipboardText, u"erste Zeile\r\nzweite Zeile\r\n\r\nvierte"_qs);
    QCOMPARE(services.clipboardText, memo.Text());
}

void tst_LogMemo::contextMenuCopiesSelection()
{
    CapturingServices services;
    TLogMemo memo;
    memo.SetText(u"eins\r\nzwei"_qs);
    {
        // The menu is held in a unique_ptr, so the test deletes it. It is destroyed at the end of
        // the block, before the second menu is built.
        std::unique_ptr<QMenu> menu(memo.CreateContextMenu());
        QAction* copy = MenuAction(*menu, u"Kopieren"_qs);
        QVERIFY(copy);
        // Copy is disabled while nothing is selected.
        QVERIFY(!copy->isEnabled());
        QAction* all = MenuAction(*menu, u"Alles markieren"_qs);
        QVERIFY(all);
        all->trigger();
    }
    // A fresh menu is built to see Copy enabled after Select All.
    std::unique_ptr<QMenu> menu(memo.CreateContextMenu());
    QAction* copy = MenuAction(*menu, u"Kopieren"_qs);
    QVERIFY(copy->isEnabled());
    copy->trigger();
    QCOMPARE(services.clipboardText, u"eins\r\nzwei"_qs);
}

void tst_LogMemo::mouseDragCopiesRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Pos>("from");
    QTest::addColumn<Pos>("to");
    QTest::addColumn<QString>("copied");
    const QString three = u"alpha beta\r\ngamma delta\r\nepsilon"_qs;
    QTest::newRow("across two lines") << three << Pos{0, 6} << Pos{1, 5} << u"beta\r\ngamma"_qs;
    // The reverse drag copies the same text, because the range is ordered whatever the drag
    // direction.
    QTest::newRow("upwards") << three << Pos{1, 5} << Pos{0, 6} << u"beta\r\ngamma"_qs;
    // Column 10 is the end of "alpha beta", so the copy starts with the break.
    QTest::newRow("over a whole line") << three << Pos{0, 10} << Pos{2, 3} << u"\r\ngamma delta\r\neps"_qs;
    // Column 1 lies just after the tab, so the hit test has to allow for the tab's width.
    QTest::newRow("after a tab") << u"\tx = 1\ny"_qs << Pos{0, 1} << Pos{0, 2} << u"x"_qs;
    // The empty middle line adds only its break.
    QTest::newRow("empty line between") << u"a\n\nb"_qs << Pos{0, 0} << Pos{2, 1} << u"a\r\n\r\nb"_qs;
}

void tst_LogMemo::mouseDragCopiesRange()
{
    QFETCH(QString, text);
    QFETCH(Pos, from);
    QFETCH(Pos, to);
    QFETCH(QString, copied);
    CapturingServices services;
    TLogMemo memo;
    Show(memo);
    memo.SetText(text);
    QWidget* view = memo.viewport();
    QTest::mousePress(view, Qt::LeftButton, {}, At(memo, from));
    QTest::mouseMove(view, At(memo, to));
    QTest::mouseRelease(view, Qt::LeftButton, {}, At(memo, to));
    // The caret ends at the release point, not at the press point.
    QCOMPARE(memo.CaretPos(), to);
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(services.clipboardText, copied);
}

void tst_LogMemo::shiftClickExtends()
{
    CapturingServices services;
    TLogMemo memo;
    Show(memo);
    memo.SetText(u"alpha beta\r\ngamma delta\r\nepsilon"_qs);
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, At(memo, Pos{0, 2}));
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, Qt::ShiftModifier, At(memo, Pos{2, 3}));
    QCOMPARE(memo.SelectedText(), u"pha beta\r\ngamma delta\r\neps"_qs);
    // A double click at column 8 of "gamma delta" selects the word under it.
    QTest::mouseDClick(memo.viewport(), Qt::LeftButton, {}, At(memo, Pos{1, 8}));
    QCOMPARE(memo.SelectedText(), u"delta"_qs);
}

void tst_LogMemo::dragPastEdgeScrolls()
{
    TLogMemo memo;
    Show(memo);
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines.append(u"Zeile %1"_qs.arg(i));
    memo.SetText(lines.join(u"\n"));
    QWidget* view = memo.viewport();
    // A point 20 pixels below the viewport. Each move there with the button held is expected to
    // scroll by one line.
    const QPoint below(10, view->height() + 20);
    QTest::mousePress(view, Qt::LeftButton, {}, At(memo, Pos{0, 0}));
    for (int i = 0; i < 5; ++i)
        QTest::mouseMove(view, below);
    QTest::mouseRelease(view, Qt::LeftButton, {}, below);
    // Five moves give TopLine 5, and the caret sits on the last visible line, at 5 + VisibleLines
    // - 1.
    QCOMPARE(memo.TopLine(), qsizetype(5));
    QCOMPARE(memo.CaretPos().line, qsizetype(4 + memo.VisibleLines()));
    QVERIFY(memo.SelectedText().startsWith(u"Zeile 0\r\nZeile 1\r\n"_qs));
}

void tst_LogMemo::keyboardMovesCaret()
{
    TLogMemo memo;
    Show(memo);
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines.append(u"Zeile %1"_qs.arg(i));
    // "kurz" has 4 characters, fewer than the 7 of "Zeile N" for single-digit N.
    lines[3] = u"kurz"_qs;
    memo.SetText(lines.join(u"\n"));
    QCOMPARE(memo.CaretPos(), (Pos{0, 0}));

    QTest::keyClick(&memo, Qt::Key_End);
    // End on "Zeile 0" puts the caret at column 7.
    QCOMPARE(memo.CaretPos(), (Pos{0, 7}));
    QTest::keyClick(&memo, Qt::Key_Down);
    QTest::keyClick(&memo, Qt::Key_Down);
    QTest::keyClick(&memo, Qt::Key_Down);
    QCOMPARE(memo.CaretPos(), (Pos{3, 4}));   // the short line holds the caret at its end
    QTest::keyClick(&memo, Qt::Key_Down);
    QCOMPARE(memo.CaretPos(), (Pos{4, 7}));   // and the column comes back after it
    QTest::keyClick(&memo, Qt::Key_Right);
    // Right at the end of a line moves to the start of the next line.
    QCOMPARE(memo.CaretPos(), (Pos{5, 0}));
    QTest::keyClick(&memo, Qt::Key_Left);
    QCOMPARE(memo.CaretPos(), (Pos{4, 7}));
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(memo.SelectedText(), u"Zeile 4"_qs);

    QTest::keyClick(&memo, Qt::Key_PageDown);
    // PageDown moves down by VisibleLines and drops the selection.
    QCOMPARE(memo.CaretPos().line, qsizetype(4 + memo.VisibleLines()));
    QVERIFY(!memo.HasSelection());
    QTest::keyClick(&memo, Qt::Key_PageUp);
    QCOMPARE(memo.CaretPos().line, qsizetype(4));

    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End lands at column 9 of "Zeile 199", the last line.
    QCOMPARE(memo.CaretPos(), (Pos{199, 9}));
    QVERIFY(LastLineShown(memo));
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(memo.CaretPos(), (Pos{0, 0}));
    QCOMPARE(memo.TopLine(), qsizetype(0));
    // The selection from the end back to 0,0 covers the whole text.
    QCOMPARE(memo.SelectedText(), memo.Text());
}

void tst_LogMemo::longLineScrollsSideways()
{
    TLogMemo memo;
    Show(memo);
    // A tab, 300 x and "!" make 302 characters, so End puts the caret far past the 420-pixel
    // width.
    memo.SetText(u"\t"_qs + QString(300, u'x') + u"!\r\nkurz"_qs);
    QTest::keyClick(&memo, Qt::Key_End);
    QCOMPARE(memo.CaretPos(), (Pos{0, 302}));
    // A LeftColumn above zero means the view scrolled sideways to reach the caret.
    QVERIFY(memo.LeftColumn() > 0);
    const int x = memo.PointOf(memo.CaretPos()).x();
    // The caret's x position must fall inside the viewport after that scroll.
    QVERIFY(x >= 0 && x < memo.viewport()->width());
    // The character left of the caret is the one shown there.
    QCOMPARE(memo.PosAt(At(memo, Pos{0, 301})), (Pos{0, 301}));
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ShiftModifier);
    // Returning to column 0 scrolls sideways all the way back.
    QCOMPARE(memo.LeftColumn(), 0);
    QCOMPARE(memo.SelectedText(), memo.Line(0));
}

void tst_LogMemo::appendScrollsToEnd()
{
    TLogMemo memo;
    Show(memo);
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines.append(u"Zeile %1 "_qs.arg(i) + QString(i % 50, u'-'));
    memo.SetText(lines.join(u"\r\n"));
    QCOMPARE(memo.TopLine(), qsizetype(0));   // a replaced text shows from its start

    // The view follows with the event loop, without being asked.
    memo.AppendLine(u"neu"_qs);
    // With 301 lines the end shows when the bar stands at 301 - VisibleLines. QTRY_COMPARE waits,
    // because that scroll arrives through the event loop.
    QTRY_COMPARE(memo.verticalScrollBar()->value(), 301 - memo.VisibleLines());
    QCOMPARE(memo.verticalScrollBar()->value(), memo.verticalScrollBar()->maximum());
    QVERIFY(LastLineShown(memo));
    // Hit testing still matches positions after the scroll.
    QCOMPARE(memo.PosAt(At(memo, Pos{300, 2})), (Pos{300, 2}));

    // The user looks further up; the next lines bring the end back.
    memo.verticalScrollBar()->setValue(10);
    memo.horizontalScrollBar()->setValue(5);
    // Appending brings the end back into view and resets the sideways scroll to 0.
    memo.AppendLines({u"a"_qs, u"b"_qs});
    memo.AppendLine(u"Verbunden mit "_qs + memo.Line(0));
    QVERIFY(LastLineShown(memo));
    QCOMPARE(memo.LeftColumn(), 0);
    QCOMPARE(memo.Line(memo.LineCount() - 2), u"b"_qs);
    QCOMPARE(memo.Line(memo.LineCount() - 1), u"Verbunden mit Zeile 0 "_qs);
}

void tst_LogMemo::millionLinesScrollToEnd()
{
    CapturingServices services;
    constexpr qsizetype count = 1'000'000;
    QString text;
    text.reserve(qsizetype(count) * 42);
    for (qsizetype i = 0; i < count; ++i) {
        // Zero-padded to 7 digits, so the last line reads "Zeile 0999999".
        text.append(u"Zeile "_qs + QString::number(i).rightJustified(7, u'0'));
        text.append(u"\r\n");
    }
    TLogMemo memo;
    Show(memo);
    memo.SetText(text);
    text.clear();
    // The closing CR LF ends the last line without adding one, so the count is exactly a million.
    QCOMPARE(memo.LineCount(), count);

    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(LastLineShown(memo));
    // Rendering the widget checks that painting works with the view at the end.
    QVERIFY(!memo.grab().isNull());
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    // Shift+Home from the end of the last line selects the whole line, which is then copied.
    QCOMPARE(services.clipboardText, u"Zeile 0999999"_qs);

    // A click on the last shown row lands in the last line.
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, At(memo, Pos{count - 1, 3}));
    QCOMPARE(memo.CaretPos(), (Pos{count - 1, 3}));

    memo.AppendText(u"nach dem Lauf\r\nEnde"_qs);
    // Two lines with no closing break add exactly two lines.
    QCOMPARE(memo.LineCount(), count + 2);
    QVERIFY(LastLineShown(memo));
    QCOMPARE(memo.Line(count), u"nach dem Lauf"_qs);
}

QTEST_MAIN(tst_LogMemo)
#include "tst_LogMemo.moc"
