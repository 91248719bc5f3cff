#pragma once
// A group box of radio buttons, one per text of Items; ItemIndex is the
// checked one, -1 when none is. The buttons belong to the group, so a walk
// over the form's components meets the group and never its buttons.
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QVBoxLayout;

namespace platform {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList Items() const;
    // New buttons in place of the old ones; none is checked afterwards.
    void SetItems(const QStringList& items);

    int ItemIndex() const;
    // Below -1 counts as -1, beyond the last button as the last one.
    void SetItemIndex(int index);

private:
    QButtonGroup* m_buttons;
    QVBoxLayout* m_layout;
};

} // namespace platform
