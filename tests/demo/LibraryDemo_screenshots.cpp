// The picture of the library's demo window for the README, drawn offscreen
// over a fresh copy of the example database. Run by scripts/screenshots.
//   LibraryDemo_screenshots OUTDIR EXAMPLEDIR
#include "app/Units.h"
#include "controls/browse/orn7_Memo.h"
#include "demo/LibraryDemo.h"
#include "platform/forms/Application.h"
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: LibraryDemo_screenshots OUTDIR EXAMPLEDIR\n", stderr);
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    app::InitializeUnits();
    int result = 0;
    {
        platform::TApplication application(argc, argv);
        const QDir out(QString::fromLocal8Bit(argv[1]));
        TLibraryDemo w(QString::fromLocal8Bit(argv[2]));
        application.SetMainForm(&w);
        w.show();
        // Until the store has loaded and the report is written.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && w.meBericht->Lines().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
        const QString file = out.filePath(QStringLiteral("library-demo.png"));
        const bool ok = w.grab().save(file);
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
        result = ok ? 0 : 1;
        application.SetMainForm(nullptr);
    }
    app::FinalizeUnits();
    return result;
}
