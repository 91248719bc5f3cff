/*
 * Tests the period button: a back, a middle and a forward button around a date, with a context
 * menu of period modes. initTestCase fixes the system date at 7 June 2019 through the command
 * line, so every expected period is counted from that day, and German formats stay active until
 * cleanupTestCase. Each slot builds a Host window that counts OnDatumChanged calls and keeps the
 * dates they pass. Tests then set a mode and a date, click the buttons or menu items, and compare
 * Von, Bis, Datum, the middle caption, the arrow states and the check marks. The free-period tests
 * queue their dialog steps with whenShown before the click that opens the modal from-to dialog.
 */
#include "controls/period/orn7_DatumButton.h"

#include "CapturingServices.h"
#include "DialogSteps.h"
#include "lib/orn7_date.h"
#include "platform/CommandLine.h"
#include "platform/FormatSettings.h"
#include "platform/forms/Components.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <optional>

using namespace platform;
using M = TornDatumButtonModus;

namespace {

// Takes day, month and year in the order the German captions read them and turns them into the
// platform date type.
TDateTime at(int day, int month, int year)
{
    return FromQDate(QDate(year, month, day));
}

QString text(TDateTime d)
{
    // Zero, which Von and Bis hold when there is no period, prints as 0; any other date prints as
    // dd.MM.yyyy, the form the expected values use.
    return d == 0 ? QStringLiteral("0") : ToQDate(d).toString(QStringLiteral("dd.MM.yyyy"));
}

// The menu captions top to bottom, as the user reads them.
const QStringList kMenuOrder{
    QStringLiteral("ohne Zeitraum"), QStringLiteral("Zeitraum ein Jahr"),
    QStringLiteral("Zeitraum ein halbes Jahr"), QStringLiteral("Zeitraum ein Quartal"),
    QStringLiteral("Zeitraum ein Monat"), QStringLiteral("Zeitraum vom 02. bis 01."),
    QStringLiteral("Zeitraum vom 15. bis 14."), QStringLiteral("Zeitraum eine Woche"),
    QStringLiteral("Zeitraum ein Tag"), QStringLiteral("Zeitraum ein Kindergartenhalbjahr"),
    QStringLiteral("Zeitraum ein Kindergartenjahr"), QStringLiteral("Zeitraum 12 Monate"),
    QStringLiteral("Zeitraum 13 Monate"), QStringLiteral("7 Tage ab heute"),
    QStringLiteral("1 Monat ab heute"), QStringLiteral("2 Monate ab heute"),
    QStringLiteral("3 Monate ab heute"), QStringLiteral("6 Monate ab heute"),
    QStringLiteral("12 Monate ab heute"), QStringLiteral("13 Monate ab heute"),
    QStringLiteral("freier Zeitraum"),
};

// A window holding one period button, shown, with its events counted.
struct Host {
    QWidget window;
    TornDatumButton* button = nullptr;
    // Number of OnDatumChanged calls; tests reset it to zero after setup steps they do not want to
    // count.
    int events = 0;
    // Each date passed to the handler, in call order, so tests can check what was reported as well
    // as how often.
    QList<TDateTime> reported;

    // An unshown host lets a test set the button up before the window appears, when changes are
    // computed but not reported.
    explicit Host(bool show = true)
    {
        window.resize(300, 80);
        button = new TornDatumButton(&window);
        button->move(10, 10);
        button->OnDatumChanged = [this](TDateTime& d) {
            ++events;
            reported.append(d);
        };
        if (show) {
            window.show();
            // A failed wait returns from the constructor through QVERIFY and marks the test
            // failed.
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            activate();
        }
    }

    // The window the user comes back to after a dialog; the offscreen
    // platform does not hand the focus back by itself.
    void activate()
    {
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // A right click on the middle button, through the window as the platform
    // delivers it, so that the context menu comes the way the user gets it.
    void rightClick()
    {
        // The centre of the middle button in window coordinates, which is where the window handle
        // expects the click.
        const QPoint p = button->TodayButton()->mapTo(&window, button->TodayButton()->rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, p);
    }

    // Opens the menu and clicks the item with the caption.
    void choose(const QString& caption)
    {
        rightClick();
        QMenu* menu = button->PopupMenu();
        // QTRY_VERIFY polls, because the menu opens through the event loop rather than during the
        // click.
        QTRY_VERIFY(menu->isVisible());
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == caption)
                item = a;
        // The item must exist and be shown; the caption names the missing one in the failure
        // message.
        QVERIFY2(item && item->isVisible(), qPrintable(caption));
        // Clicks the centre of the item's own rectangle inside the menu.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        // Waits for the menu to close before the chosen action runs.
        QTRY_VERIFY(!menu->isVisible());
        // The item acts once the menu is gone.
        QCoreApplication::processEvents();
    }

    void offerAll()
    {
        // Turns on all three switches, which makes every one of the 21 menu items visible.
        button->SetZeitraumWaehlbar(true);
        button->SetOhneZeitraumWaehlbar(true);
        button->SetAbHeuteWaehlbar(true);
    }
};

QStringList visibleItems(const TornDatumButton& b)
{
    // Captions of the visible menu items, in menu order, for comparing with slices of kMenuOrder.
    QStringList items;
    for (QAction* a : b.PopupMenu()->actions())
        if (a->isVisible())
            items.append(a->text());
    return items;
}

QStringList checkedItems(const TornDatumButton& b)
{
    // Captions of the checked menu items; a mode change must leave exactly one.
    QStringList items;
    for (QAction* a : b.PopupMenu()->actions())
        if (a->isChecked())
            items.append(a->text());
    return items;
}

} // namespace

class tst_orn7_DatumButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void construction();
    void modes_data();
    void modes();
    void steps_data();
    void steps();
    void modesWithoutStep_data();
    void modesWithoutStep();
    void todayButton();
    void menuOrderAndVisibility_data();
    void menuOrderAndVisibility();
    void menuEmptyShowsNothing();
    void menuItemGoesToToday();
    void widthRaise_data();
    void widthRaise();
    void eventsAfterLoading();
    void handlerAssigningDatum();
    void enabled();
    void layoutOnResize();
    void restoreAsRead_data();
    void restoreAsRead();
    void freePeriodFromMenu();
    void freePeriodFromMenuCancelled();
    void freePeriodMiddleButton();

private:
    // German formats for the whole run. The optional lets initTestCase emplace them after the
    // system date is written, and lets cleanupTestCase drop them again.
    std::optional<ScopedFormatSettings> m_format;
};

void tst_orn7_DatumButton::initTestCase()
{
    // The reference date comes in through the program's own switch, written
    // in the operating system's format as the program reads it there.
    const QString today = DateToStr(at(7, 6, 2019), FormatSettings::fromSystemLocale());
    SetCommandLine({QStringLiteral("ornUDLScript"), QStringLiteral("/Systemdatum=") + today});
    orn7_date::Initialize();
    // Checks that the switch took effect before any test depends on it.
    QCOMPARE(text(orn7_date::SystemDatum()), QStringLiteral("07.06.2019"));
    // German formats are switched on only after the switch, which is written in the system format.
    m_format.emplace(FormatSettings::german());
}

void tst_orn7_DatumButton::cleanupTestCase()
{
    // Finalizes the from-to dialog, restores the format and an empty command line, and initializes
    // the date unit again from that empty line.
    orn7_EingabeVonBis::Finalize();
    m_format.reset();
    SetCommandLine({});
    orn7_date::Initialize();
}

void tst_orn7_DatumButton::construction()
{
    Host host(false);
    TornDatumButton& b = *host.button;
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("Heute"));
    QCOMPARE(b.BackButton()->text(), QStringLiteral("<"));
    QCOMPARE(b.ForwardButton()->text(), QStringLiteral(">"));
    QCOMPARE(b.BackButton()->toolTip(), QStringLiteral("Zurück"));
    QCOMPARE(b.TodayButton()->toolTip(), QStringLiteral("Heute"));
    QCOMPARE(b.ForwardButton()->toolTip(), QStringLiteral("Vor"));
    for (QPushButton* button : {b.BackButton(), b.TodayButton(), b.ForwardButton()})
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    // Defaults of a fresh control: month mode, today as Datum, Von and Bis at 0, and a 120-wide
    // middle button.
    QCOMPARE(b.AnzeigeModus(), M::orndbm_Monat);
    QCOMPARE(b.Datum(), at(7, 6, 2019));
    QCOMPARE(b.Von(), 0.0);
    QCOMPARE(b.Bis(), 0.0);
    QCOMPARE(b.BBHeuteWidth(), 120);
    QCOMPARE(checkedItems(b), QStringList{QStringLiteral("Zeitraum ein Monat")});
    // All 21 items exist from the start, but none is visible until a switch offers them.
    QCOMPARE(b.PopupMenu()->actions().size(), 21);
    QVERIFY(visibleItems(b).isEmpty());
    // The parts belong to the control, not to the form it sits on.
    QCOMPARE(Owner(b.TodayButton()), &b);
    QCOMPARE(Owner(b.PopupMenu()), &b);

    // Set up before the form shows: computed, not reported.
    b.SetAnzeigeModus(M::orndbm_Woche);
    b.SetDatum(at(20, 5, 2019));
    // 20 May 2019 lies in ISO week 21, which already shows in the caption although the window is
    // hidden.
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("21.KW 2019"));
    QCOMPARE(host.events, 0);

    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    // Shown, the control takes its size from its parts: 24 + 1 + 120 + 1 + 24 = 170 wide and 24
    // high.
    QCOMPARE(b.size(), QSize(170, 24));
    // Showing reports nothing; the first event comes from the first click.
    QCOMPARE(host.events, 0);
    host.click(b.ForwardButton());
    QCOMPARE(host.events, 1);
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("22.KW 2019"));
}

void tst_orn7_DatumButton::modes_data()
{
    QTest::addColumn<int>("modus");
    QTest::addColumn<double>("datum"); // 0: only the mode is written
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("bis");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("datumAfter");
    QTest::addColumn<bool>("stepping");

    const auto row = [](const char* name, M modus, TDateTime datum, const char* von, const char* bis,
                        const char* caption, const char* datumAfter, bool stepping) {
        QTest::newRow(name) << int(modus) << datum << QString::fromUtf8(von) << QString::fromUtf8(bis)
                            << QString::fromUtf8(caption) << QString::fromUtf8(datumAfter) << stepping;
    };
    // Each row gives a mode, an optional date, the expected Von and Bis, the middle caption, Datum
    // afterwards, and whether the arrows are enabled.
    row("ohne Zeitraum", M::orndbm_Nop, 0, "0", "0", "Alles", "07.06.2019", false);
    row("Tag", M::orndbm_Tag, 0, "07.06.2019", "07.06.2019", "07.06.2019", "07.06.2019", true);
    row("Woche", M::orndbm_Woche, 0, "03.06.2019", "09.06.2019", "23.KW 2019", "07.06.2019", true);
    // 1 January 2021 falls in ISO week 53 of 2020, which runs from Monday 28.12.2020 to Sunday
    // 03.01.2021. Datum stays on the day given.
    row("Woche 53 of the year before", M::orndbm_Woche, at(1, 1, 2021), "28.12.2020", "03.01.2021", "53.KW 2020",
        "01.01.2021", true);
    // Monday 30 December 2019 already belongs to week 1 of 2020, so the caption shows the next
    // year.
    row("Woche 1 of the next year", M::orndbm_Woche, at(30, 12, 2019), "30.12.2019", "05.01.2020", "01.KW 2020",
        "30.12.2019", true);
    row("Monat", M::orndbm_Monat, 0, "01.06.2019", "30.06.2019", "06/2019", "07.06.2019", true);
    row("Quartal", M::orndbm_Quartal, 0, "01.04.2019", "30.06.2019", "II/2019", "07.06.2019", true);
    row("Halbjahr", M::orndbm_Halbjahr, 0, "01.01.2019", "30.06.2019", "1.HJ 2019", "07.06.2019", true);
    row("Jahr", M::orndbm_Jahr, 0, "01.01.2019", "31.12.2019", "2019", "07.06.2019", true);
    row("Kindergartenjahr", M::orndbm_KitaJahr, 0, "01.08.2018", "31.07.2019", "2018/2019", "07.06.2019", true);
    // 12 Monate ends with the month of the date and moves Datum to Von: June 2019 gives 01.07.2018
    // to 30.06.2019.
    row("12 Monate", M::orndbm_12Monate, 0, "01.07.2018", "30.06.2019", "07/2018-06/2019", "01.07.2018", true);
    // The date names the last month of the twelve, so 31.12.2019 gives the calendar year 2019.
    row("12 Monate named by a day of the last month", M::orndbm_12Monate, at(31, 12, 2019), "01.01.2019",
        "31.12.2019", "01/2019-12/2019", "01.01.2019", true);
    row("13 Monate", M::orndbm_13Monate, 0, "01.06.2018", "30.06.2019", "06/2018-06/2019", "01.06.2018", true);
    // Kindergarten half years run from January to July and from August to December; June falls in
    // the first, September in the second.
    row("Kindergartenhalbjahr", M::orndbm_KitaHalbJahr, 0, "01.01.2019", "31.07.2019", "01/2019 - 07/2019",
        "07.06.2019", true);
    row("Kindergartenhalbjahr autumn", M::orndbm_KitaHalbJahr, at(15, 9, 2019), "01.08.2019", "31.12.2019",
        "08/2019 - 12/2019", "15.09.2019", true);
    // The Next modes count from today whatever the date: the period starts today, neither arrow
    // steps, and Datum is reset to today. The seven-day caption ends in a space.
    row("7 Tage ab heute", M::orndbm_Next7days, 0, "07.06.2019", "14.06.2019", "7 Tage ab heute ", "07.06.2019",
        false);
    row("7 Tage ab heute ignores the date", M::orndbm_Next7days, at(1, 1, 2021), "07.06.2019", "14.06.2019",
        "7 Tage ab heute ", "07.06.2019", false);
    row("1 Monat ab heute", M::orndbm_Next1Month, 0, "07.06.2019", "07.07.2019", "1 Monat ab heute", "07.06.2019",
        false);
    // Even a date in 2003 leaves the ab-heute period on today: 07.06.2019 plus two months is
    // 07.08.2019.
    row("2 Monate ab heute", M::orndbm_Next2Month, at(3, 3, 2003), "07.06.2019", "07.08.2019", "2 Monate ab heute",
        "07.06.2019", false);
    row("3 Monate ab heute", M::orndbm_Next3Month, 0, "07.06.2019", "07.09.2019", "3 Monate ab heute", "07.06.2019",
        false);
    row("6 Monate ab heute", M::orndbm_Next6Month, 0, "07.06.2019", "07.12.2019", "6 Monate ab heute", "07.06.2019",
        false);
    row("12 Monate ab heute", M::orndbm_Next12Month, 0, "07.06.2019", "07.06.2020", "12 Monate ab heute",
        "07.06.2019", false);
    row("13 Monate ab heute", M::orndbm_Next13Month, 0, "07.06.2019", "07.07.2020", "13 Monate ab heute",
        "07.06.2019", false);
    // In 02. bis 01. a period runs from the 2nd to the 1st of the next month. On the 1st itself,
    // the date belongs to the period ending that day.
    row("02. bis 01.", M::orndbm_02terbis01ter, 0, "02.06.2019", "01.07.2019", "02.06.2019-01.07.2019",
        "07.06.2019", true);
    row("02. bis 01. on the 1st", M::orndbm_02terbis01ter, at(1, 6, 2019), "02.05.2019", "01.06.2019",
        "02.05.2019-01.06.2019", "01.06.2019", true);
    row("02. bis 01. on 1 January", M::orndbm_02terbis01ter, at(1, 1, 2020), "02.12.2019", "01.01.2020",
        "02.12.2019-01.01.2020", "01.01.2020", true);
    // In 15. bis 14., the 7th is before the 15th, so the period started in the previous month:
    // 15.05 to 14.06.
    row("15. bis 14.", M::orndbm_15terbis14ter, 0, "15.05.2019", "14.06.2019", "15.05.2019-14.06.2019",
        "07.06.2019", true);
    row("15. bis 14. on the 15th", M::orndbm_15terbis14ter, at(15, 6, 2019), "15.06.2019", "14.07.2019",
        "15.06.2019-14.07.2019", "15.06.2019", true);
    row("15. bis 14. in December", M::orndbm_15terbis14ter, at(20, 12, 2019), "15.12.2019", "14.01.2020",
        "15.12.2019-14.01.2020", "20.12.2019", true);
}

void tst_orn7_DatumButton::modes()
{
    QFETCH(int, modus);
    QFETCH(double, datum);
    QFETCH(QString, von);
    QFETCH(QString, bis);
    QFETCH(QString, caption);
    QFETCH(QString, datumAfter);
    QFETCH(bool, stepping);

    Host host;
    TornDatumButton& b = *host.button;
    // Step 1 of the test.
    b.SetDatum(at(1, 1, 2000)); // far from today: the mode must bring the period back
    host.events = 0;
    // Setting the mode reports once, with whatever Datum the mode leaves.
    b.SetAnzeigeModus(M(modus));
    QCOMPARE(host.events, 1);
    // A date given in the row is written afterwards and reports a second time.
    if (datum != 0) {
        b.SetDatum(datum);
        QCOMPARE(host.events, 2);
    }
    QCOMPARE(text(b.Von()), von);
    QCOMPARE(text(b.Bis()), bis);
    QCOMPARE(b.TodayButton()->text(), caption);
    QCOMPARE(text(b.Datum()), datumAfter);
    // The last reported date equals Datum, so the handler sees the value after the mode has
    // adjusted it.
    QCOMPARE(text(host.reported.last()), datumAfter);
    // Both arrows are enabled exactly for the modes that have a step, while the middle button
    // always stays enabled.
    QCOMPARE(b.BackButton()->isEnabled(), stepping);
    QCOMPARE(b.ForwardButton()->isEnabled(), stepping);
    QVERIFY(b.TodayButton()->isEnabled());
    // One check mark, on the mode's own item.
    const QStringList checked = checkedItems(b);
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked.first(), b.MenuItem(M(modus))->text());
}

void tst_orn7_DatumButton::steps_data()
{
    QTest::addColumn<int>("modus");
    QTest::addColumn<double>("start"); // 0: today's period
    QTest::addColumn<QString>("clicks"); // ">" forward, "<" back
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("bis");
    QTest::addColumn<QString>("datum");

    const auto row = [](const char* name, M modus, TDateTime start, const char* clicks, const char* caption,
                        const char* von, const char* bis, const char* datum) {
        QTest::newRow(name) << int(modus) << start << QString::fromLatin1(clicks) << QString::fromUtf8(caption)
                            << QString::fromLatin1(von) << QString::fromLatin1(bis) << QString::fromLatin1(datum);
    };
    // Each row gives a mode, a start date (0 for today's period), the clicks, and the expected
    // caption, Von, Bis and Datum after them.
    row("Tag over a month end", M::orndbm_Tag, at(31, 5, 2019), ">", "01.06.2019", "01.06.2019", "01.06.2019",
        "01.06.2019");
    row("Tag back over a year end", M::orndbm_Tag, at(1, 1, 2020), "<", "31.12.2019", "31.12.2019", "31.12.2019",
        "31.12.2019");
    row("Tag leap day", M::orndbm_Tag, at(28, 2, 2020), ">", "29.02.2020", "29.02.2020", "29.02.2020",
        "29.02.2020");
    // From 22.12.2020, one step reaches week 53. Datum moves by seven days, to 29.12.2020, not to
    // the Monday of the week.
    row("Woche into week 53", M::orndbm_Woche, at(22, 12, 2020), ">", "53.KW 2020", "28.12.2020", "03.01.2021",
        "29.12.2020");
    row("Woche through week 53", M::orndbm_Woche, at(22, 12, 2020), ">>", "01.KW 2021", "04.01.2021",
        "10.01.2021", "05.01.2021");
    row("Woche back into week 53", M::orndbm_Woche, at(4, 1, 2021), "<", "53.KW 2020", "28.12.2020", "03.01.2021",
        "28.12.2020");
    // Back from week 1 of 2019 gives week 52 of 2018, and Datum moves seven days back, from
    // 02.01.2019 to 26.12.2018.
    row("Woche back over a year end", M::orndbm_Woche, at(2, 1, 2019), "<", "52.KW 2018", "24.12.2018",
        "30.12.2018", "26.12.2018");
    row("Monat forward", M::orndbm_Monat, 0, ">", "07/2019", "01.07.2019", "31.07.2019", "07.07.2019");
    row("Monat forward, back twice", M::orndbm_Monat, 0, "><<", "05/2019", "01.05.2019", "31.05.2019",
        "07.05.2019");
    // A day past the end of a shorter month is clamped to its last day. 31 January forward gives
    // 28 February, and the next step keeps the 28th, giving 28 March.
    row("Monat from the 31st", M::orndbm_Monat, at(31, 1, 2019), ">", "02/2019", "01.02.2019", "28.02.2019",
        "28.02.2019");
    row("Monat from the 31st twice", M::orndbm_Monat, at(31, 1, 2019), ">>", "03/2019", "01.03.2019",
        "31.03.2019", "28.03.2019");
    row("Monat over a year end", M::orndbm_Monat, at(15, 12, 2019), ">", "01/2020", "01.01.2020", "31.01.2020",
        "15.01.2020");
    row("Monat back over a year end", M::orndbm_Monat, at(15, 1, 2020), "<", "12/2019", "01.12.2019",
        "31.12.2019", "15.12.2019");
    // Quartal moves Datum by three months, from 15 November to 15 February, and the period becomes
    // the first quarter of 2020.
    row("Quartal over a year end", M::orndbm_Quartal, at(15, 11, 2019), ">", "I/2020", "01.01.2020", "31.03.2020",
        "15.02.2020");
    row("Quartal back", M::orndbm_Quartal, 0, "<", "I/2019", "01.01.2019", "31.03.2019", "07.03.2019");
    // Halbjahr moves Datum by six months, from 30 June to 30 December.
    row("Halbjahr forward", M::orndbm_Halbjahr, at(30, 6, 2019), ">", "2.HJ 2019", "01.07.2019", "31.12.2019",
        "30.12.2019");
    row("Halbjahr back over a year end", M::orndbm_Halbjahr, at(15, 1, 2019), "<", "2.HJ 2018", "01.07.2018",
        "31.12.2018", "15.07.2018");
    row("Jahr", M::orndbm_Jahr, 0, ">", "2020", "01.01.2020", "31.12.2020", "07.06.2020");
    // Jahr back from 29 February 2020 clamps to 28 February 2019.
    row("Jahr from a leap day", M::orndbm_Jahr, at(29, 2, 2020), "<", "2019", "01.01.2019", "31.12.2019",
        "28.02.2019");
    row("Kindergartenjahr", M::orndbm_KitaJahr, 0, ">", "2019/2020", "01.08.2019", "31.07.2020", "07.06.2020");
    row("Kindergartenjahr back", M::orndbm_KitaJahr, 0, "<", "2017/2018", "01.08.2017", "31.07.2018",
        "07.06.2018");
    // 12 and 13 Monate keep Datum on Von, so each step moves Von by the length of the period. For
    // 13 Monate, 01.06.2018 forward becomes 01.07.2019, and back becomes 01.05.2017.
    row("12 Monate forward", M::orndbm_12Monate, 0, ">", "07/2019-06/2020", "01.07.2019", "30.06.2020",
        "01.07.2019");
    row("12 Monate back", M::orndbm_12Monate, 0, "<", "07/2017-06/2018", "01.07.2017", "30.06.2018",
        "01.07.2017");
    row("12 Monate there and back", M::orndbm_12Monate, 0, "><", "07/2018-06/2019", "01.07.2018", "30.06.2019",
        "01.07.2018");
    row("13 Monate forward", M::orndbm_13Monate, 0, ">", "07/2019-07/2020", "01.07.2019", "31.07.2020",
        "01.07.2019");
    row("13 Monate back", M::orndbm_13Monate, 0, "<", "05/2017-05/2018", "01.05.2017", "31.05.2018",
        "01.05.2017");
    // Kindergartenhalbjahr steps from one half to the next, and Datum follows Von: June 2019
    // forward gives August to December.
    row("Kindergartenhalbjahr forward", M::orndbm_KitaHalbJahr, 0, ">", "08/2019 - 12/2019", "01.08.2019",
        "31.12.2019", "01.08.2019");
    row("Kindergartenhalbjahr over a year end", M::orndbm_KitaHalbJahr, 0, ">>", "01/2020 - 07/2020",
        "01.01.2020", "31.07.2020", "01.01.2020");
    row("Kindergartenhalbjahr back", M::orndbm_KitaHalbJahr, 0, "<", "08/2018 - 12/2018", "01.08.2018",
        "31.12.2018", "01.08.2018");
    row("02. bis 01. forward", M::orndbm_02terbis01ter, 0, ">", "02.07.2019-01.08.2019", "02.07.2019",
        "01.08.2019", "07.07.2019");
    // From the 1st, in the period ending 01.06, forward gives the next period, and Datum moves a
    // month to 01.07.
    row("02. bis 01. from the 1st", M::orndbm_02terbis01ter, at(1, 6, 2019), ">", "02.06.2019-01.07.2019",
        "02.06.2019", "01.07.2019", "01.07.2019");
    row("02. bis 01. over a year end", M::orndbm_02terbis01ter, at(10, 12, 2019), ">", "02.01.2020-01.02.2020",
        "02.01.2020", "01.02.2020", "10.01.2020");
    row("15. bis 14. back", M::orndbm_15terbis14ter, 0, "<", "15.04.2019-14.05.2019", "15.04.2019", "14.05.2019",
        "07.05.2019");
    row("15. bis 14. back over a year end", M::orndbm_15terbis14ter, at(7, 1, 2020), "<", "15.11.2019-14.12.2019",
        "15.11.2019", "14.12.2019", "07.12.2019");
    row("15. bis 14. forward over a year end", M::orndbm_15terbis14ter, at(20, 12, 2019), ">",
        "15.01.2020-14.02.2020", "15.01.2020", "14.02.2020", "20.01.2020");
}

void tst_orn7_DatumButton::steps()
{
    QFETCH(int, modus);
    QFETCH(double, start);
    QFETCH(QString, clicks);
    QFETCH(QString, caption);
    QFETCH(QString, von);
    QFETCH(QString, bis);
    QFETCH(QString, datum);

    Host host;
    TornDatumButton& b = *host.button;
    b.SetAnzeigeModus(M(modus));
    if (start != 0)
        b.SetDatum(start);
    // Only the clicks are counted from here, and each click must report exactly once.
    host.events = 0;
    for (QChar c : clicks)
        host.click(c == QLatin1Char('>') ? b.ForwardButton() : b.BackButton());
    QCOMPARE(b.TodayButton()->text(), caption);
    QCOMPARE(text(b.Von()), von);
    QCOMPARE(text(b.Bis()), bis);
    QCOMPARE(text(b.Datum()), datum);
    QCOMPARE(host.events, int(clicks.size()));
}

void tst_orn7_DatumButton::modesWithoutStep_data()
{
    QTest::addColumn<int>("modus");
    QTest::newRow("ohne Zeitraum") << int(M::orndbm_Nop);
    QTest::newRow("7 Tage ab heute") << int(M::orndbm_Next7days);
    QTest::newRow("13 Monate ab heute") << int(M::orndbm_Next13Month);
}

// Enabled by hand, "<" and ">" do nothing where the mode has no step.
void tst_orn7_DatumButton::modesWithoutStep()
{
    QFETCH(int, modus);
    Host host;
    TornDatumButton& b = *host.button;
    b.SetAnzeigeModus(M(modus));
    QVERIFY(!b.ForwardButton()->isEnabled());
    // SetEnabled(true) turns the arrows on even in a mode that leaves them off.
    b.SetEnabled(true);
    QVERIFY(b.ForwardButton()->isEnabled());
    const QString caption = b.TodayButton()->text();
    const TDateTime von = b.Von(), bis = b.Bis(), datum = b.Datum();
    host.events = 0;
    host.click(b.ForwardButton());
    host.click(b.BackButton());
    // The enabled arrows are clicked but neither reports nor changes the caption, the period or
    // Datum.
    QCOMPARE(host.events, 0);
    QCOMPARE(b.TodayButton()->text(), caption);
    QCOMPARE(b.Von(), von);
    QCOMPARE(b.Bis(), bis);
    QCOMPARE(b.Datum(), datum);
}

void tst_orn7_DatumButton::todayButton()
{
    Host host;
    TornDatumButton& b = *host.button;
    b.SetAnzeigeModus(M::orndbm_12Monate);
    host.click(b.ForwardButton());
    host.click(b.ForwardButton());
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("07/2020-06/2021"));
    host.events = 0;
    // The middle button returns to today's period and reports its Datum, which in 12 Monate is
    // Von: 01.07.2018.
    host.click(b.TodayButton());
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("07/2018-06/2019"));
    QCOMPARE(host.events, 1);
    QCOMPARE(text(host.reported.last()), QStringLiteral("01.07.2018"));
}

void tst_orn7_DatumButton::menuOrderAndVisibility_data()
{
    QTest::addColumn<bool>("zeitraum");
    QTest::addColumn<bool>("ohne");
    QTest::addColumn<bool>("abHeute");
    QTest::addColumn<QStringList>("visible");

    // Zeitraum alone offers items 1 to 12 and the free period. ohne Zeitraum adds item 0, and ab
    // heute adds items 13 to 19.
    const QStringList fixed = kMenuOrder.mid(1, 12) + QStringList{QStringLiteral("freier Zeitraum")};
    const QStringList abHeute = kMenuOrder.mid(13, 7);
    QStringList withAbHeute = kMenuOrder.mid(1, 19) + QStringList{QStringLiteral("freier Zeitraum")};
    QTest::newRow("Zeitraum only") << true << false << false << fixed;
    QTest::newRow("with ohne Zeitraum") << true << true << false << (QStringList{kMenuOrder.first()} + fixed);
    QTest::newRow("with ab heute") << true << false << true << withAbHeute;
    QTest::newRow("all") << true << true << true << kMenuOrder;
    // Without Zeitraum, the other two switches show nothing.
    QTest::newRow("ohne and ab heute without Zeitraum") << false << true << true << QStringList{};
}

// The switches in both orders give the same menu; the items keep their order.
void tst_orn7_DatumButton::menuOrderAndVisibility()
{
    QFETCH(bool, zeitraum);
    QFETCH(bool, ohne);
    QFETCH(bool, abHeute);
    QFETCH(QStringList, visible);

    Host host;
    TornDatumButton& b = *host.button;
    QStringList all;
    for (QAction* a : b.PopupMenu()->actions())
        all.append(a->text());
    // All 21 captions are present in kMenuOrder's order, whatever the switches.
    QCOMPARE(all, kMenuOrder);

    b.SetZeitraumWaehlbar(zeitraum);
    b.SetOhneZeitraumWaehlbar(ohne);
    b.SetAbHeuteWaehlbar(abHeute);
    QCOMPARE(visibleItems(b), visible);

    // A second host starts with everything offered and switches in the reverse order, and must
    // reach the same visible items.
    Host other;
    other.offerAll();
    other.button->SetOhneZeitraumWaehlbar(ohne);
    other.button->SetAbHeuteWaehlbar(abHeute);
    other.button->SetZeitraumWaehlbar(zeitraum);
    QCOMPARE(visibleItems(*other.button), visible);

    // An empty menu is not opened; any other menu must come up on a right click.
    if (visible.isEmpty())
        return;
    host.rightClick();
    QTRY_VERIFY(b.PopupMenu()->isVisible());
    b.PopupMenu()->hide();
}

void tst_orn7_DatumButton::menuEmptyShowsNothing()
{
    Host host;
    host.rightClick();
    // A fixed wait, since a menu that never opens gives no change to poll for.
    QTest::qWait(50);
    QVERIFY(!host.button->PopupMenu()->isVisible());
}

// Whatever the date was, a chosen mode shows the period holding today.
void tst_orn7_DatumButton::menuItemGoesToToday()
{
    Host host;
    TornDatumButton& b = *host.button;
    host.offerAll();
    b.SetAnzeigeModus(M::orndbm_Woche);
    // The date is moved far from today so that choosing a mode must bring the period back.
    b.SetDatum(at(1, 1, 2000));
    host.events = 0;
    host.choose(QStringLiteral("Zeitraum ein Quartal"));
    QCOMPARE(b.AnzeigeModus(), M::orndbm_Quartal);
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("II/2019"));
    QCOMPARE(checkedItems(b), QStringList{QStringLiteral("Zeitraum ein Quartal")});
    // One report, for the mode change.
    QCOMPARE(host.events, 1);

    // Choosing the checked item again leaves it checked.
    host.click(b.ForwardButton());
    host.choose(QStringLiteral("Zeitraum ein Quartal"));
    QCOMPARE(checkedItems(b), QStringList{QStringLiteral("Zeitraum ein Quartal")});
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("II/2019"));

    host.choose(QStringLiteral("ohne Zeitraum"));
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("Alles"));
    // ohne Zeitraum shows everything and has no step, so the back arrow is off.
    QVERIFY(!b.BackButton()->isEnabled());
    host.choose(QStringLiteral("7 Tage ab heute"));
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("7 Tage ab heute "));
    // The caption carries a trailing space, but the checked item's text does not.
    QCOMPARE(checkedItems(b), QStringList{QStringLiteral("7 Tage ab heute")});
}

void tst_orn7_DatumButton::widthRaise_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("width");

    // Shown, the control is 24 high; a written BBHeuteWidth makes it BBHeuteWidth + 48 wide.
    QTest::newRow("12 Monate raises 80") << QStringLiteral("Zeitraum 12 Monate") << 80 << 100 << 148;
    QTest::newRow("13 Monate raises 80") << QStringLiteral("Zeitraum 13 Monate") << 80 << 100 << 148;
    QTest::newRow("02. bis 01. raises 99") << QStringLiteral("Zeitraum vom 02. bis 01.") << 99 << 100 << 148;
    QTest::newRow("15. bis 14. raises 50") << QStringLiteral("Zeitraum vom 15. bis 14.") << 50 << 100 << 148;
    // Widths of 100 or more stay as they are, and the month mode leaves even 80 alone.
    QTest::newRow("12 Monate keeps 120") << QStringLiteral("Zeitraum 12 Monate") << 120 << 120 << 168;
    QTest::newRow("12 Monate keeps 100") << QStringLiteral("Zeitraum 12 Monate") << 100 << 100 << 148;
    QTest::newRow("Monat keeps 80") << QStringLiteral("Zeitraum ein Monat") << 80 << 80 << 128;
}

void tst_orn7_DatumButton::widthRaise()
{
    QFETCH(QString, item);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(int, width);

    Host host;
    TornDatumButton& b = *host.button;
    host.offerAll();
    b.SetBBHeuteWidth(before);
    host.choose(item);
    QCOMPARE(b.BBHeuteWidth(), after);
    QCOMPARE(b.width(), width);
    // The middle button spans the width less two 24-wide arrows and two 1-pixel gaps: 148 − 48 − 2
    // = 98.
    QCOMPARE(b.TodayButton()->width(), width - 2 * 24 - 2);
}

void tst_orn7_DatumButton::eventsAfterLoading()
{
    Host host;
    TornDatumButton& b = *host.button;
    b.SetAnzeigeModus(M::orndbm_Monat);
    b.SetDatum(at(31, 1, 2019));
    host.click(b.ForwardButton());
    host.click(b.TodayButton());
    // There are four reports: the mode (today), the date 31.01, the step clamped to 28.02, and the
    // middle button back to today.
    QCOMPARE(host.events, 4);
    QCOMPARE(text(host.reported.at(0)), QStringLiteral("07.06.2019"));
    QCOMPARE(text(host.reported.at(1)), QStringLiteral("31.01.2019"));
    QCOMPARE(text(host.reported.at(2)), QStringLiteral("28.02.2019"));
    QCOMPARE(text(host.reported.at(3)), QStringLiteral("07.06.2019"));

    // Without a handler nothing is called.
    b.OnDatumChanged = nullptr;
    host.click(b.ForwardButton());
    QCOMPARE(host.events, 4);
}

// The handler's argument is the control's Datum: assigning to it changes
// Datum and nothing else.
void tst_orn7_DatumButton::handlerAssigningDatum()
{
    Host host;
    TornDatumButton& b = *host.button;
    b.SetAnzeigeModus(M::orndbm_Monat);
    b.OnDatumChanged = [](TDateTime& d) { d = at(24, 12, 2020); };
    // Von, Bis and the caption come from 10.03.2019. The handler runs afterwards, and its write
    // changes only Datum.
    b.SetDatum(at(10, 3, 2019));
    QCOMPARE(text(b.Datum()), QStringLiteral("24.12.2020"));
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("03/2019"));
    QCOMPARE(text(b.Von()), QStringLiteral("01.03.2019"));
    QCOMPARE(text(b.Bis()), QStringLiteral("31.03.2019"));
}

void tst_orn7_DatumButton::enabled()
{
    Host host;
    TornDatumButton& b = *host.button;
    b.SetAnzeigeModus(M::orndbm_Monat);
    b.SetEnabled(false);
    QVERIFY(!b.isEnabled());
    for (QPushButton* button : {b.BackButton(), b.TodayButton(), b.ForwardButton()})
        QVERIFY(!button->isEnabled());
    // The click on the disabled arrow is ignored; the one event so far comes from setting the
    // mode.
    host.click(b.ForwardButton());
    QCOMPARE(host.events, 1);
    b.SetEnabled(true);
    for (QPushButton* button : {b.BackButton(), b.TodayButton(), b.ForwardButton()})
        QVERIFY(button->isEnabled());
    host.click(b.ForwardButton());
    QCOMPARE(host.events, 2);
    // Enabled again, one forward step moves from June to July and reports it.
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("07/2019"));
}

void tst_orn7_DatumButton::layoutOnResize()
{
    Host host;
    TornDatumButton& b = *host.button;
    QCOMPARE(b.BackButton()->geometry(), QRect(0, 0, 24, 24));
    QCOMPARE(b.TodayButton()->geometry(), QRect(25, 0, 120, 24));
    QCOMPARE(b.ForwardButton()->geometry(), QRect(146, 0, 24, 24));
    // Resizing makes the arrows square to the new height, 30, and gives the middle button the
    // rest: 200 − 60 − 2 = 138.
    b.resize(200, 30);
    QCOMPARE(b.BackButton()->geometry(), QRect(0, 0, 30, 30));
    QCOMPARE(b.TodayButton()->geometry(), QRect(31, 0, 138, 30));
    QCOMPARE(b.ForwardButton()->geometry(), QRect(170, 0, 30, 30));
    // A written BBHeuteWidth sets the control's width to it plus twice the height, 90 + 60 = 150.
    // The middle button gets that less the arrows and gaps: 88.
    b.SetBBHeuteWidth(90);
    QCOMPARE(b.size(), QSize(150, 30));
    QCOMPARE(b.TodayButton()->geometry(), QRect(31, 0, 88, 30));
}

void tst_orn7_DatumButton::restoreAsRead_data()
{
    QTest::addColumn<int>("modus");
    QTest::addColumn<double>("datum");
    QTest::newRow("12 Monate") << int(M::orndbm_12Monate) << at(15, 3, 2017);
    QTest::newRow("13 Monate") << int(M::orndbm_13Monate) << at(31, 1, 2018);
    QTest::newRow("Woche") << int(M::orndbm_Woche) << at(1, 1, 2021);
    QTest::newRow("Monat") << int(M::orndbm_Monat) << at(31, 1, 2019);
    // From the 3rd, the date lies before the 15th, so the period starts in the previous month.
    QTest::newRow("15. bis 14.") << int(M::orndbm_15terbis14ter) << at(3, 3, 2019);
}

// What Datum reads back, written through SetDatumAsRead, shows the same period.
void tst_orn7_DatumButton::restoreAsRead()
{
    QFETCH(int, modus);
    QFETCH(double, datum);
    Host host;
    TornDatumButton& b = *host.button;
    b.SetAnzeigeModus(M(modus));
    b.SetDatum(datum);
    const QString caption = b.TodayButton()->text();
    const TDateTime read = b.Datum(), von = b.Von(), bis = b.Bis();
    // The mode is written again before the date, and SetDatumAsRead must rebuild the period,
    // caption and Datum from the Datum read.
    b.SetAnzeigeModus(M(modus));
    b.SetDatumAsRead(read);
    QCOMPARE(b.TodayButton()->text(), caption);
    QCOMPARE(b.Datum(), read);
    QCOMPARE(b.Von(), von);
    QCOMPARE(b.Bis(), bis);
}

// Confirmed, the free period shows the dialog's dates; the mode and then the
// date are written, so the event comes twice.
void tst_orn7_DatumButton::freePeriodFromMenu()
{
    CapturingServices services;
    Host host;
    TornDatumButton& b = *host.button;
    host.offerAll();
    b.SetAnzeigeModus(M::orndbm_Monat);
    host.events = 0;
    host.reported.clear();
    QString offered;
    // The step is queued before the menu click, because the dialog runs its own modal loop inside
    // choose.
    whenShown([&](Torn7EingabeVonBis& d) {
        offered = d.ed_Von->text() + QLatin1Char('|') + d.ed_Bis->text();
        type(d.ed_Von, QStringLiteral("10.02.2019"));
        type(d.ed_Bis, QStringLiteral("20.03.2019"));
        // F2 confirms the dialog here; the middle-button test confirms with OK.
        pressF2(d);
    });
    host.choose(QStringLiteral("freier Zeitraum"));
    // The dialog opens on the period shown before, June 2019.
    QCOMPARE(offered, QStringLiteral("01.06.2019|30.06.2019"));
    QCOMPARE(b.AnzeigeModus(), M::orndbm_FreierZeitraum);
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("10.02.2019-20.03.2019"));
    QCOMPARE(text(b.Von()), QStringLiteral("10.02.2019"));
    QCOMPARE(text(b.Bis()), QStringLiteral("20.03.2019"));
    QCOMPARE(text(b.Datum()), QStringLiteral("10.02.2019"));
    QCOMPARE(host.events, 2);
    // The first report comes from writing the mode, with today's date, and the second from writing
    // Von as Datum.
    QCOMPARE(text(host.reported.at(0)), QStringLiteral("07.06.2019"));
    QCOMPARE(text(host.reported.at(1)), QStringLiteral("10.02.2019"));
    QCOMPARE(checkedItems(b), QStringList{QStringLiteral("freier Zeitraum")});
    // The free period has no step, so both arrows are off.
    QVERIFY(!b.BackButton()->isEnabled());
    QVERIFY(!b.ForwardButton()->isEnabled());
    QVERIFY(services.messages.isEmpty());
}

void tst_orn7_DatumButton::freePeriodFromMenuCancelled()
{
    CapturingServices services;
    Host host;
    TornDatumButton& b = *host.button;
    host.offerAll();
    b.SetAnzeigeModus(M::orndbm_Woche);
    // One step back: week 22, from 27.05 to 02.06.
    host.click(b.BackButton());
    host.events = 0;
    whenShown([](Torn7EingabeVonBis& d) {
        type(d.ed_Von, QStringLiteral("10.02.2019"));
        QTest::mouseClick(d.bb_Cancel, Qt::LeftButton);
    });
    host.choose(QStringLiteral("freier Zeitraum"));
    // Cancelling leaves the mode, period, check mark and arrows as they were, and reports nothing,
    // although a date was typed.
    QCOMPARE(host.events, 0);
    QCOMPARE(b.AnzeigeModus(), M::orndbm_Woche);
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("22.KW 2019"));
    QCOMPARE(text(b.Von()), QStringLiteral("27.05.2019"));
    QCOMPARE(text(b.Bis()), QStringLiteral("02.06.2019"));
    QCOMPARE(checkedItems(b), QStringList{QStringLiteral("Zeitraum eine Woche")});
    QVERIFY(b.ForwardButton()->isEnabled());
}

// In the free mode the middle button opens the dialog on the period shown:
// confirmed, the new period and one event; cancelled, nothing.
void tst_orn7_DatumButton::freePeriodMiddleButton()
{
    CapturingServices services;
    Host host;
    TornDatumButton& b = *host.button;
    host.offerAll();
    whenShown([](Torn7EingabeVonBis& d) {
        type(d.ed_Von, QStringLiteral("01.01.2019"));
        type(d.ed_Bis, QStringLiteral("31.01.2019"));
        pressF2(d);
    });
    host.choose(QStringLiteral("freier Zeitraum"));
    // The first dialog set the free mode; its events are not counted.
    host.activate();
    host.events = 0;

    QString offered;
    whenShown([&](Torn7EingabeVonBis& d) {
        offered = d.ed_Von->text() + QLatin1Char('|') + d.ed_Bis->text();
        type(d.ed_Bis, QStringLiteral("15.02.2019"));
        type(d.ed_Von, QStringLiteral("05.01.2019"));
        QTest::mouseClick(d.bb_OK, Qt::LeftButton);
    });
    host.click(b.TodayButton());
    // The dialog opens on the free period shown, not on today's month.
    QCOMPARE(offered, QStringLiteral("01.01.2019|31.01.2019"));
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("05.01.2019-15.02.2019"));
    QCOMPARE(text(b.Datum()), QStringLiteral("05.01.2019"));
    // A confirmed dialog in the free mode reports once, since the mode is already set.
    QCOMPARE(host.events, 1);
    host.activate();

    whenShown([](Torn7EingabeVonBis& d) {
        type(d.ed_Von, QStringLiteral("01.01.2018"));
        // Closing the window counts like cancelling.
        d.close();
    });
    host.click(b.TodayButton());
    QCOMPARE(b.TodayButton()->text(), QStringLiteral("05.01.2019-15.02.2019"));
    QCOMPARE(text(b.Von()), QStringLiteral("05.01.2019"));
    QCOMPARE(text(b.Bis()), QStringLiteral("15.02.2019"));
    // Still the one event from the confirmed dialog.
    QCOMPARE(host.events, 1);
    // The captured services recorded no message from either dialog.
    QVERIFY(services.messages.isEmpty());
}

QTEST_MAIN(tst_orn7_DatumButton)
#include "tst_orn7_DatumButton.moc"
