#include "controls/period/orn7_EingabeVonBis.h"
#include "lib/gui/kel_tools.h"
#include "lib/orn7_date.h"
#include "platform/forms/Action.h"
#include "platform/forms/Components.h"
#include "platform/forms/DateEdit.h"
#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

using platform::Own;
using platform::TDateTime;

namespace {

QPointer<Torn7EingabeVonBis>& instance()
{
    static QPointer<Torn7EingabeVonBis> dialog;
    return dialog;
}

// A control at its designed place, owned by the dialog.
template <class W>
W* placed(QObject* owner, W* control, const QString& name, const QRect& geometry)
{
    control->setGeometry(geometry);
    return Own(owner, control, name);
}

// A panel without a frame, as the designed ones have no outer bevel.
QFrame* panel(QWidget* parent)
{
    auto* p = new QFrame(parent);
    p->setFrameStyle(QFrame::NoFrame);
    return p;
}

} // namespace

Torn7EingabeVonBis::Torn7EingabeVonBis(QWidget* parent)
    : TKelForm(parent)
{
    setObjectName(QStringLiteral("orn7EingabeVonBis"));
    SetDesignFont();
    setFixedSize(304, 106);

    Label1 = placed(this, new QLabel(QStringLiteral("von"), this), QStringLiteral("Label1"), {12, 16, 40, 13});
    Label2 = placed(this, new QLabel(QStringLiteral("bis"), this), QStringLiteral("Label2"), {12, 44, 40, 13});
    Label1->adjustSize();
    Label2->adjustSize();
    ed_Von = placed(this, new platform::TcxDateEdit(this), QStringLiteral("ed_Von"), {72, 12, 88, 21});
    ed_Bis = placed(this, new platform::TcxDateEdit(this), QStringLiteral("ed_Bis"), {72, 44, 88, 21});

    // Bottom panel with the buttons at its right end.
    pa_button = placed(this, panel(this), QStringLiteral("pa_button"), {0, 106 - 30, 304, 30});
    pa_ButtonRight =
        placed(this, panel(pa_button), QStringLiteral("pa_ButtonRight"), {304 - 168, 0, 168, 30});
    bb_OK = placed(this, new QPushButton(pa_ButtonRight), QStringLiteral("bb_OK"), {4, 4, 75, 25});
    bb_Cancel = placed(this, new QPushButton(pa_ButtonRight), QStringLiteral("bb_Cancel"), {88, 4, 75, 25});

    const auto action = [this](const QString& name, const QString& caption,
                               void (Torn7EingabeVonBis::*handler)(QObject*)) {
        auto* a = Own(this, new platform::TAction(this), name);
        a->SetCaption(caption);
        a->OnExecute = [this, handler](QObject* s) { (this->*handler)(s); };
        return a;
    };
    ax_OK = action(QStringLiteral("ax_OK"), QStringLiteral("Speichern"), &Torn7EingabeVonBis::ax_OKExecute);
    ax_OK->SetShortCut(QKeySequence(Qt::Key_F2));
    ax_Cancel = action(QStringLiteral("ax_Cancel"), QStringLiteral("Abbruch"), &Torn7EingabeVonBis::ax_CancelExecute);
    platform::BindAction(bb_OK, ax_OK);
    platform::BindAction(bb_Cancel, ax_Cancel);

    // The two dates first, then the buttons.
    setTabOrder(ed_Von, ed_Bis);
    setTabOrder(ed_Bis, bb_OK);
    setTabOrder(bb_OK, bb_Cancel);

    OnActivate = [this](QObject* s) { KelFormActivate(s); };
    OnCloseQuery = [this](QObject* s, bool& canClose) { KelFormCloseQuery(s, canClose); };
}

Torn7EingabeVonBis::~Torn7EingabeVonBis()
{
    // The next GetEingabeVonBis creates a new dialog (the pointer clears itself).
    OnActivate = nullptr;
    OnCloseQuery = nullptr;
}

bool Torn7EingabeVonBis::Execute(TDateTime& von, TDateTime& bis)
{
    m_pointer = QCursor::pos();
    PlaceAt(m_pointer);
    setWindowTitle(QStringLiteral("Zeitraum festlegen"));
    ed_Von->SetDate(von);
    ed_Bis->SetDate(bis);
    if (ShowModal() != platform::mrOk)
        return false;
    von = ed_Von->Date();
    bis = ed_Bis->Date();
    return true;
}

// Moved in as far as the whole window needs to stay on the screen: a dialog
// half off the screen cannot be used.
void Torn7EingabeVonBis::PlaceAt(const QPoint& pointer)
{
    QPoint topLeft = pointer;
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const QSize frame = frameGeometry().size();
        topLeft.setX(qMax(area.left(), qMin(pointer.x(), area.right() + 1 - frame.width())));
        topLeft.setY(qMax(area.top(), qMin(pointer.y(), area.bottom() + 1 - frame.height())));
    }
    move(topLeft);
}

void Torn7EingabeVonBis::showEvent(QShowEvent* e)
{
    TKelForm::showEvent(e);
    // Again with the window's frame, which is known now.
    PlaceAt(m_pointer);
}

void Torn7EingabeVonBis::ax_OKExecute(QObject*)
{
    SetModalResult(platform::mrOk);
}

void Torn7EingabeVonBis::ax_CancelExecute(QObject*)
{
    SetModalResult(platform::mrCancel);
}

void Torn7EingabeVonBis::KelFormActivate(QObject*)
{
    ed_Von->setFocus(Qt::OtherFocusReason);
}

void Torn7EingabeVonBis::KelFormCloseQuery(QObject*, bool& CanClose)
{
    if (ModalResult() == platform::mrCancel)
        return;
    // A date still being typed when F2 is pressed counts as confirmed; one
    // the edit refuses has been reported there and stays for correction.
    if (!ed_Von->ValidateEdit() || !ed_Bis->ValidateEdit()) {
        CanClose = false;
        return;
    }
    if (!(ed_Von->Date() > 0)) {
        kel_tools::MeldungWertFehlt();
        ed_Von->setFocus(Qt::OtherFocusReason);
        CanClose = false;
        return;
    }
    if (orn7_date::IsValidPeriod(ed_Von->Date(), ed_Bis->Date()))
        return;
    kel_tools::MeldungZeitraumUngueltig();
    CanClose = false;
}

Torn7EingabeVonBis* GetEingabeVonBis()
{
    QPointer<Torn7EingabeVonBis>& dialog = instance();
    if (!dialog) {
        dialog = new Torn7EingabeVonBis;
        platform::SetOwner(dialog, QCoreApplication::instance());
    }
    return dialog;
}

namespace orn7_EingabeVonBis {

void Finalize()
{
    delete instance().data();
}

} // namespace orn7_EingabeVonBis
