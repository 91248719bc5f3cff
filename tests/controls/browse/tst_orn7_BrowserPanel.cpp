// The browser panel: modes, read-only, events, Save/Cancel enabling, the
// state-change hook, Enter posting, cell colours, with real clicks and keys.
#include "CapturingServices.h"
#include "controls/browse/orn7_BrowserPanel.h"
#include "platform/data/MemDataSet.h"
#include <QLineEdit>
#include <QtTest>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// Counts how often the set reads its rows anew (Refresh).
class CountingSet : public TMemDataSet {
public:
    int opens = 0;

protected:
    void DoOpen() override
    {
        ++opens;
        TMemDataSet::DoOpen();
    }
};

struct Fixture {
    CountingSet ds;
    TDataSource src;
    TornBrowserPanel panel;
    QStringList log;

    explicit Fixture(int rows = 3)
    {
        ds.AddFieldDef(u"Nr"_s, TFieldType::ftInteger);
        ds.AddFieldDef(u"Name"_s, TFieldType::ftString);
        for (int i = 1; i <= rows; ++i)
            ds.AppendRow({i, u"Satz %1"_s.arg(i)});
        ds.Open();
        ds.opens = 0;
        src.SetDataSet(&ds);
        panel.resize(500, 300);
    }

    void show()
    {
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
    }
};

QString shown(const TornBrowserPanel& p)
{
    QString s;
    for (const QWidget* w : {static_cast<QWidget*>(p.NewButton()), static_cast<QWidget*>(p.EditButton()),
                             static_cast<QWidget*>(p.DeleteButton())})
        s += w->isHidden() ? u'-' : u'x';
    s += u'|';
    for (const QAction* a : {p.NewItem(), p.EditItem(), p.DeleteItem()})
        s += a->isVisible() ? u'x' : u'-';
    return s;
}

} // namespace

// Each slot below builds its own panel or Fixture. No state passes from one test to the next.
class tst_orn7_BrowserPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A bare panel: no mode set, no events assigned, no data source. The masks below are compared
    // as raw numbers.
    void construction()
    {
        TornBrowserPanel panel;
        // The mode getter already reports row select, although the grid options below still differ
        // from the row-select row in modes_data.
        QCOMPARE(panel.BrowserPanelModus(), bp_RowSelect);
        QCOMPARE(panel.NewButton()->text(), u"Neu..."_s);
        QCOMPARE(panel.EditButton()->geometry(), QRect(90, 2, 80, 20));
        QCOMPARE(panel.DeleteButton()->toolTip(), u"Angezeigten Eintrag löschen"_s);
        QCOMPARE(panel.SaveButton()->text(), u"Speichern"_s);
        QCOMPARE(panel.CancelButton()->toolTip(), u"Änderung verwerfen"_s);
        QCOMPARE(panel.SaveBar()->width(), 175);
        QVERIFY(!panel.SaveButton()->isEnabled() && !panel.CancelButton()->isEnabled());
        QVERIFY(!panel.PanelButtonVisible());
        QVERIFY(panel.PanelTopVisible());
        QVERIFY(!panel.AnzeigeItem()->isVisible());
        QCOMPARE(panel.NewItem()->text(), u"Neuer Eintrag\tEinfg"_s);
        QCOMPARE(panel.DeleteItem()->text(), u"Eintrag löschen\tEntf"_s);
        QCOMPARE(panel.EditItem()->text(), u"Eintrag bearbeiten\tF2"_s);
        QCOMPARE(panel.NewItem()->shortcut(), QKeySequence(Qt::Key_Insert));
        QCOMPARE(panel.DeleteItem()->shortcut(), QKeySequence(Qt::Key_Delete));
        QCOMPARE(TextToShortCut(u"Strg+Entf"_s), QKeySequence(Qt::ControlModifier | Qt::Key_Delete));
        // The grid keeps the constructor's options until a mode is set.
        QCOMPARE(panel.Grid()->Options(), TDBGridOptions((kDefaultGridOptions & ~0x0801) | 0x0100));
        // SetPanelButtonVisible(true) writes this same mask, as
        // panelButtonVisibleConfiguresNavigator shows.
        QCOMPARE(panel.Navigator()->VisibleButtons(), TornButtonSet(0x020F));
        QCOMPARE(panel.ornAutoRefresh, true);
        QCOMPARE(panel.ColorSelected, clWhite);
    }

    // With OnNewClick and OnEditClick assigned, OnDeleteClick not.
    void modes_data()
    {
        // options is the exact grid mask after the mode and then read-only are applied. actions is
        // the shown() string. Delete stays hidden in every row because no OnDeleteClick is
        // assigned. The editing modes hide all three entries, and so does read-only.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("saveBar");
        QTest::addColumn<QString>("actions");
        QTest::newRow("row select") << int(bp_RowSelect) << false << 0x077C << false << u"xx-|xx-"_s;
        // Read-only changes nothing in the grid mask for row select, only the buttons and items.
        QTest::newRow("row select ro") << int(bp_RowSelect) << true << 0x077C << false << u"---|---"_s;
        QTest::newRow("multi") << int(bp_RowMultiSelect) << false << 0x177C << false << u"xx-|xx-"_s;
        // Read-only editing differs from plain editing in the mask and also drops the save bar.
        QTest::newRow("editing") << int(bp_Editing) << false << 0x067F << true << u"---|---"_s;
        QTest::newRow("editing ro") << int(bp_Editing) << true << 0x067C << false << u"---|---"_s;
        QTest::newRow("transaction") << int(bp_EditTransaction) << false << 0x067F << true << u"---|---"_s;
        QTest::newRow("edit multi") << int(bp_EditMultiSelect) << false << 0x167F << true << u"---|---"_s;
        QTest::newRow("multi transaction ro") << int(bp_EditMultiTransaction) << true << 0x167C << false << u"---|---"_s;
    }
    // The mode is set before read-only, so each row checks their combination and not either one
    // alone.
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(bool, readOnly);
        QFETCH(int, options);
        QFETCH(bool, saveBar);
        QFETCH(QString, actions);
        TornBrowserPanel panel;
        // A menu entry the panel did not create, marked with a Tag property. It must still follow
        // read-only: visible only while the panel is writable.
        auto* own = new QAction(u"Eigener Eintrag"_s, panel.PopupMenu());
        own->setProperty("Tag", 100);
        panel.PopupMenu()->addAction(own);
        panel.SetOnNewClick([](QObject*) {});
        panel.SetOnEditClick([](QObject*) {});
        panel.SetBrowserPanelModus(TornBrowserPanelModus(mode));
        panel.SetOrnReadOnly(readOnly);
        QCOMPARE(panel.Grid()->Options(), TDBGridOptions(options));
        // isHidden rather than isVisible, because the panel is never shown here and every child
        // would count as invisible.
        QCOMPARE(!panel.SaveBar()->isHidden(), saveBar);
        QCOMPARE(shown(panel), actions);
        QCOMPARE(own->isVisible(), !readOnly);
    }

    // Assigning an event after the mode shows its button and item at once. A read-only panel keeps
    // them hidden even with a handler. The Anzeige item follows only whether its handler is set,
    // and nullptr hides it again.
    void eventSettersDecideAtRunTime()
    {
        TornBrowserPanel panel;
        panel.SetBrowserPanelModus(bp_RowSelect);
        panel.SetOnNewClick([](QObject*) {});
        QVERIFY(!panel.NewButton()->isHidden());
        QVERIFY(panel.NewItem()->isVisible());
        TornBrowserPanel readOnly;
        readOnly.SetOrnReadOnly(true);
        readOnly.SetOnNewClick([](QObject*) {});
        QVERIFY(readOnly.NewButton()->isHidden());
        QVERIFY(!readOnly.NewItem()->isVisible());
        readOnly.SetOnAnzeigeClick([](QObject*) {});
        QVERIFY(readOnly.AnzeigeItem()->isVisible());
        readOnly.SetOnAnzeigeClick(nullptr);
        QVERIFY(!readOnly.AnzeigeItem()->isVisible());
    }

    // sticky: in the transaction modes Save and Cancel stay enabled after Post. Plain editing
    // disables them again once the set is browsing.
    void saveAndCancelFollowEditing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("sticky");
        QTest::newRow("editing") << int(bp_Editing) << false;
        QTest::newRow("transaction") << int(bp_EditTransaction) << true;
        QTest::newRow("multi transaction") << int(bp_EditMultiTransaction) << true;
    }
    void saveAndCancelFollowEditing()
    {
        QFETCH(int, mode);
        QFETCH(bool, sticky);
        Fixture f;
        f.panel.SetBrowserPanelModus(TornBrowserPanelModus(mode));
        // The source is attached after the mode, so the panel must read the set's current state
        // when it hooks in.
        f.panel.SetDataSource(&f.src);
        QVERIFY(!f.panel.SaveButton()->isEnabled());
        // The state change travels from the set through src to the panel.
        f.ds.Edit();
        QVERIFY(f.panel.SaveButton()->isEnabled() && f.panel.CancelButton()->isEnabled());
        f.ds.Post();
        QCOMPARE(f.panel.SaveButton()->isEnabled(), sticky);
        QCOMPARE(f.panel.CancelButton()->isEnabled(), sticky);
    }

    // The source's own handler runs after the panel's; the same source twice
    // hooks once, and a source the panel left gets its handler back.
    void stateChangeHook()
    {
        // previous counts calls of the source's own handler. Trace: Edit 1, Cancel 2, Edit via the
        // other source 3, Cancel 4, Edit with no source 5, Cancel 6, Edit after the temporary
        // panel is gone 7.
        Fixture f;
        int previous = 0;
        QList<bool> saveEnabled;
        f.src.OnStateChange = [&](QObject* sender) {
            ++previous;
            saveEnabled << f.panel.SaveButton()->isEnabled();
            // The sender seen by the source's own handler is the source, not the panel that
            // chained in front of it.
            QCOMPARE(sender, &f.src);
        };
        f.panel.SetBrowserPanelModus(bp_Editing);
        f.panel.SetDataSource(&f.src);
        // A second call with the same source must not wrap the hook twice; otherwise Edit below
        // would count 2.
        f.panel.SetDataSource(&f.src);
        f.ds.Edit();
        QCOMPARE(previous, 1);
        QCOMPARE(saveEnabled, QList<bool>{true});   // the panel's own handling came first
        f.ds.Cancel();
        QCOMPARE(previous, 2);
        TDataSource other;
        other.SetDataSet(&f.ds);
        // Leaving src restores its handler. The set still notifies both sources, and the panel now
        // listens on other, so Save becomes enabled.
        f.panel.SetDataSource(&other);
        f.ds.Edit();
        QCOMPARE(previous, 3);   // the old source's own handler, called once
        QVERIFY(f.panel.SaveButton()->isEnabled());
        f.ds.Cancel();
        // With no source the panel hears no state change, so Save stays disabled while the set
        // edits.
        f.panel.SetDataSource(nullptr);
        f.ds.Edit();
        QCOMPARE(previous, 5);
        QVERIFY(!f.panel.SaveButton()->isEnabled());
        f.ds.Cancel();
        {
            TornBrowserPanel gone;
            // The temporary panel hooks src and is destroyed at the closing brace. Its destructor
            // must hand src its handler back.
            gone.SetDataSource(&f.src);
        }
        f.ds.Edit();   // no stale hook of the destroyed panel
        QCOMPARE(previous, 7);
    }

    void actions()
    {
        Fixture f;
        f.show();
        QStringList log;
        // The sender's class name tells whether the event came from the tool button or from the
        // menu action.
        f.panel.SetOnNewClick([&](QObject* s) { log << u"new:"_s + QLatin1String(s->metaObject()->className()); });
        f.panel.SetOnEditClick([&](QObject*) { log << u"edit"_s; });
        f.panel.SetOnDeleteClick([&](QObject*) { log << u"delete"_s; });
        f.panel.SetOnAnzeigeClick([&](QObject*) { log << u"anzeige"_s; });
        // The buttons must be visible for the mouse clicks to reach them.
        f.panel.SetPanelButtonVisible(true);
        // Without a data source Delete and Edit do nothing.
        QTest::mouseClick(f.panel.DeleteButton(), Qt::LeftButton);
        QTest::mouseClick(f.panel.EditButton(), Qt::LeftButton);
        QVERIFY(log.isEmpty());
        f.panel.SetDataSource(&f.src);
        QTest::mouseClick(f.panel.EditButton(), Qt::LeftButton);
        QTest::mouseClick(f.panel.NewButton(), Qt::LeftButton);
        // Edit runs first because the data set has rows. On an empty set Edit turns into New, as
        // the second part shows.
        QCOMPARE(log, (QStringList{u"edit"_s, u"new:QToolButton"_s}));
        // Both reads since the fixture's reset happened after the source was attached, during the
        // Edit and New clicks.
        QCOMPARE(f.ds.opens, 2);
        f.panel.NewItem()->trigger();
        QCOMPARE(log.last(), u"new:QAction"_s);
        f.panel.AnzeigeItem()->trigger();
        QCOMPARE(log.last(), u"anzeige"_s);
        // The shortcut reaches the item from the grid.
        f.panel.Grid()->setFocus();
        // Delete on the focused grid reaches DeleteItem through its shortcut, so the press must
        // not be consumed by the grid.
        QTest::keyClick(f.panel.Grid(), Qt::Key_Delete);
        QCOMPARE(log.last(), u"delete"_s);

        // An empty set: Edit becomes New, Delete does nothing, not even the refresh.
        log.clear();
        f.ds.Close();
        // Deletes the current row once per open and close round until the stored rows are empty.
        while (!f.ds.Rows().empty()) {
            f.ds.Open();
            f.ds.Delete();
            f.ds.Close();
        }
        f.ds.Open();
        // Counting restarts, so the checks below see only the Edit and Delete calls.
        f.ds.opens = 0;
        // On an empty set Edit calls OnNewClick, still with the Edit button as sender, hence
        // "new:QToolButton".
        f.panel.EditClick(f.panel.EditButton());
        QCOMPARE(log, (QStringList{u"new:QToolButton"_s}));
        f.panel.DeleteClick(f.panel.DeleteButton());
        QCOMPARE(log.size(), 1);
        // The single read comes from the Edit that became New. Delete on an empty set neither
        // calls its event nor refreshes.
        QCOMPARE(f.ds.opens, 1);

        // OK and Cancel only call their events.
        int ok = 0;
        f.panel.OnOKClick = [&](QObject*) { ++ok; };
        // OK is called with a nullptr sender. Cancel has no handler assigned. Neither reads the
        // set again: opens stays 1.
        f.panel.OKClick(nullptr);
        f.panel.CancelClick(nullptr);
        QCOMPARE(ok, 1);
        QCOMPARE(f.ds.opens, 1);
    }

    void enterPostsOnlyInEditing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<bool>("posted");
        // Only plain editing posts on Enter. Multi-select and transaction modes leave the record
        // in edit state, and so does a detail set with a master source.
        QTest::newRow("editing") << int(bp_Editing) << false << true;
        QTest::newRow("edit multi") << int(bp_EditMultiSelect) << false << false;
        QTest::newRow("transaction") << int(bp_EditTransaction) << false << false;
        QTest::newRow("editing detail") << int(bp_Editing) << true << false;
    }
    void enterPostsOnlyInEditing()
    {
        QFETCH(int, mode);
        QFETCH(bool, detail);
        QFETCH(bool, posted);
        Fixture f;
        // The master only needs to exist as a source; it is never opened.
        TMemDataSet master;
        master.AddFieldDef(u"Nr"_s, TFieldType::ftInteger);
        TDataSource masterSource;
        masterSource.SetDataSet(&master);
        // Assigning a master source is what makes f.ds a detail set for the panel.
        if (detail)
            f.ds.SetMasterSource(&masterSource);
        f.panel.SetBrowserPanelModus(TornBrowserPanelModus(mode));
        f.panel.SetDataSource(&f.src);
        f.show();
        // Typed into the cell and confirmed with Enter.
        f.panel.Grid()->setFocus();
        // Clicks the Name cell of the first row, column 1, at its centre.
        QTest::mouseClick(f.panel.Grid()->viewport(), Qt::LeftButton, {},
                          f.panel.Grid()->visualRect(f.panel.Grid()->model()->index(0, 1)).center());
        // These modes show the editor by themselves.
        QLineEdit* editor = nullptr;
        // Polls until focus lands on a QLineEdit, that is, until the grid has opened its cell
        // editor.
        QTRY_VERIFY((editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())));
        editor->selectAll();
        QTest::keyClicks(editor, u"getippt"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        // Posting writes the typed text into Rows() and returns the set to browsing. Without
        // posting, the stored row keeps "Satz 1".
        QCOMPARE(f.ds.State() == TDataSetState::dsBrowse, posted);
        QCOMPARE(f.ds.Rows().front().at(1).toString() == u"getippt"_s, posted);
        // In every row the text has reached the field buffer. Only the storing differs.
        QCOMPARE(f.ds.Field(1)->AsString(), u"getippt"_s);
        // A detail set is never refreshed by the panel either.
        f.ds.Cancel();
        f.ds.opens = 0;
        f.panel.AutoRefreshDataSet();
        // AutoRefreshDataSet reads a plain set once and leaves a detail set alone.
        QCOMPARE(f.ds.opens, detail ? 0 : 1);
    }

    void cellColours()
    {
        Fixture f;
        f.panel.SetBrowserPanelModus(bp_Editing);
        f.panel.SetDataSource(&f.src);
        // TColor keeps red in its low byte, so 0x00FFFF is the QColor(255, 255, 0) compared below.
        f.panel.OnGetColor = [](QObject*) { return TColor(0x00FFFF); };   // yellow
        f.show();
        // Row 1, column 1 is not the focused cell at row 0, column 0, so the row colour applies to
        // it.
        const QRect cell = f.panel.Grid()->visualRect(f.panel.Grid()->model()->index(1, 1));
        QImage image = f.panel.Grid()->viewport()->grab().toImage();
        // Sampled 2 pixels inside the cell to stay clear of grid lines.
        QCOMPARE(image.pixelColor(cell.topLeft() + QPoint(2, 2)), QColor(255, 255, 0));
        bool sawText = false;
        // The caption on yellow is drawn in black; at least one black pixel must appear in the
        // cell.
        for (int x = cell.left(); x < cell.right(); ++x)
            for (int y = cell.top(); y < cell.bottom(); ++y)
                sawText |= image.pixelColor(x, y) == QColor(0, 0, 0);
        QVERIFY(sawText);
        // The data-column event decides over the row event: dark blue, white text.
        QList<QObject*> senders;
        f.panel.OnGetColorDataCol = [&](QObject* s, int col) {
            senders << s;
            // Column 1 gets 0x800000, which shows as QColor(0, 0, 128). Column 0 gets white.
            return col == 1 ? TColor(0x800000) : TColor(0xFFFFFF);
        };
        image = f.panel.Grid()->viewport()->grab().toImage();
        QCOMPARE(image.pixelColor(cell.topLeft() + QPoint(2, 2)), QColor(0, 0, 128));
        // The grid, not the panel, is passed as sender.
        QCOMPARE(senders.first(), f.panel.Grid());
        bool sawWhite = false;
        for (int x = cell.left(); x < cell.right(); ++x)
            for (int y = cell.top(); y < cell.bottom(); ++y)
                sawWhite |= image.pixelColor(x, y) == QColor(255, 255, 255);
        // White text on the dark blue cell proves the text colour follows the column's colour, not
        // the row's yellow.
        QVERIFY(sawWhite);
        // The focused cell keeps the grid's own colours.
        const QRect focused = f.panel.Grid()->visualRect(f.panel.Grid()->model()->index(0, 0));
        // Column 0's event returns white, so a non-white pixel here shows the focused cell ignored
        // it.
        QVERIFY(image.pixelColor(focused.topLeft() + QPoint(2, 2)) != QColor(255, 255, 255));
    }

    void panelButtonVisibleConfiguresNavigator()
    {
        Fixture f;
        f.show();
        // Another mask is preset first to show that SetPanelButtonVisible overwrites it rather
        // than keeping it.
        f.panel.Navigator()->SetVisibleButtons(0x03FF);
        f.panel.SetPanelButtonVisible(true);
        QVERIFY(f.panel.PanelButtonVisible());
        QCOMPARE(f.panel.Navigator()->VisibleButtons(), TornButtonSet(0x020F));
        // The navigator is sized five times as wide as it is high.
        QCOMPARE(f.panel.Navigator()->width(), 5 * f.panel.Navigator()->height());
        f.panel.SetFlat(true);
        // Flat reaches both the navigator and the save bar's buttons, where it shows as autoRaise.
        QVERIFY(f.panel.Navigator()->Flat());
        QVERIFY(f.panel.SaveButton()->autoRaise());
    }

    void tabStopTakenAtCreation()
    {
        // A panel is no tab stop by default, so neither is its grid (a click still focuses it).
        TornBrowserPanel panel;
        // The grid's policy is fixed when the panel is built.
        QCOMPARE(panel.Grid()->focusPolicy(), Qt::ClickFocus);
        panel.setFocusPolicy(Qt::StrongFocus);
        // Changing the panel's policy later leaves the grid's unchanged.
        QCOMPARE(panel.Grid()->focusPolicy(), Qt::ClickFocus);
        panel.SetCaption(u"Bestand"_s);
        QCOMPARE(panel.PanelTopCaption(), u"Bestand"_s);
        // The grid colour round-trips through its setter and getter unchanged.
        panel.SetColorGrid(0x00FF00);
        QCOMPARE(panel.ColorGrid(), TColor(0x00FF00));
    }
};

// QTEST_MAIN creates the QApplication that these widget tests need before any panel exists.
QTEST_MAIN(tst_orn7_BrowserPanel)
#include "tst_orn7_BrowserPanel.moc"
