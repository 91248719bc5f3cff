/*
 * Tests TornMemo, a plain-text view that builds tabular output. SetColumns takes
 * semicolon-separated widths and alignments, and each AddRow or AddRuler appends one padded text
 * line to the view plus matching entries in HTMLLines and RinselLines. The popup menu has two
 * entries on every machine and three more when kel_tools recognises a developer machine;
 * setDeveloperMachine fakes that per test by creating or removing a marker file in a temporary
 * directory. Clipboard writes and beeps land in CapturingServices, so menu actions can be checked
 * without a real clipboard. Further tests cover defaults, Clear with NoClear, and how the font
 * follows a parent window unless set explicitly.
 */
#include "controls/browse/orn7_Memo.h"

#include "CapturingServices.h"
#include "TestFiles.h"
#include "lib/gui/kel_tools.h"
#include "platform/CommandLine.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Menu item texts in order, so a test can compare the whole menu at once.
QStringList captions(const QMenu* menu)
{
    QStringList result;
    for (const QAction* a : menu->actions())
        result.append(a->text());
    return result;
}

// Finds an action by its exact caption and returns nullptr when no item has it.
QAction* item(const TornMemo& memo, const QString& caption)
{
    for (QAction* a : memo.PopupMenu()->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

} // namespace

class tst_orn7_Memo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newMemo();
    void menuOnOrdinaryMachine();
    void menuOnDeveloperMachine();
    void selectAll();
    void copyAll_data();
    void copyAll();
    void sortLines();
    void copyHiddenLines();
    void clear_data();
    void clear();
    void setColumns_data();
    void setColumns();
    void addRow();
    void addRowFillsAndCuts();
    void fontFollowsWindow();

private:
    void setDeveloperMachine(bool on);
    // Per-test temporary directory for the fake developer marker and log drive; recreated in init
    // so no marker file carries over from one test to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Collects the clipboard text and beep counts the memo produces; made fresh in init so each
    // test's counts are its own.
    std::unique_ptr<CapturingServices> m_cap;
};

void tst_orn7_Memo::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_cap = std::make_unique<CapturingServices>();
    setDeveloperMachine(false);
}

void tst_orn7_Memo::cleanup()
{
    // Resets the global settings that setDeveloperMachine changed before the directory they point
    // into is removed.
    kel_tools::SetzeEntwicklerMarkerVerzeichnis(QString());
    kel_tools::SetzeLogLaufwerk(QString());
    platform::SetCommandLine({});
    m_cap.reset();
    m_dir.reset();
}

void tst_orn7_Memo::setDeveloperMachine(bool on)
{
    // The test toggles the developer check by whether __PROGBUILD.cpp exists in this directory.
    const QString marker = m_dir->filePath(QStringLiteral("marker"));
    QVERIFY(QDir().mkpath(marker));
    const QString file = marker + QStringLiteral("/__PROGBUILD.cpp");
    if (on)
        writeBytes(file, QByteArray());
    else
        QFile::remove(file);
    kel_tools::SetzeEntwicklerMarkerVerzeichnis(marker);
    kel_tools::SetzeLogLaufwerk(m_dir->filePath(QStringLiteral("T")));
    platform::SetCommandLine({QStringLiteral("tst_orn7_Memo")});
    // Initialize re-reads the settings, and the QCOMPARE after it proves the faked state took
    // effect before any memo is built.
    kel_tools::Initialize();
    QCOMPARE(kel_tools::IstEntwicklerRechner(), on);
}

void tst_orn7_Memo::newMemo()
{
    TornMemo memo;
    QCOMPARE(memo.ColumnCount(), 2);
    // The default 80 is not what SetColumns computes for the same 40;20; description (62, see
    // setColumns_data).
    QCOMPARE(memo.LineWidth(), 80);
    QCOMPARE(memo.ColumnWidths(), QStringLiteral("40;20;"));
    QCOMPARE(memo.ColumnAlignments(), QStringLiteral("L;R;"));
    QCOMPARE(memo.FillText(), QStringLiteral("*"));
    QVERIFY(!memo.NoClear());
    QCOMPARE(memo.lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo.font().family(), QStringLiteral("Courier New"));
    QCOMPARE(memo.font().pointSize(), 10);
    QVERIFY(memo.HTMLLines.isEmpty() && memo.RinselLines.isEmpty());
}

void tst_orn7_Memo::menuOnOrdinaryMachine()
{
    TornMemo memo;
    QCOMPARE(captions(memo.PopupMenu()),
             (QStringList{QStringLiteral("Alles Markieren"), QStringLiteral("Alles ins Clipboard")}));
    // Only the select-all item carries a shortcut, Ctrl+A.
    QCOMPARE(item(memo, QStringLiteral("Alles Markieren"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    QVERIFY(item(memo, QStringLiteral("Alles ins Clipboard"))->shortcut().isEmpty());
}

void tst_orn7_Memo::menuOnDeveloperMachine()
{
    setDeveloperMachine(true);
    TornMemo memo;
    QCOMPARE(captions(memo.PopupMenu()),
             (QStringList{QStringLiteral("Alles Markieren"), QStringLiteral("Alles ins Clipboard"),
                          QStringLiteral("Zeilen Sortieren"), QStringLiteral("Alles im HTML-Format ins Clipboard"),
                          QStringLiteral("Alles im Rinsel-Format ins Clipboard")}));
    // Decided once, when the memo is built.
    setDeveloperMachine(false);
    QCOMPARE(memo.PopupMenu()->actions().size(), 5);
}

void tst_orn7_Memo::selectAll()
{
    TornMemo memo;
    memo.SetLines({QStringLiteral("eins"), QStringLiteral("zwei")});
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
    // QTextCursor::selectedText separates paragraphs with U+2029, not with a newline.
    QCOMPARE(memo.textCursor().selectedText(), QStringLiteral("eins\u2029zwei"));

    // Clears the selection so the menu item has to make it again.
    QTextCursor none = memo.textCursor();
    none.clearSelection();
    memo.setTextCursor(none);
    item(memo, QStringLiteral("Alles Markieren"))->trigger();
    QCOMPARE(memo.textCursor().selectedText(), QStringLiteral("eins\u2029zwei"));
}

void tst_orn7_Memo::copyAll_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("clipboard");
    // An empty memo copies an empty string over whatever was on the clipboard.
    QTest::newRow("empty memo") << QStringList() << QString();
    QTest::newRow("lines joined by CR LF") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                           << QStringLiteral("a\r\nb");
}

void tst_orn7_Memo::copyAll()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, clipboard);
    TornMemo memo;
    memo.SetLines(lines);
    // A prior value, so an empty result proves the copy overwrote it.
    m_cap->clipboardText = QStringLiteral("vorher");
    item(memo, QStringLiteral("Alles ins Clipboard"))->trigger();
    QCOMPARE(m_cap->clipboardText, clipboard);
    // Each copy through this item is expected to beep exactly once.
    QCOMPARE(m_cap->beeps, 1);
}

void tst_orn7_Memo::sortLines()
{
    setDeveloperMachine(true);
    TornMemo memo;
    memo.SetLines({QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("B1")});
    item(memo, QStringLiteral("Zeilen Sortieren"))->trigger();
    const QStringList sorted = memo.Lines();
    QCOMPARE(sorted.size(), 4);
    // The two lines A and a may come in either order, so only their lower-cased join is checked;
    // the sort ignores case, and b comes before B1.
    QCOMPARE(QStringList(sorted.mid(0, 2)).join(QString()).toLower(), QStringLiteral("aa"));
    QCOMPARE(sorted.at(2), QStringLiteral("b"));
    QCOMPARE(sorted.at(3), QStringLiteral("B1"));
}

void tst_orn7_Memo::copyHiddenLines()
{
    setDeveloperMachine(true);
    TornMemo memo;
    m_cap->clipboardText = QStringLiteral("vorher");
    item(memo, QStringLiteral("Alles im HTML-Format ins Clipboard"))->trigger();
    // With no rows, the HTML item copies an empty string, not an empty table.
    QCOMPARE(m_cap->clipboardText, QString());

    memo.SetColumns(QStringLiteral("3;"), QStringLiteral("L;"));
    memo.AddRow({QStringLiteral("x")});
    item(memo, QStringLiteral("Alles im HTML-Format ins Clipboard"))->trigger();
    // Every hidden line, the last included, ends in CR LF, whereas the plain copy only puts CR LF
    // between lines.
    QCOMPARE(m_cap->clipboardText, QStringLiteral("<table>\r\n<tr><td>x</td></tr>\r\n</table>\r\n"));
    item(memo, QStringLiteral("Alles im Rinsel-Format ins Clipboard"))->trigger();
    QCOMPARE(m_cap->clipboardText, QStringLiteral("x\r\n"));
    // Unlike the plain copy, the developer copies do not beep.
    QCOMPARE(m_cap->beeps, 0);
}

void tst_orn7_Memo::clear_data()
{
    QTest::addColumn<bool>("noClear");
    QTest::newRow("clears") << false;
    QTest::newRow("NoClear keeps all") << true;
}

void tst_orn7_Memo::clear()
{
    QFETCH(bool, noClear);
    TornMemo memo;
    memo.AddRow({QStringLiteral("a"), QStringLiteral("1")});
    const QStringList text = memo.Lines();
    const QStringList html = memo.HTMLLines;
    const QStringList rinsel = memo.RinselLines;
    QVERIFY(!text.isEmpty() && !html.isEmpty() && !rinsel.isEmpty());
    // The same row exists before either setting; with NoClear on, Clear leaves all three
    // renderings untouched.
    memo.SetNoClear(noClear);
    memo.Clear();
    QCOMPARE(memo.Lines(), noClear ? text : QStringList());
    QCOMPARE(memo.HTMLLines, noClear ? html : QStringList());
    QCOMPARE(memo.RinselLines, noClear ? rinsel : QStringList());
}

void tst_orn7_Memo::setColumns_data()
{
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QString>("alignments");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("lineWidth");
    // Line width is the sum of each column's width plus one: 10+1 and 20+1 give 32. A width that
    // is invalid, like x, or missing, as in the third row, counts as 20. The column count is the
    // larger of the two lists, so one width and three alignments give 3 columns and 6+21+21.
    QTest::newRow("invalid width counts 20") << "10;x;" << "L;" << 2 << 32;
    QTest::newRow("initial description") << "40;20;" << "L;R;" << 2 << 62;
    QTest::newRow("more alignments than widths") << "5;" << "L;R;R;" << 3 << 6 + 21 + 21;
    // Empty descriptions give no columns and a line width of zero.
    QTest::newRow("nothing") << "" << "" << 0 << 0;
}

void tst_orn7_Memo::setColumns()
{
    QFETCH(QString, widths);
    QFETCH(QString, alignments);
    QFETCH(int, columns);
    QFETCH(int, lineWidth);
    TornMemo memo;
    memo.SetColumns(widths, alignments);
    // Both descriptions are kept exactly as given.
    QCOMPARE(memo.ColumnWidths(), widths);
    QCOMPARE(memo.ColumnAlignments(), alignments);
    QCOMPARE(memo.ColumnCount(), columns);
    QCOMPARE(memo.LineWidth(), lineWidth);
}

void tst_orn7_Memo::addRow()
{
    TornMemo memo;
    // Columns of 6, 5 and 4 characters with one blank between them.
    memo.SetColumns(QStringLiteral("6;5;4;"), QStringLiteral("L;R;L;"));
    memo.AddRow({QStringLiteral("Kasse"), QStringLiteral("12,50"), QStringLiteral("ok")});
    memo.AddRuler();
    // A missing value is empty; values beyond the columns are left out.
    memo.AddRow({QStringLiteral("<&>"), QStringLiteral("3")});
    memo.AddRow({QStringLiteral("a\tb"), QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("zu viel")});
    // Values are padded to their column and aligned: "Kasse" fills 6, "12,50" is right-aligned in
    // 5. Trailing blanks are dropped, so an empty last column leaves nothing. The ruler repeats
    // FillText over 6+1+5+1+4 = 17 characters.
    QCOMPARE(memo.Lines(), (QStringList{
        QStringLiteral("Kasse  12,50 ok"),
        QStringLiteral("*****************"),
        QStringLiteral("<&>        3"),
        QStringLiteral("a\tb        1 x"),
    }));
    // In HTML the ruler becomes one row spanning all columns, text is escaped, right-aligned cells
    // say so, and a missing value gives an empty cell.
    QCOMPARE(memo.HTMLLines, (QStringList{
        QStringLiteral("<table>"),
        QStringLiteral("<tr><td>Kasse</td><td align=\"right\">12,50</td><td>ok</td></tr>"),
        QStringLiteral("<tr><td colspan=\"3\"><hr></td></tr>"),
        QStringLiteral("<tr><td>&lt;&amp;&gt;</td><td align=\"right\">3</td><td></td></tr>"),
        QStringLiteral("<tr><td>a\tb</td><td align=\"right\">1</td><td>x</td></tr>"),
        QStringLiteral("</table>"),
    }));
    // The Rinsel rendering has no ruler line, joins values with tabs, keeps an empty field for a
    // missing value and turns a tab inside a value into a blank.
    QCOMPARE(memo.RinselLines, (QStringList{
        QStringLiteral("Kasse\t12,50\tok"),
        QStringLiteral("<&>\t3\t"),
        QStringLiteral("a b\t1\tx"),
    }));
}

void tst_orn7_Memo::addRowFillsAndCuts()
{
    TornMemo memo;
    memo.SetColumns(QStringLiteral("3;4;"), QStringLiteral("L;R;"));
    // FillText supplies the ruler character and, as below, the filler for a number that does not
    // fit.
    memo.SetFillText(QStringLiteral("#"));
    // Both values overflow: 10 characters into a column of 3, and 5 digits into a column of 4.
    memo.AddRow({QStringLiteral("Textspalte"), QStringLiteral("12345")});
    // The text keeps its beginning; the number becomes fill characters, the
    // other renderings keep both whole.
    QCOMPARE(memo.Lines(), QStringList{QStringLiteral("Tex ####")});
    QCOMPARE(memo.RinselLines, QStringList{QStringLiteral("Textspalte\t12345")});
}

void tst_orn7_Memo::fontFollowsWindow()
{
    QWidget window;
    QFont windowFont(QStringLiteral("DejaVu Sans"), 13);
    window.setFont(windowFont);

    auto* placed = new TornMemo;
    // Unparented, the memo keeps its own default font.
    QCOMPARE(placed->font().family(), QStringLiteral("Courier New"));
    placed->setParent(&window);
    // Placing it in the window replaces that default with the window's font, both family and size.
    QCOMPARE(placed->font().family(), windowFont.family());
    QCOMPARE(placed->font().pointSize(), 13);

    auto* built = new TornMemo(&window);
    QCOMPARE(built->font().pointSize(), 13);

    auto* own = new TornMemo;
    own->setFont(QFont(QStringLiteral("Monospace"), 9));
    own->setParent(&window);
    // A font set before placing survives the reparenting.
    QCOMPARE(own->font().pointSize(), 9);

    // A font assigned after placing holds too.
    built->setFont(QFont(QStringLiteral("Monospace"), 8));
    window.setFont(QFont(QStringLiteral("DejaVu Sans"), 15));
    QCOMPARE(built->font().pointSize(), 8);
    // placed never got a font of its own, so it also follows the window's later change.
    QCOMPARE(placed->font().pointSize(), 15);
}

QTEST_MAIN(tst_orn7_Memo)
#include "tst_orn7_Memo.moc"
