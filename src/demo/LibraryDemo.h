#pragma once
// TLibraryDemo: the controls of the library on one window, kept by a
// parameter store, over the example database. Meant to be read as well as run:
//
// - the example's folder holds example.udl and example.sql; when the
//   database the data-link file names is missing, the script creates it
//   (through the headless runner, as "ornUDLScript --run" would), and the
//   window connects to it once it runs (its caption names the database);
// - a check group box "Auswahl" holds file and folder key combo boxes kept as
//   lists of the paths used before, a date edit that completes a typed day
//   into the future, and the file and folder edits;
// - a browser panel with its navigator shows and edits the Bestand table, the
//   rows of the store chosen in a key combo box filled from the Lager table
//   (or of all stores); rows whose stock is below kWenigBestand take the
//   colour of the colour button, their text in black or white, whichever
//   contrasts;
// - a period button offers its whole menu;
// - a text memo shows a report of the example's files, written with its row
//   output in the columns a key combo box offers.
//
// Every control tagged 99 is kept in the section "TLibraryDemo" of the
// program's settings file: loaded after creation, saved when the window
// closes. The store keeps the grid's column widths through the browser
// panel's row, and the window reads them back after loading. The report is
// written anew when the memo comes back empty.
#include "forms/KelForm.h"

class QPushButton;
class TornParameter;
class TornKeyComboBox;
class TornFileKeyComboBox;
class TornDirectoryKeyComboBox;
class TkelcxDateEdit;
class TornColorButton;
class Torn_Groupbox;
class TornMemo;
class TornBrowserPanel;
class TornDatumButton;
namespace kelButtonEdit {
class TkelFileEdit;
class TkelDirectoryEdit;
}
namespace platform {
class TADOConnection;
class TADOQuery;
class TDataSource;
}

class TLibraryDemo : public TKelForm {
    Q_OBJECT
public:
    explicit TLibraryDemo(const QString& examplesFolder, QWidget* parent = nullptr);
    ~TLibraryDemo() override;

    TornParameter* par;
    platform::TADOConnection* con;
    platform::TADOQuery* quBestand;
    platform::TDataSource* dsBestand;
    Torn_Groupbox* gbAuswahl;
    TornFileKeyComboBox* cbSkript;
    TornDirectoryKeyComboBox* cbOrdner;
    TkelcxDateEdit* edLiefertermin;
    kelButtonEdit::TkelFileEdit* ed_Datei;
    kelButtonEdit::TkelDirectoryEdit* ed_Verzeichnis;
    TornKeyComboBox* cbLager;
    TornDatumButton* dbZeitraum;
    TornColorButton* cbFarbe;
    TornBrowserPanel* bpBestand;
    TornKeyComboBox* cbSpalten;
    TornMemo* meBericht;
    QPushButton* bb_Bericht;

    // Rows of Bestand with a smaller stock are drawn in cbFarbe's colour.
    static constexpr int kWenigBestand = 20;

    // The example's files as a table in the memo (and its HTML and tab forms),
    // in the columns cbSpalten offers.
    void BerichtErstellen();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // Once the window runs: the database (created when missing: the run lets
    // pending events through, which the window's start must not miss), the
    // stores of cbLager. Then the store loads.
    void Verbinden();
    void parAfterLaden(QObject* Sender);
    void BestandZeigen();
    // A changed row is written before the set closes or the window goes, so
    // nothing typed is lost; a refused write raises with the row still edited.
    void BestandSchreiben();

    QString m_examples;
    bool m_saved = false;
};

namespace LibraryDemo {

// Creates the example database when the data-link file names one that is
// missing; answers the data-link file.
QString ExampleDatabase(const QString& examplesFolder);

} // namespace LibraryDemo
