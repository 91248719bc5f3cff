// Pictures of the main window for the README, drawn offscreen: on first start
// and after the example script ran; then the error box for a missing script
// and the file dialog of the script edit, as Qt draws them in German. Run by
// scripts/screenshots.
//   us_main_screenshots OUTDIR EXAMPLEDIR
#include "app/Units.h"
#include "app/us_main.h"
#include "controls/edit/kelButtonEdit.h"
#include "lib/gui/kel_tools.h"
#include "platform/forms/Application.h"
#include "platform/gui/LogMemo.h"
#include "platform/gui/QtServices.h"
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace {

void settle(const Tam_Main& w)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000 && (w.Loading() || w.windowTitle() == QLatin1String("am_Main")))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
}

bool save(QWidget& w, const QString& file)
{
    const bool ok = w.grab().save(file);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}

// Once the modal dialog that show() opens is up, draws it into file and
// cancels it.
bool saveDialog(const QString& file, const std::function<void()>& show)
{
    bool ok = false;
    QTimer::singleShot(200, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        ok = save(*dlg, file);
        dlg->reject();
    });
    show();
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: us_main_screenshots OUTDIR EXAMPLEDIR\n", stderr);
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    app::InitializeUnits();
    int result = 0;
    {
        platform::TApplication application(argc, argv);
        const QDir out(QString::fromLocal8Bit(argv[1]));
        const QDir examples(QString::fromLocal8Bit(argv[2]));
        Tam_Main w;
        application.SetMainForm(&w);
        w.show();
        settle(w);
        if (!save(w, out.filePath(QStringLiteral("main-window.png"))))
            result = 1;
        // Taller, so that the picture shows more of the run's log.
        w.resize(w.width(), 460);
        w.ed_UDL->setText(examples.filePath(QStringLiteral("example.udl")));
        w.ed_SQL->setText(examples.filePath(QStringLiteral("example.sql")));
        w.bb_Exec->click();
        QCoreApplication::processEvents();
        if (!save(w, out.filePath(QStringLiteral("main-window-run.png"))))
            result = 1;

        platform::installQtServices();
        const QString missing = examples.filePath(QStringLiteral("SQL_Anweisungen/Lagerbestand_aktualisieren.sql"));
        if (!saveDialog(out.filePath(QStringLiteral("message-box.png")), [&] { kel_tools::DateiVorhanden(missing, true); }))
            result = 1;
        if (!saveDialog(out.filePath(QStringLiteral("file-dialog.png")), [&] { w.ed_SQL->Execute(); }))
            result = 1;
        application.SetMainForm(nullptr);
    }
    app::FinalizeUnits();
    return result;
}
