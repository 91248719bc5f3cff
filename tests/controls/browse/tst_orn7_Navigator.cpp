// The record navigator: layout, visibility masks, events and the enabling
// table per data-set state, with real clicks.
#include "controls/browse/orn7_Navigator.h"
#include "platform/data/MemDataSet.h"
#include <QtTest>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// One character per button from nbFirst to nbRefresh, x where shown. isHidden reads the button's
// own flag, so the mask is meaningful even when the navigator is not on screen.
QString visibleMask(const TornNavigatorX& nav)
{
    QString s;
    for (int b = nbFirst; b <= nbRefresh; ++b)
        s += nav.Button(TornNavigateBtn(b))->isHidden() ? u'-' : u'x';
    return s;
}

// Same order, x where enabled; isEnabled also reflects the navigator's own enabled state.
QString enabledMask(const TornNavigatorX& nav)
{
    QString s;
    for (int b = nbFirst; b <= nbRefresh; ++b)
        s += nav.Button(TornNavigateBtn(b))->isEnabled() ? u'x' : u'-';
    return s;
}

// Adds one integer field Nr and rows numbered 1 to rows; with 0 rows the set is empty but still
// has its field.
void fill(TMemDataSet& ds, int rows)
{
    ds.AddFieldDef(u"Nr"_s, TFieldType::ftInteger);
    for (int i = 1; i <= rows; ++i)
        ds.AppendRow({i});
}

} // namespace

class tst_orn7_Navigator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void constructionQuirkAndMasks()
    {
        TornNavigator nav;
        // All ten buttons show although the mask reads movement and refresh.
        QCOMPARE(visibleMask(nav), u"xxxxxxxxxx"_s);
        QCOMPARE(nav.VisibleButtons(), TornButtonSet(0x020F));
        // Without a data source only the last button, refresh, is enabled.
        QCOMPARE(enabledMask(nav), u"---------x"_s);
        QCOMPARE(nav.Button(nbFirst)->toolTip(), u"Zum ersten Eintrag"_s);
        QCOMPARE(nav.Button(nbDelete)->toolTip(), u"Angezeigten Eintrag löschen"_s);
        QCOMPARE(nav.Button(nbPrior)->iconSize(), QSize(10, 13));
        QCOMPARE(nav.Button(nbPost)->iconSize(), QSize(14, 13));
        QCOMPARE(NavigatorGlyph(u"ORN_FIRST"_s).size(), QSize(28, 13));
        QCOMPARE(NavigatorGlyph(u"ORN_NEXT"_s).size(), QSize(20, 13));

        // Switching on the move buttons rewrites which buttons show to fit the mask, while the
        // mask value itself stays the same.
        nav.SetMoveButtonsVisible(true);
        QCOMPARE(nav.VisibleButtons(), TornButtonSet(0x020F));
        QCOMPARE(visibleMask(nav), u"xxxx-----x"_s);
        QVERIFY(nav.EditButtonsVisible());

        nav.SetEditButtonsVisible(false);
        // With the mask holding only the insert button, only that button shows and
        // EditButtonsVisible reads false.
        nav.SetVisibleButtons(TornButtonSet(1u << nbInsert));
        QCOMPARE(visibleMask(nav), u"----x-----"_s);
        QVERIFY(!nav.EditButtonsVisible());
    }

    void layout_data()
    {
        QTest::addColumn<bool>("einzeilig");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("insertAt");
        // Buttons are 24 pixels square: one row of ten is 240 wide, and two rows are 120 by 48. In
        // two rows, refresh ends the first row and insert starts the second.
        QTest::newRow("one row") << true << QSize(240, 24) << QPoint(96, 0);
        QTest::newRow("two rows") << false << QSize(120, 48) << QPoint(0, 24);
    }
    void layout()
    {
        QFETCH(bool, einzeilig);
        QFETCH(QSize, size);
        QFETCH(QPoint, insertAt);
        QWidget window;
        window.resize(400, 100);
        auto* nav = new TornNavigatorX(&window);
        nav->SetVisibleButtons(0x03FF);
        // Nothing is laid out before the window exists.
        QCOMPARE(nav->ComputedWidth(), 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        nav->SetEinzeilig(einzeilig);
        QCOMPARE(nav->size(), size);
        QCOMPARE(nav->Button(nbInsert)->pos(), insertAt);
        QCOMPARE(nav->Button(nbRefresh)->pos(), einzeilig ? QPoint(216, 0) : QPoint(96, 0));
        // alRight: at the right edge of the parent.
        QCOMPARE(nav->x(), 400 - size.width());
        nav->SetButtonAlign(alLeft);
        QCOMPARE(nav->x(), 0);
        nav->move(30, 40);
        nav->SetButtonAlign(alLeft);   // unchanged: does not move
        QCOMPARE(nav->pos(), QPoint(30, 40));
        // Hiding every button keeps the size.
        nav->SetVisibleButtons(0);
        QCOMPARE(nav->size(), size);
    }

    void enablingFollowsTheSet()
    {
        TMemDataSet ds;
        fill(ds, 3);
        auto* src = new TDataSource;
        src->SetDataSet(&ds);
        TornNavigator nav;
        nav.SetDataSource(src);
        // A set that is not open yet gives the same mask as no source at all.
        QCOMPARE(enabledMask(nav), u"---------x"_s);
        ds.Open();
        // Opened on the first of three rows: moving back is off, moving forward and the record
        // actions are on.
        QCOMPARE(enabledMask(nav), u"--xxxxx--x"_s);
        ds.Next();
        QCOMPARE(enabledMask(nav), u"xxxxxxx--x"_s);
        ds.Last();
        QCOMPARE(enabledMask(nav), u"xx--xxx--x"_s);
        ds.Edit();
        // In edit state the mask flips: only two buttons stay enabled, and refresh is not one of
        // them.
        QCOMPARE(enabledMask(nav), u"-------xx-"_s);
        ds.Cancel();
        QCOMPARE(enabledMask(nav), u"xx--xxx--x"_s);
        nav.setEnabled(false);
        nav.setEnabled(true);
        // Toggling the navigator's own enabled state restores the mask from the data set state
        // rather than enabling every button.
        QCOMPARE(enabledMask(nav), u"xx--xxx--x"_s);
        // The data source going away: inactive rule.
        delete src;
        QVERIFY(!nav.DataSource());
        QCOMPARE(enabledMask(nav), u"---------x"_s);

        TMemDataSet empty;
        fill(empty, 0);
        TDataSource src2;
        src2.SetDataSet(&empty);
        nav.SetDataSource(&src2);
        empty.Open();
        // With no rows, the first four positions are off, while three others and refresh stay on.
        QCOMPARE(enabledMask(nav), u"----xxx--x"_s);
    }

    void clicksRaiseEventsThenMove()
    {
        TMemDataSet ds;
        fill(ds, 3);
        TDataSource src;
        src.SetDataSet(&ds);
        ds.Open();
        ds.Last();
        TornNavigator nav;
        nav.SetDataSource(&src);
        nav.show();
        QStringList log;
        // Each handler checks that it receives the clicked button as sender. The logged record
        // number 3 shows that OnFirstClick runs before the move.
        nav.OnFirstClick = [&](QObject* s) {
            QCOMPARE(s, nav.Button(nbFirst));
            log << u"first at %1"_s.arg(ds.RecNo());
        };
        nav.OnNewClick = [&](QObject* s) {
            QCOMPARE(s, nav.Button(nbInsert));
            log << u"new"_s;
        };
        QTest::mouseClick(nav.Button(nbFirst), Qt::LeftButton);
        QCOMPARE(ds.RecNo(), qint64(1));
        QTest::mouseClick(nav.Button(nbNext), Qt::LeftButton);
        QTest::mouseClick(nav.Button(nbNext), Qt::LeftButton);
        QCOMPARE(ds.RecNo(), qint64(3));
        QTest::mouseClick(nav.Button(nbPrior), Qt::LeftButton);
        QCOMPARE(ds.RecNo(), qint64(2));
        // Insert fires OnNewClick, but the set is still browsing afterwards.
        QTest::mouseClick(nav.Button(nbInsert), Qt::LeftButton);
        QCOMPARE(ds.State(), TDataSetState::dsBrowse);
        QCOMPARE(log, (QStringList{u"first at 3"_s, u"new"_s}));
        // An event that raises leaves the set where it was.
        nav.OnLastClick = [](QObject*) { throw std::runtime_error("nein"); };
        // DoLastClick is called directly so the exception reaches the test instead of the event
        // loop.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, nav.DoLastClick(nav.Button(nbLast)));
        QCOMPARE(ds.RecNo(), qint64(2));
    }
};

QTEST_MAIN(tst_orn7_Navigator)
#include "tst_orn7_Navigator.moc"
