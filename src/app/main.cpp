// ornUDLScript: runs SQL script files against the database a data-link file names.
#include "app/HeadlessRun.h"
#include "app/Units.h"
#include "app/__progbuild.h"
#include "app/us_main.h"
#include "platform/Services.h"
#include "platform/forms/Application.h"
#include "platform/gui/QtServices.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

// ORN_FIRST_PAINT=1 (bench/bench_window): once the main window has painted
// for the first time, print the milliseconds since main began and end the
// program normally, so that start-up can be timed from outside.
class FirstPaintReport : public QObject {
public:
    explicit FirstPaintReport(const QElapsedTimer& sinceMain) : m_sinceMain(sinceMain) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!m_painted && event->type() == QEvent::Paint && widget && widget->isWindow()
            && widget == platform::mainForm()) {
            m_painted = true;
            // The report waits until the whole window is painted and flushed.
            QTimer::singleShot(0, qApp, [this] {
                std::printf("first paint %.1f ms after main\n", double(m_sinceMain.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    const QElapsedTimer& m_sinceMain;
    bool m_painted = false;
};

// The window's switches ("/Systemdatum=", "/ISMEINCOMPUTER=", "/8X6" or "8X6",
// matched as case-insensitive prefixes) are read by the units; every other
// word that is no option names a file.
bool isProgramSwitch(const QString& argument)
{
    static const QStringList prefixes{QStringLiteral("/SYSTEMDATUM="), QStringLiteral("/ISMEINCOMPUTER="),
                                      QStringLiteral("/8X6"), QStringLiteral("8X6")};
    const QString upper = argument.toUpper();
    for (const QString& prefix : prefixes)
        if (upper.startsWith(prefix))
            return true;
    return false;
}

QStringList fileArguments(const QCommandLineParser& parser)
{
    QStringList files;
    for (const QString& argument : parser.positionalArguments())
        if (!isProgramSwitch(argument))
            files.append(argument);
    return files;
}

int headless(int argc, char* argv[], QCommandLineParser& parser, const QCommandLineOption& help,
             const QCommandLineOption& version)
{
    QCoreApplication app(argc, argv);
    parser.process(app);
    // Both print and end the process.
    if (parser.isSet(help))
        parser.showHelp(0);
    if (parser.isSet(version))
        parser.showVersion();
    const QStringList files = fileArguments(parser);
    if (parser.isSet(QStringLiteral("check"))) {
        if (files.size() != 1) {
            std::fputs("ornUDLScript: --check erwartet SQLFILE.\n", stderr);
            return 1;
        }
        return app::HeadlessCheck(files.at(0));
    }
    if (files.size() != 2) {
        std::fputs("ornUDLScript: --run erwartet UDLFILE und SQLFILE.\n", stderr);
        return 1;
    }
    app::HeadlessOptions options;
    options.progress = parser.isSet(QStringLiteral("progress"));
    options.messages = parser.isSet(QStringLiteral("messages"));
    if (parser.isSet(QStringLiteral("from-line"))) {
        const QString value = parser.value(QStringLiteral("from-line"));
        bool number = false;
        options.fromLine = value.trimmed().toLongLong(&number);
        if (!number || options.fromLine < 1) {
            std::fprintf(stderr, "ornUDLScript: --from-line erwartet eine Zeilennummer ab 1, nicht \u201E%s\u201C.\n",
                         value.toUtf8().constData());
            return 1;
        }
    }
    return app::HeadlessRun(files.at(0), files.at(1), options);
}

int window(int argc, char* argv[], const QStringList& files, const QElapsedTimer& sinceMain)
{
    app::InitializeUnits();
    int exitCode = 0;
    {
        platform::TApplication application(argc, argv);
        platform::installQtServices();
        FirstPaintReport report(sinceMain);
        if (qEnvironmentVariableIsSet("ORN_FIRST_PAINT"))
            application.installEventFilter(&report);
        exitCode = us_main::RunMainWindow(application, files);
    }
    app::FinalizeUnits();
    return exitCode;
}

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QCoreApplication::setApplicationName(QStringLiteral("ornUDLScript"));
    QCoreApplication::setApplicationVersion(__progbuild::ProgrammVersion().trimmed());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Führt SQL-Skripte gegen die Datenbank einer UDL-Datei aus."));
    // "-8X6" is one unknown word, not the letters 8, X and 6.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Our own help and version options, so that their texts are German as the
    // rest of the program, whatever translations Qt finds.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                  QStringLiteral("Zeigt diese Hilfe an."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Zeigt die Versionsnummer an."));
    parser.addOption(help);
    parser.addOption(version);
    const QCommandLineOption run(QStringLiteral("run"), QStringLiteral("Führt SQLFILE ohne Fenster gegen UDLFILE aus."));
    parser.addOption(run);
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("Prüft SQLFILE, ohne es auszuführen: Stapel mit ihren Zeilen und "
                                                  "Warnungen; Exit-Code 0 ohne, 1 mit Warnungen."));
    parser.addOption(check);
    parser.addOption(QCommandLineOption(QStringLiteral("from-line"),
                                        QStringLiteral("Beginnt mit dem Stapel, der Zeile N enthält; die Stapel davor "
                                                       "werden nicht ausgeführt."),
                                        QStringLiteral("N")));
    parser.addOption(QCommandLineOption(QStringLiteral("progress"),
                                        QStringLiteral("Zeigt Stapel, Zeile und Zeit auf der Standardfehlerausgabe.")));
    parser.addOption(QCommandLineOption(QStringLiteral("messages"),
                                        QStringLiteral("Protokolliert Servermeldungen (Hinweise, PRINT, Warnungen) und "
                                                       "betroffene Zeilen je Stapel.")));
    parser.addPositionalArgument(QStringLiteral("UDLFILE"), QStringLiteral("die UDL-Datei"));
    parser.addPositionalArgument(QStringLiteral("SQLFILE"), QStringLiteral("die SQL-Datei"));

    // The window's own switches ("/8X6", "/Systemdatum=...", also written
    // with "-") are read by the units; here they are neither errors nor
    // reasons to stop, so the arguments are only looked at, not judged.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    parser.parse(arguments);
    if (parser.isSet(help) || parser.isSet(version) || parser.isSet(run) || parser.isSet(check))
        return headless(argc, argv, parser, help, version);
    return window(argc, argv, fileArguments(parser), sinceMain);
}
