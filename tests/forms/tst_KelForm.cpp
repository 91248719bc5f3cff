/*
 * Tests how TKelForm handles keys and lifecycle events: Enter moving the focus along the tab
 * order, pressing a focused button or the default button, the OnTestReturn veto, multi-line edits
 * that keep Enter, the class list behind ReturnAllowed, when OnAfterCreate and OnFirstActivate
 * fire, MainFormSize, and an exception from a handler shown as an error box. KelForm::Initialize
 * and Finalize bracket the whole run. init gives each test a fresh EntryForm that is shown and
 * active. cleanup deletes it and clears the main form, so no test sees the form or main form of an
 * earlier one. CapturingServices collects the message boxes, and the error test reads them from
 * its messages list.
 */
#include "CapturingServices.h"
#include "forms/KelForm.h"
#include "platform/Exception.h"
#include "platform/forms/Application.h"
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace platform;

// Three edits, a check box, a multi-line edit, a plain push button and the
// default button, in this tab order.
class EntryForm : public TKelForm {
    Q_OBJECT
public:
    EntryForm()
    {
        auto* layout = new QVBoxLayout(this);
        // Adding the widgets in this order gives the tab order ed1, ed2, ed3, check, memo, other,
        // ok, which the expected focus targets in enterMovesFocus_data rely on.
        for (QWidget* w : std::initializer_list<QWidget*>{ed1, ed2, ed3, check, memo, other, ok})
            layout->addWidget(w);
        // As the default button, ok is what Enter clicks when it is not turned into a focus move,
        // as with ActivReturn off or a vetoed press.
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { ++okClicks; });
        connect(other, &QPushButton::clicked, this, [this] { ++otherClicks; });
    }
    // The widgets are created without a parent; the layout reparents them to the form, so deleting
    // the form in cleanup deletes them too.
    QLineEdit* ed1 = new QLineEdit;
    QLineEdit* ed2 = new QLineEdit;
    QLineEdit* ed3 = new QLineEdit;
    QCheckBox* check = new QCheckBox(QStringLiteral("x"));
    QPlainTextEdit* memo = new QPlainTextEdit;
    QPushButton* other = new QPushButton(QStringLiteral("Anzeigen"));
    QPushButton* ok = new QPushButton(QStringLiteral("OK"));
    // The click counters show whether an Enter press clicked a button instead of, or as well as,
    // moving the focus.
    int okClicks = 0;
    int otherClicks = 0;
};

class tst_KelForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Must run before any test, because ReturnAllowed and the Enter handling rely on the class
    // list it sets up.
    void initTestCase() { KelForm::Initialize(); }
    void cleanupTestCase() { KelForm::Finalize(); }
    void init();
    void cleanup();
    void enterMovesFocus_data();
    void enterMovesFocus();
    void enterOnButtonPressesIt();
    void activReturnOffPressesDefaultButton();
    void testReturnVetoesOneKeyPress();
    void multiLineEditKeepsEnter_data();
    void multiLineEditKeepsEnter();
    void enterShowsFocusFrame();
    void returnAllowed();
    void afterCreateOnceFromEventLoop();
    void firstActivateOnce();
    void mainFormSizeOnSmallDesktop();
    void mainFormIgnoresMainFormSize();
    void errorInHandlerIsShown();

private:
    QWidget* byName(const QString& name);
    // A fresh EntryForm per test, made in init and deleted in cleanup.
    EntryForm* form = nullptr;
};

void tst_KelForm::init()
{
    form = new EntryForm;
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

void tst_KelForm::cleanup()
{
    delete form;
    form = nullptr;
    // Without this, a main form left by one test would change how MainFormSize behaves in the
    // next.
    setMainForm(nullptr);
}

QWidget* tst_KelForm::byName(const QString& name)
{
    // Only the names used in enterMovesFocus_data are listed; any other name returns nullptr from
    // QHash::value.
    const QHash<QString, QWidget*> widgets{{QStringLiteral("ed1"), form->ed1}, {QStringLiteral("ed2"), form->ed2},
                                           {QStringLiteral("ed3"), form->ed3}, {QStringLiteral("check"), form->check},
                                           {QStringLiteral("memo"), form->memo}};
    return widgets.value(name);
}

// Shift+Enter steps back: from ed2 it reaches ed1. Ctrl+Enter and Alt+Enter leave the focus where
// it is. On the check box, Enter moves to memo without ticking it.
void tst_KelForm::enterMovesFocus_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Enter") << "ed1" << int(Qt::Key_Return) << int(Qt::NoModifier) << "ed2";
    QTest::newRow("keypad Enter") << "ed2" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "ed3";
    QTest::newRow("Shift+Enter") << "ed2" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "ed1";
    QTest::newRow("Ctrl+Enter") << "ed2" << int(Qt::Key_Return) << int(Qt::ControlModifier) << "ed2";
    QTest::newRow("Alt+Enter") << "ed2" << int(Qt::Key_Return) << int(Qt::AltModifier) << "ed2";
    QTest::newRow("check box is no button") << "check" << int(Qt::Key_Return) << int(Qt::NoModifier) << "memo";
    QTest::newRow("into the multi-line edit") << "ed3" << int(Qt::Key_Return) << int(Qt::NoModifier) << "check";
}

void tst_KelForm::enterMovesFocus()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    QWidget* from = byName(start);
    from->setFocus();
    // Each row also checks that ok was not clicked and the check box stayed unticked, so Enter
    // only moved the focus.
    QTest::keyClick(from, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(form->focusWidget(), byName(expected));
    QCOMPARE(form->okClicks, 0);
    QVERIFY(!form->check->isChecked());
}

void tst_KelForm::enterOnButtonPressesIt()
{
    form->other->setFocus();
    // On a push button Enter clicks that button instead of moving the focus or clicking the
    // default button.
    QTest::keyClick(form->other, Qt::Key_Return);
    QCOMPARE(form->otherClicks, 1);
    QCOMPARE(form->okClicks, 0);
    QCOMPARE(form->focusWidget(), form->other);
}

void tst_KelForm::activReturnOffPressesDefaultButton()
{
    // With ActivReturn off, Enter is no longer a focus move; the default button takes it and the
    // focus stays in ed1.
    form->ActivReturn = false;
    form->ed1->setFocus();
    QTest::keyClick(form->ed1, Qt::Key_Return);
    QCOMPARE(form->okClicks, 1);
    QCOMPARE(form->focusWidget(), form->ed1);

    // Without a default button Enter does nothing at all.
    form->ok->setDefault(false);
    QTest::keyClick(form->ed1, Qt::Key_Return);
    QCOMPARE(form->okClicks, 1);
    QCOMPARE(form->focusWidget(), form->ed1);
}

void tst_KelForm::testReturnVetoesOneKeyPress()
{
    QList<QObject*> senders;
    // The handler is called with the form as sender, not the focused edit. Only the first call
    // sets replaceReturn to false, so the first press clicks ok and the second moves to ed2.
    form->OnTestReturn = [&](QObject* sender, bool& replaceReturn) {
        senders << sender;
        if (senders.size() == 1)
            replaceReturn = false;
    };
    form->ed1->setFocus();
    QTest::keyClick(form->ed1, Qt::Key_Return);
    QCOMPARE(form->focusWidget(), form->ed1);
    QCOMPARE(form->okClicks, 1);   // Enter kept its meaning for this press

    QTest::keyClick(form->ed1, Qt::Key_Return);
    QCOMPARE(form->focusWidget(), form->ed2);
    QCOMPARE(form->okClicks, 1);
    QCOMPARE(senders, (QList<QObject*>{form, form}));

    // Not asked on a button, where Enter stays Enter anyway.
    form->other->setFocus();
    // Focused buttons are rejected by ReturnAllowed, so OnTestReturn is not called and the sender
    // count stays at two.
    QTest::keyClick(form->other, Qt::Key_Return);
    QCOMPARE(senders.size(), 2);
}

void tst_KelForm::multiLineEditKeepsEnter_data()
{
    QTest::addColumn<bool>("richText");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("QPlainTextEdit") << false << false;
    QTest::newRow("QTextEdit") << true << false;
    // A read-only edit does nothing with Enter, and the focus stays.
    QTest::newRow("read-only QPlainTextEdit") << false << true;
    QTest::newRow("read-only QTextEdit") << true << true;
}

void tst_KelForm::multiLineEditKeepsEnter()
{
    QFETCH(bool, richText);
    QFETCH(bool, readOnly);
    QWidget* edit = form->memo;
    if (richText) {
        // The QTextEdit is a child of the form and goes with it in cleanup.
        edit = new QTextEdit(form);
        form->layout()->addWidget(edit);
        edit->show();
    }
    const auto text = [&] { return richText ? static_cast<QTextEdit*>(edit)->toPlainText() : form->memo->toPlainText(); };
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("a"));
    if (readOnly)
        edit->setProperty("readOnly", true);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("b"));
    QCOMPARE(form->focusWidget(), edit);
    QCOMPARE(text(), readOnly ? QStringLiteral("a") : QStringLiteral("a\nb"));
    QCOMPARE(form->okClicks, 0);
}

// After Enter has moved the focus to a button, the button shows it with the
// focus frame, as after Tab.
void tst_KelForm::enterShowsFocusFrame()
{
    // Puts other straight after ed3, so one Enter takes the focus to a button.
    QWidget::setTabOrder(form->ed3, form->other);
    form->ed3->setFocus();
    QStyleOptionButton before;
    before.initFrom(form->other);
    // Before the Enter press the button has no keyboard focus change flag; afterwards it has both
    // the focus and that flag.
    QVERIFY(!(before.state & QStyle::State_KeyboardFocusChange));
    QTest::keyClick(form->ed3, Qt::Key_Return);
    QCOMPARE(form->focusWidget(), form->other);
    QStyleOptionButton after;
    after.initFrom(form->other);
    QVERIFY(after.state & QStyle::State_HasFocus);
    QVERIFY(after.state & QStyle::State_KeyboardFocusChange);
}

void tst_KelForm::returnAllowed()
{
    QLineEdit edit;
    QPushButton button;
    QCommandLinkButton link;
    QCheckBox check;
    // A null widget, a line edit and a check box allow Enter; QPushButton does not, nor does its
    // subclass QCommandLinkButton.
    QVERIFY(TKelForm::ReturnAllowed(nullptr));
    QVERIFY(TKelForm::ReturnAllowed(&edit));
    QVERIFY(TKelForm::ReturnAllowed(&check));
    QVERIFY(!TKelForm::ReturnAllowed(&button));
    QVERIFY(!TKelForm::ReturnAllowed(&link));   // descendants count

    // Once QCheckBox is registered, check boxes reject Enter too. Finalize clears the list, so
    // even buttons allow Enter, and Initialize brings the defaults back.
    TKelForm::RegisterReturnExceptions({&QCheckBox::staticMetaObject, &QPushButton::staticMetaObject});
    QVERIFY(!TKelForm::ReturnAllowed(&check));
    KelForm::Finalize();
    QVERIFY(TKelForm::ReturnAllowed(&button));
    KelForm::Initialize();
    QVERIFY(TKelForm::ReturnAllowed(&check));
    QVERIFY(!TKelForm::ReturnAllowed(&button));
}

void tst_KelForm::afterCreateOnceFromEventLoop()
{
    QStringList order;
    TKelForm created;
    created.OnAfterCreate = [&](QObject* sender) {
        QCOMPARE(sender, &created);
        order << QStringLiteral("after create");
    };
    // Queued after the form's own event, yet handled before the window loads.
    QMetaObject::invokeMethod(this, [&] { order << QStringLiteral("queued"); }, Qt::QueuedConnection);
    created.show();
    QVERIFY(order.isEmpty());
    QTRY_COMPARE(order, (QStringList{QStringLiteral("queued"), QStringLiteral("after create")}));
    QTest::qWait(20);
    QCOMPARE(order.size(), 2);
}

void tst_KelForm::firstActivateOnce()
{
    TKelForm first;
    int firstActivations = 0;
    int activations = 0;
    first.OnFirstActivate = [&](QObject* sender) {
        QCOMPARE(sender, &first);
        ++firstActivations;
    };
    first.OnActivate = [&](QObject*) { ++activations; };
    first.show();
    QVERIFY(QTest::qWaitForWindowActive(&first));
    QCOMPARE(firstActivations, 1);

    // Switching to form and back activates first again: OnActivate has then fired twice, but
    // OnFirstActivate still only once.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    first.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&first));
    QCOMPARE(firstActivations, 1);
    QCOMPARE(activations, 2);
}

// The offscreen desktop is 800 pixels wide.
void tst_KelForm::mainFormSizeOnSmallDesktop()
{
    QCOMPARE(form->screen()->virtualSize().width(), 800);
    TKelForm secondary;
    secondary.MainFormSize = true;
    secondary.show();
    // Without a main form, MainFormSize leaves the window in its normal state.
    QCOMPARE(secondary.WindowState(), wsNormal);   // no main form yet

    form->setGeometry(30, 40, 500, 300);
    setMainForm(form);
    TKelForm later;
    later.MainFormSize = true;
    later.setGeometry(10, 10, 200, 100);
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    // With a main form set, the 200 by 100 form opens maximized and fills the screen's available
    // geometry.
    QCOMPARE(later.WindowState(), wsMaximized);
    QTRY_COMPARE(later.frameGeometry(), later.screen()->availableGeometry());
}

void tst_KelForm::mainFormIgnoresMainFormSize()
{
    TKelForm main;
    main.MainFormSize = true;
    main.setGeometry(30, 40, 500, 300);
    setMainForm(&main);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The main form itself keeps its state and its 30, 40, 500, 300 geometry even with
    // MainFormSize set.
    QCOMPARE(main.WindowState(), wsNormal);
    QCOMPARE(main.geometry(), QRect(30, 40, 500, 300));
}

void tst_KelForm::errorInHandlerIsShown()
{
    CapturingServices services;
    int calls = 0;
    TKelForm failing;
    // The exception is thrown from OnAfterCreate, which runs from the event loop; it becomes
    // exactly one error box whose text keeps the carriage returns unchanged.
    failing.OnAfterCreate = [&](QObject*) {
        ++calls;
        throw EFileError(QStringLiteral("Datei\rx.ini\rnicht schreibbar"));
    };
    QTRY_COMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages.first().type, MsgDlgType::Error);
    QCOMPARE(services.messages.first().text, QStringLiteral("Datei\rx.ini\rnicht schreibbar"));
    QCOMPARE(calls, 1);

    // The window goes on working after the box.
    form->ed1->setFocus();
    // Enter still moves the focus from ed1 to ed2, so the form's key handling survived the
    // exception.
    QTest::keyClick(form->ed1, Qt::Key_Return);
    QCOMPARE(form->focusWidget(), form->ed2);
}

int main(int argc, char* argv[])
{
    // The application object has to exist before the test object and any form are created.
    TApplication app(argc, argv);
    tst_KelForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_KelForm.moc"
