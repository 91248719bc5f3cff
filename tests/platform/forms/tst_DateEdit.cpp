/*
 * Tests the date edit under German format settings, which are installed fresh for each test by
 * init and cleanup. Text is typed, then confirmed by Enter, Tab, a click elsewhere or closing the
 * calendar, and the tests check the resulting text, the date, OnChange counts and the error
 * messages that CapturingServices collects. The Window helper puts a second line edit next to the
 * date edit so focus has somewhere to go. XProperties and XDateEdit hook the validation step to
 * rewrite or refuse text. Other tests cover the drop-down calendar, odd input and creating both
 * classes from their meta-objects.
 */
#include "platform/forms/DateEdit.h"

#include "CapturingServices.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"

#include <QCalendarWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace platform;

namespace {

// A window with the date edit and a second edit to move the focus to.
struct Window {
    // The layout reparents both edits into this widget, so the window deletes them with itself.
    QWidget window;
    TcxDateEdit* edit;
    QLineEdit* other;

    // By default a plain date edit is created; a test passes its own subclass instead.
    explicit Window(TcxDateEdit* ed = new TcxDateEdit)
        : edit(ed)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        other = new QLineEdit;
        layout->addWidget(other);
        window.show();
        // Waits until the window is active so key clicks and focus moves reach the widgets; focus
        // then starts in the date edit so Tab leaves it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
    }
};

// Stored as int in the data table and cast back when the test runs.
enum class Confirm { Enter, Tab, FocusClick, Calendar };

// Settings that complete "x" to New Year 2020 and refuse "boom" by raising.
class XProperties : public TcxDateEditProperties {
public:
    // Runs before the base validation: "boom" raises, and "x" is rewritten to a valid date string
    // that the base then checks like typed text.
    void ValidateDisplayValue(QString& displayValue, QString& errorText, bool& error, TcxDateEdit* edit) override
    {
        if (displayValue == QLatin1String("boom"))
            throw EConvertError(QStringLiteral("Geplatzt."));
        if (displayValue == QLatin1String("x"))
            displayValue = QStringLiteral("01.01.2020");
        TcxDateEditProperties::ValidateDisplayValue(displayValue, errorText, error, edit);
    }
};

class XDateEdit : public TcxDateEdit {
public:
    // Passes the hooked properties to the edit, so its validation goes through XProperties.
    XDateEdit() : TcxDateEdit(nullptr, new XProperties) {}
};

// Returns the first table view inside the calendar widget, its day grid; keys sent there act like
// keys in the open calendar.
QTableView* calendarView(TcxDateEdit* edit)
{
    return edit->Calendar()->findChild<QTableView*>();
}

} // namespace

class tst_DateEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Optional so that cleanup can end the settings scope after each test.
    void init() { m_settings.emplace(FormatSettings::german()); }
    void cleanup() { m_settings.reset(); }

    void setDateShowsTheDay();
    void confirmedText_data();
    void confirmedText();
    void untouchedTextIsNotValidated();
    void enterOnRefusedTextStaysInTheEdit();
    void calendarTakesTheDay();
    void calendarClosedWithoutChoice();
    void hookMayReplaceOrRaise();
    void anyTextIsSafe_data();
    void anyTextIsSafe();
    void registryOfEditKinds();

private:
    std::optional<ScopedFormatSettings> m_settings;
};

// The 0.75 day fraction is dropped, so only the day is shown and returned. A date of 0 gives empty
// text and counts as valid. Setting the date from code fires no OnChange and shows no message.
void tst_DateEdit::setDateShowsTheDay()
{
    CapturingServices services;
    TcxDateEdit edit;
    int changes = 0;
    edit.OnChange = [&](QObject*) { ++changes; };
    edit.SetDate(EncodeDate(2019, 6, 7) + 0.75);
    QCOMPARE(edit.text(), QStringLiteral("07.06.2019"));
    QCOMPARE(edit.Date(), EncodeDate(2019, 6, 7));
    edit.SetDate(0);
    QCOMPARE(edit.text(), QString());
    QCOMPARE(edit.Date(), 0.0);
    QVERIFY(edit.ValidateEdit());
    QCOMPARE(changes, 0);
    QVERIFY(services.messages.isEmpty());
}

void tst_DateEdit::confirmedText_data()
{
    QTest::addColumn<int>("confirm");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("date");
    QTest::addColumn<QString>("message");

    // Every row starts from this date, and refused rows expect it unchanged.
    const double start = EncodeDate(2000, 1, 1);
    const struct { Confirm how; const char* name; } ways[] = {
        {Confirm::Enter, "Enter"}, {Confirm::Tab, "Tab"},
        {Confirm::FocusClick, "click elsewhere"}, {Confirm::Calendar, "calendar closed"},
    };
    // Each of the seven cases is repeated for all four ways of confirming, giving 28 rows named
    // like "Tab, empty".
    for (const auto& way : ways) {
        auto row = [&](const char* what, const char* typed, const char* shown, double date,
                       const QString& message = QString()) {
            QTest::addRow("%s, %s", way.name, what) << int(way.how) << QString::fromUtf8(typed)
                                                   << QString::fromUtf8(shown) << date << message;
        };
        row("full date", "5.3.2019", "05.03.2019", EncodeDate(2019, 3, 5));
        // The two-digit year 19 is expected to become 2019.
        row("two-digit year", "5.3.19", "05.03.2019", EncodeDate(2019, 3, 5));
        row("blanks around", " 24.12.2018 ", "24.12.2018", EncodeDate(2018, 12, 24));
        row("empty", "", "", 0.0);
        // Text of blanks only counts as empty and yields date 0.
        row("blanks only", "   ", "", 0.0);
        row("no such day", "32.13.2019", "32.13.2019", start, QStringLiteral("'32.13.2019' ist kein gültiges Datum."));
        row("a word", "heute", "heute", start, QStringLiteral("'heute' ist kein gültiges Datum."));
    }
}

void tst_DateEdit::confirmedText()
{
    QFETCH(int, confirm);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, date);
    QFETCH(QString, message);

    CapturingServices services;
    Window w;
    w.edit->SetDate(EncodeDate(2000, 1, 1));
    int changes = 0;
    w.edit->OnChange = [&](QObject* sender) {
        QCOMPARE(sender, w.edit);
        ++changes;
    };
    // Clearing by key and typing marks the text as user input, which is what confirmation
    // validates.
    w.edit->selectAll();
    QTest::keyClick(w.edit, Qt::Key_Delete);
    QTest::keyClicks(w.edit, typed);
    switch (Confirm(confirm)) {
    case Confirm::Enter:
        QTest::keyClick(w.edit, Qt::Key_Return);
        break;
    case Confirm::Tab:
        QTest::keyClick(w.edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.other);
        break;
    case Confirm::FocusClick:
        // The focus is set with the mouse reason so the edit loses focus as it would on a real
        // click.
        QTest::mouseClick(w.other, Qt::LeftButton);
        w.other->setFocus(Qt::MouseFocusReason);
        break;
    case Confirm::Calendar:
        // F4 opens the calendar; Escape closes it without a choice, which still confirms the typed
        // text.
        QTest::keyClick(w.edit, Qt::Key_F4);
        QVERIFY(w.edit->DroppedDown());
        QTest::keyClick(calendarView(w.edit), Qt::Key_Escape);
        QVERIFY(!w.edit->DroppedDown());
        break;
    }
    QCOMPARE(w.edit->text(), shown);
    QCOMPARE(w.edit->Date(), date);
    if (message.isEmpty()) {
        QVERIFY(services.messages.isEmpty());
        // OnChange is expected only when the date differs from the start; the empty rows give 0,
        // so they count one change.
        QCOMPARE(changes, date == EncodeDate(2000, 1, 1) ? 0 : 1);
    } else {
        QCOMPARE(services.messages.size(), 1);
        QCOMPARE(services.messages.at(0).text, message);
        QCOMPARE(services.messages.at(0).type, MsgDlgType::Error);
        QCOMPARE(changes, 0);
        // The refused text is still the user's, and the next confirmation reports it again.
        QVERIFY(!w.edit->ValidateEdit());
        QCOMPARE(services.messages.size(), 2);
    }
}

void tst_DateEdit::untouchedTextIsNotValidated()
{
    CapturingServices services;
    Window w;
    w.edit->setText(QStringLiteral("kein Datum")); // set by a program, not typed
    // The text was set by code, not typed, so leaving, returning and pressing Enter raise no
    // message.
    QTest::keyClick(w.edit, Qt::Key_Tab);
    QTest::keyClick(w.other, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), w.edit);
    QTest::keyClick(w.edit, Qt::Key_Return);
    QVERIFY(services.messages.isEmpty());
    // Typed, corrected, accepted: the next pass through the edit is quiet.
    QTest::keyClick(w.edit, Qt::Key_End);
    // Appending one character makes the text typed and still invalid, so the Tab gives one
    // message.
    QTest::keyClicks(w.edit, QStringLiteral("!"));
    QTest::keyClick(w.edit, Qt::Key_Tab);
    QCOMPARE(services.messages.size(), 1);
    w.edit->setFocus();
    w.edit->selectAll();
    QTest::keyClicks(w.edit, QStringLiteral("1.2.2003"));
    QTest::keyClick(w.edit, Qt::Key_Tab);
    QTest::keyClick(w.other, Qt::Key_Backtab);
    QTest::keyClick(w.edit, Qt::Key_Tab);
    // After a valid date is accepted, tabbing through again adds no message.
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(w.edit->Date(), EncodeDate(2003, 2, 1));
}

void tst_DateEdit::enterOnRefusedTextStaysInTheEdit()
{
    CapturingServices services;
    QWidget parent;
    auto* edit = new TcxDateEdit(&parent);
    int returns = 0;
    connect(edit, &QLineEdit::returnPressed, edit, [&] { ++returns; });
    // 31.02.2019 is no real day, so Enter is refused.
    QTest::keyClicks(edit, QStringLiteral("31.02.2019"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    // The refused Enter is consumed by the edit: it is accepted and returnPressed is not emitted.
    QVERIFY(enter.isAccepted());
    QCOMPARE(returns, 0);
    QCOMPARE(services.messages.size(), 1);

    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("28.02.2019"));
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &again);
    // Once corrected, the same Enter is passed on and emits returnPressed once.
    QCOMPARE(returns, 1);
    QCOMPARE(edit->Date(), EncodeDate(2019, 2, 28));
}

void tst_DateEdit::calendarTakesTheDay()
{
    CapturingServices services;
    Window w;
    w.edit->SetDate(EncodeDate(2019, 6, 7));
    int changes = 0;
    w.edit->OnChange = [&](QObject*) { ++changes; };

    // The button opens the calendar on the edit's date; Enter takes the selected day.
    QTest::mouseClick(w.edit->DropDownButton(), Qt::LeftButton);
    QVERIFY(w.edit->DroppedDown());
    // The calendar opens with the edit's date selected.
    QCOMPARE(w.edit->Calendar()->selectedDate(), QDate(2019, 6, 7));
    // Right moves to 8 June and Return takes it, closing the calendar with one OnChange.
    QTest::keyClick(calendarView(w.edit), Qt::Key_Right);
    QTest::keyClick(calendarView(w.edit), Qt::Key_Return);
    QVERIFY(!w.edit->DroppedDown());
    QCOMPARE(w.edit->text(), QStringLiteral("08.06.2019"));
    QCOMPARE(w.edit->Date(), EncodeDate(2019, 6, 8));
    QCOMPARE(changes, 1);

    // Alt+Down opens it on a typed, not yet confirmed date.
    w.edit->selectAll();
    QTest::keyClicks(w.edit, QStringLiteral("1.3.2020"));
    QTest::keyClick(w.edit, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(w.edit->DroppedDown());
    QCOMPARE(w.edit->Calendar()->selectedDate(), QDate(2020, 3, 1));
    // Down moves one week, from 1 March to 8 March 2020, and clicking that cell takes it.
    QTest::keyClick(calendarView(w.edit), Qt::Key_Down);
    const QRect day = calendarView(w.edit)->visualRect(calendarView(w.edit)->currentIndex());
    QTest::mouseClick(calendarView(w.edit)->viewport(), Qt::LeftButton, {}, day.center());
    QVERIFY(!w.edit->DroppedDown());
    QCOMPARE(w.edit->Date(), EncodeDate(2020, 3, 8));
    QCOMPARE(changes, 2);
    QVERIFY(services.messages.isEmpty());
}

void tst_DateEdit::calendarClosedWithoutChoice()
{
    CapturingServices services;
    Window w;
    w.edit->SetDate(EncodeDate(2019, 6, 7));
    QTest::keyClick(w.edit, Qt::Key_F4);
    QTest::keyClick(calendarView(w.edit), Qt::Key_Right);
    // Escape discards the day moved to, so date and text stay as they were.
    QTest::keyClick(calendarView(w.edit), Qt::Key_Escape);
    QVERIFY(!w.edit->DroppedDown());
    QCOMPARE(w.edit->Date(), EncodeDate(2019, 6, 7));
    QCOMPARE(w.edit->text(), QStringLiteral("07.06.2019"));

    // A text that is no date opens the calendar on today.
    w.edit->SetDate(0);
    QTest::keyClicks(w.edit, QStringLiteral("abc"));
    w.edit->DropDown();
    QCOMPARE(w.edit->Calendar()->selectedDate(), QDate::currentDate());
    w.edit->CloseUp();
    // Closing the calendar confirms "abc", which gives one error message and leaves the text as
    // typed.
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(w.edit->text(), QStringLiteral("abc"));
}

void tst_DateEdit::hookMayReplaceOrRaise()
{
    CapturingServices services;
    Window w(new XDateEdit);
    QTest::keyClicks(w.edit, QStringLiteral("x"));
    QTest::keyClick(w.edit, Qt::Key_Return);
    // The hook's replacement is shown and parsed as the date.
    QCOMPARE(w.edit->text(), QStringLiteral("01.01.2020"));
    QCOMPARE(w.edit->Date(), EncodeDate(2020, 1, 1));

    w.edit->selectAll();
    QTest::keyClicks(w.edit, QStringLiteral("boom"));
    QTest::keyClick(w.edit, Qt::Key_Tab);
    // The exception raised in the hook becomes a single message with its text; the text stays and
    // the date keeps its last valid value.
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages.at(0).text, QStringLiteral("Geplatzt."));
    QCOMPARE(w.edit->text(), QStringLiteral("boom"));
    QCOMPARE(w.edit->Date(), EncodeDate(2020, 1, 1));
}

void tst_DateEdit::anyTextIsSafe_data()
{
    // None of these strings is a valid date.
    QTest::addColumn<QString>("text");
    QTest::newRow("NUL") << QString(QChar(0)) + QStringLiteral("1.1.2000");
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800));
    QTest::newRow("lone low surrogate") << QStringLiteral("1.1.") + QChar(0xDC00);
    QTest::newRow("separators only") << QStringLiteral("...");
    QTest::newRow("huge year") << QStringLiteral("1.1.99999999999999999999");
    QTest::newRow("negative") << QStringLiteral("-1.-1.-1");
    QTest::newRow("long") << QString(100000, QLatin1Char('9'));
    QTest::newRow("line break") << QStringLiteral("1.1.\n2000");
}

void tst_DateEdit::anyTextIsSafe()
{
    QFETCH(QString, text);
    CapturingServices services;
    TcxDateEdit edit;
    edit.SetDate(EncodeDate(2000, 1, 1));
    edit.setText(text);
    // Marks the text as user input, since text set only by code is not validated.
    edit.setModified(true);
    QVERIFY(!edit.ValidateEdit());
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(edit.Date(), EncodeDate(2000, 1, 1));
    // Opening and closing the calendar on such text must not fail; any further message is not
    // checked.
    edit.DropDown();
    edit.CloseUp();
}

void tst_DateEdit::registryOfEditKinds()
{
    TcxDateEditProperties properties;
    // The properties name the edit class, and the edit names the properties class and holds an
    // instance of exactly that class.
    QCOMPARE(properties.GetContainerClass(), &TcxDateEdit::staticMetaObject);
    TcxDateEdit edit;
    QCOMPARE(edit.GetPropertiesClass(), &TcxDateEditProperties::staticMetaObject);
    QCOMPARE(edit.Properties()->metaObject(), &TcxDateEditProperties::staticMetaObject);
    // Both are created by class, as a registry of edit kinds does.
    std::unique_ptr<QObject> made(TcxDateEditProperties::staticMetaObject.newInstance());
    QVERIFY(qobject_cast<TcxDateEditProperties*>(made.get()));
    // newInstance needs a Q_INVOKABLE constructor that matches the QWidget* argument; without one
    // it returns null and the cast check fails.
    std::unique_ptr<QObject> madeEdit(TcxDateEdit::staticMetaObject.newInstance(Q_ARG(QWidget*, nullptr)));
    QVERIFY(qobject_cast<TcxDateEdit*>(madeEdit.get()));
}

// Uses a full application main, since the tests show widgets.
QTEST_MAIN(tst_DateEdit)
#include "tst_DateEdit.moc"
