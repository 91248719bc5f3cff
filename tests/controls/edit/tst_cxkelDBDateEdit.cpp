/*
 * Tests TkelcxDateEdit, a date edit that completes short input. With DateInFuture set, a day or a
 * day.month is completed to the next such date on or after today; without it, a day.month falls in
 * the current year and a lone day is rejected. init installs German format settings and pins the
 * clock, so every expected date follows from that fixed day; cleanup releases both and the command
 * line. Invalid input raises one message through CapturingServices and keeps the previous date.
 * Other tests cover IsShortDateText, a /Systemdatum reference date that does not steer completion,
 * and registration of the edit kind.
 */
#include "controls/edit/cxkelDBDateEdit.h"

#include "CapturingServices.h"
#include "lib/orn7_date.h"
#include "platform/CommandLine.h"
#include "platform/FormatSettings.h"
#include "platform/forms/EditRepository.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace platform;

namespace {

// Builds a QString from UTF-8 so that literals with non-ASCII characters, such as the message
// texts, compare correctly.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

class tst_cxkelDBDateEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Constructed in place for each test; resetting it in cleanup ends its scope.
        m_settings.emplace(FormatSettings::german());
        // The pinned day; with it, typing 5 completes to the 5th of the following month, and 7 to
        // today.
        SetClock(QDate(2019, 6, 7));
    }
    void cleanup()
    {
        SetClock(QDate());
        SetCommandLine({});
        m_settings.reset();
    }

    void isShortDateText_data();
    void isShortDateText();
    void completion_data();
    void completion();
    void referenceDateHasNoSay();
    void registration();

private:
    std::optional<ScopedFormatSettings> m_settings;
};

void tst_cxkelDBDateEdit::isShortDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("shortened");
    QTest::newRow("day") << s("5") << true << s("5");
    QTest::newRow("trailing separator and blank") << s("5.3. ") << true << s("5.3");
    // Blanks and dots alone shrink to nothing and do not count as a short date.
    QTest::newRow("blanks and separators only") << s(" .. ") << false << QString();
    QTest::newRow("empty") << QString() << false << QString();
    QTest::newRow("blank inside") << s("5 3") << false << s("5 3");
    QTest::newRow("other separator") << s("5-3") << false << s("5-3");
    QTest::newRow("word") << s("heute") << false << s("heute");
    QTest::newRow("full date") << s("05.03.2018") << true << s("05.03.2018");
    // Only ASCII digits count; a digit from another script is rejected even though QChar::isDigit
    // accepts it.
    QTest::newRow("Arabic-Indic digit") << QString(QChar(0x0665)) << false << QString(QChar(0x0665));
}

void tst_cxkelDBDateEdit::isShortDateText()
{
    QFETCH(QString, text);
    QFETCH(bool, result);
    QFETCH(QString, shortened);
    // IsShortDateText takes the text by reference and strips trailing separators and blanks, which
    // the check on the next line confirms.
    QCOMPARE(cxkelDBDateEdit::IsShortDateText(text), result);
    QCOMPARE(text, shortened);
}

void tst_cxkelDBDateEdit::completion_data()
{
    QTest::addColumn<bool>("inFuture");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");   // after Enter
    QTest::addColumn<QString>("message"); // empty: none

    const QString start = s("01.01.2000");
    // Clock on the 7th with the future rule: the 5th has already passed this month, so it becomes
    // next month's 5th, while 7 is today and stays in this month.
    QTest::newRow("day ahead") << true << s("5") << s("05.07.2019") << QString();
    QTest::newRow("today") << true << s("7") << s("07.06.2019") << QString();
    QTest::newRow("31") << true << s("31") << s("31.07.2019") << QString();
    QTest::newRow("day and month ahead") << true << s("5.8") << s("05.08.2019") << QString();
    // A day and month already past this year move to next year; 5.8 is still ahead, so it stays in
    // this year.
    QTest::newRow("day and month next year") << true << s("5.3") << s("05.03.2020") << QString();
    QTest::newRow("trailing separator") << true << s("5.3.") << s("05.03.2020") << QString();
    QTest::newRow("trailing separator and blank") << true << s("5.3. ") << s("05.03.2020") << QString();
    // A full date is kept even when it lies in the past; only missing parts are completed.
    QTest::newRow("full date in the past") << true << s("05.03.2018") << s("05.03.2018") << QString();
    QTest::newRow("day 0") << true << s("0") << s("0") << s("'0' ist kein gültiges Datum.");
    QTest::newRow("day 32") << true << s("32") << s("32") << s("'32' ist kein gültiges Datum.");
    // Day 31 in month 2 does not exist, so it fails like an out-of-range day.
    QTest::newRow("no such day and month") << true << s("31.2") << s("31.2") << s("'31.2' ist kein gültiges Datum.");
    QTest::newRow("a word") << true << s("heute") << s("heute") << s("'heute' ist kein gültiges Datum.");
    QTest::newRow("other separator") << true << s("5-3") << s("5-3") << s("'5-3' ist kein gültiges Datum.");
    QTest::newRow("blank inside") << true << s("5 3") << s("5 3") << s("'5 3' ist kein gültiges Datum.");
    // Without the future rule a lone day is refused, but a day and month take the current year.
    QTest::newRow("off: day alone") << false << s("5") << s("5") << s("'5' ist kein gültiges Datum.");
    QTest::newRow("off: day and month, this year") << false << s("5.3") << s("05.03.2019") << QString();
}

void tst_cxkelDBDateEdit::completion()
{
    QFETCH(bool, inFuture);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    CapturingServices services;
    QWidget window;
    auto* edit = new TkelcxDateEdit;
    (new QVBoxLayout(&window))->addWidget(edit);
    edit->Properties()->SetDateInFuture(inFuture);
    // A known starting date, so a rejected entry can be seen to leave it unchanged.
    edit->SetDate(EncodeDate(2000, 1, 1));
    window.show();
    // Keyboard input needs the window active, not only exposed.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    // Selecting all makes the typed text replace the starting value.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), shown);
    if (message.isEmpty()) {
        QVERIFY(services.messages.isEmpty());
        QCOMPARE(edit->Date(), StrToDate(shown));
    } else {
        QCOMPARE(services.messages.size(), 1);
        QCOMPARE(services.messages.at(0).text, message);
        // Rejected input leaves the text as typed and the date unchanged.
        QCOMPARE(edit->Date(), EncodeDate(2000, 1, 1));
    }
}

void tst_cxkelDBDateEdit::referenceDateHasNoSay()
{
    CapturingServices services;
    // The reference date from the command line lies years after the clock; completion ignores it
    // and still counts from the pinned clock.
    SetCommandLine({s("ornUDLScript"), s("/Systemdatum=01.01.2030")});
    orn7_date::Initialize();
    QCOMPARE(orn7_date::SystemDatum(), EncodeDate(2030, 1, 1));
    TkelcxDateEdit edit;
    edit.Properties()->SetDateInFuture(true);
    QTest::keyClicks(&edit, s("5.3"));
    // ValidateEdit runs the same completion as pressing Return, without a shown window.
    QVERIFY(edit.ValidateEdit());
    QCOMPARE(edit.text(), s("05.03.2020"));
    // The clock moved on: the completion follows it.
    SetClock(QDate(2020, 3, 6));
    // With the clock now past that day and month, the same input completes one year further on.
    edit.selectAll();
    QTest::keyClicks(&edit, s("5.3"));
    QVERIFY(edit.ValidateEdit());
    QCOMPARE(edit.text(), s("05.03.2021"));
    // Undoes Initialize so the reference date does not carry into later tests.
    orn7_date::Finalize();
}

void tst_cxkelDBDateEdit::registration()
{
    // Lookup ignores letter case: nothing is found before Initialize, and afterwards the
    // upper-case name finds the entry stored as kel-DateEdit.
    QVERIFY(!FindEditKind(s("kel-DateEdit")));
    cxkelDBDateEdit::Initialize();
    const TEditKind* kind = FindEditKind(s("KEL-DateEdit"));
    QVERIFY(kind);
    QCOMPARE(kind->name, s("kel-DateEdit"));
    QCOMPARE(kind->description, s("Erweiterte DatumEdit"));
    QCOMPARE(kind->propertiesClass, &TkelcxDateEditProperties::staticMetaObject);

    // A grid column can make the settings and, through them, the edit.
    std::unique_ptr<QObject> made(kind->propertiesClass->newInstance());
    auto* properties = qobject_cast<TcxDateEditProperties*>(made.get());
    QVERIFY(properties);
    QCOMPARE(properties->GetContainerClass(), &TkelcxDateEdit::staticMetaObject);
    // QMetaObject::newInstance only works for Q_INVOKABLE constructors; the edit's takes a parent
    // QWidget*, passed here as nullptr.
    std::unique_ptr<QObject> edit(properties->GetContainerClass()->newInstance(Q_ARG(QWidget*, nullptr)));
    auto* dateEdit = qobject_cast<TkelcxDateEdit*>(edit.get());
    QVERIFY(dateEdit);
    QCOMPARE(dateEdit->GetPropertiesClass(), &TkelcxDateEditProperties::staticMetaObject);
    // A freshly made edit has the future rule off.
    QVERIFY(!dateEdit->Properties()->DateInFuture());

    cxkelDBDateEdit::Initialize(); // again: still one entry
    // Registering twice keeps a single entry, and Finalize removes it so the lookup fails again.
    QCOMPARE(RegisteredEditKinds().size(), 1);
    cxkelDBDateEdit::Finalize();
    QVERIFY(!FindEditKind(s("kel-DateEdit")));
}

QTEST_MAIN(tst_cxkelDBDateEdit)
#include "tst_cxkelDBDateEdit.moc"
