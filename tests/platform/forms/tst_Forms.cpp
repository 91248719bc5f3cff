/*
 * Tests the forms layer of the platform library under a live TApplication. It covers component
 * ownership through Own, SetOwner, Owner and Components, the Tag property, form placement, outer
 * sizing and docking, modal showing with close queries, actions bound to keys and buttons, how Run
 * ends, and how exceptions that reach the event loop are reported. Tests that need the event loop
 * queue their steps on zero-delay timers before calling ShowModal or Run, because those calls
 * block until the loop ends. Where message boxes matter, a CapturingServices object in scope
 * records the requests that the test then inspects.
 */
#include "CapturingServices.h"
#include "platform/Exception.h"
#include "platform/ProgramEnd.h"
#include "platform/forms/Action.h"
#include "platform/forms/Application.h"
#include "platform/forms/Components.h"
#include "platform/forms/Form.h"
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <stdexcept>

using namespace platform;

// A control that owns its inner part, as the library's composite controls do.
class Composite : public QWidget {
public:
    explicit Composite(QWidget* parent) : QWidget(parent)
    {
        // Registers the inner edit with this control as its owner. The test expects it in
        // Components(composite) and not in the form's list.
        inner = Own(this, new QLineEdit(this), QStringLiteral("inner"));
    }
    // Kept so the test can compare it with what Components and Owner report.
    QLineEdit* inner;
};

// QTest runs these slots in declaration order. Each _data slot supplies rows to the slot of the
// same name without the suffix.
class tst_Forms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void componentsInCreationOrder();
    void componentsChangeOwner();
    void parentlessComponentGoesWithOwner();
    void tag();
    void desktopCenter();
    void dock_data();
    void dock();
    void outerSize_data();
    void outerSize();
    void placedFormIsNotCentred();
    void qtSpeaksGerman();
    void showModalEndsWithResult();
    void showModalAsksCloseQuery();
    void closeQueryKeepsFormOpen();
    void actionExecutesWhenEnabled();
    void buttonFollowsAction();
    void runEndsWhenMainFormCloses();
    void terminateEndsLoopWithCode();
    void programEndReachingLoopEndsIt();
    void exceptionReachingLoopIsShown_data();
    void exceptionReachingLoopIsShown();
};

// QTest calls this after every test function. Clearing the main form keeps a stack form from an
// earlier Run test from staying registered after it is destroyed.
void tst_Forms::cleanup()
{
    setMainForm(nullptr);
}

void tst_Forms::componentsInCreationOrder()
{
    TForm form;
    auto* panel = new QWidget(&form);
    // The Qt parent of second is panel, yet Own makes the form its owner, so owner and Qt parent
    // are tracked separately.
    auto* second = Own(&form, new QLineEdit(panel), QStringLiteral("ed_B"));
    auto* composite = Own(&form, new Composite(&form), QStringLiteral("comp"));
    auto* first = new QLineEdit(&form);
    // A QObject with no Qt parent can be owned as well.
    auto* store = Own(&form, new QObject, QStringLiteral("par"));
    Own(&form, first, QStringLiteral("ed_A"));   // given later, so listed later

    // Ownership does not nest into the form: the inner edit shows up only in composite's list.
    QCOMPARE(Components(&form), (QList<QObject*>{second, composite, store, first}));
    QCOMPARE(Components(composite), (QList<QObject*>{composite->inner}));
    QCOMPARE(Owner(composite->inner), composite);
    QCOMPARE(Owner(second), &form);
    QCOMPARE(second->objectName(), QStringLiteral("ed_B"));

    // Deleting a component is expected to drop it from its owner's list and keep the rest in their
    // order.
    delete composite;
    QCOMPARE(Components(&form), (QList<QObject*>{second, store, first}));
    // panel was never given to Own, so it has no owner and owns nothing, even though it is the Qt
    // parent of second.
    QCOMPARE(Owner(panel), nullptr);
    QVERIFY(Components(panel).isEmpty());
}

void tst_Forms::componentsChangeOwner()
{
    TForm a, b;
    auto* edit = Own(&a, new QLineEdit(&a));
    // Moving a component takes it out of the old owner's list and puts it into the new one.
    SetOwner(edit, &b);
    QVERIFY(Components(&a).isEmpty());
    QCOMPARE(Components(&b), (QList<QObject*>{edit}));
    // A null owner detaches the component from every list.
    SetOwner(edit, nullptr);
    QVERIFY(Components(&b).isEmpty());
    QCOMPARE(Owner(edit), nullptr);
}

void tst_Forms::parentlessComponentGoesWithOwner()
{
    auto* form = new TForm;
    // QPointer turns null when its object is deleted, which lets the test observe deletion without
    // touching freed memory.
    QPointer<QObject> store = Own(form, new QObject);
    QPointer<QObject> withParent = Own(form, new QObject(form));
    // Deleting the owner is expected to delete both the parentless component and the one whose Qt
    // parent is the owner.
    delete form;
    QVERIFY(store.isNull());
    QVERIFY(withParent.isNull());

    // An owner that goes first leaves its components without an owner.
    QObject keeper;
    auto* owner = new TForm;
    // The Qt parent of kept is keeper, not the owner, so kept outlives the owner and can still be
    // queried afterwards.
    auto* kept = Own(owner, new QObject(&keeper));
    delete owner;
    QCOMPARE(Owner(kept), nullptr);
}

void tst_Forms::tag()
{
    QLineEdit edit;
    // An unset tag reads as 0.
    QCOMPARE(Tag(&edit), 0);
    SetTag(&edit, 99);
    QCOMPARE(Tag(&edit), 99);
    // The tag lives in the dynamic property "Tag", so Qt's property system sees it too.
    QCOMPARE(edit.property("Tag").toInt(), 99);
}

void tst_Forms::desktopCenter()
{
    TForm form;
    form.resize(300, 200);
    form.SetPosition(poDesktopCenter);
    form.show();
    // Waiting for exposure gives the window its frame, so frameGeometry includes the decorations.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint delta = form.frameGeometry().center() - form.screen()->availableGeometry().center();
    // A one-pixel tolerance allows for rects whose centres cannot match exactly. On failure the
    // message shows the x,y offset.
    QVERIFY2(delta.manhattanLength() <= 1, qPrintable(QString::number(delta.x()) + QLatin1Char(',') + QString::number(delta.y())));

    // Set on a visible form, the placement follows at once.
    form.move(0, 0);
    form.SetPosition(poDesktopCenter);
    QVERIFY((form.frameGeometry().center() - form.screen()->availableGeometry().center()).manhattanLength() <= 1);
}

// Width and height are the outer ones, frame and title bar included, also
// when set before the window has its frame.
void tst_Forms::outerSize_data()
{
    // Both rows expect the same outer size; only the moment of setting differs.
    QTest::addColumn<bool>("beforeShow");
    QTest::newRow("set before show") << true;
    QTest::newRow("set while shown") << false;
}

void tst_Forms::outerSize()
{
    QFETCH(bool, beforeShow);
    TForm form;
    form.resize(100, 100);
    if (beforeShow) {
        // Set before show, when the form has no frame yet; the size must still end up as the outer
        // size.
        form.SetWidth(500);
        form.SetHeight(300);
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (!beforeShow) {
        form.SetWidth(500);
        form.SetHeight(300);
    }
    // frameGeometry includes the decorations, so a match means SetWidth and SetHeight sized the
    // outer window.
    QCOMPARE(form.frameGeometry().size(), QSize(500, 300));
    QCOMPARE(QSize(form.Width(), form.Height()), QSize(500, 300));
    QVERIFY(form.width() < 500);   // the frame is part of the width
    // Left and Top report the frame's corner, not the client area's.
    QCOMPARE(QPoint(form.Left(), form.Top()), form.frameGeometry().topLeft());
}

// A position set after the form asked to be centred takes its place; the
// centring uses the outer size.
void tst_Forms::placedFormIsNotCentred()
{
    TForm placed;
    placed.SetPosition(poDesktopCenter);
    placed.SetLeft(10);
    placed.SetTop(20);
    placed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&placed));
    QCOMPARE(placed.frameGeometry().topLeft(), QPoint(10, 20));

    TForm centred;
    centred.SetLeft(10);
    // Left comes before SetPosition here, so the later centring request wins. Sizes set afterwards
    // still feed the centring.
    centred.SetPosition(poDesktopCenter);
    centred.SetWidth(400);
    centred.SetHeight(200);
    centred.show();
    QVERIFY(QTest::qWaitForWindowExposed(&centred));
    QCOMPARE(centred.frameGeometry().size(), QSize(400, 200));
    const QPoint delta = centred.frameGeometry().center() - centred.screen()->availableGeometry().center();
    QVERIFY2(delta.manhattanLength() <= 1, qPrintable(QString::number(delta.x()) + QLatin1Char(',') + QString::number(delta.y())));
}

// The application object gives what Qt draws itself in German.
void tst_Forms::qtSpeaksGerman()
{
    // Ctrl+C rendered as "Strg+C" shows that Qt's German translation is in effect.
    QCOMPARE(QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText), QStringLiteral("Strg+C"));
    QFileDialog dlg(nullptr, QStringLiteral("Titel"), QDir::tempPath());
    // The non-native dialog is Qt's own widget, so its texts come from Qt's translations and its
    // parts can be found by object name.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* lookIn = dlg.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QCOMPARE(lookIn->text(), QStringLiteral("Suchen in:"));
    auto* buttons = dlg.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QStringList texts;
    for (QAbstractButton* b : buttons->buttons())
        texts.append(b->text().remove(QLatin1Char('&')));
    QVERIFY2(texts.contains(QStringLiteral("Öffnen")) && texts.contains(QStringLiteral("Abbrechen")), qPrintable(texts.join(u'|')));
}

void tst_Forms::dock_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("beforeShow");
    QTest::newRow("left, set before show") << int(alLeft) << true;
    QTest::newRow("right, set before show") << int(alRight) << true;
    QTest::newRow("left, set while shown") << int(alLeft) << false;
    QTest::newRow("right, set while shown") << int(alRight) << false;
}

void tst_Forms::dock()
{
    QFETCH(int, align);
    QFETCH(bool, beforeShow);
    TForm form;
    // Starts well inside the screen, so docking has to move the window and stretch it.
    form.setGeometry(200, 150, 250, 100);
    if (beforeShow)
        form.SetAlign(TAlign(align));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (!beforeShow)
        form.SetAlign(TAlign(align));

    const QRect area = form.screen()->availableGeometry();
    const QRect frame = form.frameGeometry();
    // Docking keeps the client width but makes the frame span the whole available height and sit
    // against the chosen side.
    QCOMPARE(form.width(), 250);
    QCOMPARE(frame.top(), area.top());
    QCOMPARE(frame.height(), area.height());
    if (align == alLeft)
        QCOMPARE(frame.left(), area.left());
    else
        QCOMPARE(frame.right(), area.right());
}

void tst_Forms::showModalEndsWithResult()
{
    TForm form;
    bool modalWhileShown = false;
    // With zero delay, this runs inside ShowModal's loop, once the form is already shown.
    QTimer::singleShot(0, &form, [&] {
        modalWhileShown = form.isVisible() && form.isModal();
        // Setting a modal result is expected to end ShowModal and return that value.
        form.SetModalResult(mrOk);
    });
    QCOMPARE(form.ShowModal(), int(mrOk));
    QVERIFY(modalWhileShown);
    // After ShowModal returns, the form is hidden and no longer modal.
    QVERIFY(!form.isVisible());
    QVERIFY(!form.isModal());
}

void tst_Forms::showModalAsksCloseQuery()
{
    TForm form;
    int queries = 0;
    // Runs for every close attempt. canClose decides whether the attempt goes through.
    form.OnCloseQuery = [&](QObject* sender, bool& canClose) {
        QCOMPARE(sender, &form);
        canClose = ++queries > 1;   // the first attempt is refused
    };
    QList<int> resultsSeen;
    // This first attempt, through mrYes, is refused by the handler.
    QTimer::singleShot(0, &form, [&] { form.SetModalResult(mrYes); });
    QTimer::singleShot(20, &form, [&] {
        resultsSeen << form.ModalResult();   // a refused close clears the result
        form.close();                        // closing the window answers mrCancel
    });
    // Two queries mean that both the modal result and the window close went through OnCloseQuery.
    QCOMPARE(form.ShowModal(), int(mrCancel));
    QCOMPARE(queries, 2);
    QCOMPARE(resultsSeen, QList<int>{mrNone});
}

void tst_Forms::closeQueryKeepsFormOpen()
{
    TForm form;
    bool allow = false;
    form.OnCloseQuery = [&](QObject*, bool& canClose) { canClose = allow; };
    form.show();
    // QWidget::close returns false when the close is refused, and the form stays visible.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    allow = true;
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
}

void tst_Forms::actionExecutesWhenEnabled()
{
    TForm form;
    auto* action = new TAction(&form);
    action->SetCaption(QStringLiteral("SQL Ausführen"));
    action->SetShortCut(QKeySequence(Qt::Key_F9));
    // The action is created on the form so that its F9 shortcut works in that window.
    QVERIFY(!action->Execute());   // no handler
    QObject* sender = nullptr;
    int runs = 0;
    // The handler receives the action itself as sender.
    action->OnExecute = [&](QObject* s) { sender = s; ++runs; };
    QVERIFY(action->Execute());
    QCOMPARE(sender, action);

    form.show();
    // A key click fires the shortcut only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // F9 reaches the handler through the shortcut, which raises runs to 2.
    QTest::keyClick(&form, Qt::Key_F9);
    QCOMPARE(runs, 2);

    // A disabled action runs neither from Execute nor from its shortcut.
    action->SetEnabled(false);
    QVERIFY(!action->Execute());
    QTest::keyClick(&form, Qt::Key_F9);
    QCOMPARE(runs, 2);
}

void tst_Forms::buttonFollowsAction()
{
    TForm form;
    auto* action = new TAction(&form);
    action->SetCaption(QStringLiteral("Verbinden"));
    auto* button = new QPushButton(&form);
    // After binding, the button takes its text and enabled state from the action, and a click runs
    // the action.
    BindAction(button, action);
    int runs = 0;
    action->OnExecute = [&](QObject*) { ++runs; };
    form.show();
    QCOMPARE(button->text(), QStringLiteral("Verbinden"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(runs, 1);

    // Changes made to the action after binding carry over to the button.
    action->SetCaption(QStringLiteral("Trennen"));
    action->SetEnabled(false);
    QCOMPARE(button->text(), QStringLiteral("Trennen"));
    QVERIFY(!button->isEnabled());
    // A click on the disabled button runs nothing, so runs stays at 1.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(runs, 1);
}

void tst_Forms::runEndsWhenMainFormCloses()
{
    // qApp is the TApplication built in main, so the cast holds.
    auto* app = static_cast<TApplication*>(qApp);
    TForm main, other;
    app->SetMainForm(&main);
    QCOMPARE(app->MainForm(), &main);
    // The free mainForm() function returns the same form that the application holds.
    QCOMPARE(mainForm(), &main);
    other.show();
    bool shownByRun = false;
    // This runs only inside Run's loop, so shownByRun records whether Run showed the main form.
    QTimer::singleShot(0, &main, [&] {
        shownByRun = main.isVisible();
        main.close();
    });
    // Ends although another form is still open.
    QCOMPARE(app->Run(), 0);
    QVERIFY(shownByRun);
}

void tst_Forms::terminateEndsLoopWithCode()
{
    auto* app = static_cast<TApplication*>(qApp);
    TForm main;
    app->SetMainForm(&main);
    // The code passed to Terminate becomes Run's return value.
    QTimer::singleShot(0, &main, [&] { app->Terminate(3); });
    QCOMPARE(app->Run(), 3);
    // The main form is left for the program to destroy (its destroy handling).
    QVERIFY(main.isVisible());
}

void tst_Forms::programEndReachingLoopEndsIt()
{
    CapturingServices services;
    auto* app = static_cast<TApplication*>(qApp);
    TForm main;
    auto* action = new TAction(&main);
    auto* button = new QPushButton(&main);
    BindAction(button, action);
    // A TerminateProgram call inside a handler is expected to travel out to the loop and end Run
    // with its code.
    action->OnExecute = [](QObject*) { TerminateProgram(2); };
    app->SetMainForm(&main);
    QTimer::singleShot(0, &main, [&] { QTest::mouseClick(button, Qt::LeftButton); });
    QCOMPARE(app->Run(), 2);
    // Ending the program is not treated as an error, so no message box is requested.
    QVERIFY(services.messages.isEmpty());
}

void tst_Forms::exceptionReachingLoopIsShown_data()
{
    QTest::addColumn<bool>("platformError");
    QTest::newRow("platform error") << true;
    QTest::newRow("standard exception") << false;
}

void tst_Forms::exceptionReachingLoopIsShown()
{
    QFETCH(bool, platformError);
    CapturingServices services;
    TForm form;
    auto* action = new TAction(&form);
    auto* button = new QPushButton(&form);
    BindAction(button, action);
    int runs = 0;
    action->OnExecute = [&](QObject*) {
        ++runs;
        if (platformError)
            throw EFileError(QStringLiteral("Datei\rx.sql\rnicht lesbar"));
        // The non-ASCII letter checks that the text of what() reaches the box intact, equal to the
        // QString literal below.
        throw std::runtime_error("Speicher voll ä");
    };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QTest::mouseClick(button, Qt::LeftButton);
    // The exception is caught inside event dispatch and turned into exactly one error box with
    // only an OK button.
    QCOMPARE(services.messages.size(), 1);
    const MessageRequest box = services.messages.first();
    QCOMPARE(box.type, MsgDlgType::Error);
    QCOMPARE(box.buttons, MsgDlgButtons(mbOK));
    QCOMPARE(box.text, platformError ? QStringLiteral("Datei\rx.sql\rnicht lesbar") : QStringLiteral("Speicher voll ä"));

    // The loop goes on: the same button works again.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(runs, 2);
    QCOMPARE(services.messages.size(), 2);
}

int main(int argc, char* argv[])
{
    // TApplication has to exist before any widget is created. The tests cast qApp back to this
    // object.
    TApplication app(argc, argv);
    tst_Forms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Forms.moc"
