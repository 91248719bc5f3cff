/*
 * Tests Torn_Groupbox, a group box whose caption sits on a check box placed at its top edge rather
 * than in the group box title. A new box starts ticked with an empty title. SetCaption moves the
 * text onto the tick and sizes the tick from the font. Unticking disables every child while the
 * tick itself stays usable. The Boxes fixture nests a plain group box and a second Torn_Groupbox
 * inside an outer one and counts OnAfterClick calls for both, so the tests can check how the
 * enable state spreads down, how SetAllEnabled and SetChecked relate, and how disabling an
 * ancestor differs from disabling the box itself.
 */
#include "controls/browse/orn7_Groupbox.h"

#include "platform/gui/SystemColor.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QtTest>

using namespace platform;

// A check group box holding an edit, a plain group box with an edit of its
// own, and a nested check group box with an edit.
struct Boxes {
    // Declared first so it is built first and destroyed last; every other widget is created as its
    // child and is deleted with it, so the raw pointers below need no cleanup.
    QWidget window;
    Torn_Groupbox* box = new Torn_Groupbox(&window);
    QLineEdit* edit = new QLineEdit(box);
    QGroupBox* plain = new QGroupBox(QStringLiteral("Innen"), box);
    QLineEdit* plainEdit = new QLineEdit(plain);
    Torn_Groupbox* nested = new Torn_Groupbox(box);
    QLineEdit* nestedEdit = new QLineEdit(nested);
    // Bumped by the OnAfterClick handlers set in the constructor; the tests compare them to count
    // how often each box reported a change of its tick.
    int afterClicks = 0;
    int nestedAfterClicks = 0;

    Boxes()
    {
        box->setGeometry(0, 0, 300, 200);
        box->SetCaption(QStringLiteral("Filter"));
        plain->setGeometry(10, 30, 120, 80);
        nested->setGeometry(140, 30, 150, 80);
        // Besides counting, the handler checks that the outer box passes itself as sender.
        box->OnAfterClick = [this](QObject* sender) {
            QCOMPARE(sender, box);
            ++afterClicks;
        };
        nested->OnAfterClick = [this](QObject*) { ++nestedAfterClicks; };
    }
    // Reads the active WindowText colour, which the tests use to see whether a plain group box's
    // caption was greyed.
    QColor captionColor(QGroupBox* g) const { return g->palette().color(QPalette::Active, QPalette::WindowText); }
};

class tst_orn7_Groupbox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newBox();
    void caption();
    void clickingTheTick();
    void allEnabled();
    void disablingTheBox();
    void outerDisableIsNotTheBoxs();
};

void tst_orn7_Groupbox::newBox()
{
    Torn_Groupbox box;
    QVERIFY(box.AllEnabled());
    QVERIFY(box.Checked());
    QVERIFY(box.title().isEmpty());
    // The tick sits 8 pixels in and one pixel above the top edge, where a group box title would be
    // drawn.
    QCOMPARE(box.CheckBox()->pos(), QPoint(8, -1));
    QVERIFY(box.CheckBox()->isChecked());
    QVERIFY(box.CheckBox()->isEnabled());
}

void tst_orn7_Groupbox::caption()
{
    Torn_Groupbox box;
    box.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    box.SetCaption(QStringLiteral("Nur offene Posten"));
    QCOMPARE(box.Caption(), QStringLiteral("Nur offene Posten"));
    QCOMPARE(box.CheckBox()->text(), QStringLiteral("Nur offene Posten"));
    QVERIFY(box.title().isEmpty());
    // Expected width is the caption's advance in the box's font plus 22 pixels; the test derives
    // it from QFontMetrics rather than fixing a pixel count for the chosen font.
    QCOMPARE(box.CheckBox()->width(), QFontMetrics(box.font()).horizontalAdvance(box.Caption()) + 22);
}

void tst_orn7_Groupbox::clickingTheTick()
{
    Boxes b;
    b.window.show();
    // Mouse clicks need a mapped window, so the test waits for exposure before clicking.
    QVERIFY(QTest::qWaitForWindowExposed(&b.window));
    QCheckBox* tick = b.box->CheckBox();
    // Clicks 8 pixels in from the tick's left edge, at half its height.
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
    QVERIFY(!tick->isChecked());
    QVERIFY(!b.box->AllEnabled());
    QCOMPARE(b.afterClicks, 1);
    // The tick stays enabled while everything else is off, so the box can still be ticked again.
    QVERIFY(tick->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(b.edit), static_cast<QWidget*>(b.plain), static_cast<QWidget*>(b.plainEdit),
                       static_cast<QWidget*>(b.nested), static_cast<QWidget*>(b.nestedEdit)})
        QVERIFY2(!w->isEnabled(), w->metaObject()->className());
    // Each disabled itself, not only through its parent.
    QVERIFY(b.plainEdit->testAttribute(Qt::WA_ForceDisabled));
    // Disabling a plain group box also switches its caption colour to clGrayText; after the second
    // click it is expected back at clWindowText.
    QCOMPARE(b.captionColor(b.plain), ToQColor(clGrayText));
    // The nested check group box reacted as a box disabled itself.
    QVERIFY(!b.nested->CheckBox()->isChecked());
    // The nested box fired its own after-click once, because the outer box unticked it.
    QCOMPARE(b.nestedAfterClicks, 1);

    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
    QVERIFY(b.box->AllEnabled());
    QCOMPARE(b.afterClicks, 2);
    QVERIFY(b.edit->isEnabled() && b.plain->isEnabled() && b.plainEdit->isEnabled());
    QCOMPARE(b.captionColor(b.plain), ToQColor(clWindowText));
    // The nested box is enabled again, but stays unticked with its contents off.
    QVERIFY(b.nested->isEnabled());
    QVERIFY(!b.nested->CheckBox()->isChecked());
    // Re-enabled but still unticked, the nested box keeps its own edit off until it is ticked
    // itself.
    QVERIFY(!b.nestedEdit->isEnabled());
}

void tst_orn7_Groupbox::allEnabled()
{
    Boxes b;
    // SetAllEnabled(false) unticks the box and fires OnAfterClick just as a click does.
    b.box->SetAllEnabled(false);
    QVERIFY(!b.box->CheckBox()->isChecked());
    QVERIFY(!b.edit->isEnabled() && !b.plainEdit->isEnabled());
    QCOMPARE(b.afterClicks, 1);

    // The value the tick already has: the states are applied again, no event.
    b.box->SetChecked(true);
    // Changing the tick back on through SetChecked does fire the event.
    QCOMPARE(b.afterClicks, 2);
    b.edit->setEnabled(false);
    // The tick is already on here, so there is no event, but the states are applied again and the
    // edit disabled by hand comes back on.
    b.box->SetAllEnabled(true);
    QVERIFY(b.edit->isEnabled());
    QCOMPARE(b.afterClicks, 2);
    // Unticking fires the third event. The later SetChecked(false) finds the tick already off, so
    // it only disables again the edit switched on by hand, and the count stays 3.
    b.box->SetAllEnabled(false);
    b.edit->setEnabled(true);
    b.box->SetChecked(false);
    QVERIFY(!b.edit->isEnabled());
    QCOMPARE(b.afterClicks, 3);
}

void tst_orn7_Groupbox::disablingTheBox()
{
    Boxes b;
    // Disabling the box itself unticks it, force-disables even the tick and fires one after-click.
    b.box->setEnabled(false);
    QVERIFY(!b.box->CheckBox()->isChecked());
    QVERIFY(!b.box->AllEnabled());
    QVERIFY(b.box->CheckBox()->testAttribute(Qt::WA_ForceDisabled));
    QCOMPARE(b.afterClicks, 1);

    // Re-enabling brings back the tick but not its state: the box stays unticked with its edit
    // off, and no further event fires.
    b.box->setEnabled(true);
    QVERIFY(b.box->CheckBox()->isEnabled());
    QVERIFY(!b.box->CheckBox()->isChecked());
    QVERIFY(!b.box->AllEnabled());
    QVERIFY(!b.edit->isEnabled());
    QCOMPARE(b.afterClicks, 1);

    b.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b.window));
    // Only a click on the tick turns the contents back on.
    QTest::mouseClick(b.box->CheckBox(), Qt::LeftButton, {}, QPoint(8, b.box->CheckBox()->height() / 2));
    QVERIFY(b.box->AllEnabled());
    QVERIFY(b.edit->isEnabled());
    QCOMPARE(b.afterClicks, 2);
}

void tst_orn7_Groupbox::outerDisableIsNotTheBoxs()
{
    Boxes b;
    // Disabling an ancestor only greys the box through Qt's inheritance; once the window is
    // enabled again, the tick and the contents are as before and no event has fired.
    b.window.setEnabled(false);
    QVERIFY(!b.box->isEnabled());
    b.window.setEnabled(true);
    QVERIFY(b.box->CheckBox()->isChecked());
    QVERIFY(b.box->AllEnabled());
    QVERIFY(b.edit->isEnabled());
    QCOMPARE(b.afterClicks, 0);
}

QTEST_MAIN(tst_orn7_Groupbox)
#include "tst_orn7_Groupbox.moc"
