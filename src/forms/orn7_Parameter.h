#pragma once
// TornParameter: the non-visual component that keeps the user's entries and
// the window placement of its owner (a form or a frame) in a settings file.
// The owner decides when: it calls Laden after creation and Speichern before
// it goes.
//
// A walk visits the owner's components in creation order and handles those
// whose Tag the tag rules select, by the rows of the control table in
// orn7_Parameter.cpp. Everything goes into one section, named after the
// owner's class ("Standard" for an owner that is neither form nor frame), with
// the component's name as the key: component names must be unique within the
// owner. Lists take one key per entry (name "_" number) and end at the first
// missing number; the window placement takes the keys "__MAXIMIZED",
// "__ALIGNLEFT", "__ALIGNRIGHT", "__TOP", "__LEFT", "__WIDTH", "__HEIGHT".
//
// The file is DateiName when that holds more than blanks, opened for each
// operation and closed when it ends, also by an error; otherwise the shared
// settings file (Kel_ini). A save erases the section first, and a write error
// ends it where it happens: the rest of the walk and its later events are
// skipped and the error reaches the caller.
//
// Controls as Qt gives them: edit QLineEdit, memo QPlainTextEdit, check box
// QCheckBox, radio button QRadioButton, speed button a checkable QToolButton,
// combo box QComboBox, list box QListWidget, radio group platform::TRadioGroup,
// tool bar QToolBar with checkable QToolButtons, spin edit QSpinBox, currency
// edit QDoubleSpinBox, the library's file and directory edits, its key combo
// boxes (plain, file, directory: the key, and with ornPAR_Save_Keys the list as
// name "_Keys_" 00, 01, ... = ListItem(key) + ListItem(text)), the date edit
// (Date as a date), text memo (its lines), colour button (Color as an integer)
// and check group box (AllEnabled). A control with a row of its own is not
// caught by the generic row of the Qt class it derives from. The rows of the
// library's other controls take the places marked in the control table.
#include "platform/forms/Form.h"
#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {
class TIniFile;
class TDBGrid;
}

class TornParameter : public QObject {
    Q_OBJECT
public:
    // Owned by owner (platform::SetOwner), which releases it.
    explicit TornParameter(QObject* owner = nullptr);

    // Each fires only when assigned; the sender is the store.
    platform::TNotifyEvent OnBeforeLaden;
    // After the component walk of a load.
    platform::TNotifyEvent OnLaden;
    platform::TNotifyEvent OnAfterLaden;
    platform::TNotifyEvent OnBeforeSpeichern;
    // After the component walk of a save.
    platform::TNotifyEvent OnSpeichern;
    platform::TNotifyEvent OnAfterSpeichern;

    // The store's own file; empty or only blanks: the shared settings file.
    QString DateiName;
    // Tag rules; both 0 selects nothing (see Selected).
    qint32 TagExclusive = 0;
    qint32 TagInclusive = 0;
    // Also keep the owner window's position, size and maximized or docked state.
    bool FormPosSizeSave = false;

    // Puts the stored values back. Nothing happens without an owner, nor when
    // DateiName names no existing file (then no event fires either).
    void Laden();
    // Erases the owner's section and writes it anew.
    void Speichern();

    // DateiName when it holds more than blanks, else the shared file's path.
    QString IniDateiName() const;
    // Whether the tag rules select the component.
    bool Selected(const QObject* component) const;

    // Line lists in the owner's section, each line under name "_" number.
    // Writes nothing when lines is null or the owner is neither form nor frame.
    void ZeilenSpeichern(const QString& name, const QStringList* lines);
    // Empties lines and reads them back up to the first missing number.
    void ZeilenLaden(const QString& name, QStringList* lines);

    // Single values; nothing happens when section or key is empty. The forms
    // without a section write into the owner's section, which a store whose
    // owner is neither form nor frame does not have.
    void TextSchreiben(const QString& section, const QString& key, const QString& value);
    void ZahlSchreiben(const QString& section, const QString& key, int value);
    void ZahlSchreiben(const QString& key, int value);
    // "Ja" or "Nein".
    void JaNeinSchreiben(const QString& section, const QString& key, bool value);
    void JaNeinSchreiben(const QString& key, bool value);
    // A data grid's columns: with more than one column the whole collection
    // goes to the layout file beside the store's file (its folder, its base
    // name, "_", prefix, "_", the grid's name or "grid", ".dat"); then each
    // column i writes prefix "_" grid name "_Width_" i and "_Visible_" i
    // (i with at least two digits, "Ja"/"Nein") into the owner's section.
    // Nothing reads the layout file back.
    void SpaltenSpeichern(const QString& prefix, platform::TDBGrid* grid);
    // The way back for a window that wants its grid's layout again (the walk
    // never calls it, so a browser panel's row restores nothing by itself):
    // each column the grid has takes its width and visibility from the keys
    // SpaltenSpeichern wrote, a missing or unreadable key leaving the column
    // as it is; the layout file is not read.
    void SpaltenLaden(const QString& prefix, platform::TDBGrid* grid);

protected:
    // Called for every selected component after its rows have been applied,
    // with the file and section of the walk, so that a descendant can keep
    // further values. The file belongs to the walk.
    virtual void KomponenteSpeichern(platform::TIniFile& file, QObject* component, const QString& section);
    virtual void KomponenteLaden(platform::TIniFile& file, QObject* component, const QString& section);

private:
    enum class Direction { Save, Load };
    // Every selected component of the owner, in creation order: its rows, then the hook.
    void WalkComponents(platform::TIniFile& file, const QString& section, Direction direction);
    void SavePlacement(platform::TIniFile& file, const QString& section);
    void LoadPlacement(platform::TIniFile& file, const QString& section);
};
