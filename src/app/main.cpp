// ornUDLScript: runs SQL script files against the database a data-link file names.
#include "app/HeadlessRun.h"
#include "app/__progbuild.h"
#include "platform/CommandLine.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    // Windows-style switches ("/Systemdatum=", "/8X6") are read by the units
    // themselves; the parser only looks for the options of the headless mode.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ornUDLScript"));
    QCoreApplication::setApplicationVersion(__progbuild::VersionText());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Führt SQL-Skripte gegen die Datenbank einer UDL-Datei aus."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("run"), QStringLiteral("Führt SQLFILE ohne Fenster gegen UDLFILE aus.")});
    parser.addPositionalArgument(QStringLiteral("UDLFILE"), QStringLiteral("die UDL-Datei"));
    parser.addPositionalArgument(QStringLiteral("SQLFILE"), QStringLiteral("die SQL-Datei"));
    parser.process(app);
    if (parser.isSet(QStringLiteral("run"))) {
        const QStringList files = parser.positionalArguments();
        if (files.size() != 2) {
            std::fputs("ornUDLScript: --run erwartet UDLFILE und SQLFILE.\n", stderr);
            return 1;
        }
        return app::HeadlessRun(files.at(0), files.at(1));
    }
    parser.showHelp(0);
}
