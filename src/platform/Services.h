#pragma once
// The platform's user-facing services: message dialog, beep, clipboard, screen
// cursor with application hint, shell open, file, folder and colour choice.
// Each is one small interface; the window installs the Qt presenters, the
// headless mode and the tests install their own (printing, capturing and
// answering).
#include "platform/Color.h"
#include <QString>
#include <QStringList>

class QObject;

namespace platform {

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

enum MsgDlgBtn : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4,
    mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9, mbHelp = 1u << 10, mbClose = 1u << 11,
};
using MsgDlgButtons = unsigned;

enum ModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
    mrNo = 7, mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14,
};

// The modal result a button answers with.
int ModalResultOf(MsgDlgBtn button);
// The buttons of a set, in the order the dialog shows them.
QList<MsgDlgBtn> ButtonsOf(MsgDlgButtons buttons);

struct MessageRequest {
    QString text;
    MsgDlgType type = MsgDlgType::Information;
    MsgDlgButtons buttons = mbOK;
    int defaultResult = mrOk;   // the button with this result is the default; none when no button has it
    int helpContext = 0;
    QString helpFile;
    int left = -1;              // both negative: centred on the main window
    int top = -1;

    // The text with every line break as LF: a CR alone breaks the line too.
    QString displayText() const;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual int messageDialog(const MessageRequest& request) = 0;
};

class SoundService {
public:
    virtual ~SoundService() = default;
    virtual void beep() = 0;
};

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() = 0;
};

// Screen cursors by the platform's numbers.
enum Cursor : int { crDefault = 0, crHourGlass = -11, crSQLWait = -17 };

class ScreenService {
public:
    virtual ~ScreenService() = default;
    virtual int cursor() = 0;
    virtual void setCursor(int cursor) = 0;
    virtual QString hint() = 0;
    virtual void setHint(const QString& hint) = 0;
    // Lets all pending window messages be handled.
    virtual void processMessages() = 0;
};

class ShellService {
public:
    virtual ~ShellService() = default;
    // Opens a file in the program associated with it. Answers a shell result:
    // greater than 32 on success, else an error code (2 not found, 5 access
    // denied, 31 no associated program).
    virtual int open(const QString& file, const QString& parameters, const QString& folder) = 0;
};

struct FileDialogRequest {
    QString title;
    QString filter;      // pairs "description|pattern", divided by "|"
    QString fileName;    // in: proposed; out: chosen
    QString defaultExt;
    QString initialDir;
};

struct FolderDialogRequest {
    QString title;
    QString folder;      // in: proposed; out: chosen
    QString root;        // empty: the whole file system
    bool allowCreate = false;
};

// The colour dialog's custom colours travel in the dialog's own form: one line
// per slot, "Color" and the slot letter A to P, "=", the colour value
// (platform/Color.h) as a hexadecimal number, e.g. "ColorA=A6CAF0". A
// confirmed dialog answers all sixteen slots.
struct ColorDialogRequest {
    TColor color = 0;           // in: proposed; out: chosen (an RGB value)
    QStringList customColors;   // in: offered; out: as the user left them
};

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual bool openFile(FileDialogRequest& request) = 0;
    virtual bool chooseFolder(FolderDialogRequest& request) = 0;
    virtual bool chooseColor(ColorDialogRequest& request) = 0;
};

struct Services {
    MessageService* message = nullptr;
    SoundService* sound = nullptr;
    ClipboardService* clipboard = nullptr;
    ScreenService* screen = nullptr;
    ShellService* shell = nullptr;
    DialogService* dialogs = nullptr;
};

// The services in force. Each member is set: what nobody installed is the
// headless default (boxes printed on standard error, dialogs cancelled).
const Services& services();
// Installs the non-null members of s; answers what was in force before.
Services installServices(const Services& s);

// The headless defaults, for a caller that wants to restore one.
Services headlessServices();

// The application's main window, once there is one (shell calls and the
// centring of boxes need it).
QObject* mainForm();
void setMainForm(QObject* form);

} // namespace platform
