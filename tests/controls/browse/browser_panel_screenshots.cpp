// Pictures of the browser panel for the README, drawn offscreen over the
// example database's Bestand table: browsing, and editing with coloured
// rows. Run by scripts/screenshots after the example script made the database.
//   browser_panel_screenshots OUTDIR DATABASE
#include "controls/browse/orn7_BrowserPanel.h"
#include "platform/ado/ADO.h"
#include "platform/data/ADOQuery.h"
#include <QApplication>
#include <QDir>
#include <cstdio>

using namespace platform;

namespace {

bool save(QWidget& w, const QString& file)
{
    QCoreApplication::processEvents();
    const bool ok = w.grab().save(file);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: browser_panel_screenshots OUTDIR DATABASE\n", stderr);
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    TADOConnection con;
    con.ConnectionString = QStringLiteral("Provider=SQLite;Data Source=") + QString::fromLocal8Bit(argv[2]);
    con.Open();
    TADOQuery query;
    query.SetConnection(&con);
    query.SQL = QStringLiteral("SELECT LagerNr, ArtikelNr, Menge FROM Bestand ORDER BY LagerNr, ArtikelNr");
    query.Open();
    TDataSource source;
    source.SetDataSet(&query);

    TornBrowserPanel panel;
    panel.resize(420, 220);
    panel.SetCaption(QStringLiteral("Bestand"));
    panel.SetOnNewClick([&](QObject*) { query.Append(); });
    panel.SetOnEditClick([&](QObject*) { query.Edit(); });
    panel.SetOnDeleteClick([&](QObject*) { query.Delete(); });
    panel.SetBrowserPanelModus(bp_RowSelect);
    panel.SetPanelButtonVisible(true);
    panel.SetDataSource(&source);
    panel.show();
    query.Next();
    int result = save(panel, out.filePath(QStringLiteral("browser-panel.png"))) ? 0 : 1;

    // Editing: small stocks (under 20) in light red, the second record
    // being edited, so Save and Cancel are enabled.
    panel.SetBrowserPanelModus(bp_Editing);
    panel.OnGetColor = [&](QObject*) -> TColor {
        return query.FieldByName(QStringLiteral("Menge"))->Value().toInt() < 20 ? TColor(0xC0C0FF) : clWhite;
    };
    query.First();
    query.Next();
    query.Edit();
    query.FieldByName(QStringLiteral("Menge"))->SetValue(300);
    result |= save(panel, out.filePath(QStringLiteral("browser-panel-editing.png"))) ? 0 : 1;
    query.Cancel();
    return result;
}
