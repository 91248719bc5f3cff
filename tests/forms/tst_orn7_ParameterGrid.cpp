// The parameter store's grid columns: SpaltenSpeichern and the browser
// panel's row (saved, never restored by the walk), and SpaltenLaden.
#include "controls/browse/orn7_BrowserPanel.h"
#include "forms/KelForm.h"
#include "forms/orn7_Parameter.h"
#include "platform/IniFile.h"
#include "platform/data/MemDataSet.h"
#include "platform/forms/Components.h"
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using namespace Qt::StringLiterals;

// Three fields and one row behind src, so a grid bound to src gets three columns (spaltenSpeichern
// counts them). The class name "Tgrid_Form" is the section the tests read.
class Tgrid_Form : public TKelForm {
    Q_OBJECT
public:
    TornParameter* par;
    TMemDataSet ds;
    TDataSource src;

    explicit Tgrid_Form(const QString& iniFile)
    {
        par = new TornParameter(this);
        par->DateiName = iniFile;
        par->TagInclusive = 99;
        ds.AddFieldDef(u"Nr"_s, TFieldType::ftInteger);
        ds.AddFieldDef(u"Ort"_s, TFieldType::ftString);
        ds.AddFieldDef(u"Menge"_s, TFieldType::ftInteger);
        ds.AppendRow({1, u"Köln"_s, 40});
        src.SetDataSet(&ds);
        ds.Open();
    }

    // Tagged 99 to match TagInclusive, so Speichern and Laden walk the panel.
    TornBrowserPanel* addPanel(const QString& name)
    {
        auto* panel = Own(this, new TornBrowserPanel(this), name);
        SetTag(panel, 99);
        panel->SetDataSource(&src);
        return panel;
    }
};

class tst_orn7_ParameterGrid : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString ini() const { return m_dir.filePath(u"kasse.ini"_s); }
    // "<fehlt>" is returned for an absent key, so a missing row is not mistaken for an empty
    // value.
    QString value(const QString& key) const
    {
        return TIniFile(ini()).ReadString(u"Tgrid_Form"_s, key, u"<fehlt>"_s);
    }

private Q_SLOTS:
    // Removes the directory and creates it again, so each test starts with no ini and no layout
    // files while m_dir keeps its path.
    void cleanup()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void spaltenSpeichern()
    {
        Tgrid_Form form(ini());
        TDBGrid grid;
        grid.setObjectName(u"gridA"_s);
        grid.SetDataSource(&form.src);
        grid.Column(0).Width = 50;
        grid.Column(2).Visible = false;
        // Rows are named prefix, grid name, "Width" or "Visible", and a two-digit column index;
        // visibility is stored as "Ja" or "Nein". The layout file is named after the ini's base
        // name, "kasse".
        form.par->SpaltenSpeichern(u"P"_s, &grid);
        QCOMPARE(value(u"P_gridA_Width_00"_s), u"50"_s);
        QCOMPARE(value(u"P_gridA_Visible_00"_s), u"Ja"_s);
        QCOMPARE(value(u"P_gridA_Visible_02"_s), u"Nein"_s);
        QCOMPARE(value(u"P_gridA_Width_03"_s), u"<fehlt>"_s);
        const QString layout = m_dir.filePath(u"kasse_P_gridA.dat"_s);
        QVERIFY(QFileInfo::exists(layout));
        TDBGrid copy;
        copy.LoadColumnsFromFile(layout);
        QCOMPARE(copy.ColumnCount(), 3);
        QCOMPARE(copy.Column(0).Width, 50);
        QVERIFY(!copy.Column(2).Visible);

        // One column: its two keys and no layout file.
        QFile::remove(layout);
        TDBGrid single;
        single.setObjectName(u"gridA"_s);
        single.AddColumn(u"Nr"_s);
        // With a single column its width is written, but no layout file appears, unlike the
        // three-column grid above.
        form.par->SpaltenSpeichern(u"Q"_s, &single);
        QVERIFY(value(u"Q_gridA_Width_00"_s) != u"<fehlt>"_s);
        QCOMPARE(value(u"Q_gridA_Width_01"_s), u"<fehlt>"_s);
        QVERIFY(!QFileInfo::exists(m_dir.filePath(u"kasse_Q_gridA.dat"_s)));
    }

    // The panel's unnamed grid: keys "__Width_00" ..., file "..._grid.dat";
    // two panels write the same keys, the last one visited wins.
    void browserPanelRow()
    {
        Tgrid_Form form(ini());
        TornBrowserPanel* first = form.addPanel(u"bpErster"_s);
        TornBrowserPanel* second = form.addPanel(u"bpZweiter"_s);
        first->Grid()->Column(1).Width = 111;
        second->Grid()->Column(1).Width = 222;
        second->Grid()->Column(2).Visible = false;
        form.par->Speichern();
        // Both panels' grids write the same "__" keys, so the second panel's 222 overwrites the
        // first panel's 111.
        QCOMPARE(value(u"__Width_01"_s), u"222"_s);
        QCOMPARE(value(u"__Visible_02"_s), u"Nein"_s);
        QCOMPARE(value(u"__Visible_00"_s), u"Ja"_s);
        QVERIFY(QFileInfo::exists(m_dir.filePath(u"kasse__grid.dat"_s)));
        // Loading restores nothing.
        first->Grid()->Column(1).Width = 70;
        // Laden leaves the first grid's width at 70, although the file holds 222.
        form.par->Laden();
        QCOMPARE(first->Grid()->Column(1).Width, 70);
        QCOMPARE(second->Grid()->Column(2).Visible, false);
    }

    // SpaltenLaden reads back what the row wrote, for the window that asks.
    void spaltenLaden()
    {
        {
            Tgrid_Form form(ini());
            TornBrowserPanel* panel = form.addPanel(u"bpBestand"_s);
            panel->Grid()->Column(1).Width = 123;
            panel->Grid()->Column(2).Visible = false;
            form.par->Speichern();
        }
        // Puts into the visibility row a value the load can recognize as neither "Ja" nor "Nein".
        TIniFile(ini()).WriteString(u"Tgrid_Form"_s, u"__Visible_00"_s, u"vielleicht"_s);
        Tgrid_Form form(ini());
        TornBrowserPanel* panel = form.addPanel(u"bpBestand"_s);
        TDBGrid* grid = panel->Grid();
        const int width0 = grid->Column(0).Width;
        // An empty prefix matches the "__" keys the panel row wrote.
        form.par->SpaltenLaden(QString(), grid);
        QCOMPARE(grid->Column(1).Width, 123);
        // columnWidth and isColumnHidden check the view itself, not only the column records.
        QCOMPARE(grid->columnWidth(1), 123);
        QVERIFY(!grid->Column(2).Visible);
        QVERIFY(grid->isColumnHidden(2));
        // A value that is neither "Ja" nor "Nein" leaves the column as it is.
        QVERIFY(grid->Column(0).Visible);
        QCOMPARE(grid->Column(0).Width, width0);

        // Keys of another prefix are not there: nothing changes.
        grid->Column(1).Width = 80;
        form.par->SpaltenLaden(u"P"_s, grid);
        QCOMPARE(grid->Column(1).Width, 80);
    }
};

QTEST_MAIN(tst_orn7_ParameterGrid)
#include "tst_orn7_ParameterGrid.moc"
