#pragma once
// Torn7EingabeVonBis: the small modal dialog in which the user types a free
// period, a first day ("von") and a last day ("bis"). The period button opens
// it for its free period.
//
// Execute places the dialog's top-left corner at the mouse pointer (moved in
// as far as needed for the whole window to stay on that screen), shows the two
// dates and hands the edited ones back only when the user confirms with
// "Speichern" (or F2). Confirming checks the dates first: an empty first date
// answers "Es muss ein Wert eingegeben werden." and puts the focus on "von";
// a first date that is not before the last one (or no last date) answers "Es
// muss ein gültiger Zeitraum eingegeben werden."; in both cases the dialog
// stays open with what was typed. A date still being typed when F2 is pressed
// is confirmed first; a text that is no date is reported by the edit itself
// and the dialog stays open. "Abbruch" and the close box always close,
// without a check, and leave the caller's dates alone.
//
// The program holds one instance (GetEingabeVonBis): created on first use with
// the application as owner, created anew after it was destroyed, and freed
// with the application or by Finalize, whichever comes first.
#include "forms/KelForm.h"
#include "platform/DateTime.h"

class QFrame;
class QLabel;
class QPushButton;

namespace platform {
class TAction;
class TcxDateEdit;
} // namespace platform

class Torn7EingabeVonBis : public TKelForm {
    Q_OBJECT
public:
    explicit Torn7EingabeVonBis(QWidget* parent = nullptr);
    ~Torn7EingabeVonBis() override;

    // Shows the dialog modally at the mouse pointer; true when the user
    // confirmed, and then von and bis hold the entered dates.
    bool Execute(platform::TDateTime& von, platform::TDateTime& bis);

    // Components, owned by the dialog.
    QLabel* Label1;
    QLabel* Label2;
    platform::TcxDateEdit* ed_Von;
    platform::TcxDateEdit* ed_Bis;
    QFrame* pa_button;
    QFrame* pa_ButtonRight;
    QPushButton* bb_OK;
    QPushButton* bb_Cancel;
    platform::TAction* ax_OK;
    platform::TAction* ax_Cancel;

private:
    void ax_OKExecute(QObject* Sender);
    void ax_CancelExecute(QObject* Sender);
    void KelFormActivate(QObject* Sender);
    void KelFormCloseQuery(QObject* Sender, bool& CanClose);
    // The top-left corner at the point, within the point's screen.
    void PlaceAt(const QPoint& point);

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Where Execute found the pointer: the frame is known only once shown.
    QPoint m_pointer;
};

// The program's one dialog, created when there is none.
Torn7EingabeVonBis* GetEingabeVonBis();

namespace orn7_EingabeVonBis {

// Frees the dialog if it still exists.
void Finalize();

} // namespace orn7_EingabeVonBis
