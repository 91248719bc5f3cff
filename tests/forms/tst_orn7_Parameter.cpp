/*
 * Exercises TornParameter, which writes the state of its owner's selected components to an ini
 * section named after the owner's class and reads it back, optionally with window placement keys
 * prefixed "__". Tpar_Form holds one control of every handled kind. controlCases gives, for each
 * of them, a saved state, a different state and a way to read the state; roundTrip and
 * missingKeysLeaveControls run over that table. init gives each test a temporary settings home and
 * German format settings; cleanup undoes them in reverse, clearing the main form in between.
 * Results are checked by reading sections back as "key=value" lines in file order.
 */
#include "SettingsHome.h"
#include "TestFiles.h"
#include "controls/edit/kelButtonEdit.h"
#include "forms/KelForm.h"
#include "forms/Kel_ini.h"
#include "forms/kel_SHFolder.h"
#include "forms/orn7_Parameter.h"
#include "platform/CommandLine.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/IniFile.h"
#include "platform/forms/Application.h"
#include "platform/forms/Components.h"
#include "platform/forms/Frame.h"
#include "platform/forms/RadioGroup.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <optional>

using namespace platform;

namespace {

// Tag carried by the test controls; stores with TagInclusive set to it select them.
constexpr int kSaved = 99;

// Builds a QStringList from UTF-8 literals, for comparisons with section contents.
QStringList texts(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

// A control of the form, owned by it and tagged.
template <class W>
W* place(QWidget* form, W* widget, const QString& name, int tag = kSaved)
{
    // The parent is set before Own names and registers the widget, and the tag goes on what Own
    // returns. Components are saved in the order they are placed (see layoutOfMainWindow). Tag 0
    // leaves a control out under TagInclusive 99.
    widget->setParent(form);
    SetTag(Own(form, widget, name), tag);
    return widget;
}

} // namespace

// A window with one control of every kind the store handles, all tagged 99,
// and its store.
class Tpar_Form : public TKelForm {
    Q_OBJECT
public:
    Tpar_Form()
    {
        // Three items, so index 2 in the saved state exists.
        combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        radioGroup->SetItems({QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")});
        // Without this, setChecked would have no effect and there would be no state to save.
        speed->setCheckable(true);
        // Room for the saved value 42.
        spin->setRange(0, 1000);
        // QDoubleSpinBox defaults to 0 to 99.99, which would clamp the saved -1234.5.
        currency->setRange(-1e6, 1e6);
        // The tool buttons are not placed: they carry no tag and reach the store only through the
        // tagged tool bar, whose children they become here.
        for (QToolButton* b : {tool1, tool2}) {
            b->setCheckable(true);
            toolBar->addWidget(b);
        }
        tool1->setObjectName(QStringLiteral("tb_Fett"));
        tool2->setObjectName(QStringLiteral("tb_Kursiv"));
        par->TagInclusive = kSaved;
    }
    // Members are initialized in declaration order, so the store is registered before any control;
    // it carries no tag.
    TornParameter* par = Own(this, new TornParameter, QStringLiteral("par"));
    QLineEdit* edit = place(this, new QLineEdit, QStringLiteral("ed_Name"));
    QPlainTextEdit* memo = place(this, new QPlainTextEdit, QStringLiteral("meNotiz"));
    QCheckBox* check = place(this, new QCheckBox, QStringLiteral("cb_Aktiv"));
    QRadioButton* radio1 = place(this, new QRadioButton, QStringLiteral("rb_Eins"));
    QRadioButton* radio2 = place(this, new QRadioButton, QStringLiteral("rb_Zwei"));
    QToolButton* speed = place(this, new QToolButton, QStringLiteral("sb_Filter"));
    QComboBox* combo = place(this, new QComboBox, QStringLiteral("cx_Art"));
    QListWidget* list = place(this, new QListWidget, QStringLiteral("lb_Liste"));
    TRadioGroup* radioGroup = place(this, new TRadioGroup, QStringLiteral("rg_Modus"));
    QToolBar* toolBar = place(this, new QToolBar, QStringLiteral("tb_Leiste"));
    QToolButton* tool1 = new QToolButton;
    QToolButton* tool2 = new QToolButton;
    QSpinBox* spin = place(this, new QSpinBox, QStringLiteral("se_Anzahl"));
    QDoubleSpinBox* currency = place(this, new QDoubleSpinBox, QStringLiteral("ce_Betrag"));
    kelButtonEdit::TkelFileEdit* fileEdit = place(this, new kelButtonEdit::TkelFileEdit, QStringLiteral("ed_Datei"));
    kelButtonEdit::TkelDirectoryEdit* dirEdit =
        place(this, new kelButtonEdit::TkelDirectoryEdit, QStringLiteral("ed_Ordner"));
};

// Two edits as the script runner's window has them.
class Tam_Main : public TKelForm {
    Q_OBJECT
public:
    Tam_Main()
    {
        // FormPosSizeSave turns on the "__" placement keys. Tpar_Form leaves it off, so its
        // section has none.
        par->TagInclusive = kSaved;
        par->FormPosSizeSave = true;
    }
    TornParameter* par = Own(this, new TornParameter, QStringLiteral("par"));
    QLineEdit* udl = place(this, new QLineEdit, QStringLiteral("ed_UDL"));
    QLineEdit* sql = place(this, new QLineEdit, QStringLiteral("ed_SQL"));
};

// Empty on purpose: the section name "Tpar_Frame" comes from the class alone.
class Tpar_Frame : public TFrame {
    Q_OBJECT
};

// Notes every component the hooks see, with what the file holds at that moment.
class RecordingParameter : public TornParameter {
    Q_OBJECT
public:
    using TornParameter::TornParameter;
    QStringList seen;

protected:
    // Runs for each selected component after its own rows are written. A memo stores "meNotiz_0"
    // and so on, so reading "meNotiz" gives "?". The added "_Extra" key lets the load hook prove
    // it ran after a save.
    void KomponenteSpeichern(TIniFile& file, QObject* component, const QString& section) override
    {
        seen.append(component->objectName() + QLatin1Char('=') +
                    file.ReadString(section, component->objectName(), QStringLiteral("?")));
        file.WriteString(section, component->objectName() + QStringLiteral("_Extra"), QStringLiteral("x"));
    }
    // Reads back the "_Extra" key: "x" after a save through the hooks, empty otherwise.
    void KomponenteLaden(TIniFile& file, QObject* component, const QString& section) override
    {
        seen.append(component->objectName() + QLatin1Char('=') +
                    file.ReadString(section, component->objectName() + QStringLiteral("_Extra"), QString()));
    }
};

// One control of Tpar_Form: how to give it the state to save, another one,
// and what its state is.
struct ControlCase {
    std::function<void(Tpar_Form&)> setSaved, setOther;
    std::function<QVariant(Tpar_Form&)> state;
};

class tst_orn7_Parameter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void layoutOfMainWindow();
    void missingKeysLeaveControls();
    void tagRules_data();
    void tagRules();
    void eventsAndHooks();
    void placement_data();
    void placement();
    void smallScreen_data();
    void smallScreen();
    void ownerKinds();
    void lineListsEnd_data();
    void lineListsEnd();
    void memoEmptyLines_data();
    void memoEmptyLines();
    void ownFile();
    void readOnlyFile_data();
    void readOnlyFile();
    void writeErrorEndsWalk();
    void writers();

private:
    // Name of the shared Kel_ini file under the temporary home; it may not exist yet.
    QString sharedFile() const { return Kel_ini::KelIniFile().FileName(); }
    // Reads the section afresh from disk each time; an empty file argument means the shared file.
    QStringList sectionValues(const QString& section, const QString& file = QString());
    static const QHash<QString, ControlCase>& controlCases();

    QTemporaryDir m_dir;
    // Optional, so each test gets a fresh home in init and drops it in cleanup.
    std::optional<SettingsHome> m_home;
    std::optional<ScopedFormatSettings> m_format;
};

void tst_orn7_Parameter::init()
{
    QVERIFY(m_dir.isValid());
    m_home.emplace(m_dir.path());
    // Each test runs with German format settings, which the optional restores when reset.
    m_format.emplace(FormatSettings::german());
}

void tst_orn7_Parameter::cleanup()
{
    m_format.reset();
    setMainForm(nullptr);
    m_home.reset();
}

QStringList tst_orn7_Parameter::sectionValues(const QString& section, const QString& file)
{
    return TIniFile(file.isEmpty() ? sharedFile() : file).ReadSectionValues(section);
}

const QHash<QString, ControlCase>& tst_orn7_Parameter::controlCases()
{
    using F = Tpar_Form;
    // Built once and shared by every row. Each saved state differs from the other state. The memo
    // text carries an "=" and an empty line; the "none checked" case saves both buttons unchecked,
    // so loading must uncheck radio1; the directory text keeps its backslashes and %APPDATA%
    // literally.
    static const QHash<QString, ControlCase> cases{
        {QStringLiteral("edit"),
         {[](F& f) { f.edit->setText(QStringLiteral("C:\\Daten\\Kasse.udl")); }, [](F& f) { f.edit->clear(); },
          [](F& f) { return QVariant(f.edit->text()); }}},
        {QStringLiteral("memo"),
         {[](F& f) { f.memo->setPlainText(QStringLiteral("erste\nzweite = mit Gleich\n\nvierte")); },
          [](F& f) { f.memo->setPlainText(QStringLiteral("anders")); },
          [](F& f) { return QVariant(f.memo->toPlainText()); }}},
        {QStringLiteral("check box"),
         {[](F& f) { f.check->setChecked(true); }, [](F& f) { f.check->setChecked(false); },
          [](F& f) { return QVariant(f.check->isChecked()); }}},
        {QStringLiteral("radio buttons"),
         {[](F& f) { f.radio2->setChecked(true); }, [](F& f) { f.radio1->setChecked(true); },
          [](F& f) { return QVariant(QVariantList{f.radio1->isChecked(), f.radio2->isChecked()}); }}},
        {QStringLiteral("radio buttons none checked"),
         {[](F&) {}, [](F& f) { f.radio1->setChecked(true); },
          [](F& f) { return QVariant(QVariantList{f.radio1->isChecked(), f.radio2->isChecked()}); }}},
        {QStringLiteral("speed button"),
         {[](F& f) { f.speed->setChecked(true); }, [](F& f) { f.speed->setChecked(false); },
          [](F& f) { return QVariant(f.speed->isChecked()); }}},
        {QStringLiteral("combo box"),
         {[](F& f) { f.combo->setCurrentIndex(2); }, [](F& f) { f.combo->setCurrentIndex(0); },
          [](F& f) { return QVariant(f.combo->currentIndex()); }}},
        {QStringLiteral("list box"),
         {[](F& f) {
              f.list->addItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
              f.list->setCurrentRow(1);
          },
          [](F& f) {
              f.list->clear();
              f.list->addItem(QStringLiteral("q"));
              f.list->setCurrentRow(0);
          },
          [](F& f) {
              QStringList items;
              for (int i = 0; i < f.list->count(); ++i)
                  items.append(f.list->item(i)->text());
              return QVariant(QVariantList{items, f.list->currentRow()});
          }}},
        {QStringLiteral("radio group"),
         {[](F& f) { f.radioGroup->SetItemIndex(1); }, [](F& f) { f.radioGroup->SetItemIndex(-1); },
          [](F& f) { return QVariant(f.radioGroup->ItemIndex()); }}},
        {QStringLiteral("tool bar"),
         {[](F& f) { f.tool2->setChecked(true); }, [](F& f) { f.tool1->setChecked(true); f.tool2->setChecked(false); },
          [](F& f) { return QVariant(QVariantList{f.tool1->isChecked(), f.tool2->isChecked()}); }}},
        {QStringLiteral("spin edit"),
         {[](F& f) { f.spin->setValue(42); }, [](F& f) { f.spin->setValue(7); },
          [](F& f) { return QVariant(f.spin->value()); }}},
        {QStringLiteral("file edit"),
         {[](F& f) {
              f.fileEdit->setText(QStringLiteral("/daten/sql/update.sql"));
              f.fileEdit->Dialog()->SetInitialDir(QStringLiteral("/daten/sql/"));
          },
          [](F& f) {
              f.fileEdit->setText(QStringLiteral("/tmp/x.sql"));
              f.fileEdit->Dialog()->SetInitialDir(QStringLiteral("/tmp"));
          },
          [](F& f) { return QVariant(QVariantList{f.fileEdit->text(), f.fileEdit->Dialog()->InitialDir()}); }}},
        {QStringLiteral("directory edit"),
         {[](F& f) { f.dirEdit->setText(QStringLiteral("%APPDATA%\\Kestrova\\")); }, [](F& f) { f.dirEdit->clear(); },
          [](F& f) { return QVariant(f.dirEdit->text()); }}},
        {QStringLiteral("currency edit"),
         {[](F& f) { f.currency->setValue(-1234.5); }, [](F& f) { f.currency->setValue(0); },
          [](F& f) { return QVariant(f.currency->value()); }}},
    };
    return cases;
}

void tst_orn7_Parameter::roundTrip_data()
{
    QTest::addColumn<QString>("control");
    for (auto it = controlCases().cbegin(); it != controlCases().cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

void tst_orn7_Parameter::roundTrip()
{
    QFETCH(QString, control);
    const ControlCase& c = controlCases().value(control);
    Tpar_Form form;
    c.setSaved(form);
    const QVariant saved = c.state(form);
    form.par->Speichern();
    c.setOther(form);
    // Proves the change took effect; otherwise the final compare could pass without any load.
    QVERIFY(c.state(form) != saved);
    form.par->Laden();
    QCOMPARE(c.state(form), saved);
}

// The keys and their order: placement first, then the components in creation
// order, lists one key per entry.
void tst_orn7_Parameter::layoutOfMainWindow()
{
    Tam_Main main;
    main.SetLeft(30);
    main.SetTop(40);
    main.SetWidth(500);
    main.SetHeight(300);
    main.udl->setText(QStringLiteral("/daten/kasse.udl"));
    main.sql->setText(QStringLiteral("  /daten/update.sql"));
    // The second line " b" is stored as "meNotiz_1=b".
    place(&main, new QPlainTextEdit(QStringLiteral("a\n b")), QStringLiteral("meNotiz"));
    // The list saves its current row under its own name ("lb=1"), then one key per item.
    auto* list = place(&main, new QListWidget, QStringLiteral("lb"));
    list->addItems({QStringLiteral("x"), QStringLiteral("y")});
    list->setCurrentRow(1);
    // Tag 0: left out of the section.
    place(&main, new QLineEdit(QStringLiteral("nicht gespeichert")), QStringLiteral("ed_Frei"), 0);
    main.par->Speichern();
    QCOMPARE(sectionValues(QStringLiteral("Tam_Main")),
             texts({"__MAXIMIZED=0", "__ALIGNLEFT=0", "__ALIGNRIGHT=0", "__TOP=40", "__LEFT=30", "__WIDTH=500",
                          "__HEIGHT=300", "ed_UDL=/daten/kasse.udl", "ed_SQL=/daten/update.sql", "meNotiz_0=a",
                          "meNotiz_1=b", "lb=1", "lb_0=x", "lb_1=y"}));
}

// The first load without a settings file: texts, checks and selections stay
// as designed, lists become empty.
void tst_orn7_Parameter::missingKeysLeaveControls()
{
    Tpar_Form form;
    for (const ControlCase& c : controlCases())
        c.setSaved(form);
    QVariantHash before;
    for (auto it = controlCases().cbegin(); it != controlCases().cend(); ++it)
        before.insert(it.key(), it.value().state(form));
    // The section exists but holds none of the form's keys.
    writeBytes(sharedFile(), "[Tpar_Form]\r\nanderer=1\r\n");
    form.par->Laden();
    for (auto it = controlCases().cbegin(); it != controlCases().cend(); ++it) {
        // Missing keys empty a memo and a list (row -1); every other control keeps what it had.
        if (it.key() == QLatin1String("memo"))
            QCOMPARE(form.memo->toPlainText(), QString());
        else if (it.key() == QLatin1String("list box"))
            QCOMPARE(it.value().state(form), QVariant(QVariantList{QStringList(), -1}));
        else
            QCOMPARE(it.value().state(form), before.value(it.key()));
    }
}

void tst_orn7_Parameter::tagRules_data()
{
    // Selected when the tag equals a non-zero inclusive tag, or when a non-zero exclusive tag
    // differs from it. E.g. exclusive 5 with inclusive 99 and tag 7 is selected through the
    // exclusive rule, while 5, 5, 5 is saved because inclusive wins.
    QTest::addColumn<int>("exclusive");
    QTest::addColumn<int>("inclusive");
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("selected");
    QTest::newRow("both 0") << 0 << 0 << 0 << false;
    QTest::newRow("both 0, tagged") << 0 << 0 << 99 << false;
    QTest::newRow("inclusive hit") << 0 << 99 << 99 << true;
    QTest::newRow("inclusive miss") << 0 << 99 << 0 << false;
    QTest::newRow("exclusive, untagged") << 5 << 0 << 0 << true;
    QTest::newRow("exclusive, other tag") << 5 << 0 << 7 << true;
    QTest::newRow("exclusive hit") << 5 << 0 << 5 << false;
    QTest::newRow("both, other tag") << 5 << 99 << 7 << true;
    QTest::newRow("both, excluded tag") << 5 << 99 << 5 << false;
    QTest::newRow("inclusive wins") << 5 << 5 << 5 << true;
}

void tst_orn7_Parameter::tagRules()
{
    QFETCH(int, exclusive);
    QFETCH(int, inclusive);
    QFETCH(int, tag);
    QFETCH(bool, selected);
    Tpar_Form form;
    // A second store beside form.par; only this one saves or loads here.
    TornParameter par(&form);
    par.TagExclusive = exclusive;
    par.TagInclusive = inclusive;
    auto* edit = place(&form, new QLineEdit(QStringLiteral("Wert")), QStringLiteral("ed_Probe"), tag);
    QCOMPARE(par.Selected(edit), selected);
    par.Speichern();
    // The key exists only for a selected control.
    QCOMPARE(TIniFile(sharedFile()).ValueExists(QStringLiteral("Tpar_Form"), QStringLiteral("ed_Probe")), selected);
    edit->clear();
    par.Laden();
    // The load gives the text back only to a selected control.
    QCOMPARE(edit->text(), selected ? QStringLiteral("Wert") : QString());
}

void tst_orn7_Parameter::eventsAndHooks()
{
    Tpar_Form form;
    form.edit->setText(QStringLiteral("Text"));
    form.check->setChecked(true);
    // Its tags start at 0, so at first nothing is selected.
    RecordingParameter par(&form);
    QStringList events;
    auto note = [&](const char* name) {
        // Every event must name this store as its sender.
        return [&events, &par, name](QObject* sender) {
            QCOMPARE(sender, &par);
            events.append(QString::fromLatin1(name));
        };
    };
    par.OnBeforeSpeichern = note("BeforeSpeichern");
    par.OnSpeichern = note("Speichern");
    par.OnAfterSpeichern = note("AfterSpeichern");
    par.OnBeforeLaden = note("BeforeLaden");
    par.OnLaden = note("Laden");
    par.OnAfterLaden = note("AfterLaden");

    // Nothing selected: the section is erased, the events fire all the same.
    writeBytes(sharedFile(), "[Tpar_Form]\r\nalt=1\r\n");
    par.Speichern();
    par.Laden();
    QCOMPARE(events, texts({"BeforeSpeichern", "Speichern", "AfterSpeichern", "BeforeLaden", "Laden", "AfterLaden"}));
    // The old "alt" row is gone too.
    QCOMPARE(sectionValues(QStringLiteral("Tpar_Form")), QStringList());
    QCOMPARE(par.seen, QStringList());

    // The hooks come after the component's own rows, for selected ones only.
    par.TagInclusive = kSaved;
    // Tag 0 keeps the edit out, so the memo becomes the first component seen.
    SetTag(form.edit, 0);
    par.Speichern();
    // The memo has no plain key, so its hook reads "?"; the checked box was stored as "1".
    QCOMPARE(par.seen.mid(0, 2), texts({"meNotiz=?", "cb_Aktiv=1"}));
    QCOMPARE(par.seen.filter(QStringLiteral("ed_Name")), QStringList());
    const qsizetype selected = par.seen.size();
    par.seen.clear();
    par.Laden();
    // Every load hook finds the "x" its save hook left, for the same components.
    QCOMPARE(par.seen.mid(0, 2), texts({"meNotiz=x", "cb_Aktiv=x"}));
    QCOMPARE(par.seen.size(), selected);
}

// Top, left, width and height are those of the window's frame: its outer
// rectangle, frame and title bar included.
void tst_orn7_Parameter::placement_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("align");
    // Rows carry %top, %left, %width and %height placeholders for the saved frame. A maximized
    // window stores no rectangle, and a docked one stores only its width.
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("normal") << int(wsNormal) << int(alNone)
                            << texts({"__MAXIMIZED=0", "__ALIGNLEFT=0", "__ALIGNRIGHT=0", "__TOP=%top",
                                            "__LEFT=%left", "__WIDTH=%width", "__HEIGHT=%height"});
    QTest::newRow("maximized") << int(wsMaximized) << int(alNone)
                               << texts({"__MAXIMIZED=1", "__ALIGNLEFT=0", "__ALIGNRIGHT=0"});
    QTest::newRow("docked left") << int(wsNormal) << int(alLeft)
                                 << texts({"__MAXIMIZED=0", "__ALIGNLEFT=1", "__ALIGNRIGHT=0", "__WIDTH=%width"});
    QTest::newRow("docked right") << int(wsNormal) << int(alRight)
                                  << texts({"__MAXIMIZED=0", "__ALIGNLEFT=0", "__ALIGNRIGHT=1", "__WIDTH=%width"});
}

void tst_orn7_Parameter::placement()
{
    QFETCH(int, state);
    QFETCH(int, align);
    QFETCH(QStringList, keys);
    // The window lives in its own block, so the next one starts from the file alone.
    QRect saved;   // the frame
    {
        Tam_Main main;
        main.setGeometry(30, 40, 300, 200);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.SetAlign(TAlign(align));
        main.SetWindowState(TWindowState(state));
        // State changes reach the window asynchronously, hence the retrying compare.
        QTRY_COMPARE(main.WindowState(), TWindowState(state));
        saved = main.frameGeometry();
        main.par->Speichern();
    }
    QVERIFY(saved.width() > 300);   // the frame is part of the width
    keys.replaceInStrings(QStringLiteral("%top"), QString::number(saved.top()));
    keys.replaceInStrings(QStringLiteral("%left"), QString::number(saved.left()));
    keys.replaceInStrings(QStringLiteral("%width"), QString::number(saved.width()));
    keys.replaceInStrings(QStringLiteral("%height"), QString::number(saved.height()));
    // The two empty edits follow the placement keys.
    QCOMPARE(sectionValues(QStringLiteral("Tam_Main")), keys + texts({"ed_UDL=", "ed_SQL="}));

    Tam_Main next;
    // Different from the saved rectangle, so the compare below proves the load moved it.
    next.setGeometry(10, 15, 250, 150);
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    next.par->Laden();
    QTRY_COMPARE(next.WindowState(), TWindowState(state));
    QCOMPARE(next.Align(), TAlign(align));
    // A maximized window has no stored rectangle to check.
    if (state == wsMaximized)
        return;
    // The saved frame, wider than 300, gives back the designed 300-pixel client width.
    QCOMPARE(next.width(), 300);
    // In place, or docked at its edge over the full height.
    QCOMPARE(next.frameGeometry(), saved);
}

void tst_orn7_Parameter::smallScreen_data()
{
    QTest::addColumn<QString>("argument");
    // Decides which form, if any, is registered as main form before loading.
    QTest::addColumn<QString>("mainForm");   // "self", "none" or "other"
    QTest::addColumn<bool>("small");
    // The switch is matched case-insensitively, with or without a leading "/", and text after it
    // is allowed; it acts for the main form or when none is set, never for a secondary window.
    QTest::newRow("main form") << "/8X6" << "self" << true;
    QTest::newRow("lower case, longer") << "8x6klein" << "self" << true;
    QTest::newRow("no main form yet") << "/8x6" << "none" << true;
    QTest::newRow("secondary window") << "/8X6" << "other" << false;
    QTest::newRow("no switch") << "/Systemdatum=01.01.2020" << "self" << false;
}

void tst_orn7_Parameter::smallScreen()
{
    QFETCH(QString, argument);
    QFETCH(QString, mainForm);
    QFETCH(bool, small);
    SetCommandLine({QStringLiteral("ornUDLScript"), argument});
    // Stored placement is 30, 40, 500 by 300.
    const QByteArray stored = "[Tam_Main]\r\n__MAXIMIZED=0\r\n__ALIGNLEFT=0\r\n__ALIGNRIGHT=0\r\n"
                              "__TOP=40\r\n__LEFT=30\r\n__WIDTH=500\r\n__HEIGHT=300\r\ned_UDL=a.udl\r\n";
    writeBytes(sharedFile(), stored);
    Tam_Main main;
    main.setGeometry(10, 15, 250, 150);
    TKelForm other;
    if (mainForm == QLatin1String("self"))
        setMainForm(&main);
    else if (mainForm == QLatin1String("other"))
        setMainForm(&other);

    main.par->Laden();
    QCOMPARE(main.udl->text(), QStringLiteral("a.udl"));
    // Loading leaves the state normal while the window is still hidden.
    QCOMPARE(main.WindowState(), wsNormal);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    if (!small) {
        // Without the switch, the stored frame rectangle is used as it is.
        QCOMPARE(main.Position(), poDesigned);
        QCOMPARE(main.frameGeometry(), QRect(30, 40, 500, 300));
        return;
    }
    // 800 x 600 outside, centred on the desktop, as it was not yet shown.
    QCOMPARE(main.Position(), poDesktopCenter);
    QCOMPARE(main.frameGeometry().size(), QSize(800, 600));
    QCOMPARE(main.frameGeometry().center(), main.screen()->availableGeometry().center());

    // Saving in this mode drops the placement, so a normal start uses the designed one.
    main.par->Speichern();
    QStringList kept = texts({"ed_UDL=a.udl", "ed_SQL="});
    // Only the registered main form leaves the placement out. With no main form set, the small
    // size was applied, yet the save writes it: 800 by 600 at the centred spot.
    if (mainForm != QLatin1String("self"))
        kept = texts({"__MAXIMIZED=0", "__ALIGNLEFT=0", "__ALIGNRIGHT=0"})
             << QStringLiteral("__TOP=%1").arg(main.frameGeometry().top())
             << QStringLiteral("__LEFT=%1").arg(main.frameGeometry().left())
             << texts({"__WIDTH=800", "__HEIGHT=600"}) << kept;
    QCOMPARE(sectionValues(QStringLiteral("Tam_Main")), kept);
}

// An owner that is no form keeps no placement; one that is neither form nor
// frame saves under "Standard" and has no section for the owner-section writers.
void tst_orn7_Parameter::ownerKinds()
{
    Tpar_Frame frame;
    frame.setGeometry(5, 5, 100, 100);
    QObject plain;
    for (QObject* owner : {static_cast<QObject*>(&frame), &plain}) {
        TornParameter par(owner);
        par.TagInclusive = kSaved;
        // Has no effect for an owner that is not a form.
        par.FormPosSizeSave = true;
        auto* edit = new QLineEdit(QStringLiteral("Wert"));
        SetTag(Own(owner, edit, QStringLiteral("ed_Feld")), kSaved);
        par.Speichern();
        // The two-argument writers use the owner's section, so the plain owner writes nothing.
        par.ZahlSchreiben(QStringLiteral("Zahl"), 3);
        par.JaNeinSchreiben(QStringLiteral("Frage"), true);
        const QStringList lines{QStringLiteral("z")};
        par.ZeilenSpeichern(QStringLiteral("Zeilen"), &lines);
        // Deleted before the next owner, so each owner holds exactly one edit.
        delete edit;
    }
    QCOMPARE(sectionValues(QStringLiteral("Tpar_Frame")),
             texts({"ed_Feld=Wert", "Zahl=3", "Frage=Ja", "Zeilen_0=z"}));
    QCOMPARE(sectionValues(QStringLiteral("Standard")), texts({"ed_Feld=Wert"}));
    // Proof that the plain owner's section writers added nothing.
    QCOMPARE(TIniFile(sharedFile()).ReadSections(), texts({"Tpar_Frame", "Standard"}));

    // A store without an owner does nothing at all.
    TornParameter lonely;
    bool fired = false;
    lonely.OnBeforeSpeichern = lonely.OnBeforeLaden = [&](QObject*) { fired = true; };
    // Would select every component, yet no event fires without an owner.
    lonely.TagExclusive = 1;
    lonely.Speichern();
    lonely.Laden();
    QVERIFY(!fired);
}

void tst_orn7_Parameter::lineListsEnd_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("lines");
    // A list ends at an "@#@" line, at the first missing index, or at once when "_0" is missing;
    // blanks are trimmed but empty lines stay.
    QTest::newRow("end mark as a line") << QByteArray("meNotiz_0=a\r\nmeNotiz_1=@#@\r\nmeNotiz_2=c\r\n")
                                        << texts({"a"});
    QTest::newRow("gap") << QByteArray("meNotiz_0=a\r\nmeNotiz_1=b\r\nmeNotiz_3=d\r\n") << texts({"a", "b"});
    QTest::newRow("blanks and empty lines") << QByteArray("meNotiz_0=  a \r\nmeNotiz_1=\r\nmeNotiz_2= c\r\n")
                                            << texts({"a", "", "c"});
    QTest::newRow("no first line") << QByteArray("meNotiz_1=b\r\n") << QStringList();
}

void tst_orn7_Parameter::lineListsEnd()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, lines);
    writeBytes(sharedFile(), "[Tpar_Form]\r\n" + stored);
    Tpar_Form form;
    // The load replaces this text entirely.
    form.memo->setPlainText(QStringLiteral("vorher"));
    form.par->Laden();
    QCOMPARE(form.memo->toPlainText(), lines.join(QLatin1Char('\n')));
    // Starts non-empty, to show that ZeilenLaden replaces the list instead of appending.
    QStringList read{QStringLiteral("vorher")};
    form.par->ZeilenLaden(QStringLiteral("meNotiz"), &read);
    QCOMPARE(read, lines);
}

// Empty lines of a memo, the last one too, come back as they were.
void tst_orn7_Parameter::memoEmptyLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    // A final newline ends the last line instead of starting a new one: "a\n\n" is the two lines
    // "a" and "".
    QTest::newRow("one empty line") << QStringLiteral("\n") << QByteArray("meNotiz_0=\r\n");
    QTest::newRow("empty last line") << QStringLiteral("a\n\n") << QByteArray("meNotiz_0=a\r\nmeNotiz_1=\r\n");
    QTest::newRow("empty first line") << QStringLiteral("\nb") << QByteArray("meNotiz_0=\r\nmeNotiz_1=b\r\n");
}

void tst_orn7_Parameter::memoEmptyLines()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    Tpar_Form form;
    form.memo->setPlainText(text);
    form.par->Speichern();
    QVERIFY(readBytes(sharedFile()).contains(stored));
    form.memo->setPlainText(QStringLiteral("anders"));
    form.par->Laden();
    QCOMPARE(form.memo->toPlainText(), text);
    // A second save writes the same bytes, so the round trip is stable.
    form.par->Speichern();
    QVERIFY(readBytes(sharedFile()).contains(stored));
}

void tst_orn7_Parameter::ownFile()
{
    const QString own = m_dir.path() + QStringLiteral("/daten/kasse.ini");
    QDir().mkpath(m_dir.path() + QStringLiteral("/daten"));
    Tpar_Form form;
    // An own file replaces the shared one for all reads and writes of this store.
    form.par->DateiName = own;
    QCOMPARE(form.par->IniDateiName(), own);
    bool fired = false;
    form.par->OnBeforeLaden = [&](QObject*) { fired = true; };
    form.edit->setText(QStringLiteral("bleibt"));
    form.par->Laden();   // no such file yet: nothing happens
    QVERIFY(!fired);
    // Nothing was loaded, so the memo stays empty.
    QCOMPARE(form.memo->toPlainText(), QString());

    form.edit->setText(QStringLiteral("eigene Datei"));
    form.par->Speichern();
    QCOMPARE(sectionValues(QStringLiteral("Tpar_Form"), own).first(), QStringLiteral("ed_Name=eigene Datei"));
    QVERIFY(!QFileInfo::exists(sharedFile()));
    // Explicit writers also go to the own file.
    form.par->TextSchreiben(QStringLiteral("Andere"), QStringLiteral("Schluessel"), QStringLiteral("Wert"));
    QCOMPARE(sectionValues(QStringLiteral("Andere"), own), texts({"Schluessel=Wert"}));

    form.edit->clear();
    form.par->Laden();
    // Now that the file exists, the load runs and its events fire.
    QVERIFY(fired);
    QCOMPARE(form.edit->text(), QStringLiteral("eigene Datei"));
    QVERIFY(!QFileInfo::exists(sharedFile()));

    // Only blanks: the walks use the shared file, the name stays as given.
    form.par->DateiName = QStringLiteral("   ");
    QCOMPARE(form.par->IniDateiName(), QStringLiteral("   "));
    form.par->Speichern();
    // The shared file now receives the section.
    QCOMPARE(sectionValues(QStringLiteral("Tpar_Form")).first(), QStringLiteral("ed_Name=eigene Datei"));
}

void tst_orn7_Parameter::readOnlyFile_data()
{
    QTest::addColumn<bool>("ownFile");
    QTest::newRow("shared file") << false;
    QTest::newRow("own file") << true;
}

// The save ends at its first write; the caller gets the error and the file
// keeps every byte.
void tst_orn7_Parameter::readOnlyFile()
{
    QFETCH(bool, ownFile);
    Tpar_Form form;
    const QString path = ownFile ? m_dir.path() + QStringLiteral("/kasse.ini") : sharedFile();
    if (ownFile)
        form.par->DateiName = path;
    const QByteArray before = "; Einstellungen\r\n[Tpar_Form]\r\ned_Name=alt\r\nmeNotiz_0=z\r\n";
    writeBytes(path, before);
    // Read-only for everyone, so the first write fails.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QStringList events;
    form.par->OnBeforeSpeichern = [&](QObject*) { events.append(QStringLiteral("before")); };
    // Both later events record "after", so either one firing would show.
    form.par->OnSpeichern = form.par->OnAfterSpeichern = [&](QObject*) { events.append(QStringLiteral("after")); };
    form.edit->setText(QStringLiteral("neu"));
    try {
        form.par->Speichern();
        QFAIL("the save went through");
    } catch (const EIniFileException& e) {
        // The message names the path that could not be written.
        QCOMPARE(e.Message(), QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
    }
    QCOMPARE(events, texts({"before"}));
    // Untouched, comment line included.
    QCOMPARE(readBytes(path), before);
    form.par->Laden();
    // Reading still works and gives the old value.
    QCOMPARE(form.edit->text(), QStringLiteral("alt"));
}

// A key that cannot be written ends the save there: what came before stays in
// the file, the rest and the events after the walk are skipped.
void tst_orn7_Parameter::writeErrorEndsWalk()
{
    Tpar_Form form;
    TornParameter par(&form);
    // Exclusive tag 5 selects every component not tagged 5, including the edits added below.
    par.TagExclusive = 5;
    // A component without a name writes no key.
    place(&form, new QLineEdit(QStringLiteral("ohne Namen")), QString());
    place(&form, new QLineEdit(QStringLiteral("a")), QStringLiteral("ed_A"));
    // Placed before "ed_C", so "ed_C" is never written.
    place(&form, new QLineEdit(QStringLiteral("b")), QStringLiteral("ed=B"));
    place(&form, new QLineEdit(QStringLiteral("c")), QStringLiteral("ed_C"));
    bool after = false;
    par.OnSpeichern = par.OnAfterSpeichern = [&](QObject*) { after = true; };
    writeBytes(sharedFile(), "[Tpar_Form]\r\nalt=1\r\n");
    QVERIFY_THROWS_EXCEPTION(EIniFileException, par.Speichern());
    QVERIFY(!after);
    const QStringList values = sectionValues(QStringLiteral("Tpar_Form"));
    QCOMPARE(values.last(), QStringLiteral("ed_A=a"));
    // The section was erased before the walk began.
    QVERIFY(!values.contains(QStringLiteral("alt=1")));
    QVERIFY(values.filter(QStringLiteral("ed_C")).isEmpty());
    QVERIFY(values.filter(QStringLiteral("ohne Namen")).isEmpty());
}

void tst_orn7_Parameter::writers()
{
    Tpar_Form form;
    TornParameter& par = *form.par;
    // The value comes back as "mit Blanks".
    par.TextSchreiben(QStringLiteral("S"), QStringLiteral("Text"), QStringLiteral(" mit Blanks "));
    par.ZahlSchreiben(QStringLiteral("S"), QStringLiteral("Zahl"), -12);
    // Booleans are written as "Ja" or "Nein".
    par.JaNeinSchreiben(QStringLiteral("S"), QStringLiteral("Frage"), false);
    // Without a section, the owner's class section "Tpar_Form" is used.
    par.ZahlSchreiben(QStringLiteral("Zahl"), 7);
    par.JaNeinSchreiben(QStringLiteral("Frage"), true);
    // Guards: without section or key nothing is written.
    par.TextSchreiben(QString(), QStringLiteral("k"), QStringLiteral("v"));
    par.TextSchreiben(QStringLiteral("S"), QString(), QStringLiteral("v"));
    par.ZahlSchreiben(QString(), 1);
    par.JaNeinSchreiben(QString(), true);
    // A null list writes nothing, and loading into a null list does nothing.
    par.ZeilenSpeichern(QStringLiteral("Leer"), nullptr);
    const QStringList lines{QStringLiteral("eins"), QStringLiteral("zwei")};
    par.ZeilenSpeichern(QStringLiteral("Liste"), &lines);
    par.ZeilenLaden(QStringLiteral("Liste"), nullptr);

    QCOMPARE(sectionValues(QStringLiteral("S")), texts({"Text=mit Blanks", "Zahl=-12", "Frage=Nein"}));
    // form.par was never saved, so only these writers' keys are here.
    QCOMPARE(sectionValues(QStringLiteral("Tpar_Form")),
             texts({"Zahl=7", "Frage=Ja", "Liste_0=eins", "Liste_1=zwei"}));
    QStringList read;
    par.ZeilenLaden(QStringLiteral("Liste"), &read);
    QCOMPARE(read, lines);
}

int main(int argc, char* argv[])
{
    // A TApplication is created before the tests run, in place of the QApplication that QTEST_MAIN
    // would create.
    TApplication app(argc, argv);
    tst_orn7_Parameter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_orn7_Parameter.moc"
