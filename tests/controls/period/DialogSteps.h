#pragma once
// Driving the from-to dialog as the user does, while its modal loop runs.
#include "controls/period/orn7_EingabeVonBis.h"
#include "platform/forms/DateEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <functional>

// Runs the step once the modal dialog is up and active, as the user finds
// it. A dialog that does not come up within seconds fails the test, and one
// that comes up without getting active is closed, so nothing waits forever.
inline void whenShown(std::function<void(Torn7EingabeVonBis&)> step)
{
    auto* poll = new QTimer(qApp);
    auto* since = new QElapsedTimer;
    since->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, since, step] {
        Torn7EingabeVonBis* dialog = GetEingabeVonBis();
        const bool ready = dialog->isVisible() && dialog->isActiveWindow() && dialog->focusWidget();
        if (!ready && since->elapsed() < 10000)
            return;
        poll->stop();
        poll->deleteLater();
        delete since;
        if (ready) {
            step(*dialog);
            return;
        }
        QTest::qFail("the from-to dialog did not come up active", __FILE__, __LINE__);
        dialog->close();
    });
    poll->start(5);
}

// Replaces what an edit holds, typed as the user types.
inline void type(platform::TcxDateEdit* edit, const QString& value)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, value);
}

inline void pressF2(Torn7EingabeVonBis& dialog)
{
    QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_F2);
}
