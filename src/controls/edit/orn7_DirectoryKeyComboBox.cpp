/*
 * Folder variant of the key combo panel. Key and SetKey adjust the trailing delimiter so a folder
 * read with it is found again in the list, and ChoosePath opens the folder choice.
 */
#include "controls/edit/orn7_DirectoryKeyComboBox.h"

#include "lib/gui/kel_tools.h"
#include "lib/orn7_str.h"

TornDirectoryKeyComboBox::TornDirectoryKeyComboBox(QWidget* parent)
    : TornKeyComboPanel(parent, QStringLiteral("Verzeichnis wählen"))
{
}

QString TornDirectoryKeyComboBox::Key() const
{
    return orn7_str::WithTrailingBackslash(ComboBox()->Key());
}

void TornDirectoryKeyComboBox::SetKey(const QString& key)
{
    const QString v = orn7_str::TrimSpaces(key);
    if (!v.isEmpty() && !ComboBox()->KeyExists(v)) {
        // Key gives a folder with its delimiter; the list may hold it without.
        const bool withDelimiter = v.endsWith(QLatin1Char('/')) || v.endsWith(QLatin1Char('\\'));
        // "C:\Daten\" is tried as "C:\Daten", and "C:\Daten" with a delimiter added.
        const QString other = withDelimiter ? v.chopped(1) : orn7_str::WithTrailingBackslash(v);
        if (!other.isEmpty() && ComboBox()->KeyExists(other)) {
            ComboBox()->SetKey(other);
            return;
        }
    }
    // With no variant listed, the untrimmed key goes to the box as given.
    ComboBox()->SetKey(key);
}

bool TornDirectoryKeyComboBox::ChoosePath(QString& path)
{
    return kel_tools::VerzeichnisWaehlen(path, QStringLiteral("*.*"));
}
