// ornLibraryDemo: one window with every control of the library over the
// example database. Started as "ornLibraryDemo [EXAMPLES-FOLDER]"; without a
// folder it uses the examples/ folder of the source tree it was built in.
#include "app/Units.h"
#include "demo/LibraryDemo.h"
#include "platform/forms/Application.h"
#include "platform/gui/QtServices.h"
#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("ornLibraryDemo"));
    app::InitializeUnits();
    int exitCode = 0;
    {
        platform::TApplication application(argc, argv);
        platform::installQtServices();
        const QStringList arguments = QCoreApplication::arguments();
        const QString examples = arguments.size() > 1 ? arguments.at(1) : QStringLiteral(ORN_EXAMPLES_DIR);
        TLibraryDemo form(examples);
        application.SetMainForm(&form);
        exitCode = application.Run();
    }
    app::FinalizeUnits();
    return exitCode;
}
