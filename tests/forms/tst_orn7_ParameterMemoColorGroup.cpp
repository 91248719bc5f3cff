// The store's rows for the text memo, the colour button and the check group box.
#include "SettingsHome.h"
#include "TestFiles.h"
#include "controls/browse/orn7_ColorButton.h"
#include "controls/browse/orn7_Groupbox.h"
#include "controls/browse/orn7_Memo.h"
#include "forms/KelForm.h"
#include "forms/Kel_ini.h"
#include "forms/orn7_Parameter.h"
#include "platform/IniFile.h"
#include "platform/forms/Components.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using namespace platform;

namespace {

// Matches the TagInclusive set below, marking the controls the store saves.
constexpr int kSaved = 99;

// Separates the owner, which registers the name used as the key, from the visual parent;
// ownerNeitherFormNorFrame places its controls under a plain QObject owner but inside a QWidget.
template <class W>
W* place(QObject* owner, QWidget* parent, W* widget, const QString& name)
{
    widget->setParent(parent);
    SetTag(Own(owner, widget, name), kSaved);
    return widget;
}

} // namespace

// No DateiName is set, so the rows go to the shared Kel_ini file under the section "Tpar_Library".
// inBox carries no tag and is not saved itself; its enabled state follows the group box.
class Tpar_Library : public TKelForm {
    Q_OBJECT
public:
    Tpar_Library() { par->TagInclusive = kSaved; }
    TornParameter* par = Own(this, new TornParameter, QStringLiteral("par"));
    TornMemo* memo = place(this, this, new TornMemo, QStringLiteral("meBericht"));
    TornColorButton* color = place(this, this, new TornColorButton, QStringLiteral("cbFarbe"));
    Torn_Groupbox* box = place(this, this, new Torn_Groupbox, QStringLiteral("gbFilter"));
    QLineEdit* inBox = new QLineEdit(box);
};

class tst_orn7_ParameterMemoColorGroup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void roundTrip();
    void firstLoadWithoutFile();
    void memoInOwnFile();
    void ownerNeitherFormNorFrame();

private:
    QString sharedFile() const { return Kel_ini::KelIniFile().FileName(); }
    QTemporaryDir m_dir;
    std::optional<SettingsHome> m_home;
};

// Each test builds a SettingsHome on the temporary directory and releases it in cleanup; the
// shared file the tests read is looked up through Kel_ini.
void tst_orn7_ParameterMemoColorGroup::init()
{
    QVERIFY(m_dir.isValid());
    m_home.emplace(m_dir.path());
}

void tst_orn7_ParameterMemoColorGroup::cleanup()
{
    m_home.reset();
}

// The memo writes one key per line, suffixed by its index. The colour is written as an integer:
// 0x56·65536 + 0x34·256 + 0x12 = 5649426. The group box is written as 0 or 1.
void tst_orn7_ParameterMemoColorGroup::roundTrip()
{
    {
        Tpar_Library form;
        form.memo->SetLines({QStringLiteral("Kasse"), QString(), QStringLiteral("  eingerückt")});
        form.color->SetColor(RGBColor(0x12, 0x34, 0x56));
        form.box->SetAllEnabled(false);
        form.par->Speichern();
    }
    QCOMPARE(TIniFile(sharedFile()).ReadSectionValues(QStringLiteral("Tpar_Library")),
             (QStringList{QStringLiteral("meBericht_0=Kasse"), QStringLiteral("meBericht_1="),
                          QStringLiteral("meBericht_2=eingerückt"), QStringLiteral("cbFarbe=5649426"),
                          QStringLiteral("gbFilter=0")}));

    Tpar_Library form;
    // A different single line, so the load must replace the memo's contents rather than keep them.
    form.memo->SetLines({QStringLiteral("anders")});
    form.par->Laden();
    // Leading blanks do not survive the settings file.
    QCOMPARE(form.memo->Lines(), (QStringList{QStringLiteral("Kasse"), QString(), QStringLiteral("eingerückt")}));
    QCOMPARE(form.color->Color(), RGBColor(0x12, 0x34, 0x56));
    QVERIFY(!form.box->AllEnabled());
    QVERIFY(!form.box->CheckBox()->isChecked());
    QVERIFY(!form.inBox->isEnabled());

    // A system colour is stored as its integer and comes back as the system colour.
    form.color->SetColor(clBtnFace);
    form.box->SetAllEnabled(true);
    form.par->Speichern();
    QCOMPARE(TIniFile(sharedFile()).ReadString(QStringLiteral("Tpar_Library"), QStringLiteral("cbFarbe"), QString()),
             QStringLiteral("-16777201"));
    form.color->SetColor(clBlack);
    form.box->SetAllEnabled(false);
    form.par->Laden();
    QCOMPARE(form.color->Color(), clBtnFace);
    QVERIFY(form.box->AllEnabled());
    QVERIFY(form.inBox->isEnabled());
}

// With no file at all, the memo is emptied, while the colour and the group box keep the values set
// before the load.
void tst_orn7_ParameterMemoColorGroup::firstLoadWithoutFile()
{
    Tpar_Library form;
    form.memo->SetLines({QStringLiteral("entworfen")});
    form.color->SetColor(clWhite);
    form.box->SetAllEnabled(false);
    form.par->Laden();
    QVERIFY(form.memo->Lines().isEmpty());
    QCOMPARE(form.color->Color(), clWhite);
    QVERIFY(!form.box->AllEnabled());
}

// The memo's lines go into the walk's own file: with a file of the store's
// own, they were lost to the walk's final write.
void tst_orn7_ParameterMemoColorGroup::memoInOwnFile()
{
    // With DateiName set, every row, the memo's lines included, goes to this file, and the shared
    // file is never created.
    const QString own = m_dir.path() + QStringLiteral("/kasse.ini");
    Tpar_Library form;
    form.par->DateiName = own;
    form.memo->SetLines({QStringLiteral("eins"), QStringLiteral("zwei")});
    form.par->Speichern();
    QCOMPARE(TIniFile(own).ReadSection(QStringLiteral("Tpar_Library")),
             (QStringList{QStringLiteral("meBericht_0"), QStringLiteral("meBericht_1"), QStringLiteral("cbFarbe"),
                          QStringLiteral("gbFilter")}));
    form.memo->Clear();
    form.par->Laden();
    QCOMPARE(form.memo->Lines(), (QStringList{QStringLiteral("eins"), QStringLiteral("zwei")}));
    QVERIFY(!QFileInfo::exists(sharedFile()));
}

// As ZeilenSpeichern and ZeilenLaden: an owner without a class section keeps
// no memo lines, and a load empties the memo; the other rows use "Standard".
void tst_orn7_ParameterMemoColorGroup::ownerNeitherFormNorFrame()
{
    // A plain QObject owner has no class section, so the colour lands in "Standard" and the memo
    // writes nothing; Laden then leaves the memo empty.
    QObject owner;
    QWidget window;
    TornParameter* par = Own(&owner, new TornParameter, QStringLiteral("par"));
    par->TagInclusive = kSaved;
    TornMemo* memo = place(&owner, &window, new TornMemo, QStringLiteral("meBericht"));
    TornColorButton* color = place(&owner, &window, new TornColorButton, QStringLiteral("cbFarbe"));
    memo->SetLines({QStringLiteral("Zeile")});
    color->SetColor(clBlack);
    par->Speichern();
    QCOMPARE(TIniFile(sharedFile()).ReadSectionValues(QStringLiteral("Standard")),
             QStringList{QStringLiteral("cbFarbe=0")});
    color->SetColor(clWhite);
    par->Laden();
    QVERIFY(memo->Lines().isEmpty());
    QCOMPARE(color->Color(), clBlack);
}

QTEST_MAIN(tst_orn7_ParameterMemoColorGroup)
#include "tst_orn7_ParameterMemoColorGroup.moc"
