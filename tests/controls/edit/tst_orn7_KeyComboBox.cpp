/*
 * Tests TornKeyComboBox, a combo box whose entries pair a key with a shown text. Tests fill the
 * box with AddKey and its variants, set or select keys, and compare Key(), currentText() and the
 * number of OnChange calls. The keyboard tests type into a shown FruitBox and follow the search
 * through SearchText() and the selection in the line edit. Every test runs under German format
 * settings started in init() and ended in cleanup(); the decimal-comma keys in keyAsNumbers depend
 * on them.
 */
#include "controls/edit/orn7_KeyComboBox.h"

#include "CapturingServices.h"
#include "platform/FormatSettings.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using platform::Currency;

namespace {

// Reads the literal as UTF-8, so texts such as "fünf" keep their umlauts.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A shown box with the entries (key "1", "Apfel"), ("2", "Ananas"), ("3", "Birne").
struct FruitBox {
    QWidget window;
    // Both widgets are put into the window's layout and so become children of window, which
    // deletes them.
    TornKeyComboBox* box = new TornKeyComboBox;
    QLineEdit* other = new QLineEdit;
    int changes = 0;

    explicit FruitBox(bool wraparound = false)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        box->SetWraparound(wraparound);
        box->AddKey(s("1"), s("Apfel"));
        box->AddKey(s("2"), s("Ananas"));
        box->AddKey(s("3"), s("Birne"));
        // Counts each OnChange call, so tests can tell which actions fire the event.
        box->OnChange = [this](QObject*) { ++changes; };
        window.show();
        // A failing QVERIFY returns from the constructor early, before the box gets focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
};

} // namespace

class tst_orn7_KeyComboBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fresh German scope for each test. reset() in cleanup ends it before the next test's
    // emplace.
    void init() { m_settings.emplace(platform::FormatSettings::german()); }
    void cleanup() { m_settings.reset(); }

    void writingKey_data();
    void writingKey();
    void addingShowsOnlyTheCurrentKey();
    void addVariants();
    void placeholder();
    void selectKeyFiresChange();
    void keyAsNumbers();
    void dropDownRows_data();
    void dropDownRows();
    void incrementalSearch_data();
    void incrementalSearch();
    void backspaceAndFocusResetTheSearch();
    void wideCharactersReachTheEdit();
    void choiceFromTheListSetsTheKey();
    void caseSensitiveKeys();

private:
    // Optional, so the settings scope can start and end per test instead of lasting as long as the
    // test object.
    std::optional<platform::ScopedFormatSettings> m_settings;
};

void tst_orn7_KeyComboBox::writingKey_data()
{
    QTest::addColumn<QStringList>("keys"); // entries: key i with text "T" + key
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");

    const QStringList abc{s("a"), s("12"), s("0")};
    // Keys match regardless of letter case. Key() then reports "A" as written, while the entry for
    // "a" is shown.
    QTest::newRow("letter case of the written key") << QStringList{s("a")} << QString() << s("A") << s("A") << s("Ta");
    QTest::newRow("blanks trimmed") << abc << QString() << s(" 12 ") << s("12") << s("T12");
    QTest::newRow("unknown key changes nothing") << abc << s("a") << s("99") << s("a") << s("Ta");
    // An empty or blank key selects key "0" when it is listed. Without it, nothing is current and
    // the placeholder is shown.
    QTest::newRow("empty selects key 0") << abc << s("a") << QString() << s("0") << s("T0");
    QTest::newRow("blanks select key 0") << abc << s("a") << s("   ") << s("0") << s("T0");
    QTest::newRow("empty without 0: placeholder") << QStringList{s("a")} << s("a") << QString() << QString()
                                                  << s("(keins)");
}

void tst_orn7_KeyComboBox::writingKey()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, start);
    QFETCH(QString, written);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    TornKeyComboBox box;
    box.SetErsterEintrag(s("(keins)"));
    for (const QString& k : keys)
        box.AddKey(k, QLatin1Char('T') + k);
    int changes = 0;
    box.OnChange = [&](QObject*) { ++changes; };
    box.SetKey(start);
    box.SetKey(written);
    QCOMPARE(box.Key(), key);
    QCOMPARE(box.currentText(), shown);
    // SetKey never fires OnChange, whether it finds a key or not.
    QCOMPARE(changes, 0);
}

void tst_orn7_KeyComboBox::addingShowsOnlyTheCurrentKey()
{
    TornKeyComboBox box;
    box.SetKey(s("5")); // nothing listed yet: stays empty
    box.AddKey(s("5"), s("fünf"));
    // Adding a key that matches the earlier SetKey does not make it current; the index stays -1.
    QCOMPARE(box.Key(), QString());
    QCOMPARE(box.currentText(), QString());
    QCOMPARE(box.currentIndex(), -1);

    // A duplicate key in other letter case is not added.
    box.AddKey(s("a"), s("erstes"));
    box.AddKey(s("A"), s("zweites"));
    QCOMPARE(box.KeyList(), QStringList({s("5"), s("a")}));
    QCOMPARE(box.Items(), QStringList({s("fünf"), s("erstes")}));

    // An empty key while no key is current is shown at once.
    box.AddKey(QString(), s("leer"));
    QCOMPARE(box.currentText(), s("leer"));
    QCOMPARE(box.Key(), QString());
}

void tst_orn7_KeyComboBox::addVariants()
{
    TornKeyComboBox box;
    box.AddKeyInt(-7, s("minus sieben"));
    // The number is the key and minutes are shown as hours and minutes: 510 is 8 * 60 + 30, so
    // "08:30", and 5 gives "00:05".
    box.AddKeyDplMinutenHH_MM(510);
    box.AddKeyDplMinutenHH_MM(5);
    box.AddKeyString({s("k"), s("Text")});
    QCOMPARE(box.KeyList(), QStringList({s("-7"), s("510"), s("5"), s("k")}));
    QCOMPARE(box.Items(), QStringList({s("minus sieben"), s("08:30"), s("00:05"), s("Text")}));

    box.SetKey(s("k"));
    // After AddKeyIntNZ the placeholder is "[nicht zugeordnet]". An empty SetKey then gives key
    // "0" with that text.
    box.AddKeyIntNZ();
    QCOMPARE(box.ErsterEintrag(), s("[nicht zugeordnet]"));
    QCOMPARE(box.currentText(), s("Text")); // the shown text stays
    box.SetKey(QString());
    QCOMPARE(box.Key(), s("0"));
    QCOMPARE(box.currentText(), s("[nicht zugeordnet]"));

    // Clear removes every key and the current key but keeps the placeholder as the shown text.
    box.Clear();
    QVERIFY(box.KeyList().isEmpty());
    QCOMPARE(box.count(), 0);
    QCOMPARE(box.Key(), QString());
    QCOMPARE(box.currentText(), s("[nicht zugeordnet]"));
}

void tst_orn7_KeyComboBox::placeholder()
{
    TornKeyComboBox box;
    box.AddKey(s("1"), s("eins"));
    box.SetKey(s("1"));
    // The new placeholder is shown at once, although key "1" stays current.
    box.SetErsterEintrag(s("bitte wählen"));
    QCOMPARE(box.currentText(), s("bitte wählen"));
    QCOMPARE(box.Key(), s("1"));
}

void tst_orn7_KeyComboBox::selectKeyFiresChange()
{
    TornKeyComboBox box;
    box.AddKey(s("Abc"), s("x"));
    int changes = 0;
    box.OnChange = [&](QObject*) { ++changes; };
    // SelectKey ignores letter case, returns whether it found the key and fires OnChange only on
    // success. Key() then reports the stored "Abc", unlike SetKey in writingKey, which keeps the
    // written case.
    QVERIFY(box.SelectKey(s("aBC")));
    QCOMPARE(box.Key(), s("Abc"));
    QCOMPARE(changes, 1);
    QVERIFY(!box.SelectKey(s("nein")));
    QCOMPARE(changes, 1);
    QVERIFY(box.KeyExists(s("ABC")));
    QVERIFY(!box.KeyExists(s("AB")));
}

void tst_orn7_KeyComboBox::keyAsNumbers()
{
    TornKeyComboBox box;
    for (const char* key : {"12a", "1.234,5", "42", "12,5", "0,03125", "0,09375"})
        box.AddKey(s(key), s(key));
    box.SetKey(s("12a"));
    // A key that is not a number, such as "12a", reads as 0 both as integer and as currency.
    QCOMPARE(box.KeyAsInteger(), 0);
    QCOMPARE(box.KeyAsCurrency(), Currency{0});
    box.SetKey(s("1.234,5"));
    // Currency counts ten-thousandths: "1.234,5" under German settings is 1234.5, which gives
    // 12345000.
    QCOMPARE(box.KeyAsCurrency(), Currency{12345000});
    box.SetKeyAsInteger(42);
    QCOMPARE(box.Key(), s("42"));
    QCOMPARE(box.KeyAsInteger(), 42);
    box.SetKeyAsCurrency(Currency{125000});
    // 125000 ten-thousandths is 12.5, written with the German comma as "12,5".
    QCOMPARE(box.Key(), s("12,5"));
    // Ties go to the even ten-thousandth (both are exact binary fractions).
    box.SetKey(s("0,03125"));
    QCOMPARE(box.KeyAsCurrency(), Currency{312});
    box.SetKey(s("0,09375"));
    QCOMPARE(box.KeyAsCurrency(), Currency{938});
}

void tst_orn7_KeyComboBox::dropDownRows_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("rows");
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("8") << 8 << 8;
    QTest::newRow("20") << 20 << 8;
}

void tst_orn7_KeyComboBox::dropDownRows()
{
    QFETCH(int, entries);
    QFETCH(int, rows);
    TornKeyComboBox box;
    for (int i = 0; i < entries; ++i)
        box.AddKeyInt(i, QString::number(i));
    // The dropdown shows as many rows as there are entries, up to 8.
    QCOMPARE(box.maxVisibleItems(), rows);
}

void tst_orn7_KeyComboBox::incrementalSearch_data()
{
    QTest::addColumn<bool>("wraparound");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown"); // after each character
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("selected");      // selected characters at the end

    // "a" shows Apfel and "an" shows Ananas. The search keeps the typed prefix in upper case, and
    // that prefix of the text is selected. A following character with no match leaves both text
    // and search as they were.
    QTest::newRow("prefix") << false << s("an") << QStringList{s("Apfel"), s("Ananas")} << s("AN") << 2;
    QTest::newRow("prefix, then no match") << false << s("anx") << QStringList{s("Apfel"), s("Ananas"), s("Ananas")}
                                           << s("AN") << 2;
    // A first character that matches nothing shows no text and fires no change.
    QTest::newRow("first letter unknown") << false << s("x") << QStringList{QString()} << QString() << 0;
    QTest::newRow("lower and upper case") << false << s("BI") << QStringList{s("Birne"), s("Birne")} << s("BI") << 2;
    // With wraparound, repeating a letter steps through the entries starting with it while the
    // search stays one letter. A new letter starts a new search, and nothing is left selected.
    QTest::newRow("wrap-around") << true << s("aaa") << QStringList{s("Ananas"), s("Apfel"), s("Ananas")} << s("A") << 0;
    QTest::newRow("wrap-around, other letter") << true << s("ab") << QStringList{s("Ananas"), s("Birne")} << s("B") << 0;
}

void tst_orn7_KeyComboBox::incrementalSearch()
{
    QFETCH(bool, wraparound);
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    QFETCH(QString, search);
    QFETCH(int, selected);
    FruitBox f(wraparound);
    int expectedChanges = 0;
    for (int i = 0; i < typed.size(); ++i) {
        QTest::keyClick(f.box, typed.at(i).toLatin1());
        QCOMPARE(f.box->currentText(), shown.at(i));
        // One change is expected for each step that shows a text, including a step that repeats
        // the previous text, as in the "anx" row.
        if (!shown.at(i).isEmpty())
            ++expectedChanges;
    }
    QCOMPARE(f.box->SearchText(), search);
    QCOMPARE(f.box->lineEdit()->selectedText().size(), selected);
    QCOMPARE(f.changes, expectedChanges);
    const int index = f.box->Items().indexOf(shown.last());
    // Key() must be the key of the shown entry, or empty when nothing is shown.
    QCOMPARE(f.box->Key(), index < 0 ? QString() : f.box->KeyList().at(index));
}

void tst_orn7_KeyComboBox::backspaceAndFocusResetTheSearch()
{
    FruitBox f;
    QTest::keyClicks(f.box, s("an"));
    QCOMPARE(f.box->SearchText(), s("AN"));
    // Backspace only clears the search. The next 'b' therefore starts a new search and finds
    // Birne.
    QTest::keyClick(f.box, Qt::Key_Backspace);
    QCOMPARE(f.box->SearchText(), QString());
    QCOMPARE(f.box->currentText(), s("Ananas")); // Backspace edits nothing
    QCOMPARE(f.box->lineEdit()->cursorPosition(), 0);
    QVERIFY(!f.box->lineEdit()->hasSelectedText());
    QTest::keyClick(f.box, 'b');
    QCOMPARE(f.box->currentText(), s("Birne"));

    int enters = 0;
    f.box->OnEnter = [&](QObject*) { ++enters; };
    // Leaving with Tab and coming back with Backtab fires OnEnter once and clears the search. 'a'
    // then finds Apfel instead of extending the search.
    QTest::keyClick(f.box, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.other);
    QTest::keyClick(f.other, Qt::Key_Backtab);
    QCOMPARE(enters, 1);
    QCOMPARE(f.box->SearchText(), QString());
    QTest::keyClick(f.box, 'a');
    QCOMPARE(f.box->currentText(), s("Apfel"));
}

void tst_orn7_KeyComboBox::wideCharactersReachTheEdit()
{
    FruitBox f;
    QTest::keyClick(f.box, 'b');
    QCOMPARE(f.box->Key(), s("3"));
    QTest::keyClick(f.box, Qt::Key_End);
    // A character beyond Latin-1 is not used for the search but typed into the edit. The text then
    // matches no entry, so Key() turns empty. Two changes are counted: one for 'b' and one for
    // this edit.
    QTest::sendKeyEvent(QTest::KeyAction::Click, f.box, Qt::Key_unknown, QString(QChar(0x20AC)), Qt::NoModifier);
    QCOMPARE(f.box->currentText(), s("Birne€"));
    QCOMPARE(f.box->Key(), QString());
    QCOMPARE(f.changes, 2);
}

void tst_orn7_KeyComboBox::choiceFromTheListSetsTheKey()
{
    FruitBox f;
    f.box->showPopup();
    QAbstractItemView* view = f.box->view();
    QTRY_VERIFY(view->isVisible());
    const QRect row = view->visualRect(view->model()->index(1, 0));
    // Clicks the second row of the open popup, which holds Ananas with key "2".
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(f.box->currentText(), s("Ananas"));
    QCOMPARE(f.box->Key(), s("2"));
    QCOMPARE(f.changes, 1);

    // The arrow keys step through the entries as a choice does.
    QTest::keyClick(f.box, Qt::Key_Down);
    QCOMPARE(f.box->Key(), s("3"));
    QCOMPARE(f.changes, 2);

    // Two entries with one text (letter case aside): a choice gives the first one's key,
    // also for an entry added after the first choice.
    f.box->AddKey(s("4"), s("BIRNE"));
    f.box->AddKey(s("5"), s("Kiwi"));
    f.box->AddKey(s("6"), s("kiwi"));
    // Down moves on to "BIRNE", but because its text matches "Birne" apart from case, the key
    // stays "3". In the same way "kiwi" gives key "5".
    QTest::keyClick(f.box, Qt::Key_Down);
    QCOMPARE(f.box->currentText(), s("BIRNE"));
    QCOMPARE(f.box->Key(), s("3"));
    QTest::keyClick(f.box, Qt::Key_Down);
    QTest::keyClick(f.box, Qt::Key_Down);
    QCOMPARE(f.box->currentText(), s("kiwi"));
    QCOMPARE(f.box->Key(), s("5"));
}

void tst_orn7_KeyComboBox::caseSensitiveKeys()
{
    TornKeyComboBox box;
    // In case-sensitive mode, keys differing only in case are separate entries, and lookups need
    // the exact case.
    box.SetCaseSensitive(true);
    box.AddKey(s("/daten/A.sql"), s("/daten/A.sql"));
    box.AddKey(s("/daten/a.sql"), s("/daten/a.sql"));
    QCOMPARE(box.count(), 2);
    box.SetKey(s("/daten/a.sql"));
    QCOMPARE(box.currentIndex(), 1);
    QVERIFY(!box.KeyExists(s("/DATEN/a.sql")));
}

QTEST_MAIN(tst_orn7_KeyComboBox)
#include "tst_orn7_KeyComboBox.moc"
