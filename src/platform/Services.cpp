/*
 * Keeps the process-wide set of user-facing services and the main window. The set in force starts
 * as a copy of headless defaults built on first use. installServices replaces its non-null members
 * and answers the previous set, which the caller can install again to restore it. The headless
 * message box prints to standard error and picks an answer from the request's buttons, and every
 * headless dialog answers as cancelled.
 */
#include "platform/Services.h"
#include "platform/DesktopShell.h"
#include <QCoreApplication>
#include <QPointer>
#include <QObject>
#include <cstdio>

namespace platform {

int ModalResultOf(MsgDlgBtn button)
{
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
    }
    return mrNone;
}

QString MessageRequest::displayText() const
{
    QString result = text;
    // CR LF is replaced first so that it becomes one LF rather than two; "a\r\nb\rc" gives
    // "a\nb\nc".
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QList<MsgDlgBtn> ButtonsOf(MsgDlgButtons buttons)
{
    QList<MsgDlgBtn> result;
    // Walks the bits upward from mbYes to mbClose, so bits above mbClose are dropped; mbOK | mbYes
    // gives mbYes, mbOK.
    for (unsigned bit = 1; bit <= mbClose; bit <<= 1)
        if (buttons & bit)
            result.append(static_cast<MsgDlgBtn>(bit));
    return result;
}

namespace {

// Boxes print their text on standard error.
class HeadlessMessages final : public MessageService {
public:
    int messageDialog(const MessageRequest& request) override
    {
        const QByteArray bytes = request.displayText().toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        // Answers as if the default button were pressed when the set holds it, else the first
        // button. Buttons mbYes | mbNo with defaultResult mrOk give mrYes, and an empty set gives
        // mrNone.
        const QList<MsgDlgBtn> buttons = ButtonsOf(request.buttons);
        for (MsgDlgBtn b : buttons)
            if (ModalResultOf(b) == request.defaultResult)
                return request.defaultResult;
        return buttons.isEmpty() ? mrNone : ModalResultOf(buttons.first());
    }
};

class HeadlessSound final : public SoundService {
public:
    void beep() override {}
};

// Without a display the clipboard lives in the process.
class HeadlessClipboard final : public ClipboardService {
public:
    void setText(const QString& text) override { m_text = text; }
    QString text() override { return m_text; }

private:
    QString m_text;
};

class HeadlessScreen final : public ScreenService {
public:
    int cursor() override { return m_cursor; }
    void setCursor(int cursor) override { m_cursor = cursor; }
    QString hint() override { return m_hint; }
    void setHint(const QString& hint) override { m_hint = hint; }
    void processMessages() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }

private:
    int m_cursor = crDefault;
    QString m_hint;
};

class HeadlessDialogs final : public DialogService {
public:
    bool openFile(FileDialogRequest&) override { return false; }
    bool chooseFolder(FolderDialogRequest&) override { return false; }
    bool chooseColor(ColorDialogRequest&) override { return false; }
};

Services& headless()
{
    // Function-local statics are built on the first call and kept to the end of the program, so
    // the pointers held in s stay valid.
    static HeadlessMessages messages;
    static HeadlessSound sound;
    static HeadlessClipboard clipboard;
    static HeadlessScreen screen;
    static DesktopShell shell;
    static HeadlessDialogs dialogs;
    static Services s{&messages, &sound, &clipboard, &screen, &shell, &dialogs};
    return s;
}

Services& current()
{
    // A copy of the headless set, made once. installServices changes this copy and never the
    // defaults, so headlessServices keeps answering the originals.
    static Services s = headless();
    return s;
}

QPointer<QObject>& mainFormPointer()
{
    // A QPointer clears itself when its object is destroyed, so mainForm answers null once the
    // window is gone.
    static QPointer<QObject> form;
    return form;
}

} // namespace

const Services& services()
{
    return current();
}

Services installServices(const Services& s)
{
    const Services before = current();
    Services& c = current();
    if (s.message) c.message = s.message;
    if (s.sound) c.sound = s.sound;
    if (s.clipboard) c.clipboard = s.clipboard;
    if (s.screen) c.screen = s.screen;
    if (s.shell) c.shell = s.shell;
    if (s.dialogs) c.dialogs = s.dialogs;
    return before;
}

Services headlessServices()
{
    return headless();
}

QObject* mainForm()
{
    return mainFormPointer().data();
}

void setMainForm(QObject* form)
{
    mainFormPointer() = form;
}

} // namespace platform
