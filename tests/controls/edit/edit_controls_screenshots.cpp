// Pictures of the edit controls for the README, drawn offscreen: a form with a
// key combo box whose list is open, file and folder key combo boxes and a date
// edit, and the same form with the date edit's calendar open. Run by
// scripts/screenshots.
//   edit_controls_screenshots OUTDIR
#include "controls/edit/cxkelDBDateEdit.h"
#include "controls/edit/orn7_DirectoryKeyComboBox.h"
#include "controls/edit/orn7_FileKeyComboBox.h"
#include "platform/FormatSettings.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFormLayout>
#include <QPainter>
#include <QPixmap>
#include <cstdio>

namespace {

// Runs several rounds of event processing so that shows, layouts and popups have settled before
// anything is grabbed.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The window with a popup of it drawn where the screen shows it.
bool save(QWidget& window, QWidget* popup, const QString& file)
{
    // Everything is placed in screen coordinates: the window's rect is mapped to global, and a
    // popup's geometry is already global because it is a top-level window.
    const QRect windowRect(window.mapToGlobal(QPoint(0, 0)), window.size());
    QRect all = windowRect;
    if (popup)
        all |= popup->geometry();
    QPixmap picture(all.size());
    // Areas that neither grab covers show a darkened window colour.
    picture.fill(window.palette().color(QPalette::Window).darker(115));
    QPainter painter(&picture);
    // Subtracting the union's top-left places each grab relative to whichever of window and popup
    // lies further up and left.
    painter.drawPixmap(windowRect.topLeft() - all.topLeft(), window.grab());
    if (popup)
        painter.drawPixmap(popup->geometry().topLeft() - all.topLeft(), popup->grab());
    painter.end();
    const bool ok = picture.save(file);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    // Exit code 2 for wrong usage, 1 if any picture could not be written, 0 otherwise.
    if (argc != 2) {
        std::fputs("usage: edit_controls_screenshots OUTDIR\n", stderr);
        return 2;
    }
    // Defaults to offscreen rendering but keeps a platform the caller has chosen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The scoped German format settings stay in force until main returns.
    const platform::ScopedFormatSettings german(platform::FormatSettings::german());
    const QDir out(QString::fromLocal8Bit(argv[1]));

    QWidget form;
    form.setWindowTitle(QStringLiteral("Eingaben"));
    auto* layout = new QFormLayout(&form);
    auto* art = new TornKeyComboBox;
    art->AddKeyIntNZ();
    const char* kinds[] = {"Kauf", "Miete", "Miete befristet", "Pacht", "Schenkung", "Tausch", "Erbbaurecht",
                           "Nießbrauch", "Wohnrecht", "Sonstiges"};
    for (int i = 0; i < int(std::size(kinds)); ++i)
        art->AddKeyInt(i + 1, QString::fromUtf8(kinds[i]));
    // Selects the entry with key 2.
    art->SetKey(QStringLiteral("2"));
    auto* files = new TornFileKeyComboBox;
    files->SetKey(QStringLiteral("/home/benutzer/Skripte/kasse.sql"));
    auto* folders = new TornDirectoryKeyComboBox;
    folders->AddKey(QStringLiteral("/home/benutzer/Daten/"), QStringLiteral("/home/benutzer/Daten/"));
    folders->SetKey(QStringLiteral("/home/benutzer/Daten/"));
    auto* date = new TkelcxDateEdit;
    date->Properties()->SetDateInFuture(true);
    date->SetDate(platform::EncodeDate(2019, 6, 7));
    layout->addRow(QStringLiteral("Art"), art);
    layout->addRow(QStringLiteral("Skript"), files);
    layout->addRow(QStringLiteral("Verzeichnis"), folders);
    layout->addRow(QStringLiteral("Ab"), date);
    // Width fixed, height taken from the layout's size hint.
    form.resize(420, form.sizeHint().height());
    form.move(40, 40);
    form.show();
    settle();

    int result = 0;
    art->setFocus();
    art->showPopup();
    settle();
    // The combo box list lives in its own popup window, so view()->window() is what appears on
    // screen and is what gets grabbed.
    if (!save(form, art->view()->window(), out.filePath(QStringLiteral("edit-controls.png"))))
        result = 1;
    art->hidePopup();
    settle();

    date->setFocus();
    date->DropDown();
    settle();
    // Grabbed while the calendar is dropped down; CloseUp afterwards closes it before the program
    // exits.
    if (!save(form, date->Calendar(), out.filePath(QStringLiteral("date-edit-calendar.png"))))
        result = 1;
    date->CloseUp();
    return result;
}
