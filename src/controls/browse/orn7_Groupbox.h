#pragma once
// Torn_Groupbox: a group box whose caption is a check box. Clearing the tick
// disables every control inside the box (not the check box), ticking it
// enables them again; plain group boxes inside show their caption grey while
// disabled, and their contents follow, to any depth. A nested Torn_Groupbox
// is not a plain group box: it follows through its own enabled change.
//
// AllEnabled (also called Checked) is the tick and the contents' state in one.
// Every actual change of the tick, by the user or by the program, runs the
// check box's click: AllEnabled from the tick, then OnAfterClick. Setting
// AllEnabled to the value the tick already has re-applies the contents' state
// without OnAfterClick.
//
// Disabling the box itself (setEnabled(false) on it) clears the tick and
// disables the check box; enabling it again enables the check box but leaves
// the tick cleared and the contents disabled until the user ticks it. Only an
// enabled change of the box itself counts, not one inherited from an outer
// widget.
//
// The box's own title stays empty; Caption is shown by the check box, which
// sits on the frame's top line at left 8 and is as wide as the caption in the
// box's font plus 22 pixels.
#include "platform/forms/Form.h"
#include <QGroupBox>

class QCheckBox;

class Torn_Groupbox : public QGroupBox {
    Q_OBJECT
public:
    explicit Torn_Groupbox(QWidget* parent = nullptr);

    bool AllEnabled() const { return m_allEnabled; }
    void SetAllEnabled(bool value);
    bool Checked() const { return m_allEnabled; }
    void SetChecked(bool value) { SetAllEnabled(value); }

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);

    // After a click of the check box; the sender is the group box.
    platform::TNotifyEvent OnAfterClick;

    QCheckBox* CheckBox() const { return m_checkBox; }

    // Enables or disables every child control of the container but the check
    // box, with plain group boxes greyed and followed into.
    void EnableChildControls(QWidget* container, bool value);

protected:
    void changeEvent(QEvent* event) override;

private:
    void CheckBoxClick();

    bool m_allEnabled = true;
    QString m_caption;
    QCheckBox* m_checkBox = nullptr;
};
