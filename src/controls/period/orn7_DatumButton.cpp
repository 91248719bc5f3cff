/*
 * Implements the period strip. Small helpers sort the modes into those that step, those that start
 * today and the rolling windows, and they work out the special period starts. SetDatum normalises
 * the date per mode and derives Von, Bis and the middle text. Every user action (Step,
 * TodayClicked, MenuItemClicked) ends in SetDatum, either directly or through SetAnzeigeModus,
 * which calls it itself. The menu's actions sit in m_items, indexed by the mode's ordinal, so
 * kMenu has to list each mode once: ShowCheckMark and UpdateMenuVisibility use every slot.
 * m_loading stays set until the first Show and keeps OnDatumChanged silent until then.
 */
#include "controls/period/orn7_DatumButton.h"
#include "controls/period/orn7_EingabeVonBis.h"
#include "lib/orn7_date.h"
#include "platform/FormatSettings.h"
#include "platform/forms/Components.h"
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>

using namespace orn7_date;
using platform::IncMonth;
using platform::TDateTime;
using M = TornDatumButtonModus;

namespace {

struct MenuEntry {
    M modus;
    const char* caption;
};

// The menu in the order the user sees it.
constexpr MenuEntry kMenu[] = {
    {M::orndbm_Nop, "ohne Zeitraum"},
    {M::orndbm_Jahr, "Zeitraum ein Jahr"},
    {M::orndbm_Halbjahr, "Zeitraum ein halbes Jahr"},
    {M::orndbm_Quartal, "Zeitraum ein Quartal"},
    {M::orndbm_Monat, "Zeitraum ein Monat"},
    {M::orndbm_02terbis01ter, "Zeitraum vom 02. bis 01."},
    {M::orndbm_15terbis14ter, "Zeitraum vom 15. bis 14."},
    {M::orndbm_Woche, "Zeitraum eine Woche"},
    {M::orndbm_Tag, "Zeitraum ein Tag"},
    {M::orndbm_KitaHalbJahr, "Zeitraum ein Kindergartenhalbjahr"},
    {M::orndbm_KitaJahr, "Zeitraum ein Kindergartenjahr"},
    {M::orndbm_12Monate, "Zeitraum 12 Monate"},
    {M::orndbm_13Monate, "Zeitraum 13 Monate"},
    {M::orndbm_Next7days, "7 Tage ab heute"},
    {M::orndbm_Next1Month, "1 Monat ab heute"},
    {M::orndbm_Next2Month, "2 Monate ab heute"},
    {M::orndbm_Next3Month, "3 Monate ab heute"},
    {M::orndbm_Next6Month, "6 Monate ab heute"},
    {M::orndbm_Next12Month, "12 Monate ab heute"},
    {M::orndbm_Next13Month, "13 Monate ab heute"},
    {M::orndbm_FreierZeitraum, "freier Zeitraum"},
};

// The enum's underlying value, used as the index into m_items; it is only valid below
// kDatumButtonModusCount.
int Ordinal(M modus)
{
    return int(modus);
}

// The modes whose period "<" and ">" move.
bool Steps(M modus)
{
    // Relies on the enum's order: Tag through KitaHalbJahr covers day, week, month, quarter, half
    // year, year, Kita year, both rolling windows and the Kita half year. Reordering the enum
    // changes which modes step.
    return (modus >= M::orndbm_Tag && modus <= M::orndbm_KitaHalbJahr) || modus == M::orndbm_02terbis01ter
        || modus == M::orndbm_15terbis14ter;
}

bool AbHeute(M modus)
{
    // Again by enum order: the seven modes from Next7days to Next13Month.
    return modus >= M::orndbm_Next7days && modus <= M::orndbm_Next13Month;
}

// The months a period from today runs; 0 for the seven days.
int AbHeuteMonths(M modus)
{
    switch (modus) {
    case M::orndbm_Next1Month: return 1;
    case M::orndbm_Next2Month: return 2;
    case M::orndbm_Next3Month: return 3;
    case M::orndbm_Next6Month: return 6;
    case M::orndbm_Next12Month: return 12;
    case M::orndbm_Next13Month: return 13;
    default: return 0;
    }
}

// The rolling windows' length in months; 0 for every other mode.
int WindowMonths(M modus)
{
    switch (modus) {
    case M::orndbm_12Monate: return 12;
    case M::orndbm_13Monate: return 13;
    default: return 0;
    }
}

// The menu items whose period needs the wider middle button.
bool NeedsWideText(M modus)
{
    return modus == M::orndbm_02terbis01ter || modus == M::orndbm_15terbis14ter || WindowMonths(modus) != 0;
}

// The given day of the month of d, or of the month before when d lies before it.
TDateTime DayOfMonthFrom(int day, TDateTime d)
{
    // For day 15, the date 10.03 lies before the 15th, so the month before is used and the result
    // is 15.02; for 20.03 it is 15.03. Adding day - 1 to the month's first day counts in whole
    // days.
    const TDateTime month = DayOfDate(d) < day ? IncMonth(StartOfMonth(d), -1) : StartOfMonth(d);
    return month + (day - 1);
}

QString PeriodText(TDateTime von, TDateTime bis)
{
    return platform::DateToStr(von) + QLatin1Char('-') + platform::DateToStr(bis);
}

} // namespace

TornDatumButton::TornDatumButton(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::NoFrame);
    // Must come before ShowCheckMark and UpdateMenuVisibility, which touch every m_items slot.
    CreateMenu();
    // The form sizes it; layouts leave it alone.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only the date is set here; m_modus stays at its default of Monat, and Von, Bis and the text
    // wait for the first SetDatum.
    m_datum = SystemDatum();
    ShowCheckMark();

    const auto button = [this](const QString& caption, const QString& hint, const QString& name) {
        auto* b = platform::Own(this, new QPushButton(caption, this), name);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    m_back = button(QStringLiteral("<"), QStringLiteral("Zurück"), QStringLiteral("bb_Zurueck"));
    m_today = button(QStringLiteral("Heute"), QStringLiteral("Heute"), QStringLiteral("bb_Heute"));
    m_forward = button(QStringLiteral(">"), QStringLiteral("Vor"), QStringLiteral("bb_Vor"));
    connect(m_back, &QPushButton::clicked, this, [this] { Step(-1); });
    connect(m_forward, &QPushButton::clicked, this, [this] { Step(1); });
    connect(m_today, &QPushButton::clicked, this, [this] { TodayClicked(); });

    // With all three switches still false, this hides every menu item.
    UpdateMenuVisibility();
    LayoutButtons();
}

void TornDatumButton::CreateMenu()
{
    m_menu = platform::Own(this, new QMenu(this), QStringLiteral("pm_Zeitraum"));
    for (const MenuEntry& entry : kMenu) {
        QAction* item = m_menu->addAction(QString::fromUtf8(entry.caption));
        item->setCheckable(true);
        const M modus = entry.modus;
        // Queued: the menu is gone before a chosen item opens the dialog.
        connect(item, &QAction::triggered, this, [this, modus] { MenuItemClicked(modus); }, Qt::QueuedConnection);
        m_items[Ordinal(modus)] = item;
    }
}

QAction* TornDatumButton::MenuItem(TornDatumButtonModus modus) const
{
    return m_items.at(Ordinal(modus));
}

void TornDatumButton::ShowCheckMark()
{
    for (int i = 0; i < kDatumButtonModusCount; ++i)
        m_items[i]->setChecked(i == Ordinal(m_modus));
}

void TornDatumButton::SetAnzeigeModus(TornDatumButtonModus modus)
{
    m_modus = modus;
    const bool steps = Steps(modus);
    m_back->setEnabled(steps);
    m_forward->setEnabled(steps);
    ShowCheckMark();
    SetDatum(SystemDatum());
}

void TornDatumButton::SetDatum(TDateTime datum)
{
    // Rolling windows move the date to the window's first day. For 12 months and 15.06.2019: the
    // start of the month is 01.06.2019, minus 11 months gives 01.07.2018.
    const int window = WindowMonths(m_modus);
    if (window != 0)
        m_datum = IncMonth(StartOfMonth(datum), 1 - window);
    else if (AbHeute(m_modus))
        m_datum = SystemDatum();
    else
        m_datum = datum;

    QString text;
    switch (m_modus) {
    case M::orndbm_Nop:
        m_von = m_bis = 0;
        text = QStringLiteral("Alles");
        break;
    case M::orndbm_Tag:
        m_von = m_bis = m_datum;
        text = platform::DateToStr(m_datum);
        break;
    case M::orndbm_Woche:
        m_von = StartOfWeek(m_datum);
        m_bis = EndOfWeek(m_datum);
        text = WeekText(QStringLiteral(".KW "), m_datum);
        break;
    case M::orndbm_Monat:
        m_von = StartOfMonth(m_datum);
        m_bis = EndOfMonth(m_datum);
        text = MonthYearText(m_datum);
        break;
    case M::orndbm_Quartal:
        m_von = StartOfQuarter(m_datum);
        m_bis = EndOfQuarter(m_datum);
        text = QuarterText(QStringLiteral("/"), m_datum);
        break;
    case M::orndbm_Halbjahr:
        m_von = StartOfHalfYear(m_datum);
        m_bis = EndOfHalfYear(m_datum);
        text = HalfYearText(QStringLiteral(".HJ "), m_datum);
        break;
    case M::orndbm_Jahr:
        m_von = StartOfYear(m_datum);
        m_bis = EndOfYear(m_datum);
        text = YearText(m_datum);
        break;
    case M::orndbm_KitaJahr:
        m_von = StartOfKitaYear(m_datum);
        m_bis = EndOfKitaYear(m_datum);
        text = KitaYearText(m_datum);
        break;
    case M::orndbm_12Monate:
    case M::orndbm_13Monate:
        m_von = StartOfMonth(m_datum);
        // One day before the same day window months later: 01.07.2018 gives 30.06.2019.
        m_bis = IncMonth(m_von, window) - 1;
        text = window == 12 ? TwelveMonthsText(m_datum) : ThirteenMonthsText(m_datum);
        break;
    case M::orndbm_KitaHalbJahr:
        m_von = StartOfKitaHalfYear(m_datum);
        m_bis = EndOfKitaHalfYear(m_datum);
        text = KitaHalfYearText(m_datum);
        break;
    case M::orndbm_FreierZeitraum:
        // Von and Bis stay as the dialog left them; m_datum takes the given date unchanged.
        text = PeriodText(m_von, m_bis);
        break;
    case M::orndbm_Next7days:
        m_von = m_datum;
        // Today plus seven days: 01.03 gives 01.03–08.03.
        m_bis = m_datum + 7;
        // The trailing blank is the text as users know it.
        text = QStringLiteral("7 Tage ab heute ");
        break;
    case M::orndbm_Next1Month:
    case M::orndbm_Next2Month:
    case M::orndbm_Next3Month:
    case M::orndbm_Next6Month:
    case M::orndbm_Next12Month:
    case M::orndbm_Next13Month:
        m_von = m_datum;
        m_bis = IncMonth(m_datum, AbHeuteMonths(m_modus));
        // The middle button repeats the menu caption, so changing a caption in kMenu changes this
        // text too.
        text = MenuItem(m_modus)->text();
        break;
    case M::orndbm_02terbis01ter:
        m_von = DayOfMonthFrom(2, m_datum);
        // The 2nd of one month to the 1st of the next. The date 01.05 lies before the 2nd and
        // gives 02.04–01.05; the date 10.05 gives 02.05–01.06.
        m_bis = StartOfNextMonth(m_von);
        text = PeriodText(m_von, m_bis);
        break;
    case M::orndbm_15terbis14ter:
        m_von = DayOfMonthFrom(15, m_datum);
        // The 15th to the 14th of the next month: the date 10.05 gives 15.04–14.05.
        m_bis = StartOfNextMonth(m_von) + 13;
        text = PeriodText(m_von, m_bis);
        break;
    }
    m_today->setText(text);

    // The handler receives m_datum itself, after Von, Bis and the text have been set.
    if (OnDatumChanged && !m_loading)
        OnDatumChanged(m_datum);
}

void TornDatumButton::SetDatumAsRead(TDateTime datum)
{
    const int window = WindowMonths(m_modus);
    // The read value 01.07.2018 for 12 months becomes 01.06.2019 here. SetDatum takes it back 11
    // months to 01.07.2018, so the same window returns.
    SetDatum(window != 0 ? IncMonth(datum, window - 1) : datum);
}

void TornDatumButton::Step(int direction)
{
    switch (m_modus) {
    case M::orndbm_Tag: SetDatum(m_datum + direction); break;
    case M::orndbm_Woche: SetDatum(m_datum + 7 * direction); break;
    case M::orndbm_Monat:
    case M::orndbm_02terbis01ter:
    case M::orndbm_15terbis14ter: SetDatum(IncMonth(m_datum, direction)); break;
    case M::orndbm_Quartal: SetDatum(IncMonth(m_datum, 3 * direction)); break;
    case M::orndbm_Halbjahr: SetDatum(IncMonth(m_datum, 6 * direction)); break;
    case M::orndbm_Jahr:
    case M::orndbm_KitaJahr: SetDatum(IncMonth(m_datum, 12 * direction)); break;
    // The date given names the window's last month: the whole window moves.
    case M::orndbm_12Monate:
    // The window 01.07.2018–30.06.2019 stepped forward: 30.06.2019 plus 12 months is 30.06.2020.
    // SetDatum turns that into 01.07.2019–30.06.2020.
    case M::orndbm_13Monate: SetDatum(IncMonth(m_bis, WindowMonths(m_modus) * direction)); break;
    case M::orndbm_KitaHalbJahr: SetDatum(StepKitaHalfYear(direction, m_datum)); break;
    // Nop, the free period and the "ab heute" modes do not move, even when SetEnabled has enabled
    // "<" and ">".
    default: break;
    }
}

void TornDatumButton::TodayClicked()
{
    if (m_modus != M::orndbm_FreierZeitraum) {
        SetDatum(SystemDatum());
        return;
    }
    // On cancel nothing changes. On confirm, SetDatum recomputes the text from the dialog's Von
    // and Bis.
    if (ChooseFreePeriod())
        SetDatum(m_von);
}

void TornDatumButton::MenuItemClicked(TornDatumButtonModus modus)
{
    // Qt has toggled the item's own mark; the marks follow the mode alone.
    ShowCheckMark();
    if (modus == M::orndbm_FreierZeitraum) {
        if (!ChooseFreePeriod())
            return;
        // SetAnzeigeModus already runs SetDatum with today's date. The following SetDatum makes
        // m_datum the period's first day, so a change handler is called twice here.
        SetAnzeigeModus(modus);
        SetDatum(m_von);
        return;
    }
    // The width only grows: a middle button of 100 or more keeps its width.
    if (NeedsWideText(modus) && m_bbHeuteWidth < 100)
        SetBBHeuteWidth(100);
    SetAnzeigeModus(modus);
}

bool TornDatumButton::ChooseFreePeriod()
{
    return GetEingabeVonBis()->Execute(m_von, m_bis);
}

void TornDatumButton::SetBBHeuteWidth(int width)
{
    m_bbHeuteWidth = width;
    // The two square side buttons take one height each: width 100 at height 24 gives a 148-pixel
    // control.
    SetControlSize(width + 2 * height(), height());
}

void TornDatumButton::SetControlSize(int width, int height)
{
    resize(width, height);
    // sizeHint returns the current size, so layouts must be told that it changed.
    updateGeometry();
}

void TornDatumButton::SetZeitraumWaehlbar(bool on)
{
    m_zeitraumWaehlbar = on;
    UpdateMenuVisibility();
}

void TornDatumButton::SetOhneZeitraumWaehlbar(bool on)
{
    m_ohneZeitraumWaehlbar = on;
    UpdateMenuVisibility();
}

void TornDatumButton::SetAbHeuteWaehlbar(bool on)
{
    m_abHeuteWaehlbar = on;
    UpdateMenuVisibility();
}

void TornDatumButton::UpdateMenuVisibility()
{
    for (int i = 0; i < kDatumButtonModusCount; ++i) {
        // Assumes the modes are the values 0 to kDatumButtonModusCount - 1 without gaps.
        const M modus = M(i);
        bool visible = m_zeitraumWaehlbar;
        if (modus == M::orndbm_Nop)
            visible = visible && m_ohneZeitraumWaehlbar;
        else if (AbHeute(modus))
            visible = visible && m_abHeuteWaehlbar;
        m_items[i]->setVisible(visible);
    }
}

void TornDatumButton::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    for (QPushButton* b : {m_today, m_back, m_forward})
        b->setEnabled(enabled);
}

bool TornDatumButton::event(QEvent* e)
{
    // Shown for the first time: the counterpart of the window handle's
    // creation. What the form set up before is in place, so from now on
    // every change of the date is reported.
    if (e->type() == QEvent::Show && m_loading) {
        m_loading = false;
        // Replaces any size set before showing. With the default width of 120: 170 × 24, and
        // LayoutButtons then gives the middle button 170 - 48 - 2 = 120 pixels.
        SetControlSize(m_bbHeuteWidth + 50, 24);
    }
    return QFrame::event(e);
}

void TornDatumButton::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    LayoutButtons();
}

void TornDatumButton::LayoutButtons()
{
    const int side = height();
    m_back->setGeometry(0, 0, side, side);
    m_forward->setGeometry(width() - side, 0, side, side);
    // Square buttons at both ends and the middle one between them, with a 1-pixel gap on each
    // side: at 170 × 24, back spans 0–23, the middle button starts at 25 and is 120 wide, and
    // forward starts at 146.
    m_today->setGeometry(side + 1, 0, width() - 2 * side - 2, side);
}

void TornDatumButton::contextMenuEvent(QContextMenuEvent* e)
{
    for (QAction* item : m_menu->actions())
        if (item->isVisible()) {
            m_menu->popup(e->globalPos());
            e->accept();
            return;
        }
    // With no visible item the menu stays closed, and the ignored event goes on to the parent
    // widget.
    e->ignore();
}
