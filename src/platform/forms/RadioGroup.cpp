/*
 * Keeps a QButtonGroup for exclusivity and ids, and a vertical layout for placement, both owned by
 * the box. SetItems gives each new button its position as id, so the group's checked id is the
 * item index directly. Unchecking everything needs the group made non-exclusive for a moment.
 */
#include "platform/forms/RadioGroup.h"
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace platform {

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), m_buttons(new QButtonGroup(this)), m_layout(new QVBoxLayout(this))
{
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (QAbstractButton* b : m_buttons->buttons())
        items.append(b->text());
    return items;
}

void TRadioGroup::SetItems(const QStringList& items)
{
    // Deleting a button also takes it out of the group, so the ids handed out below start again at
    // 0.
    for (QAbstractButton* b : m_buttons->buttons())
        delete b;
    for (const QString& text : items) {
        auto* button = new QRadioButton(text, this);
        // The id is the count so far, so items "a", "b" get ids 0 and 1, matching their place in
        // Items.
        m_buttons->addButton(button, int(m_buttons->buttons().size()));
        m_layout->addWidget(button);
    }
}

int TRadioGroup::ItemIndex() const
{
    return m_buttons->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // With no buttons last is -1, so every index clamps to -1 and only the unchecking path runs.
    const int last = int(m_buttons->buttons().size()) - 1;
    index = std::clamp(index, -1, last);
    if (index >= 0) {
        // Ids equal positions, so the clamped index always names an existing button.
        m_buttons->button(index)->setChecked(true);
        return;
    }
    // An exclusive group never lets its last checked button go.
    if (QAbstractButton* checked = m_buttons->checkedButton()) {
        m_buttons->setExclusive(false);
        checked->setChecked(false);
        m_buttons->setExclusive(true);
    }
}

} // namespace platform
