/*
 * Lets a QAction run one handler: triggering it calls Execute, which runs OnExecute only when
 * enabled and assigned. BindAction keeps a button showing the action's text and enabled state, and
 * clicking the button triggers the action.
 */
#include "platform/forms/Action.h"
#include <QAbstractButton>
#include <QWidget>

namespace platform {

TAction::TAction(QObject* parent)
    : QAction(parent)
{
    if (auto* widget = qobject_cast<QWidget*>(parent))
        widget->addAction(this);
    connect(this, &QAction::triggered, this, [this] { Execute(); });
}

bool TAction::Execute()
{
    if (!isEnabled() || !OnExecute)
        return false;
    OnExecute(this);
    return true;
}

void BindAction(QAbstractButton* button, TAction* action)
{
    const auto follow = [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    };
    follow();
    QObject::connect(action, &QAction::changed, button, follow);
    // Goes through trigger, so a disabled action does not run.
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
}

} // namespace platform
