/*
 * Implements the panel. The constructor builds the combo box and the button, makes keys
 * case-sensitive off Windows, and sizes the panel once. Arrange then places both parts and runs
 * again on each resize. Key, SetKey and AddKey forward to the combo box, and Browse runs the
 * variant's ChoosePath before it adds and selects the path.
 */
#include "controls/edit/orn7_KeyComboPanel.h"

#include "platform/forms/Components.h"

#include <QPushButton>

TornKeyComboPanel::TornKeyComboPanel(QWidget* parent, const QString& buttonHint)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The panel owns its parts, so the parameter store meets the panel and never them.
    m_comboBox = platform::Own(this, new TornKeyComboBox(this), QStringLiteral("ComboBox"));
    m_browseButton = platform::Own(this, new QPushButton(QStringLiteral("..."), this), QStringLiteral("BrowseButton"));
    m_browseButton->setToolTip(buttonHint);
    m_browseButton->setFocusPolicy(Qt::NoFocus);
#ifndef Q_OS_WIN
    // SetCaseSensitive takes effect only on an empty box, so it must run here before any AddKey.
    m_comboBox->SetCaseSensitive(true);
#endif
    connect(m_browseButton, &QPushButton::clicked, this, &TornKeyComboPanel::Browse);
    // The starting width is the combo box's width plus one button side, so the first Arrange
    // leaves the combo box exactly its own width: a 100-pixel combo box 21 high gives a 121-pixel
    // panel, side 19 and combo width 121 - 19 - 2 = 100.
    resize(m_comboBox->width() + m_comboBox->height(), m_comboBox->height());
    Arrange();
}

QString TornKeyComboPanel::Key() const
{
    return m_comboBox->Key();
}

void TornKeyComboPanel::SetKey(const QString& key)
{
    m_comboBox->SetKey(key);
}

void TornKeyComboPanel::AddKey(const QString& key, const QString& text)
{
    m_comboBox->AddKey(key, text);
}

void TornKeyComboPanel::Browse()
{
    QString path = m_comboBox->Key();
    if (!ChoosePath(path))
        return;
    m_comboBox->AddKey(path, path);
    // SelectKey finds the path whether AddKey just added it or it was already listed, because
    // AddKey skips a key that is already in the list.
    m_comboBox->SelectKey(path);
}

void TornKeyComboPanel::Arrange()
{
    const int comboHeight = m_comboBox->height();
    if (height() != comboHeight)
        setFixedHeight(comboHeight);
    const int side = comboHeight - 2;
    const int client = contentsRect().width();
    m_comboBox->setGeometry(0, 0, qMax(0, client - side - 2), comboHeight);
    m_browseButton->setGeometry(client - side, 0, side, side);
}

void TornKeyComboPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Arrange();
}
