#include "forms/orn7_Parameter.h"
#include "controls/browse/orn7_BrowserPanel.h"
#include "controls/browse/orn7_ColorButton.h"
#include "controls/browse/orn7_Groupbox.h"
#include "controls/browse/orn7_Memo.h"
#include "controls/edit/kelButtonEdit.h"
#include "controls/edit/orn7_KeyComboPanel.h"
#include "controls/period/orn7_DatumButton.h"
#include "forms/Kel_ini.h"
#include "lib/gui/kel_tools.h"
#include "lib/orn7_str.h"
#include "platform/IniFile.h"
#include "platform/data/grid/DBGrid.h"
#include "platform/forms/Components.h"
#include "platform/forms/DateEdit.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Memo.h"
#include "platform/forms/RadioGroup.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <memory>

using platform::TIniFile;

namespace {

const QString kStandardSection = QStringLiteral("Standard");
// The default a list entry is read with: what comes back unchanged marks the end.
const QString kEndOfList = QStringLiteral("@#@");

const QString kMaximized = QStringLiteral("__MAXIMIZED");
const QString kAlignLeft = QStringLiteral("__ALIGNLEFT");
const QString kAlignRight = QStringLiteral("__ALIGNRIGHT");
const QString kTop = QStringLiteral("__TOP");
const QString kLeft = QStringLiteral("__LEFT");
const QString kWidth = QStringLiteral("__WIDTH");
const QString kHeight = QStringLiteral("__HEIGHT");

// The owner's class name when it is a form or a frame, else empty.
QString OwnerClassName(const QObject* owner)
{
    if (qobject_cast<const platform::TForm*>(owner) || qobject_cast<const platform::TFrame*>(owner))
        return QString::fromLatin1(owner->metaObject()->className());
    return QString();
}

// The section of the walks, which also serves owners of any other kind.
QString WalkSection(const QObject* owner)
{
    const QString name = OwnerClassName(owner);
    return name.isEmpty() ? kStandardSection : name;
}

bool HasOwnFile(const QString& dateiName)
{
    return !orn7_str::TrimSpaces(dateiName).isEmpty();
}

// The file of one operation: the store's own, opened here and closed with this
// object (also when an error ends the operation), or the shared one, which
// lives on.
class OperationFile {
public:
    explicit OperationFile(const QString& dateiName)
        : m_own(HasOwnFile(dateiName) ? std::make_unique<TIniFile>(dateiName) : nullptr)
        , m_file(m_own ? *m_own : Kel_ini::KelIniFile())
    {
    }
    TIniFile& operator*() const { return m_file; }
    TIniFile* operator->() const { return &m_file; }

private:
    std::unique_ptr<TIniFile> m_own;
    TIniFile& m_file;
};

QString LineKey(const QString& name, int number)
{
    return name + QLatin1Char('_') + QString::number(number);
}

void WriteLines(TIniFile& file, const QString& section, const QString& name, const QStringList& lines)
{
    for (int i = 0; i < lines.size(); ++i)
        file.WriteString(section, LineKey(name, i), lines.at(i));
}

QStringList ReadLines(TIniFile& file, const QString& section, const QString& name)
{
    QStringList lines;
    for (int i = 0;; ++i) {
        QString line = file.ReadString(section, LineKey(name, i), kEndOfList);
        if (line == kEndOfList)
            return lines;
        lines.append(std::move(line));
    }
}

// Unchecking works for every button, also for the checked one of an exclusive
// set of radio buttons, which Qt would otherwise keep checked.
void SetChecked(QAbstractButton* button, bool checked)
{
    if (button->isChecked() == checked)
        return;
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(exclusive);
}

// What one walk works on.
struct Walk {
    TIniFile& file;
    const QString& section;
};

// One row of the control table: the class it handles (descendants included),
// what a save writes and what a load puts back.
struct ControlRow {
    bool (*handles)(const QObject*);
    void (*save)(const Walk&, QObject*);
    void (*load)(const Walk&, QObject*);
    // A row of a control with a place of its own: the generic rows of the Qt
    // classes it derives from (edit, combo box) leave that control alone.
    bool own = false;
};

template <class W, auto Save, auto Load>
constexpr ControlRow RowOf()
{
    return {[](const QObject* c) { return qobject_cast<const W*>(c) != nullptr; },
            [](const Walk& w, QObject* c) { Save(w, static_cast<W*>(c)); },
            [](const Walk& w, QObject* c) { Load(w, static_cast<W*>(c)); }};
}

template <class W, auto Save, auto Load>
constexpr ControlRow OwnRowOf()
{
    ControlRow row = RowOf<W, Save, Load>();
    row.own = true;
    return row;
}

void SaveText(const Walk& w, QLineEdit* edit)
{
    w.file.WriteString(w.section, edit->objectName(), edit->text());
}

void LoadText(const Walk& w, QLineEdit* edit)
{
    edit->setText(w.file.ReadString(w.section, edit->objectName(), edit->text()));
}

void SaveMemo(const Walk& w, QPlainTextEdit* memo)
{
    WriteLines(w.file, w.section, memo->objectName(), platform::MemoLines(memo));
}

void LoadMemo(const Walk& w, QPlainTextEdit* memo)
{
    platform::SetMemoLines(memo, ReadLines(w.file, w.section, memo->objectName()));
}

// The text memo's lines go as ZeilenSpeichern and ZeilenLaden take them: only
// into the section of an owner that is a form or a frame (else a load empties
// the memo). They use the walk's file: a second file object on a private file
// would write beside the walk's batched writes, and the walk's final write
// would then drop the lines.
void SaveOrnMemo(const Walk& w, TornMemo* memo)
{
    if (!OwnerClassName(platform::Owner(memo)).isEmpty())
        WriteLines(w.file, w.section, memo->objectName(), memo->Lines());
}

void LoadOrnMemo(const Walk& w, TornMemo* memo)
{
    const bool ownerSection = !OwnerClassName(platform::Owner(memo)).isEmpty();
    memo->SetLines(ownerSection ? ReadLines(w.file, w.section, memo->objectName()) : QStringList());
}

void SaveColor(const Walk& w, TornColorButton* button)
{
    w.file.WriteInteger(w.section, button->objectName(), button->Color());
}

void LoadColor(const Walk& w, TornColorButton* button)
{
    button->SetColor(w.file.ReadInteger(w.section, button->objectName(), button->Color()));
}

void SaveAllEnabled(const Walk& w, Torn_Groupbox* box)
{
    w.file.WriteBool(w.section, box->objectName(), box->AllEnabled());
}

void LoadAllEnabled(const Walk& w, Torn_Groupbox* box)
{
    box->SetAllEnabled(w.file.ReadBool(w.section, box->objectName(), box->AllEnabled()));
}

QString KeyListKey(const QString& name, int number)
{
    return name + QStringLiteral("_Keys_") + orn7_str::IntToStr2(number);
}

// The key combo rule, for the plain box and the file and folder panels alike:
// the key under the name, with ornPAR_Save_Keys also every entry as
// ListItem(key) + ListItem(text) under name "_Keys_" number.
template <class Box>
void SaveKeyCombo(const Walk& w, Box* box)
{
    const QString name = box->objectName();
    w.file.WriteString(w.section, name, box->Key());
    if (!box->ornPAR_Save_Keys())
        return;
    const QStringList& keys = box->KeyList();
    const QStringList texts = box->Items();
    for (int i = 0; i < keys.size(); ++i)
        w.file.WriteString(w.section, KeyListKey(name, i),
                           orn7_str::ListItem(keys.at(i)) + orn7_str::ListItem(texts.value(i)));
}

// The saved key goes through the box's Key: the file panel adds a path it
// does not list, the others select nothing then.
template <class Box>
void LoadKeyCombo(const Walk& w, Box* box)
{
    const QString name = box->objectName();
    if (box->ornPAR_Save_Keys()) {
        box->Clear();
        for (int i = 0;; ++i) {
            const QString entry = w.file.ReadString(w.section, KeyListKey(name, i), kEndOfList);
            if (entry == kEndOfList)
                break;
            box->AddKey(orn7_str::ListField(entry, 0), orn7_str::ListField(entry, 1));
        }
    }
    box->SetKey(w.file.ReadString(w.section, name, box->Key()));
}

void SaveDate(const Walk& w, platform::TcxDateEdit* edit)
{
    w.file.WriteDate(w.section, edit->objectName(), edit->Date());
}

void LoadDate(const Walk& w, platform::TcxDateEdit* edit)
{
    edit->SetDate(w.file.ReadDate(w.section, edit->objectName(), edit->Date()));
}

void SaveCurrency(const Walk& w, QDoubleSpinBox* edit)
{
    w.file.WriteFloat(w.section, edit->objectName(), edit->value());
}

void LoadCurrency(const Walk& w, QDoubleSpinBox* edit)
{
    edit->setValue(w.file.ReadFloat(w.section, edit->objectName(), edit->value()));
}

void SaveRadioGroup(const Walk& w, platform::TRadioGroup* group)
{
    w.file.WriteInteger(w.section, group->objectName(), group->ItemIndex());
}

void LoadRadioGroup(const Walk& w, platform::TRadioGroup* group)
{
    group->SetItemIndex(w.file.ReadInteger(w.section, group->objectName(), group->ItemIndex()));
}

// The file edit's dialog starts in the folder of the restored file.
void LoadFileEdit(const Walk& w, kelButtonEdit::TkelFileEdit* edit)
{
    LoadText(w, edit);
    if (kelButtonEdit::TOpenDialog* dialog = edit->Dialog())
        dialog->SetInitialDir(orn7_str::FilePathOf(edit->text()));
}

void SaveSpin(const Walk& w, QSpinBox* edit)
{
    w.file.WriteInteger(w.section, edit->objectName(), edit->value());
}

void LoadSpin(const Walk& w, QSpinBox* edit)
{
    edit->setValue(w.file.ReadInteger(w.section, edit->objectName(), edit->value()));
}

// The mode after the date on save and before it on load: writing the mode
// moves to today's period, the date then selects the saved one. A rolling
// window comes back as the window that was saved (SetDatumAsRead).
void SaveDatumButton(const Walk& w, TornDatumButton* button)
{
    w.file.WriteDate(w.section, button->objectName(), button->Datum());
    w.file.WriteInteger(w.section, button->objectName() + QStringLiteral("_AnzeigeModus"), int(button->AnzeigeModus()));
}

void LoadDatumButton(const Walk& w, TornDatumButton* button)
{
    const int modus = w.file.ReadInteger(w.section, button->objectName() + QStringLiteral("_AnzeigeModus"),
                                         int(button->AnzeigeModus()));
    // A number that names no mode leaves the mode as it is.
    if (modus >= 0 && modus < kDatumButtonModusCount)
        button->SetAnzeigeModus(TornDatumButtonModus(modus));
    button->SetDatumAsRead(w.file.ReadDate(w.section, button->objectName(), button->Datum()));
}

void SaveChecked(const Walk& w, QAbstractButton* button)
{
    w.file.WriteBool(w.section, button->objectName(), button->isChecked());
}

void LoadChecked(const Walk& w, QAbstractButton* button)
{
    SetChecked(button, w.file.ReadBool(w.section, button->objectName(), button->isChecked()));
}

void SaveComboBox(const Walk& w, QComboBox* box)
{
    w.file.WriteInteger(w.section, box->objectName(), box->currentIndex());
}

void LoadComboBox(const Walk& w, QComboBox* box)
{
    box->setCurrentIndex(w.file.ReadInteger(w.section, box->objectName(), box->currentIndex()));
}

QStringList ItemTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

void SaveListBox(const Walk& w, QListWidget* list)
{
    w.file.WriteInteger(w.section, list->objectName(), list->currentRow());
    WriteLines(w.file, w.section, list->objectName(), ItemTexts(list));
}

void LoadListBox(const Walk& w, QListWidget* list)
{
    const int index = w.file.ReadInteger(w.section, list->objectName(), list->currentRow());
    list->clear();
    list->addItems(ReadLines(w.file, w.section, list->objectName()));
    list->setCurrentRow(index);
}

// The tool bar's buttons in their order on the bar. A button without a name
// has no key (Qt makes such buttons for plain actions) and is left alone.
QList<QToolButton*> NamedToolButtons(const QToolBar* bar)
{
    QList<QToolButton*> buttons;
    for (QAction* action : bar->actions())
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            if (!button->objectName().isEmpty())
                buttons.append(button);
    return buttons;
}

void SaveToolBar(const Walk& w, QToolBar* bar)
{
    for (QToolButton* button : NamedToolButtons(bar))
        SaveChecked(w, button);
}

void LoadToolBar(const Walk& w, QToolBar* bar)
{
    for (QToolButton* button : NamedToolButtons(bar))
        LoadChecked(w, button);
}

// A column's key: prefix "_" grid name, then what ("_Width_", "_Visible_")
// and the column's number with at least two digits.
QString GridColumnKey(const QString& prefix, const platform::TDBGrid* grid, const QString& what, int column)
{
    return prefix + QLatin1Char('_') + grid->objectName() + what + orn7_str::IntToStr2(column);
}

// The grid's columns (SpaltenSpeichern) into the file and section given;
// iniPath names the file the layout file goes beside.
void WriteGridColumns(TIniFile& file, const QString& section, const QString& iniPath, const QString& prefix,
                      platform::TDBGrid* grid)
{
    const QString name = grid->objectName();
    if (grid->ColumnCount() > 1) {
        const QFileInfo ini(iniPath);
        const QString layout = ini.completeBaseName() + QLatin1Char('_') + prefix + QLatin1Char('_')
                               + (name.isEmpty() ? QStringLiteral("grid") : name) + QStringLiteral(".dat");
        grid->SaveColumnsToFile(ini.dir().filePath(layout));
    }
    if (section.isEmpty())
        return;
    for (int i = 0; i < grid->ColumnCount(); ++i) {
        file.WriteInteger(section, GridColumnKey(prefix, grid, QStringLiteral("_Width_"), i), grid->Column(i).Width);
        file.WriteString(section, GridColumnKey(prefix, grid, QStringLiteral("_Visible_"), i),
                         orn7_str::BoolToJaNein(grid->Column(i).Visible));
    }
}

// The browser panel keeps its grid's layout and never restores it.
void SaveBrowserPanel(const Walk& w, TornBrowserPanel* panel)
{
    WriteGridColumns(w.file, w.section, w.file.FileName(), QString(), panel->Grid());
}

void LoadNothing(const Walk&, QObject*) {}

// The control table in walk order. A component gets every row that handles
// it, in this order. The library's own controls take the places marked below,
// and their rows go there when those controls join the build.
constexpr ControlRow kControlRows[] = {
    // Edits: single-line edits (also the text, mask and button edits) keep
    // their text, memos their lines; the library's text memo has its own row.
    RowOf<QLineEdit, SaveText, LoadText>(),
    RowOf<QPlainTextEdit, SaveMemo, LoadMemo>(),
    OwnRowOf<TornMemo, SaveOrnMemo, LoadOrnMemo>(),
    // The library's key combo boxes: the plain one, then the directory and
    // file panels (one row for both), then its colour button.
    OwnRowOf<TornKeyComboBox, SaveKeyCombo<TornKeyComboBox>, LoadKeyCombo<TornKeyComboBox>>(),
    OwnRowOf<TornKeyComboPanel, SaveKeyCombo<TornKeyComboPanel>, LoadKeyCombo<TornKeyComboPanel>>(),
    RowOf<TornColorButton, SaveColor, LoadColor>(),
    OwnRowOf<platform::TcxDateEdit, SaveDate, LoadDate>(),
    RowOf<QDoubleSpinBox, SaveCurrency, LoadCurrency>(),
    RowOf<platform::TRadioGroup, SaveRadioGroup, LoadRadioGroup>(),
    // The directory and file edits are edits too, so the edit row has
    // already kept the same text under the same key.
    RowOf<kelButtonEdit::TkelDirectoryEdit, SaveText, LoadText>(),
    RowOf<kelButtonEdit::TkelFileEdit, SaveText, LoadFileEdit>(),
    RowOf<QSpinBox, SaveSpin, LoadSpin>(),
    RowOf<TornDatumButton, SaveDatumButton, LoadDatumButton>(),
    RowOf<Torn_Groupbox, SaveAllEnabled, LoadAllEnabled>(),
    RowOf<TornBrowserPanel, SaveBrowserPanel, LoadNothing>(),
    RowOf<QCheckBox, SaveChecked, LoadChecked>(),
    RowOf<QRadioButton, SaveChecked, LoadChecked>(),
    RowOf<QToolButton, SaveChecked, LoadChecked>(),
    RowOf<QComboBox, SaveComboBox, LoadComboBox>(),
    RowOf<QListWidget, SaveListBox, LoadListBox>(),
    RowOf<QToolBar, SaveToolBar, LoadToolBar>(),
};

} // namespace

TornParameter::TornParameter(QObject* owner)
{
    if (owner)
        platform::SetOwner(this, owner);
}

bool TornParameter::Selected(const QObject* component) const
{
    if (TagExclusive == 0 && TagInclusive == 0)
        return false;
    const int tag = platform::Tag(component);
    if (TagInclusive != 0 && tag == TagInclusive)
        return true;
    return TagExclusive != 0 && tag != TagExclusive;
}

QString TornParameter::IniDateiName() const
{
    // Blanks only are a name here, though the walks then use the shared file.
    return DateiName.isEmpty() ? Kel_ini::KelIniFile().FileName() : DateiName;
}

void TornParameter::Speichern()
{
    QObject* owner = platform::Owner(this);
    if (!owner)
        return;
    if (OnBeforeSpeichern)
        OnBeforeSpeichern(this);
    const QString section = WalkSection(owner);
    const OperationFile file(DateiName);
    {
        // One rewrite for the whole save; the erase is the group's first
        // write and goes to disk, so a refused file is reported right there.
        const platform::TIniFileUpdate group(*file);
        file->EraseSection(section);
        if (FormPosSizeSave)
            SavePlacement(*file, section);
        WalkComponents(*file, section, Direction::Save);
    }
    if (OnSpeichern)
        OnSpeichern(this);
    if (OnAfterSpeichern)
        OnAfterSpeichern(this);
}

void TornParameter::Laden()
{
    QObject* owner = platform::Owner(this);
    if (!owner)
        return;
    if (HasOwnFile(DateiName) && !QFileInfo::exists(DateiName))
        return;
    if (OnBeforeLaden)
        OnBeforeLaden(this);
    {
        const QString section = WalkSection(owner);
        const OperationFile file(DateiName);
        {
            // One reading of the file for the whole load.
            const platform::TIniFileUpdate group(*file);
            if (FormPosSizeSave)
                LoadPlacement(*file, section);
            WalkComponents(*file, section, Direction::Load);
        }
        if (OnLaden)
            OnLaden(this);
    }
    if (OnAfterLaden)
        OnAfterLaden(this);
}

void TornParameter::WalkComponents(TIniFile& file, const QString& section, Direction direction)
{
    const Walk walk{file, section};
    for (QObject* component : platform::Components(platform::Owner(this))) {
        if (!Selected(component))
            continue;
        // A component without a name has no key (Qt makes such objects freely).
        if (!component->objectName().isEmpty()) {
            const bool hasOwnRow = std::any_of(std::begin(kControlRows), std::end(kControlRows),
                                               [&](const ControlRow& row) { return row.own && row.handles(component); });
            for (const ControlRow& row : kControlRows)
                if (row.handles(component) && (row.own || !hasOwnRow))
                    (direction == Direction::Save ? row.save : row.load)(walk, component);
        }
        if (direction == Direction::Save)
            KomponenteSpeichern(file, component, section);
        else
            KomponenteLaden(file, component, section);
    }
}

void TornParameter::KomponenteSpeichern(TIniFile&, QObject*, const QString&)
{
}

void TornParameter::KomponenteLaden(TIniFile&, QObject*, const QString&)
{
}

void TornParameter::SavePlacement(TIniFile& file, const QString& section)
{
    auto* form = qobject_cast<platform::TForm*>(platform::Owner(this));
    if (!form)
        return;
    // The small-screen placement of the main window is never kept: the
    // next normal start then uses the designed one.
    if (orn7_str::SmallScreenSwitch() && form == platform::mainForm())
        return;
    const bool maximized = form->WindowState() == platform::wsMaximized;
    const bool docked = form->Align() == platform::alLeft || form->Align() == platform::alRight;
    file.WriteBool(section, kMaximized, maximized);
    file.WriteBool(section, kAlignLeft, form->Align() == platform::alLeft);
    file.WriteBool(section, kAlignRight, form->Align() == platform::alRight);
    if (maximized)
        return;
    // Width and height are the outer ones, frame and title bar included.
    if (docked) {
        file.WriteInteger(section, kWidth, form->Width());
        return;
    }
    file.WriteInteger(section, kTop, form->Top());
    file.WriteInteger(section, kLeft, form->Left());
    file.WriteInteger(section, kWidth, form->Width());
    file.WriteInteger(section, kHeight, form->Height());
}

void TornParameter::LoadPlacement(TIniFile& file, const QString& section)
{
    auto* form = qobject_cast<platform::TForm*>(platform::Owner(this));
    if (!form)
        return;
    // Without a main form yet, the form is the main form in its creation.
    if (orn7_str::SmallScreenSwitch() && (form == platform::mainForm() || !platform::mainForm())) {
        if (!form->isVisible() && form->Position() != platform::poDesktopCenter)
            form->SetPosition(platform::poDesktopCenter);
        form->SetWindowState(platform::wsNormal);
        form->SetHeight(600);
        form->SetWidth(800);
        return;
    }
    if (file.ReadBool(section, kMaximized, form->WindowState() == platform::wsMaximized)) {
        if (form->FormStyle() == platform::fsMDIForm || form->FormStyle() == platform::fsStayOnTop)
            form->SetWindowState(platform::wsMaximized);
        else
            kel_tools::FensterMaximieren(form);
        return;
    }
    if (file.ReadBool(section, kAlignLeft, form->Align() == platform::alLeft))
        form->SetAlign(platform::alLeft);
    if (file.ReadBool(section, kAlignRight, form->Align() == platform::alRight))
        form->SetAlign(platform::alRight);
    // A missing key leaves the value as it is, untouched: only a saved
    // position takes the place of a centring the window asked for before,
    // and a window not yet shown keeps its designed size also where its
    // frame is not known yet.
    if (file.ValueExists(section, kTop))
        form->SetTop(file.ReadInteger(section, kTop, form->Top()));
    if (file.ValueExists(section, kLeft))
        form->SetLeft(file.ReadInteger(section, kLeft, form->Left()));
    if (file.ValueExists(section, kWidth))
        form->SetWidth(file.ReadInteger(section, kWidth, form->Width()));
    if (file.ValueExists(section, kHeight))
        form->SetHeight(file.ReadInteger(section, kHeight, form->Height()));
    // A docked window goes back to its edge with the width it got.
    if (form->Align() == platform::alLeft || form->Align() == platform::alRight)
        form->SetAlign(form->Align());
}

void TornParameter::ZeilenSpeichern(const QString& name, const QStringList* lines)
{
    const QString section = OwnerClassName(platform::Owner(this));
    if (!lines || section.isEmpty())
        return;
    const OperationFile file(DateiName);
    const platform::TIniFileUpdate group(*file);
    WriteLines(*file, section, name, *lines);
}

void TornParameter::ZeilenLaden(const QString& name, QStringList* lines)
{
    if (!lines)
        return;
    lines->clear();
    const QString section = OwnerClassName(platform::Owner(this));
    if (section.isEmpty())
        return;
    const OperationFile file(DateiName);
    const platform::TIniFileUpdate group(*file);
    *lines = ReadLines(*file, section, name);
}

void TornParameter::TextSchreiben(const QString& section, const QString& key, const QString& value)
{
    if (section.isEmpty() || key.isEmpty())
        return;
    OperationFile(DateiName)->WriteString(section, key, value);
}

void TornParameter::ZahlSchreiben(const QString& section, const QString& key, int value)
{
    if (section.isEmpty() || key.isEmpty())
        return;
    OperationFile(DateiName)->WriteInteger(section, key, value);
}

void TornParameter::ZahlSchreiben(const QString& key, int value)
{
    ZahlSchreiben(OwnerClassName(platform::Owner(this)), key, value);
}

void TornParameter::JaNeinSchreiben(const QString& section, const QString& key, bool value)
{
    TextSchreiben(section, key, orn7_str::BoolToJaNein(value));
}

void TornParameter::JaNeinSchreiben(const QString& key, bool value)
{
    JaNeinSchreiben(OwnerClassName(platform::Owner(this)), key, value);
}

void TornParameter::SpaltenSpeichern(const QString& prefix, platform::TDBGrid* grid)
{
    if (!grid)
        return;
    const OperationFile file(DateiName);
    const platform::TIniFileUpdate group(*file);
    WriteGridColumns(*file, OwnerClassName(platform::Owner(this)), file->FileName(), prefix, grid);
}

void TornParameter::SpaltenLaden(const QString& prefix, platform::TDBGrid* grid)
{
    const QString section = OwnerClassName(platform::Owner(this));
    if (!grid || section.isEmpty() || (HasOwnFile(DateiName) && !QFileInfo::exists(DateiName)))
        return;
    const OperationFile file(DateiName);
    const platform::TIniFileUpdate group(*file);
    const QString ja = orn7_str::BoolToJaNein(true);
    const QString nein = orn7_str::BoolToJaNein(false);
    for (int i = 0; i < grid->ColumnCount(); ++i) {
        platform::TColumn& column = grid->Column(i);
        column.Width = file->ReadInteger(section, GridColumnKey(prefix, grid, QStringLiteral("_Width_"), i),
                                         column.Width);
        const QString visible = file->ReadString(section, GridColumnKey(prefix, grid, QStringLiteral("_Visible_"), i),
                                                 orn7_str::BoolToJaNein(column.Visible));
        if (visible == ja || visible == nein)
            column.Visible = visible == ja;
    }
    grid->ApplyColumns();
}
