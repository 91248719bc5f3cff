#pragma once
// Test doubles for every platform service: each request is recorded, and the
// answer is taken from a queue the test fills (or a plain default). Installed
// for the lifetime of the object; the services before it come back afterwards.
#include "platform/Services.h"
#include <QList>
#include <QQueue>
#include <functional>

struct ShellCall {
    QString file, parameters, folder;
};

class CapturingServices final : public platform::MessageService,
                                public platform::SoundService,
                                public platform::ClipboardService,
                                public platform::ScreenService,
                                public platform::ShellService,
                                public platform::DialogService {
public:
    CapturingServices();
    ~CapturingServices() override;

    // Message dialogs: answered from messageAnswers, else with the default button.
    QList<platform::MessageRequest> messages;
    QQueue<int> messageAnswers;
    // Called as each box is shown, to look at the program's state at that moment.
    std::function<void(const platform::MessageRequest&)> onMessage;
    int messageDialog(const platform::MessageRequest& request) override;

    int beeps = 0;
    void beep() override { ++beeps; }

    QString clipboardText;
    void setText(const QString& text) override { clipboardText = text; }
    QString text() override { return clipboardText; }

    int currentCursor = platform::crDefault;
    QList<int> cursorHistory;
    QString currentHint;
    QStringList hintHistory;
    int processMessagesCalls = 0;
    int cursor() override { return currentCursor; }
    void setCursor(int c) override { currentCursor = c; cursorHistory.append(c); }
    QString hint() override { return currentHint; }
    void setHint(const QString& h) override { currentHint = h; hintHistory.append(h); }
    // Called for each request to let pending events run; the real services run them.
    std::function<void()> onProcessMessages;
    void processMessages() override
    {
        ++processMessagesCalls;
        if (onProcessMessages)
            onProcessMessages();
    }

    QList<ShellCall> shellCalls;
    int shellResult = 42;
    int open(const QString& file, const QString& parameters, const QString& folder) override;

    // Dialogs: a null answer cancels; otherwise the answer is the chosen name.
    QList<platform::FileDialogRequest> fileDialogs;
    QList<platform::FolderDialogRequest> folderDialogs;
    QQueue<QString> dialogAnswers;
    bool openFile(platform::FileDialogRequest& request) override;
    bool chooseFolder(platform::FolderDialogRequest& request) override;

    // Colour dialogs: each request as it came in; answered by colorAnswer
    // (which may change the request, as the user would), else cancelled.
    QList<platform::ColorDialogRequest> colorDialogs;
    std::function<bool(platform::ColorDialogRequest&)> colorAnswer;
    bool chooseColor(platform::ColorDialogRequest& request) override;

private:
    platform::Services m_before;
};
