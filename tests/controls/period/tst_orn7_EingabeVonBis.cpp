/*
 * Qt Test suite for the period dialog returned by GetEingabeVonBis, checking its layout, keyboard
 * handling, closing check, cancelling, single instance and placement at the pointer. Most tests
 * hand whenShown a callback that drives the dialog while it is open and records what it sees. They
 * then call Execute with the caller's dates and check the result, the dates and the captured
 * messages afterwards. German format settings are held for the whole run in m_format. cleanup
 * calls Finalize after every test, which destroys the dialog, so each test starts with a new one.
 */
#include "controls/period/orn7_EingabeVonBis.h"

#include "CapturingServices.h"
#include "DialogSteps.h"
#include "forms/KelForm.h"
#include "platform/FormatSettings.h"
#include "platform/forms/Action.h"
#include "platform/forms/Components.h"
#include "platform/forms/DateEdit.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <optional>
#include <utility>

using namespace platform;

namespace {

// Takes day, month and year in the order German dates are written and reorders them for QDate;
// at(1, 6, 2019) is 1 June 2019.
TDateTime at(int day, int month, int year)
{
    return FromQDate(QDate(year, month, day));
}

QString text(TDateTime d)
{
    // A zero TDateTime becomes an empty string, so an untouched zero date compares equal to
    // QString(); any other date is written as dd.MM.yyyy, such as 01.06.2019.
    return d == 0 ? QString() : ToQDate(d).toString(QStringLiteral("dd.MM.yyyy"));
}

// Keeps only the text of each captured message, in capture order, so a test can count and search
// them as one list.
QStringList messageTexts(const CapturingServices& services)
{
    QStringList texts;
    for (const MessageRequest& m : services.messages)
        texts.append(m.text);
    return texts;
}

} // namespace

class tst_orn7_EingabeVonBis : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void design();
    void confirmWithF2();
    void keyboardOnly();
    void closingCheck_data();
    void closingCheck();
    void cancelAlwaysCloses_data();
    void cancelAlwaysCloses();
    void oneInstance();
    void placedAtPointer_data();
    void placedAtPointer();

private:
    // Emplaced in initTestCase and reset in cleanupTestCase, so the settings scope covers exactly
    // the test functions and not the object's whole lifetime.
    std::optional<ScopedFormatSettings> m_format;
};

void tst_orn7_EingabeVonBis::initTestCase()
{
    // The typed and compared texts in every test use the dd.MM.yyyy form, which relies on these
    // German settings.
    m_format.emplace(FormatSettings::german());
    KelForm::Initialize();
}

void tst_orn7_EingabeVonBis::cleanup()
{
    // oneInstance shows that Finalize destroys the dialog, so no state such as typed text or focus
    // carries over into the next test.
    orn7_EingabeVonBis::Finalize();
}

void tst_orn7_EingabeVonBis::cleanupTestCase()
{
    KelForm::Finalize();
    m_format.reset();
}

void tst_orn7_EingabeVonBis::design()
{
    // The first checks run on the dialog as created, before it is ever shown.
    Torn7EingabeVonBis& d = *GetEingabeVonBis();
    QVERIFY(qobject_cast<TKelForm*>(&d));
    QCOMPARE(d.objectName(), QStringLiteral("orn7EingabeVonBis"));
    QCOMPARE(Owner(&d), qApp);
    QCOMPARE(d.size(), QSize(304, 106));
    QCOMPARE(d.font().pixelSize(), 11);
    QCOMPARE(d.Label1->text(), QStringLiteral("von"));
    QCOMPARE(d.Label2->text(), QStringLiteral("bis"));
    QCOMPARE(d.Label1->pos(), QPoint(12, 16));
    QCOMPARE(d.Label2->pos(), QPoint(12, 44));
    QCOMPARE(d.ed_Von->geometry().topLeft(), QPoint(72, 12));
    QCOMPARE(d.ed_Bis->geometry().topLeft(), QPoint(72, 44));
    QCOMPARE(d.ed_Von->width(), 88);
    QCOMPARE(d.pa_button->geometry(), QRect(0, 76, 304, 30));
    QCOMPARE(d.pa_ButtonRight->geometry(), QRect(136, 0, 168, 30));
    QCOMPARE(d.bb_OK->geometry(), QRect(4, 4, 75, 25));
    QCOMPARE(d.bb_Cancel->geometry(), QRect(88, 4, 75, 25));
    QCOMPARE(d.bb_OK->text(), QStringLiteral("Speichern"));
    QCOMPARE(d.bb_Cancel->text(), QStringLiteral("Abbruch"));
    QCOMPARE(d.ax_OK->ShortCut(), QKeySequence(Qt::Key_F2));
    // Each named part must exist as a child and be owned by the dialog itself, even where it sits
    // inside a panel.
    for (const char* name : {"Label1", "Label2", "ed_Von", "ed_Bis", "pa_button", "pa_ButtonRight", "bb_OK",
                             "bb_Cancel", "ax_OK", "ax_Cancel"}) {
        QObject* c = d.findChild<QObject*>(QString::fromLatin1(name));
        QVERIFY2(c && Owner(c) == &d, name);
    }

    // Shown: caption, focus on "von", and Tab runs von, bis, Speichern, Abbruch.
    QStringList focusChain;
    QString caption;
    // Five Tab presses from the first focus record the four controls and then wrap back to ed_Von,
    // which proves that the chain is closed.
    whenShown([&](Torn7EingabeVonBis& dialog) {
        caption = dialog.windowTitle();
        for (int i = 0; i < 5; ++i) {
            focusChain.append(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString());
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        }
        // Cancelling through the action ends the modal run, so Execute returns and the recorded
        // values can be checked.
        dialog.ax_Cancel->Execute();
    });
    TDateTime von = 0, bis = 0;
    QVERIFY(!d.Execute(von, bis));
    QCOMPARE(caption, QStringLiteral("Zeitraum festlegen"));
    QCOMPARE(focusChain, (QStringList{QStringLiteral("ed_Von"), QStringLiteral("ed_Bis"), QStringLiteral("bb_OK"),
                                      QStringLiteral("bb_Cancel"), QStringLiteral("ed_Von")}));
}

void tst_orn7_EingabeVonBis::confirmWithF2()
{
    CapturingServices services;
    // The caller's dates, which the dialog must show in its fields when it opens.
    TDateTime von = at(1, 1, 2019), bis = at(31, 1, 2019);
    QString shownVon, shownBis;
    whenShown([&](Torn7EingabeVonBis& d) {
        shownVon = d.ed_Von->text();
        shownBis = d.ed_Bis->text();
        type(d.ed_Von, QStringLiteral("01.06.2019"));
        type(d.ed_Bis, QStringLiteral("30.06.2019"));
        // Still typing in "bis": F2 takes the typed date.
        pressF2(d);
    });
    // Confirming makes Execute return true and write the typed dates back into von and bis.
    QVERIFY(GetEingabeVonBis()->Execute(von, bis));
    QCOMPARE(shownVon, QStringLiteral("01.01.2019"));
    QCOMPARE(shownBis, QStringLiteral("31.01.2019"));
    QCOMPARE(text(von), QStringLiteral("01.06.2019"));
    QCOMPARE(text(bis), QStringLiteral("30.06.2019"));
    QVERIFY(!GetEingabeVonBis()->isVisible());
    QVERIFY(services.messages.isEmpty());
}

// Enter moves on from the dates and presses the focused button.
void tst_orn7_EingabeVonBis::keyboardOnly()
{
    CapturingServices services;
    TDateTime von = 0, bis = 0;
    whenShown([&](Torn7EingabeVonBis& d) {
        QTest::keyClicks(d.focusWidget(), QStringLiteral("02.03.2020"));
        // Return in a date field moves the focus on to the next control instead of confirming the
        // dialog.
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);
        QCOMPARE(d.focusWidget(), d.ed_Bis);
        QTest::keyClicks(d.focusWidget(), QStringLiteral("15.03.2020"));
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);
        QCOMPARE(d.focusWidget(), d.bb_OK);
        // Return on the focused Speichern button presses it and confirms with both typed dates.
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    });
    QVERIFY(GetEingabeVonBis()->Execute(von, bis));
    QCOMPARE(text(von), QStringLiteral("02.03.2020"));
    QCOMPARE(text(bis), QStringLiteral("15.03.2020"));
    QVERIFY(services.messages.isEmpty());
}

void tst_orn7_EingabeVonBis::closingCheck_data()
{
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("bis");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    const QString ungueltig = QStringLiteral("Es muss ein gültiger Zeitraum eingegeben werden.");
    const QString fehlt = QStringLiteral("Es muss ein Wert eingegeben werden.");
    // Equal dates are refused like reversed ones, so bis must lie strictly after von; in every one
    // of these rows the focus goes to ed_Bis.
    QTest::newRow("equal dates") << "15.06.2019" << "15.06.2019" << ungueltig << "ed_Bis";
    QTest::newRow("last before first") << "15.06.2019" << "14.06.2019" << ungueltig << "ed_Bis";
    QTest::newRow("no last date") << "15.06.2019" << "" << ungueltig << "ed_Bis";
    // When von is empty the "value missing" message wins and the focus goes to ed_Von, even if bis
    // is empty too.
    QTest::newRow("no first date") << "" << "30.06.2019" << fehlt << "ed_Von";
    QTest::newRow("no dates") << "" << "" << fehlt << "ed_Von";
    // For an impossible date the expected fragment is the typed text in single quotes, so the
    // report must quote the user's input.
    QTest::newRow("a last date that is none") << "01.06.2019" << "32.13.2019" << "'32.13.2019'" << "ed_Bis";
}

// The dialog stays open with what was typed and reports once; the user can
// then correct the dates and confirm.
void tst_orn7_EingabeVonBis::closingCheck()
{
    QFETCH(QString, von);
    QFETCH(QString, bis);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    CapturingServices services;
    TDateTime callerVon = at(1, 1, 2019), callerBis = at(31, 1, 2019);
    QStringList seen;
    QString focusAfter, vonAfter, bisAfter;
    bool stillOpen = false;
    // Looked at once the dialog, kept open, waits for the user again.
    bool looked = false;
    // std::exchange returns the old flag, so only the first message schedules the follow-up; a
    // second message would leave the dialog waiting and fail the counts below.
    services.onMessage = [&](const MessageRequest&) {
        if (std::exchange(looked, true))
            return;
        // A zero-delay timer runs once the message call has returned and the dialog waits for
        // input again, so its state is read as the user would find it.
        QTimer::singleShot(0, qApp, [&] {
            Torn7EingabeVonBis& d = *GetEingabeVonBis();
            stillOpen = d.isVisible();
            seen = messageTexts(services);
            focusAfter = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            vonAfter = d.ed_Von->text();
            bisAfter = d.ed_Bis->text();
            // The corrected dates are valid, and clicking Speichern then has to close the dialog
            // and make Execute return true.
            type(d.ed_Bis, QStringLiteral("30.06.2019"));
            type(d.ed_Von, QStringLiteral("01.06.2019"));
            QTest::mouseClick(d.bb_OK, Qt::LeftButton);
        });
    };
    whenShown([&](Torn7EingabeVonBis& d) {
        type(d.ed_Von, von);
        type(d.ed_Bis, bis);
        pressF2(d);
    });
    QVERIFY(GetEingabeVonBis()->Execute(callerVon, callerBis));
    QVERIFY(stillOpen);
    // Exactly one message for the wrong input; with the total of one checked below, this also
    // proves the corrected dates raised none.
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen.first().contains(message), qPrintable(seen.first()));
    QCOMPARE(focusAfter, focus);
    QCOMPARE(vonAfter, von);
    QCOMPARE(bisAfter, bis);
    // The caller ends up with the corrected dates and not with the ones it passed in.
    QCOMPARE(text(callerVon), QStringLiteral("01.06.2019"));
    QCOMPARE(text(callerBis), QStringLiteral("30.06.2019"));
    QCOMPARE(services.messages.size(), 1);
}

void tst_orn7_EingabeVonBis::cancelAlwaysCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Abbruch clicked") << QStringLiteral("click");
    QTest::newRow("Abbruch by keys") << QStringLiteral("keys");
    QTest::newRow("close box") << QStringLiteral("close");
}

void tst_orn7_EingabeVonBis::cancelAlwaysCloses()
{
    QFETCH(QString, how);
    CapturingServices services;
    TDateTime von = at(1, 1, 2019), bis = at(31, 1, 2019);
    whenShown([&](Torn7EingabeVonBis& d) {
        // Invalid input (an empty von) is left in place, so each way of cancelling is shown to
        // skip the closing check.
        type(d.ed_Von, QString());
        type(d.ed_Bis, QStringLiteral("01.01.2000"));
        if (how == QLatin1String("click")) {
            QTest::mouseClick(d.bb_Cancel, Qt::LeftButton);
        } else if (how == QLatin1String("keys")) {
            d.bb_Cancel->setFocus();
            // Space activates the focused button, which is the keyboard route to Abbruch.
            QTest::keyClick(d.bb_Cancel, Qt::Key_Space);
        } else {
            // close() stands for the window's close box; it must count as cancelling.
            d.close();
        }
    });
    QVERIFY(!GetEingabeVonBis()->Execute(von, bis));
    QVERIFY(!GetEingabeVonBis()->isVisible());
    // Cancelling leaves the caller's dates exactly as they were passed in.
    QCOMPARE(text(von), QStringLiteral("01.01.2019"));
    QCOMPARE(text(bis), QStringLiteral("31.01.2019"));
    QVERIFY(services.messages.isEmpty());
}

// One dialog for the program: the second call shows the new dates; a
// destroyed dialog is made anew.
void tst_orn7_EingabeVonBis::oneInstance()
{
    Torn7EingabeVonBis* first = GetEingabeVonBis();
    // A repeated call returns the same object instead of making a second dialog.
    QCOMPARE(GetEingabeVonBis(), first);

    TDateTime von = at(1, 2, 2019), bis = at(28, 2, 2019);
    whenShown([](Torn7EingabeVonBis& d) {
        d.bb_OK->setFocus(); // left elsewhere: the next showing starts on "von" again
        d.ax_Cancel->Execute();
    });
    QVERIFY(!GetEingabeVonBis()->Execute(von, bis));
    // The window the user comes back to; the offscreen platform does not
    // hand the focus on by itself when the dialog hides.
    QWidget main;
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    QString shown, focus;
    von = at(3, 3, 2021);
    bis = at(4, 4, 2021);
    whenShown([&](Torn7EingabeVonBis& d) {
        // Both field texts are joined with a bar so that one comparison checks both of them.
        shown = d.ed_Von->text() + QLatin1Char('|') + d.ed_Bis->text();
        focus = d.focusWidget() ? d.focusWidget()->objectName() : QString();
        d.ax_Cancel->Execute();
    });
    QVERIFY(!GetEingabeVonBis()->Execute(von, bis));
    QCOMPARE(GetEingabeVonBis(), first);
    QCOMPARE(shown, QStringLiteral("03.03.2021|04.04.2021"));
    QCOMPARE(focus, QStringLiteral("ed_Von"));

    // A QPointer becomes null once its object is deleted, which lets the test observe each
    // destruction.
    QPointer<Torn7EingabeVonBis> old(first);
    // After a direct delete, GetEingabeVonBis must notice that the instance is gone and build a
    // new one.
    delete first;
    QPointer<Torn7EingabeVonBis> second(GetEingabeVonBis());
    QVERIFY(second);
    QVERIFY(!old);
    // Finalize destroys the instance made after the delete, so second becomes null too.
    orn7_EingabeVonBis::Finalize();
    QVERIFY(!second);
}

void tst_orn7_EingabeVonBis::placedAtPointer_data()
{
    // The pointer's distance from the work area's left or right and top or
    // bottom edge; near the right or bottom edge the dialog ends flush with it.
    QTest::addColumn<int>("dx");
    QTest::addColumn<bool>("fromRight");
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("fromBottom");
    // The pointer sits 100 pixels from the left and 120 from the top, with room enough that the
    // dialog starts exactly at the pointer.
    QTest::newRow("inside") << 100 << false << 120 << false;
    QTest::newRow("near the right edge") << 5 << true << 120 << false;
    QTest::newRow("near the bottom edge") << 100 << false << 5 << true;
    // With both distances zero the pointer is on the last pixel of the area, so the dialog must be
    // moved in on both axes.
    QTest::newRow("in the bottom-right corner") << 0 << true << 0 << true;
}

// The top-left corner at the pointer, moved in only as far as the whole
// dialog needs to stay on the screen.
void tst_orn7_EingabeVonBis::placedAtPointer()
{
    QFETCH(int, dx);
    QFETCH(bool, fromRight);
    QFETCH(int, dy);
    QFETCH(bool, fromBottom);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint pointer(fromRight ? area.right() - dx : area.left() + dx,
                         fromBottom ? area.bottom() - dy : area.top() + dy);
    QCursor::setPos(pointer);
    // Confirms that the platform really moved the pointer; otherwise the placement checks below
    // would test a different position.
    QCOMPARE(QCursor::pos(), pointer);

    QRect frame;
    whenShown([&](Torn7EingabeVonBis& d) {
        frame = d.frameGeometry();
        d.ax_Cancel->Execute();
    });
    TDateTime von = 0, bis = 0;
    QVERIFY(!GetEingabeVonBis()->Execute(von, bis));
    // The whole frame, title bar included, must lie inside the work area.
    QVERIFY(area.contains(frame));
    // QRect::right() is left + width - 1, so a flush right edge means left = right + 1 - width;
    // for an area 0..1023 and a frame 310 wide, left is 714 and the last frame pixel is 1023.
    QCOMPARE(frame.left(), fromRight ? area.right() + 1 - frame.width() : pointer.x());
    QCOMPARE(frame.top(), fromBottom ? area.bottom() + 1 - frame.height() : pointer.y());
}

QTEST_MAIN(tst_orn7_EingabeVonBis)
#include "tst_orn7_EingabeVonBis.moc"
