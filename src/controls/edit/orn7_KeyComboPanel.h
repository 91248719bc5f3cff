#pragma once
// The common part of the file and folder key combo boxes: a borderless panel
// with a key combo box and a square "..." button at its right edge, which
// browses for a path and puts it into the list (key and text alike) as the
// current entry. With ornPAR_Save_Keys the parameter store keeps the list
// between runs, so the box is a list of the paths used before.
//
// Layout, on every resize: the panel takes the combo box's height; the combo
// box sits at the top left, the button at the top right, square, 2 pixels
// lower than the combo box, and the combo box ends 2 pixels before it (a
// 300-pixel panel with a 21-pixel combo box: button 19 x 19 at left 281,
// combo box 279 wide). The button is out of the tab order.
//
// Paths are told apart by letter case where the file system does so (not on
// Windows): "/daten/A.sql" and "/daten/a.sql" are two files there.
#include "controls/edit/orn7_KeyComboBox.h"

#include <QFrame>

class QPushButton;

class TornKeyComboPanel : public QFrame {
    Q_OBJECT
public:
    TornKeyComboBox* ComboBox() const { return m_comboBox; }
    QPushButton* BrowseButton() const { return m_browseButton; }

    // The current path; the folder variant writes it with a trailing delimiter.
    virtual QString Key() const;
    // Never fires a change event.
    virtual void SetKey(const QString& key);
    QStringList Items() const { return m_comboBox->Items(); }
    const QStringList& KeyList() const { return m_comboBox->KeyList(); }
    void Clear() { m_comboBox->Clear(); }
    virtual void AddKey(const QString& key, const QString& text);
    bool ornPAR_Save_Keys() const { return m_comboBox->ornPAR_Save_Keys(); }
    void SetornPAR_Save_Keys(bool on) { m_comboBox->SetornPAR_Save_Keys(on); }

    // What a click on the button does: the variant's dialog, then the chosen
    // path added (when new) and selected, which fires the combo box's OnChange.
    void Browse();

protected:
    TornKeyComboPanel(QWidget* parent, const QString& buttonHint);

    // The variant's dialog; false when the user cancelled. path: in the
    // current key, out the chosen path.
    virtual bool ChoosePath(QString& path) = 0;

    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();

    TornKeyComboBox* m_comboBox;
    QPushButton* m_browseButton;
};
