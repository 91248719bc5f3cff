/*
 * Tests the panels that pair a key combo box with a browse button. It covers the layout, the
 * button's texts and focus, and how SetKey selects or adds keys in the file and directory
 * variants. It also covers browsing through a captured dialog and the flags the panel passes
 * through to its inner combo box. Each slot builds its own panel, so no state carries between
 * slots. The browse tests create a CapturingServices object before clicking: its dialogAnswers
 * queue supplies what the dialog returns, and its fileDialogs list records what was asked.
 */
#include "controls/edit/orn7_DirectoryKeyComboBox.h"
#include "controls/edit/orn7_FileKeyComboBox.h"

#include "CapturingServices.h"

#include <QPushButton>
#include <QtTest>

namespace {

// Turns a UTF-8 literal into a QString, so the umlauts in the expected German texts compare
// correctly.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

class tst_orn7_KeyComboPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout();
    void button();
    void fileKey();
    void directoryKey();
    void browseFile();
    void browseDirectory();
    void passesThrough();
};

void tst_orn7_KeyComboPanel::layout()
{
    TornFileKeyComboBox panel;
    // The combo box is given a height of 21 before showing, and the panel takes that height even
    // though 40 is asked for below.
    panel.ComboBox()->resize(100, 21);
    panel.show();
    panel.resize(300, 40);
    QCOMPARE(panel.height(), 21);
    // The combo box fills the width less the 19-pixel button and a 2-pixel gap: 300 − 19 − 2 =
    // 279, with the square button at x 281.
    QCOMPARE(panel.ComboBox()->geometry(), QRect(0, 0, 279, 21));
    QCOMPARE(panel.BrowseButton()->geometry(), QRect(281, 0, 19, 19));
    // At 200 wide the same rule gives 200 − 21 = 179 for the combo box and 181 for the button.
    panel.resize(200, 21);
    QCOMPARE(panel.ComboBox()->width(), 179);
    QCOMPARE(panel.BrowseButton()->x(), 181);
}

void tst_orn7_KeyComboPanel::button()
{
    TornFileKeyComboBox file;
    TornDirectoryKeyComboBox directory;
    QCOMPARE(file.BrowseButton()->text(), s("..."));
    QCOMPARE(file.BrowseButton()->toolTip(), s("Datei wählen"));
    QCOMPARE(directory.BrowseButton()->toolTip(), s("Verzeichnis wählen"));
    // Out of the tab order: Tab goes from the combo box to the next control.
    QCOMPARE(file.BrowseButton()->focusPolicy(), Qt::NoFocus);
    // Defaults of the file panel: the dialog caption and the filter used when browsing, unless set
    // otherwise.
    QCOMPARE(file.ornDlgCaption(), s("Datei öffnen"));
    QCOMPARE(file.ornDlgJoker(), s("*.*"));
}

void tst_orn7_KeyComboPanel::fileKey()
{
    TornFileKeyComboBox panel;
    int changes = 0;
    panel.ComboBox()->OnChange = [&](QObject*) { ++changes; };
    // An unknown key is added to both the key list and the items, and then selected.
    panel.SetKey(s("/daten/x.sql"));
    QCOMPARE(panel.KeyList(), QStringList({s("/daten/x.sql")}));
    QCOMPARE(panel.Items(), QStringList({s("/daten/x.sql")}));
    QCOMPARE(panel.Key(), s("/daten/x.sql"));
    QCOMPARE(panel.ComboBox()->currentText(), s("/daten/x.sql"));
    // An empty key is added as a second entry at index 1 and selected, rather than clearing the
    // selection.
    panel.SetKey(QString());
    QCOMPARE(panel.KeyList().size(), 2);
    QCOMPARE(panel.KeyList().at(1), QString());
    QCOMPARE(panel.ComboBox()->currentIndex(), 1);
    // A known key is selected again without adding a duplicate. None of these SetKey calls fires
    // OnChange, so changes stays 0.
    panel.SetKey(s("/daten/x.sql"));
    QCOMPARE(panel.KeyList().size(), 2);
    QCOMPARE(changes, 0);
}

void tst_orn7_KeyComboPanel::directoryKey()
{
    TornDirectoryKeyComboBox panel;
    QCOMPARE(panel.Key(), QString());
    panel.AddKey(s("/daten"), s("/daten"));
    // The directory panel does not add an unknown directory, unlike the file panel, and Key stays
    // empty.
    panel.SetKey(s("/y/"));
    QCOMPARE(panel.KeyList().size(), 1);
    QCOMPARE(panel.Key(), QString());
    panel.SetKey(s("/daten"));
    // A key without the trailing slash matches the stored /daten, and Key reports it with the
    // delimiter appended.
    QCOMPARE(panel.Key(), s("/daten/"));
    // What Key gave comes back selected, delimiter or not.
    panel.Clear();
    panel.AddKey(s("/daten"), s("/daten"));
    panel.AddKey(s("/temp/"), s("/temp/"));
    panel.SetKey(s("/daten/"));
    // The inner combo box's Key returns the entry as stored, so /daten/ selects /daten and /temp
    // selects /temp/.
    QCOMPARE(panel.ComboBox()->Key(), s("/daten"));
    panel.SetKey(s("/temp"));
    QCOMPARE(panel.ComboBox()->Key(), s("/temp/"));
}

void tst_orn7_KeyComboPanel::browseFile()
{
    CapturingServices services;
    TornFileKeyComboBox panel;
    panel.SetornDlgCaption(s("Skript wählen"));
    panel.SetornDlgJoker(s("*.sql"));
    int changes = 0;
    panel.ComboBox()->OnChange = [&](QObject*) { ++changes; };
    // The answer the dialog will return on the next click.
    services.dialogAnswers.enqueue(s("/daten/a.txt"));
    QTest::mouseClick(panel.BrowseButton(), Qt::LeftButton);
    QCOMPARE(services.fileDialogs.size(), 1);
    QCOMPARE(services.fileDialogs.at(0).title, s("Skript wählen"));
    // The filter handed to the dialog is the joker twice, joined by a bar: *.sql becomes
    // *.sql|*.sql.
    QCOMPARE(services.fileDialogs.at(0).filter, s("*.sql|*.sql"));
    QCOMPARE(panel.KeyList(), QStringList({s("/daten/a.txt")}));
    QCOMPARE(panel.Key(), s("/daten/a.txt"));
    // A file picked in the dialog is added, selected and reported once through OnChange.
    QCOMPARE(changes, 1);

    // The same file again: selected, not added; the dialog starts at the current file.
    panel.AddKey(s("/daten/b.txt"), s("/daten/b.txt"));
    panel.SetKey(s("/daten/b.txt"));
    services.dialogAnswers.enqueue(s("/daten/a.txt"));
    QTest::mouseClick(panel.BrowseButton(), Qt::LeftButton);
    // The second dialog opens on the selected file, b.txt. Choosing a.txt, already listed, selects
    // it without adding it and counts a second change.
    QCOMPARE(services.fileDialogs.at(1).fileName, s("/daten/b.txt"));
    QCOMPARE(panel.KeyList().size(), 2);
    QCOMPARE(panel.Key(), s("/daten/a.txt"));

    // Cancelled: nothing changes.
    services.dialogAnswers.enqueue(QString());
    QTest::mouseClick(panel.BrowseButton(), Qt::LeftButton);
    QCOMPARE(panel.KeyList().size(), 2);
    QCOMPARE(panel.Key(), s("/daten/a.txt"));
    // changes is 2 from the two accepted answers; the cancelled dialog adds none.
    QCOMPARE(changes, 2);
}

void tst_orn7_KeyComboPanel::browseDirectory()
{
    CapturingServices services;
    TornDirectoryKeyComboBox panel;
    services.dialogAnswers.enqueue(s("/daten/Verzeichnis wählen"));
    QTest::mouseClick(panel.BrowseButton(), Qt::LeftButton);
    QCOMPARE(services.fileDialogs.size(), 1);
    // Only the part of the answer up to its last slash is kept, so /daten/ is added and selected.
    QCOMPARE(panel.KeyList(), QStringList({s("/daten/")}));
    QCOMPARE(panel.Key(), s("/daten/"));
    services.dialogAnswers.enqueue(s("/daten/Verzeichnis wählen"));
    QTest::mouseClick(panel.BrowseButton(), Qt::LeftButton);
    // The second dialog starts in the current directory, and the same answer again adds no
    // duplicate.
    QCOMPARE(services.fileDialogs.at(1).initialDir, s("/daten/"));
    QCOMPARE(panel.KeyList().size(), 1);
}

void tst_orn7_KeyComboPanel::passesThrough()
{
    TornDirectoryKeyComboBox panel;
    panel.SetornPAR_Save_Keys(true);
    // The flag set on the panel shows on the inner combo box, and the panel reports it too.
    QVERIFY(panel.ComboBox()->ornPAR_Save_Keys());
    QVERIFY(panel.ornPAR_Save_Keys());
    panel.AddKey(s("/a/"), s("A"));
    // Clear empties both the keys and the displayed items, so a key with a different caption
    // leaves nothing behind.
    panel.Clear();
    QVERIFY(panel.KeyList().isEmpty());
    QVERIFY(panel.Items().isEmpty());
}

QTEST_MAIN(tst_orn7_KeyComboPanel)
#include "tst_orn7_KeyComboPanel.moc"
