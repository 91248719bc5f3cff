/*
 * Ties a check box on the frame's top line to the enabled state of everything inside the group
 * box. Toggling the check box runs CheckBoxClick. It stores the tick through SetAllEnabled, which
 * applies it to the contents with EnableChildControls, and then raises OnAfterClick. changeEvent
 * connects an enabled change of the box itself to the tick and the check box. EnableChildControls
 * walks the children and descends only into plain group boxes.
 */
#include "controls/browse/orn7_Groupbox.h"
#include "platform/gui/SystemColor.h"
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>

Torn_Groupbox::Torn_Groupbox(QWidget* parent)
    : QGroupBox(parent)
{
    m_checkBox = new QCheckBox(this);
    m_checkBox->move(8, -1);
    // The check box stands on the frame's line, which must not show through.
    m_checkBox->setAutoFillBackground(true);
    // The tick starts set, in step with m_allEnabled's initial true.
    m_checkBox->setChecked(true);
    m_checkBox->setEnabled(true);
    // Bound only now, so the initial tick raises nothing.
    connect(m_checkBox, &QCheckBox::toggled, this, [this] { CheckBoxClick(); });
}

void Torn_Groupbox::SetAllEnabled(bool value)
{
    m_allEnabled = value;
    // If the tick changes, toggled runs CheckBoxClick, which calls back here with the same value;
    // setChecked then finds nothing to change, so the nesting stops after one level.
    m_checkBox->setChecked(value);
    EnableChildControls(this, value);
}

void Torn_Groupbox::SetCaption(const QString& caption)
{
    m_caption = caption;
    m_checkBox->setText(caption);
    // Example: a caption 60 pixels wide in the box's font gives an 82-pixel-wide check box.
    m_checkBox->resize(QFontMetrics(font()).horizontalAdvance(caption) + 22, m_checkBox->sizeHint().height());
}

void Torn_Groupbox::CheckBoxClick()
{
    SetAllEnabled(m_checkBox->isChecked());
    if (OnAfterClick)
        OnAfterClick(this);
}

void Torn_Groupbox::EnableChildControls(QWidget* container, bool value)
{
    for (QObject* child : container->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        // Layouts and other non-widget children are skipped. The check box is left enabled so the
        // user can always tick it again.
        if (!control || control == m_checkBox)
            continue;
        control->setEnabled(value);
        auto* box = qobject_cast<QGroupBox*>(control);
        // A nested Torn_Groupbox is disabled by a direct setEnabled call, which Qt records as
        // WA_ForceDisabled on it. Its own changeEvent therefore clears its tick.
        if (box && !qobject_cast<Torn_Groupbox*>(box)) {
            QPalette palette = box->palette();
            palette.setColor(QPalette::WindowText,
                             platform::ToQColor(value ? platform::clWindowText : platform::clGrayText));
            box->setPalette(palette);
            EnableChildControls(box, value);
        }
    }
}

void Torn_Groupbox::changeEvent(QEvent* event)
{
    // A disabled widget keeps WA_ForceDisabled only when it was disabled itself.
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled()) {
            SetAllEnabled(m_checkBox->isChecked());
            // The check box was disabled explicitly, so enabling the box does not re-enable it by
            // inheritance.
            m_checkBox->setEnabled(true);
        } else if (testAttribute(Qt::WA_ForceDisabled)) {
            // If the tick was set, clearing it runs CheckBoxClick, which raises OnAfterClick. The
            // call below re-applies the disabled state when the tick was already clear.
            m_checkBox->setChecked(false);
            SetAllEnabled(false);
            m_checkBox->setEnabled(false);
        }
    }
    QGroupBox::changeEvent(event);
}
