/*
 * Builds a demo form for the library's controls: a group of choice controls, a stock grid over the
 * Bestand table filtered by store, and a text report on the files in the examples folder. After
 * creation, Verbinden opens the example database (ExampleDatabase builds it first when its file is
 * missing) and fills cbLager. Only then does par load the stored values; its OnAfterLaden callback
 * restores the grid columns, opens the stock and builds the report. Every control made through
 * Kept carries the kKept tag that par's TagInclusive names. Closing the window posts a pending row
 * first and saves par once.
 */
#include "demo/LibraryDemo.h"
#include "app/HeadlessRun.h"
#include "controls/browse/orn7_BrowserPanel.h"
#include "controls/browse/orn7_ColorButton.h"
#include "controls/browse/orn7_Groupbox.h"
#include "controls/browse/orn7_Memo.h"
#include "controls/edit/cxkelDBDateEdit.h"
#include "controls/edit/kelButtonEdit.h"
#include "controls/edit/orn7_DirectoryKeyComboBox.h"
#include "controls/edit/orn7_FileKeyComboBox.h"
#include "controls/edit/orn7_KeyComboBox.h"
#include "controls/period/orn7_DatumButton.h"
#include "db/orn9_ado.h"
#include "forms/orn7_Parameter.h"
#include "platform/ado/ADO.h"
#include "platform/data/ADOQuery.h"
#include "platform/forms/Components.h"
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using platform::Own;

namespace {

// The tag that Kept puts on each control and that par->TagInclusive is set to. The two uses must
// keep the same value.
constexpr int kKept = 99;

// Owned by the form, tagged for the store, named.
template <class W>
W* Kept(QObject* form, W* control, const QString& name)
{
    platform::SetTag(Own(form, control, name), kKept);
    return control;
}

// One alignment per report column, in the same "x;x;x;" shape as the width keys of cbSpalten. The
// file name is left-aligned, the byte count right-aligned and the date left-aligned.
const QString kAusrichtung = QStringLiteral("L;R;L;");

} // namespace

namespace LibraryDemo {

// Always returns the path of example.udl. If the file is missing or has no connection line, the
// parsed link has no data source and nothing is run.
QString ExampleDatabase(const QString& examplesFolder)
{
    const QDir folder(examplesFolder);
    const QString udl = folder.filePath(QStringLiteral("example.udl"));
    const QMap<QString, QString> link = platform::ParseConnectionString(orn9_ado::UDLVerbindungsText(udl));
    const QString database = link.value(QStringLiteral("data source"));
    // A relative data source is looked up in the examples folder, as UDLVerbinden resolves it
    // against the data-link file's folder. Only a named data source that is missing triggers the
    // headless run of example.sql, which builds the database before the connection is opened.
    if (!database.isEmpty() && !QFileInfo::exists(folder.filePath(database)))
        app::HeadlessRun(udl, folder.filePath(QStringLiteral("example.sql")));
    return udl;
}

} // namespace LibraryDemo

TLibraryDemo::TLibraryDemo(const QString& examplesFolder, QWidget* parent)
    : TKelForm(parent)
    , m_examples(examplesFolder)
{
    par = Own(this, new TornParameter, QStringLiteral("par"));
    // Ties par to the controls tagged through Kept.
    par->TagInclusive = kKept;
    par->FormPosSizeSave = true;
    par->OnAfterLaden = [this](QObject* s) { parAfterLaden(s); };

    con = Own(this, new platform::TADOConnection(this), QStringLiteral("con"));
    setWindowTitle(QStringLiteral("Komponenten der Bibliothek"));

    // The choices, all inside a check group box.
    gbAuswahl = Kept(this, new Torn_Groupbox(this), QStringLiteral("gbAuswahl"));
    gbAuswahl->SetCaption(QStringLiteral("Auswahl"));
    cbSkript = Kept(this, new TornFileKeyComboBox(gbAuswahl), QStringLiteral("cbSkript"));
    cbSkript->SetornPAR_Save_Keys(true);
    cbOrdner = Kept(this, new TornDirectoryKeyComboBox(gbAuswahl), QStringLiteral("cbOrdner"));
    cbOrdner->SetornPAR_Save_Keys(true);
    edLiefertermin = Kept(this, new TkelcxDateEdit(gbAuswahl), QStringLiteral("edLiefertermin"));
    edLiefertermin->Properties()->SetDateInFuture(true);
    ed_Datei = Kept(this, new kelButtonEdit::TkelFileEdit(gbAuswahl), QStringLiteral("ed_Datei"));
    ed_Verzeichnis = Kept(this, new kelButtonEdit::TkelDirectoryEdit(gbAuswahl), QStringLiteral("ed_Verzeichnis"));
    auto* choices = new QFormLayout(gbAuswahl);
    choices->setContentsMargins(8, 24, 8, 8);
    choices->addRow(QStringLiteral("Skript:"), cbSkript);
    choices->addRow(QStringLiteral("Ordner:"), cbOrdner);
    choices->addRow(QStringLiteral("Liefertermin:"), edLiefertermin);
    choices->addRow(QStringLiteral("Datei:"), ed_Datei);
    choices->addRow(QStringLiteral("Verzeichnis:"), ed_Verzeichnis);

    // The stock: a browser panel over Bestand, the rows of the store chosen
    // in cbLager, the small stocks in cbFarbe's colour.
    quBestand = Own(this, new platform::TADOQuery(this), QStringLiteral("quBestand"));
    quBestand->SetConnection(con);
    // A :Lager of 0 selects every store, which matches cbLager's key "0" ("alle Lager"). A key of
    // 3 gives only the rows with LagerNr 3.
    quBestand->SQL = QStringLiteral("SELECT LagerNr, ArtikelNr, Menge FROM Bestand"
                                    " WHERE :Lager = 0 OR LagerNr = :Lager ORDER BY LagerNr, ArtikelNr");
    dsBestand = Own(this, new platform::TDataSource(this), QStringLiteral("dsBestand"));
    dsBestand->SetDataSet(quBestand);
    cbLager = Kept(this, new TornKeyComboBox(this), QStringLiteral("cbLager"));
    cbLager->AddKey(QStringLiteral("0"), QStringLiteral("alle Lager"));
    cbLager->SetKey(QStringLiteral("0"));
    // BestandZeigen posts a row still being edited, then reopens the query with the new store.
    cbLager->OnChange = [this](QObject*) { BestandZeigen(); };
    dbZeitraum = Kept(this, new TornDatumButton(this), QStringLiteral("dbZeitraum"));
    dbZeitraum->SetZeitraumWaehlbar(true);
    dbZeitraum->SetOhneZeitraumWaehlbar(true);
    dbZeitraum->SetAbHeuteWaehlbar(true);
    dbZeitraum->SetBBHeuteWidth(170);
    cbFarbe = Kept(this, new TornColorButton(this), QStringLiteral("cbFarbe"));
    cbFarbe->setText(QStringLiteral("Farbe"));
    cbFarbe->SetColor(platform::RGBColor(255, 192, 192));
    bpBestand = Kept(this, new TornBrowserPanel(this), QStringLiteral("bpBestand"));
    bpBestand->SetCaption(QStringLiteral("Bestand"));
    bpBestand->SetBrowserPanelModus(bp_Editing);
    bpBestand->SetPanelButtonVisible(true);
    bpBestand->OnOKClick = [this](QObject*) { quBestand->Post(); };
    bpBestand->OnCancelClick = [this](QObject*) { quBestand->Cancel(); };
    bpBestand->Grid()->AddColumn(QStringLiteral("LagerNr"), QStringLiteral("Lager"), 70);
    bpBestand->Grid()->AddColumn(QStringLiteral("ArtikelNr"), QStringLiteral("Artikel"), 70);
    bpBestand->Grid()->AddColumn(QStringLiteral("Menge"), QStringLiteral("Menge"), 70);
    bpBestand->SetDataSource(dsBestand);
    // Called for each row drawn, with the set on that row.
    bpBestand->OnGetColor = [this](QObject*) {
        // A NULL Menge reads as 0 through toInt, so it counts as a small stock and is drawn in
        // cbFarbe's colour.
        const bool wenig = quBestand->FieldByName(QStringLiteral("Menge"))->Value().toInt() < kWenigBestand;
        return wenig ? cbFarbe->Color() : bpBestand->ColorGrid();
    };
    // The grid's colours are computed only while it draws, so the viewport is repainted for a new
    // colour to show at once.
    cbFarbe->OnColorChanged = [this](QObject*) { bpBestand->Grid()->viewport()->update(); };

    auto* stockBar = new QHBoxLayout;
    stockBar->addWidget(new QLabel(QStringLiteral("Lager:"), this));
    stockBar->addWidget(cbLager, 1);
    stockBar->addWidget(new QLabel(QStringLiteral("Zeitraum:"), this));
    stockBar->addWidget(dbZeitraum);
    stockBar->addWidget(new QLabel(QStringLiteral("Menge unter %1:").arg(kWenigBestand), this));
    stockBar->addWidget(cbFarbe);

    // The report: its columns from a key combo box (the key is the width list).
    cbSpalten = Kept(this, new TornKeyComboBox(this), QStringLiteral("cbSpalten"));
    // The key is the list of column widths that BerichtErstellen hands to SetColumns.
    cbSpalten->AddKey(QStringLiteral("16;10;16;"), QStringLiteral("schmal"));
    cbSpalten->AddKey(QStringLiteral("24;12;20;"), QStringLiteral("breit"));
    cbSpalten->SetKey(QStringLiteral("16;10;16;"));
    cbSpalten->OnChange = [this](QObject*) { BerichtErstellen(); };
    bb_Bericht = new QPushButton(QStringLiteral("Bericht erstellen"), this);
    connect(bb_Bericht, &QPushButton::clicked, this, [this] { BerichtErstellen(); });
    meBericht = Kept(this, new TornMemo(this), QStringLiteral("meBericht"));
    meBericht->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));

    auto* reportBar = new QHBoxLayout;
    reportBar->addWidget(new QLabel(QStringLiteral("Spalten:"), this));
    reportBar->addWidget(cbSpalten);
    reportBar->addStretch();
    reportBar->addWidget(bb_Bericht);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbAuswahl);
    layout->addLayout(stockBar);
    layout->addWidget(bpBestand, 1);
    layout->addLayout(reportBar);
    layout->addWidget(meBericht, 1);
    resize(680, 660);

    // The connection is opened before par loads. Then cbLager already holds the stores, and the
    // query that parAfterLaden opens through BestandZeigen finds an open connection.
    OnAfterCreate = [this](QObject*) {
        Verbinden();
        par->Laden();
    };
}

void TLibraryDemo::Verbinden()
{
    // UDLVerbinden is called with melden true, so it reports the failure itself. The form then
    // stays usable with only "alle Lager" and a closed stock query.
    if (!orn9_ado::UDLVerbinden(con, LibraryDemo::ExampleDatabase(m_examples), true))
        return;
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + orn9_ado::VerbindungsBeschreibung(con));
    platform::TADOQuery lager;
    lager.SetConnection(con);
    lager.SQL = QStringLiteral("SELECT LagerNr, Ort FROM Lager ORDER BY LagerNr");
    // Each Lager row becomes one key of cbLager: LagerNr as the key and Ort as the shown text.
    for (lager.Open(); !lager.Eof(); lager.Next())
        cbLager->AddKeyInt(lager.FieldByName(QStringLiteral("LagerNr"))->Value().toInt(),
                           lager.FieldByName(QStringLiteral("Ort"))->Value().toString());
}

TLibraryDemo::~TLibraryDemo() = default;

void TLibraryDemo::parAfterLaden(QObject*)
{
    // The grid columns are restored before the query opens.
    par->SpaltenLaden(QString(), bpBestand->Grid());
    BestandZeigen();
    // The report is built only when the memo holds no lines after loading.
    if (meBericht->Lines().isEmpty())
        BerichtErstellen();
}

void TLibraryDemo::BestandZeigen()
{
    // The row being edited is posted before Close, so switching stores keeps it. Without a
    // connection, the parameter is still set but the query stays closed.
    BestandSchreiben();
    quBestand->Close();
    quBestand->SetParameter(QStringLiteral("Lager"), cbLager->KeyAsInteger());
    if (con->Connected())
        quBestand->Open();
}

// Rows are a header, a ruler, one row per file in name order, a ruler and a two-cell sum row. With
// files of 1200 and 34 bytes, the sum reads "1.234" in the German format.
void TLibraryDemo::BerichtErstellen()
{
    meBericht->Clear();
    meBericht->SetColumns(cbSpalten->Key(), kAusrichtung);
    meBericht->AddRow({QStringLiteral("Datei"), QStringLiteral("Bytes"), QStringLiteral("Geändert")});
    meBericht->AddRuler();
    const QLocale german(QLocale::German);
    qint64 summe = 0;
    for (const QFileInfo& file : QDir(m_examples).entryInfoList(QDir::Files, QDir::Name)) {
        summe += file.size();
        meBericht->AddRow({file.fileName(), german.toString(file.size()),
                           file.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm"))});
    }
    meBericht->AddRuler();
    meBericht->AddRow({QStringLiteral("Summe"), german.toString(summe)});
}

void TLibraryDemo::BestandSchreiben()
{
    // Only the edit and insert states hold an unposted row. In any other state nothing is written.
    const platform::TDataSetState state = quBestand->State();
    if (state == platform::TDataSetState::dsEdit || state == platform::TDataSetState::dsInsert)
        quBestand->Post();
}

void TLibraryDemo::closeEvent(QCloseEvent* e)
{
    // If the post fails, the close is refused and the exception goes on, so the error is shown
    // while the typed row stays.
    try {
        BestandSchreiben();
    } catch (...) {
        // The window stays, with the row as typed, and the error is shown.
        e->ignore();
        throw;
    }
    TKelForm::closeEvent(e);
    // The base class may still refuse the close. par is saved only on the first accepted close,
    // and m_saved keeps a later closeEvent from saving a second time.
    if (e->isAccepted() && !m_saved) {
        m_saved = true;
        par->Speichern();
    }
}
