// The parameter store's rows of the library's edit controls: key combo boxes
// (plain, file, directory) and the date edit.
#include "TestFiles.h"
#include "controls/edit/cxkelDBDateEdit.h"
#include "controls/edit/orn7_DirectoryKeyComboBox.h"
#include "controls/edit/orn7_FileKeyComboBox.h"
#include "forms/KelForm.h"
#include "forms/orn7_Parameter.h"
#include "platform/FormatSettings.h"
#include "platform/IniFile.h"
#include "platform/forms/Components.h"
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using namespace platform;

namespace {

// The tag the store is given as TagInclusive below; every control that place registers carries it,
// and those are the controls whose rows appear in the file.
constexpr int kSaved = 99;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Reparents the widget to the form, registers it with Own under the name that becomes its key in
// the file (cbPlain=..., deAb=...), tags it with kSaved, and returns it so a member initializer
// can keep the pointer.
template <class W>
W* place(QWidget* form, W* widget, const QString& name)
{
    widget->setParent(form);
    SetTag(Own(form, widget, name), kSaved);
    return widget;
}

} // namespace

class Tpe_Form : public TKelForm {
    Q_OBJECT
public:
    // Only these three boxes keep their entry lists, which is why the file holds no
    // cbPlain_Keys_NN rows; the body runs after every member initializer has built and placed its
    // control.
    explicit Tpe_Form(const QString& file)
    {
        par->TagInclusive = kSaved;
        par->DateiName = file;
        keys->SetornPAR_Save_Keys(true);
        files->SetornPAR_Save_Keys(true);
        folders->SetornPAR_Save_Keys(true);
    }
    // roundTrip expects the rows in this declaration order: cbPlain, cbArt, fkDatei, dkOrdner,
    // deAb, edLetztes.
    TornParameter* par = Own(this, new TornParameter, QStringLiteral("par"));
    TornKeyComboBox* plain = place(this, new TornKeyComboBox, QStringLiteral("cbPlain"));
    TornKeyComboBox* keys = place(this, new TornKeyComboBox, QStringLiteral("cbArt"));
    TornFileKeyComboBox* files = place(this, new TornFileKeyComboBox, QStringLiteral("fkDatei"));
    TornDirectoryKeyComboBox* folders = place(this, new TornDirectoryKeyComboBox, QStringLiteral("dkOrdner"));
    TkelcxDateEdit* date = place(this, new TkelcxDateEdit, QStringLiteral("deAb"));
    // Written after the others: whatever they wrote must not disturb it.
    QLineEdit* last = place(this, new QLineEdit, QStringLiteral("edLetztes"));
};

class tst_orn7_ParameterEdits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // German format settings make dates read and write as "07.06.2019". The temporary directory
    // lives as long as the test object, so the file of an earlier test is removed here to start
    // each one without a file.
    void init()
    {
        m_settings.emplace(FormatSettings::german());
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("edits.ini"));
        QFile::remove(m_file);
    }
    void cleanup() { m_settings.reset(); }

    void roundTrip();
    void firstLoadEmptiesKeptLists();
    void savedKeyNotListed();
    void handEditedFile();
    void anyKeyOrText_data();
    void anyKeyOrText();

private:
    // The form's class name is its section, so this reads every "key=value" row that Tpe_Form
    // wrote.
    QStringList section() { return TIniFile(m_file).ReadSectionValues(QStringLiteral("Tpe_Form")); }

    QTemporaryDir m_dir;
    QString m_file;
    std::optional<ScopedFormatSettings> m_settings;
};

void tst_orn7_ParameterEdits::roundTrip()
{
    {
        Tpe_Form form(m_file);
        form.plain->AddKey(s("a"), s("Alpha"));
        form.plain->AddKey(s("b"), s("Beta"));
        form.plain->SetKey(s("b"));
        form.keys->AddKey(s("1"), s("Kauf"));
        // The semicolon in this text would split the stored "key;text;" entry; roundTrip expects
        // it to be written as a blank, giving "Miete  befristet".
        form.keys->AddKey(s("2"), s("Miete; befristet"));
        form.keys->SetKey(s("2"));
        // Setting a key that is not listed adds it to the file box's list, so it becomes entry 00,
        // ahead of the path added next.
        form.files->SetKey(s("/daten/kasse.sql"));
        form.files->AddKey(s("/daten/alt.sql"), s("/daten/alt.sql"));
        form.folders->AddKey(s("/daten"), s("/daten"));
        // The folder key is expected back as "/daten/", with a trailing separator, while its list
        // entry stays "/daten".
        form.folders->SetKey(s("/daten"));
        form.date->SetDate(EncodeDate(2019, 6, 7));
        form.last->setText(s("bleibt"));
        form.par->Speichern();
    }
    QCOMPARE(section(), QStringList({
        s("cbPlain=b"),
        s("cbArt=2"), s("cbArt_Keys_00=1;Kauf;"), s("cbArt_Keys_01=2;Miete  befristet;"),
        s("fkDatei=/daten/kasse.sql"), s("fkDatei_Keys_00=/daten/kasse.sql;/daten/kasse.sql;"),
        s("fkDatei_Keys_01=/daten/alt.sql;/daten/alt.sql;"),
        s("dkOrdner=/daten/"), s("dkOrdner_Keys_00=/daten;/daten;"),
        s("deAb=07.06.2019"),
        s("edLetztes=bleibt"),
    }));

    Tpe_Form form(m_file);
    // The plain box keeps its designed entries; its key comes back.
    form.plain->AddKey(s("a"), s("Alpha"));
    form.plain->AddKey(s("b"), s("Beta"));
    // A designed entry of a box that keeps its list is replaced by the saved list; the expected
    // KeyList has only "1" and "2".
    form.keys->AddKey(s("9"), s("entworfen"));
    form.par->Laden();
    QCOMPARE(form.plain->Key(), s("b"));
    QCOMPARE(form.plain->currentText(), s("Beta"));
    QCOMPARE(form.keys->KeyList(), QStringList({s("1"), s("2")}));
    QCOMPARE(form.keys->Items(), QStringList({s("Kauf"), s("Miete  befristet")}));
    QCOMPARE(form.keys->Key(), s("2"));
    QCOMPARE(form.files->KeyList(), QStringList({s("/daten/kasse.sql"), s("/daten/alt.sql")}));
    QCOMPARE(form.files->Key(), s("/daten/kasse.sql"));
    QCOMPARE(form.folders->Key(), s("/daten/"));
    QCOMPARE(form.folders->ComboBox()->currentText(), s("/daten"));
    QCOMPARE(form.date->Date(), EncodeDate(2019, 6, 7));
    QCOMPARE(form.date->text(), s("07.06.2019"));
    QCOMPARE(form.last->text(), s("bleibt"));
}

void tst_orn7_ParameterEdits::firstLoadEmptiesKeptLists()
{
    // An existing but empty file, as opposed to no file. The load empties the lists of boxes that
    // keep them, while the plain box and the date edit keep what was set before.
    writeBytes(m_file, QByteArray());
    Tpe_Form form(m_file);
    form.plain->AddKey(s("a"), s("Alpha"));
    form.plain->SetKey(s("a"));
    form.keys->AddKey(s("1"), s("Kauf"));
    form.keys->SetKey(s("1"));
    form.files->SetKey(s("/x"));
    form.date->SetDate(EncodeDate(2020, 2, 29));
    form.par->Laden();
    QCOMPARE(form.plain->Key(), s("a"));
    QCOMPARE(form.plain->count(), 1);
    QCOMPARE(form.keys->count(), 0);
    QCOMPARE(form.keys->Key(), QString());
    // The file box's empty key comes back as an empty entry, as writing Key with an empty path does.
    QCOMPARE(form.files->KeyList(), QStringList({QString()}));
    QCOMPARE(form.date->Date(), EncodeDate(2020, 2, 29));
}

// Each saved key names an entry the list does not hold. The key boxes end with an empty key and,
// for cbArt, no selection (index -1). The file box appends "/neu.sql" after its loaded entry. The
// folder box, with no saved entries, ends with an empty key and an empty list.
void tst_orn7_ParameterEdits::savedKeyNotListed()
{
    writeBytes(m_file, "[Tpe_Form]\r\ncbPlain=x\r\ncbArt=7\r\ncbArt_Keys_00=1;Kauf;\r\n"
                       "fkDatei=/neu.sql\r\nfkDatei_Keys_00=/alt.sql;/alt.sql;\r\ndkOrdner=/weg/\r\n");
    Tpe_Form form(m_file);
    form.plain->AddKey(s("a"), s("Alpha"));
    form.par->Laden();
    QCOMPARE(form.plain->Key(), QString());
    QCOMPARE(form.keys->Key(), QString());
    QCOMPARE(form.keys->currentIndex(), -1);
    QCOMPARE(form.files->KeyList(), QStringList({s("/alt.sql"), s("/neu.sql")}));
    QCOMPARE(form.files->Key(), s("/neu.sql"));
    QCOMPARE(form.folders->Key(), QString());
    QVERIFY(form.folders->KeyList().isEmpty());
}

void tst_orn7_ParameterEdits::handEditedFile()
{
    // The section and key names differ in case from the form's, and one row has blanks around "=";
    // the expected results show both are still read. Keys_03 is missing, so Keys_04 lies beyond
    // the gap.
    QByteArray text = "[tpe_form]\r\ncbart_keys_00 = 1;Kauf;\r\ncbArt_Keys_01=2\r\ncbArt_Keys_02=;;\r\n"
                      "cbArt_Keys_04=4;nach der Lücke;\r\ncbArt=2\r\ndeAb=31.02.2019\r\n";
    // rightJustified pads to at least two digits and never cuts, so from 100 on the keys run
    // "fkDatei_Keys_100" and up; all 121 rows are expected back.
    for (int i = 0; i <= 120; ++i)
        text += "fkDatei_Keys_" + QByteArray::number(i).rightJustified(2, '0') + "=/f" + QByteArray::number(i) + "\r\n";
    // The quotes around the second value are expected to be dropped, and the text after its path
    // is not kept as part of the key.
    text += "dkOrdner_Keys_00=;\r\ndkOrdner_Keys_01=\"/in Anführung/;x;\"\r\n";
    writeBytes(m_file, text);
    Tpe_Form form(m_file);
    form.date->SetDate(EncodeDate(2001, 1, 1));
    form.par->Laden();
    // A gap ends the list; an entry without text or without fields is taken as it stands.
    QCOMPARE(form.keys->KeyList(), QStringList({s("1"), s("2"), QString()}));
    QCOMPARE(form.keys->Items(), QStringList({s("Kauf"), QString(), QString()}));
    QCOMPARE(form.keys->Key(), s("2"));
    // All 121 paths, then the empty entry that the missing saved key adds.
    QCOMPARE(form.files->KeyList().size(), 122);
    QCOMPARE(form.files->KeyList().at(120), s("/f120"));
    QCOMPARE(form.files->Key(), QString());
    QCOMPARE(form.folders->KeyList(), QStringList({QString(), s("/in Anführung/")}));
    // A date that does not exist leaves the edit as it was.
    QCOMPARE(form.date->Date(), EncodeDate(2001, 1, 1));
}

// Each row holds a key and a text whose characters mean something to the file format: separators,
// the list's end mark, line breaks, section syntax, NUL, lone surrogate halves and very long
// values.
void tst_orn7_ParameterEdits::anyKeyOrText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks only") << s("   ") << s("  ");
    QTest::newRow("semicolons") << s("a;b") << s(";;;");
    QTest::newRow("end-of-list mark") << s("@#@") << s("@#@");
    QTest::newRow("line breaks") << s("a\r\nb") << s("x\ny\rz");
    QTest::newRow("section and key syntax") << s("[Tpe_Form]") << s("edLetztes=kaputt");
    QTest::newRow("NUL") << QString(QChar(0)) + s("k") << s("t") + QChar(0);
    QTest::newRow("surrogate halves") << QString(QChar(0xD800)) << QString(QChar(0xDC00)) + s("x");
    QTest::newRow("long") << QString(5000, QLatin1Char('k')) << QString(5000, QLatin1Char('t'));
    QTest::newRow("quotes") << s("\"k\"") << s("'t'");
}

void tst_orn7_ParameterEdits::anyKeyOrText()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    {
        Tpe_Form form(m_file);
        form.keys->AddKey(s("vorher"), s("Vorher"));
        // The odd entry sits between two ordinary ones, so a broken write shows up as a wrong
        // first or last entry.
        form.keys->AddKey(key, text);
        form.keys->AddKey(s("nachher"), s("Nachher"));
        form.keys->SetKey(s("nachher"));
        form.files->AddKey(key, text);
        form.files->SetKey(key);
        form.last->setText(s("bleibt"));
        form.par->Speichern();
    }
    Tpe_Form form(m_file);
    form.par->Laden();
    // The entries around the odd one survive, and so does every later key.
    QCOMPARE(form.keys->KeyList().first(), s("vorher"));
    QCOMPARE(form.keys->KeyList().last(), s("nachher"));
    QCOMPARE(form.keys->Items().last(), s("Nachher"));
    QCOMPARE(form.keys->Key(), s("nachher"));
    QCOMPARE(form.last->text(), s("bleibt"));
    QCOMPARE(form.keys->KeyList().size(), form.keys->Items().size());
    QVERIFY(!form.files->KeyList().isEmpty());
    // Line breaks or "[Tpe_Form]" inside a value must not open a second section in the file.
    QCOMPARE(TIniFile(m_file).ReadSections(), QStringList({s("Tpe_Form")}));
}

QTEST_MAIN(tst_orn7_ParameterEdits)
#include "tst_orn7_ParameterEdits.moc"
