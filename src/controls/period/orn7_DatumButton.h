#pragma once
// TornDatumButton: a strip "<" · period · ">" for choosing a reporting period.
// The control holds a mode (AnzeigeModus) and a reference date (Datum); from
// them it computes the period's first and last day (Von, Bis) and the text of
// the middle button. "<" and ">" move the period by its own length, a click on
// the middle button goes back to the period holding SystemDatum (or, for the
// free period, opens the from-to dialog), and the context menu switches the
// mode. Every run of the date setter ends with OnDatumChanged, so that a form
// can reload its data for the new period.
//
// What a caller can observe:
// - Writing AnzeigeModus enables "<" and ">" exactly for the modes that step,
//   moves the menu's check mark and then sets the date to SystemDatum: a new
//   mode always shows the period that holds today.
// - Writing Datum normalises it per mode: the rolling 12- and 13-month windows
//   take the date as the window's last month and keep the window's first day,
//   the "ab heute" modes ignore the date and keep SystemDatum, the free period
//   keeps Von and Bis as the dialog left them.
// - OnDatumChanged fires once per run of the date setter, after Von, Bis and
//   the text are up to date, but not while the control is loading (from
//   construction until it is first shown): the values a form sets up before
//   showing compute the period silently. Its argument is the control's own
//   Datum; a handler that assigns to it changes Datum and nothing else.
// - A new control shows "Heute" with Von and Bis at 0 until the first write of
//   AnzeigeModus or Datum.
// - All 21 menu items start invisible; ZeitraumWaehlbar, OhneZeitraumWaehlbar
//   and AbHeuteWaehlbar switch them on for a form that offers the menu.
//
// The panel is a QFrame without a frame that owns its three buttons and its
// menu (platform::Own), so the parameter store never walks them. Right clicks
// on the buttons reach the panel, which pops the menu up at the pointer.
// The free period is entered in Torn7EingabeVonBis (orn7_EingabeVonBis.h).
#include "platform/DateTime.h"
#include <QFrame>
#include <array>
#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QPushButton;

enum class TornDatumButtonModus : std::uint8_t {
    orndbm_Nop,
    orndbm_Tag,
    orndbm_Woche,
    orndbm_Monat,
    orndbm_Quartal,
    orndbm_Halbjahr,
    orndbm_Jahr,
    orndbm_KitaJahr,
    orndbm_12Monate,
    orndbm_13Monate,
    orndbm_KitaHalbJahr,
    orndbm_FreierZeitraum,
    orndbm_Next7days,
    orndbm_Next1Month,
    orndbm_Next2Month,
    orndbm_Next3Month,
    orndbm_Next6Month,
    orndbm_Next12Month,
    orndbm_Next13Month,
    orndbm_02terbis01ter,
    orndbm_15terbis14ter,
};
// The number of modes; a stored ordinal at or above it names none.
inline constexpr int kDatumButtonModusCount = 21;

// Called with the control's own Datum.
using TornOnDatumButtonChanged = std::function<void(platform::TDateTime& aDatum)>;

class TornDatumButton : public QFrame {
    Q_OBJECT
public:
    explicit TornDatumButton(QWidget* parent = nullptr);

    TornDatumButtonModus AnzeigeModus() const { return m_modus; }
    void SetAnzeigeModus(TornDatumButtonModus modus);
    platform::TDateTime Datum() const { return m_datum; }
    void SetDatum(platform::TDateTime datum);
    // Writes a value that Datum once read back, so that the same period comes
    // back: in the rolling windows Datum reads the window's first day while a
    // written date names its last month, so 07/2018-06/2019 is kept as
    // 01.07.2018 and restored as that window, not as 08/2017-07/2018.
    void SetDatumAsRead(platform::TDateTime datum);
    TornOnDatumButtonChanged OnDatumChanged;

    // The width kept for the middle button; writing it makes the control
    // BBHeuteWidth + 2 × height wide.
    int BBHeuteWidth() const { return m_bbHeuteWidth; }
    void SetBBHeuteWidth(int width);

    // First and last day of the period; 0 without a period.
    platform::TDateTime Von() const { return m_von; }
    platform::TDateTime Bis() const { return m_bis; }

    // Which menu items the user sees: the fixed and the free periods; with
    // them "ohne Zeitraum" and the seven "ab heute" items, each by its own
    // switch.
    void SetZeitraumWaehlbar(bool on);
    void SetOhneZeitraumWaehlbar(bool on);
    void SetAbHeuteWaehlbar(bool on);

    // Enables or disables the control and all three buttons alike, also "<"
    // and ">" in modes without a step, where their clicks then do nothing.
    void SetEnabled(bool enabled);

    // The parts, for the form's tests and for pictures.
    QPushButton* BackButton() const { return m_back; }
    QPushButton* TodayButton() const { return m_today; }
    QPushButton* ForwardButton() const { return m_forward; }
    QMenu* PopupMenu() const { return m_menu; }
    // The menu item of a mode.
    QAction* MenuItem(TornDatumButtonModus modus) const;

    // The control keeps the size it is given.
    QSize sizeHint() const override { return size(); }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void CreateMenu();
    void MenuItemClicked(TornDatumButtonModus modus);
    void ShowCheckMark();
    void TodayClicked();
    void Step(int direction);
    // Opens the from-to dialog on Von and Bis; true when the user confirmed.
    bool ChooseFreePeriod();
    void SetControlSize(int width, int height);
    void LayoutButtons();
    void UpdateMenuVisibility();

    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
    QPushButton* m_today = nullptr;
    QMenu* m_menu = nullptr;
    std::array<QAction*, kDatumButtonModusCount> m_items{};
    bool m_loading = true;
    TornDatumButtonModus m_modus = TornDatumButtonModus::orndbm_Monat;
    platform::TDateTime m_datum = 0;
    platform::TDateTime m_von = 0;
    platform::TDateTime m_bis = 0;
    int m_bbHeuteWidth = 120;
    bool m_zeitraumWaehlbar = false;
    bool m_ohneZeitraumWaehlbar = false;
    bool m_abHeuteWaehlbar = false;
};
