#pragma once
// An action: caption, enabled state, shortcut and one execute handler, over
// QAction so that menus, tool bars and bound buttons follow its state.
#include <QAction>
#include <functional>

class QAbstractButton;

namespace platform {

class TAction : public QAction {
    Q_OBJECT
public:
    // A widget parent (the form) makes the shortcut work inside its window.
    explicit TAction(QObject* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    QKeySequence ShortCut() const { return shortcut(); }
    void SetShortCut(const QKeySequence& key) { setShortcut(key); }

    // Runs OnExecute when the action is enabled and a handler is assigned;
    // answers whether it ran.
    virtual bool Execute();

    std::function<void(QObject* Sender)> OnExecute;
};

// The button shows the action's caption and enabled state and executes it
// when clicked.
void BindAction(QAbstractButton* button, TAction* action);

} // namespace platform
