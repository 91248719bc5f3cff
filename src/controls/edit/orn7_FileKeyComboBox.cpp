/*
 * File variant of the key combo panel, listing any path it is given.
 */
#include "controls/edit/orn7_FileKeyComboBox.h"

#include "lib/gui/kel_tools.h"

TornFileKeyComboBox::TornFileKeyComboBox(QWidget* parent)
    : TornKeyComboPanel(parent, QStringLiteral("Datei wählen"))
{
}

void TornFileKeyComboBox::SetKey(const QString& key)
{
    // An unknown path is listed under itself as key and text before it is selected.
    if (!ComboBox()->KeyExists(key))
        AddKey(key, key);
    ComboBox()->SetKey(key);
}

bool TornFileKeyComboBox::ChoosePath(QString& path)
{
    return kel_tools::DateiWaehlen(m_dlgCaption, path, m_dlgJoker);
}
