// The data grid over a memory set, offscreen, with real keys and clicks.
#include "CapturingServices.h"
#include "platform/data/MemDataSet.h"
#include "platform/data/grid/DBGrid.h"
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// Builds a grid over a two-column memory set holding records 1..rows named "Satz n"; the grid is
// attached through src before ds.Open, shown, focused so that key clicks reach it, and waited on
// until exposed so that visualRect and grab work on real geometry.
struct Fixture {
    TMemDataSet ds;
    TDataSource src;
    // Members are destroyed in reverse order, so the grid goes before the source and the set it
    // reads.
    TDBGrid grid;

    explicit Fixture(int rows = 5)
    {
        ds.AddFieldDef(u"Nr"_s, TFieldType::ftInteger);
        ds.AddFieldDef(u"Name"_s, TFieldType::ftString);
        for (int i = 1; i <= rows; ++i)
            ds.AppendRow({i, u"Satz %1"_s.arg(i)});
        src.SetDataSet(&ds);
        grid.SetDataSource(&src);
        grid.resize(400, 300);
        ds.Open();
        grid.show();
        grid.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }

    // Centre of a cell in viewport coordinates, as mouseClick on the viewport expects; row and
    // column are 0-based model indexes, while RecNo counts from 1.
    QPoint cell(int row, int column) const
    {
        return grid.visualRect(grid.model()->index(row, column)).center();
    }
};

} // namespace

class tst_DBGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsRecordsAndFollowsTheSet()
    {
        Fixture f;
        QCOMPARE(f.grid.ColumnCount(), 2);
        QCOMPARE(f.grid.Column(1).Title, u"Name"_s);
        QCOMPARE(f.grid.model()->rowCount(), 5);
        QCOMPARE(f.grid.model()->index(2, 1).data().toString(), u"Satz 3"_s);
        // The set moves the grid ...
        f.ds.MoveBy(3);
        // MoveBy(3) from record 1 reaches record 4, which is model row 3.
        QCOMPARE(f.grid.currentIndex().row(), 3);
        // ... and a click or a key moves the set.
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.cell(1, 0));
        // Clicking model row 1 makes record 2 current.
        QCOMPARE(f.ds.RecNo(), qint64(2));
        QTest::keyClick(&f.grid, Qt::Key_Down);
        QCOMPARE(f.ds.RecNo(), qint64(3));
        QTest::keyClick(&f.grid, Qt::Key_End, Qt::ControlModifier);
        // Ctrl+End goes to the last record, 5, and sets Eof; Ctrl+Home then returns to the first
        // and sets Bof.
        QCOMPARE(f.ds.RecNo(), qint64(5));
        QVERIFY(f.ds.Eof());
        QTest::keyClick(&f.grid, Qt::Key_Home, Qt::ControlModifier);
        QVERIFY(f.ds.Bof());
        f.ds.Close();
        // Closing the set empties the model.
        QCOMPARE(f.grid.model()->rowCount(), 0);
    }

    void optionsAndIndicator()
    {
        Fixture f;
        f.grid.SetOptions(GridOption(dgIndicator));
        // With dgIndicator alone the title header is hidden, the indicator column is shown, and
        // without dgColumnResize the sections cannot be resized.
        QVERIFY(!f.grid.horizontalHeader()->isVisible());
        QVERIFY(f.grid.verticalHeader()->isVisible());
        QCOMPARE(f.grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        f.grid.SetOptions(GridOption(dgTitles) | GridOption(dgColumnResize));
        QVERIFY(f.grid.horizontalHeader()->isVisible());
        QVERIFY(!f.grid.verticalHeader()->isVisible());
        QCOMPARE(f.grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        // The indicator is the vertical header's text: a triangle for the current record while
        // browsing, "I" while editing, "*" on an inserted row, and empty on other rows.
        auto mark = [&](int row) { return f.grid.model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString(); };
        QCOMPARE(mark(0), u"\u25B6"_s);
        f.ds.Edit();
        QCOMPARE(mark(0), u"I"_s);
        f.ds.Cancel();
        f.ds.Insert();
        QCOMPARE(mark(0), u"*"_s);
        // Insert adds a model row, making 6, and Cancel removes it again.
        QCOMPARE(f.grid.model()->rowCount(), 6);
        f.ds.Cancel();
        QCOMPARE(f.grid.model()->rowCount(), 5);
        QCOMPARE(mark(1), QString());
    }

    void ctrlDeleteAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("left");
        // answer is what the captured message box returns; asked and left are the expected numbers
        // of questions and remaining records. Without dgConfirmDelete Ctrl+Delete deletes at once
        // and the queued answer is never used.
        QTest::newRow("confirmed") << true << int(mrOk) << 1 << 4;
        QTest::newRow("cancelled") << true << int(mrCancel) << 1 << 5;
        QTest::newRow("no confirm") << false << int(mrCancel) << 0 << 4;
    }
    void ctrlDeleteAsksFirst()
    {
        QFETCH(bool, confirm);
        QFETCH(int, answer);
        QFETCH(int, asked);
        QFETCH(int, left);
        // Created before the fixture, so it is in place to capture the question and answer it from
        // the queue instead of waiting for a user.
        CapturingServices services;
        services.messageAnswers.enqueue(answer);
        Fixture f;
        // kDefaultGridOptions includes dgConfirmDelete; it is masked out for the "no confirm" row.
        f.grid.SetOptions(confirm ? kDefaultGridOptions : kDefaultGridOptions & ~GridOption(dgConfirmDelete));
        QTest::keyClick(&f.grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(services.messages.size(), asked);
        if (asked) {
            QCOMPARE(services.messages.first().text, u"Datensatz löschen?"_s);
            QCOMPARE(services.messages.first().buttons, MsgDlgButtons(mbOK | mbCancel));
        }
        QCOMPARE(f.ds.RecordCount(), qint64(left));
    }

    void editsInTheCell()
    {
        Fixture f;
        f.grid.SetOptions(kDefaultGridOptions);
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.cell(1, 1));
        // F2 opens the editor of the clicked cell and gives it focus, which is how the test finds
        // the QLineEdit.
        QTest::keyClick(&f.grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, u"Neu'; DROP"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        // Return writes the editor's text into the field and leaves the set in dsEdit; only Post
        // puts it into the stored row.
        QCOMPARE(f.ds.State(), TDataSetState::dsEdit);
        QCOMPARE(f.ds.Field(1)->AsString(), u"Neu'; DROP"_s);
        f.ds.Post();
        // Rows() holds the stored values, here row 1, column 1, taken literally with its quote and
        // semicolon.
        QCOMPARE(f.ds.Rows().at(1).at(1).toString(), u"Neu'; DROP"_s);
        // A text the field cannot take is reported, the record keeps its value.
        CapturingServices services;
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.cell(1, 0));
        QTest::keyClick(&f.grid, Qt::Key_F2);
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, u"zwei"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(services.messages.size(), 1);
        // "zwei" cannot become an integer for Nr: one message is shown and the field keeps 2, the
        // value of record 2.
        QCOMPARE(f.ds.Field(0)->Value().toInt(), 2);
        // Read-only sets and row select offer no editor.
        f.grid.SetOptions(kDefaultGridOptions | GridOption(dgRowSelect));
        // With dgRowSelect the cells report no ItemIsEditable flag, so no editor can open.
        QVERIFY(!(f.grid.model()->flags(f.grid.model()->index(0, 1)) & Qt::ItemIsEditable));
    }

    void cellDrawingEvent()
    {
        Fixture f;
        QList<TGridDrawState> states;
        QSet<int> rows;
        // The handler runs while the viewport paints, which the grab below forces.
        f.grid.OnDrawColumnCell = [&](QObject* sender, const QRect& rect, int dataCol, TColumn* column, TGridDrawState state) {
            QCOMPARE(sender, &f.grid);
            QVERIFY(column);
            states << state;
            // The fields read the record being drawn.
            rows << f.ds.Field(0)->Value().toInt();
            // Only cells that are neither selected nor focused are painted yellow, by setting the
            // Canvas's brush and font and then calling DefaultDrawColumnCell.
            if (!(state & (gdSelected | gdFocused))) {
                f.grid.Canvas()->Brush.Color = QColor(255, 255, 0);
                f.grid.Canvas()->Font.Color = Qt::black;
                f.grid.DefaultDrawColumnCell(rect, dataCol, column, state);
            }
        };
        const QImage image = f.grid.viewport()->grab().toImage();
        QVERIFY(!states.isEmpty());
        // A state of 0 marks a plain cell.
        QVERIFY(states.contains(0));
        // While a cell is drawn the set stands on that cell's record, so the fields read records 1
        // to 5; afterwards it is back on record 1.
        QCOMPARE(rows, (QSet<int>{1, 2, 3, 4, 5}));
        QCOMPARE(f.ds.Field(0)->Value().toInt(), 1);
        const QPoint corner = f.grid.visualRect(f.grid.model()->index(2, 1)).topLeft() + QPoint(3, 3);
        // Row 2 is not the current row, so its cell is yellow; the point 3 pixels inside the
        // corner keeps clear of the grid lines.
        QCOMPARE(image.pixelColor(corner), QColor(255, 255, 0));
    }

    void multiSelectKeepsBookmarks()
    {
        Fixture f;
        // dgRowSelect makes clicks select whole rows and dgMultiSelect keeps several of them.
        f.grid.SetOptions(kDefaultGridOptions | GridOption(dgMultiSelect) | GridOption(dgRowSelect));
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::ControlModifier, f.cell(1, 0));
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::ControlModifier, f.cell(3, 0));
        // Ctrl-clicks on rows 1 and 3 give two bookmarks.
        QCOMPARE(f.grid.SelectedRows().size(), 2);
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.cell(4, 0));
        // The Shift-click replaces the selection with the range from the last Ctrl-click, rows 3
        // and 4, so there are still two.
        QCOMPARE(f.grid.SelectedRows().size(), 2);   // the range 3..4 from the anchor
        f.ds.GotoBookmark(f.grid.SelectedRows().first());
        // The first bookmark is model row 3, that is record 4.
        QCOMPARE(f.ds.Field(0)->Value().toInt(), 4);
        f.ds.Delete();
        // Deleting that record drops its bookmark from the selection.
        QCOMPARE(f.grid.SelectedRows().size(), 1);
    }

    void eventsAndKeys()
    {
        Fixture f;
        int doubleClicks = 0;
        QList<int> keys;
        f.grid.OnDblClick = [&](QObject* s) { QCOMPARE(s, &f.grid); ++doubleClicks; };
        // The key arrives by reference; setting it to 0 keeps the grid from handling it, so
        // Key_Down leaves RecNo at 1 while still being logged.
        f.grid.OnKeyDown = [&](QObject*, int& key, Qt::KeyboardModifiers) {
            keys << key;
            if (key == Qt::Key_Down)
                key = 0;   // swallowed
        };
        QString typed;
        // The typed character is passed separately from the key code; X arrives as "x" because no
        // Shift is held.
        f.grid.OnKeyPress = [&](QObject*, QChar& c) { typed += c; };
        QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, {}, f.cell(0, 0));
        QCOMPARE(doubleClicks, 1);
        QTest::keyClick(&f.grid, Qt::Key_Down);
        QCOMPARE(f.ds.RecNo(), qint64(1));
        QTest::keyClick(&f.grid, Qt::Key_X);
        QCOMPARE(keys, (QList<int>{Qt::Key_Down, Qt::Key_X}));
        QCOMPARE(typed, u"x"_s);
    }

    void columnsSavedAndLoaded()
    {
        QTemporaryDir dir;
        Fixture f;
        f.grid.Column(0).Width = 33;
        f.grid.Column(1).Visible = false;
        // A tab and a backslash in the title must survive saving and loading unchanged.
        f.grid.Column(1).Title = u"Name\tmit Tab\\"_s;
        // ApplyColumns carries the Column entries over to the view; only then is column 1 hidden.
        f.grid.ApplyColumns();
        QVERIFY(f.grid.isColumnHidden(1));
        const QString file = dir.filePath(u"g.dat"_s);
        f.grid.SaveColumnsToFile(file);
        // A second fixture with its own grid reads the file, so width, title and visibility can
        // only come from it.
        Fixture g;
        g.grid.LoadColumnsFromFile(file);
        QCOMPARE(g.grid.ColumnCount(), 2);
        QCOMPARE(g.grid.Column(0).Width, 33);
        // Checks that the view itself took the width, not only the Column entry.
        QCOMPARE(g.grid.columnWidth(0), 33);
        QCOMPARE(g.grid.Column(1).Title, u"Name\tmit Tab\\"_s);
        QVERIFY(!g.grid.Column(1).Visible);
        QVERIFY(g.grid.isColumnHidden(1));
        // A missing file raises EFileError.
        QVERIFY_THROWS_EXCEPTION(EFileError, g.grid.LoadColumnsFromFile(dir.filePath(u"fehlt.dat"_s)));
    }
};

// A full QApplication, since the grid is a widget.
QTEST_MAIN(tst_DBGrid)
#include "tst_DBGrid.moc"
