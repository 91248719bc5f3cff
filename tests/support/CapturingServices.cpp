/*
 * Records each platform service request and answers it from values the test sets. The constructor
 * installs this object for every service slot and keeps the services it replaced; the destructor
 * installs them again.
 */
#include "CapturingServices.h"

using namespace platform;

CapturingServices::CapturingServices()
    : m_before(installServices(Services{this, this, this, this, this, this}))
{
}

CapturingServices::~CapturingServices()
{
    installServices(m_before);
}

int CapturingServices::messageDialog(const MessageRequest& request)
{
    messages.append(request);
    if (onMessage)
        onMessage(request);
    // A queued answer wins even when it matches none of the buttons.
    if (!messageAnswers.isEmpty())
        return messageAnswers.dequeue();
    // The default result is used only when some shown button maps to it. Otherwise the first
    // button's result is returned, or mrNone when no buttons are shown.
    for (MsgDlgBtn b : ButtonsOf(request.buttons))
        if (ModalResultOf(b) == request.defaultResult)
            return request.defaultResult;
    const QList<MsgDlgBtn> buttons = ButtonsOf(request.buttons);
    return buttons.isEmpty() ? mrNone : ModalResultOf(buttons.first());
}

int CapturingServices::open(const QString& file, const QString& parameters, const QString& folder)
{
    shellCalls.append(ShellCall{file, parameters, folder});
    return shellResult;
}

bool CapturingServices::openFile(FileDialogRequest& request)
{
    fileDialogs.append(request);
    // An empty queue, or a queued null string, cancels the dialog and leaves the request
    // unchanged.
    const QString answer = dialogAnswers.isEmpty() ? QString() : dialogAnswers.dequeue();
    if (answer.isNull())
        return false;
    request.fileName = answer;
    return true;
}

bool CapturingServices::chooseFolder(FolderDialogRequest& request)
{
    folderDialogs.append(request);
    const QString answer = dialogAnswers.isEmpty() ? QString() : dialogAnswers.dequeue();
    if (answer.isNull())
        return false;
    request.folder = answer;
    return true;
}

bool CapturingServices::chooseColor(ColorDialogRequest& request)
{
    colorDialogs.append(request);
    // With no colorAnswer set, the dialog counts as cancelled.
    return colorAnswer ? colorAnswer(request) : false;
}
