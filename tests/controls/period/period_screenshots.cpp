// Pictures of the period controls for the README, drawn offscreen: the period
// button with its menu open, and the from-to dialog. Run by scripts/screenshots.
//   period_screenshots OUTDIR
#include "app/Units.h"
#include "controls/period/orn7_DatumButton.h"
#include "controls/period/orn7_EingabeVonBis.h"
#include "forms/KelForm.h"
#include "platform/CommandLine.h"
#include "platform/FormatSettings.h"
#include "platform/forms/Action.h"
#include "platform/forms/Application.h"
#include "platform/forms/DateEdit.h"
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace {

// Prints each file name with its outcome, so the calling script sees which pictures were written;
// a failed save makes main return 1.
bool save(const QPixmap& picture, const QString& file)
{
    const bool ok = picture.save(file);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}

// Five event passes of at most 20 ms each give shown widgets and popups time to lay out and paint
// before they are grabbed.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window with the open menu over it, as the screen shows them.
QPixmap withPopup(QWidget& window, QWidget& popup)
{
    const QRect windowRect = window.geometry();
    const QRect popupRect = popup.geometry();
    // The picture spans both screen rectangles, since the menu can stick out of the window. Each
    // grab is drawn at its offset from the union's top-left corner, and the rest stays white.
    const QRect all = windowRect.united(popupRect);
    QPixmap picture(all.size());
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(windowRect.topLeft() - all.topLeft(), window.grab());
    painter.drawPixmap(popupRect.topLeft() - all.topLeft(), popup.grab());
    return picture;
}

} // namespace

int main(int argc, char* argv[])
{
    // Exactly one argument, the output directory, is accepted; anything else gives usage and exit
    // code 2.
    if (argc != 2) {
        std::fputs("usage: period_screenshots OUTDIR\n", stderr);
        return 2;
    }
    // The platform is offscreen unless the caller chose one, so the tool runs without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The pictures show the periods around a fixed day.
    const platform::TDateTime today = platform::EncodeDate(2019, 6, 7);
    // The fixed day reaches the program as a /Systemdatum switch, written in the system locale's
    // format and set before InitializeUnits runs.
    platform::SetCommandLine({QStringLiteral("period_screenshots"),
                              QStringLiteral("/Systemdatum=")
                                  + platform::DateToStr(today, platform::FormatSettings::fromSystemLocale())});
    app::InitializeUnits();
    int result = 0;
    {
        // The application lives in this block, so it is destroyed before FinalizeUnits runs.
        platform::TApplication application(argc, argv);
        const QDir out(QString::fromLocal8Bit(argv[1]));

        TKelForm form;
        form.SetDesignFont();
        form.setWindowTitle(QStringLiteral("Zeitraum"));
        form.resize(260, 50);
        auto* label = new QLabel(QStringLiteral("Zeitraum:"), &form);
        label->move(12, 17);
        auto* button = new TornDatumButton(&form);
        button->move(72, 13);
        button->SetZeitraumWaehlbar(true);
        button->SetOhneZeitraumWaehlbar(true);
        button->SetAbHeuteWaehlbar(true);
        button->SetAnzeigeModus(TornDatumButtonModus::orndbm_Woche);
        form.show();
        settle();
        // The menu is opened just below the middle of the button, in global coordinates, and
        // captured together with the form.
        button->PopupMenu()->popup(button->mapToGlobal(QPoint(button->width() / 2, button->height())));
        settle();
        if (!save(withPopup(form, *button->PopupMenu()), out.filePath(QStringLiteral("period-button-menu.png"))))
            result = 1;
        button->PopupMenu()->hide();

        platform::TDateTime von = platform::EncodeDate(2019, 6, 3);
        platform::TDateTime bis = platform::EncodeDate(2019, 6, 30);
        // Execute below runs a modal loop, so the grab is scheduled before it. The timer fires
        // inside that loop, saves the dialog and cancels it so that Execute returns.
        QTimer::singleShot(200, &application, [&] {
            Torn7EingabeVonBis* dialog = GetEingabeVonBis();
            settle();
            if (!save(dialog->grab(), out.filePath(QStringLiteral("period-dialog.png"))))
                result = 1;
            dialog->ax_Cancel->Execute();
        });
        GetEingabeVonBis()->Execute(von, bis);
    }
    app::FinalizeUnits();
    return result;
}
