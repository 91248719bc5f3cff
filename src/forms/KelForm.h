#pragma once
// TKelForm: the base class of every window. Enter moves on like Tab (except on
// push buttons and the registered classes, with a veto per key press),
// OnAfterCreate fires once from the event loop after creation, OnFirstActivate
// on the first activation, and MainFormSize gives a secondary window the main
// window's placement. Windows derive from it with Q_OBJECT and outside any
// namespace: the class name is the section name of their saved settings.
#include "platform/forms/Form.h"
#include <QMetaObject>
#include <initializer_list>

class TKelForm : public platform::TForm {
    Q_OBJECT
public:
    using TTestReturnEvent = std::function<void(QObject* Sender, bool& ReplaceReturn)>;

    explicit TKelForm(QWidget* parent = nullptr);

    // Enter acts as Tab.
    bool ActivReturn = true;
    // Asked before Enter is turned into Tab; may keep Enter for this key press.
    TTestReturnEvent OnTestReturn;
    platform::TNotifyEvent OnFirstActivate;
    // Once after creation, when the event loop reaches the form.
    platform::TNotifyEvent OnAfterCreate;
    // Free text for the window's owner.
    QString TagString;
    // Read when the form is first shown: size a secondary window like the main one.
    bool MainFormSize = false;

    // The font the windows are designed with: Tahoma 11 pixels high, a
    // sans-serif where Tahoma is missing.
    void SetDesignFont();

    // On a desktop wider than 800 pixels the main form's placement, else
    // maximized; nothing for the main form itself or before there is one.
    void SizeLikeMainForm();

    // Classes on which Enter stays Enter (descendants count too).
    static void RegisterReturnExceptions(std::initializer_list<const QMetaObject*> classes);
    static bool ReturnAllowed(const QWidget* control);

protected:
    void Loaded() override;
    void Activate() override;
    bool DialogKey(int key, Qt::KeyboardModifiers modifiers) override;
    void customEvent(QEvent* e) override;

private:
    bool m_firstActivated = false;
};

namespace KelForm {

// Sets up the list of classes on which Enter stays Enter, with the push button.
void Initialize();
void Finalize();

} // namespace KelForm
