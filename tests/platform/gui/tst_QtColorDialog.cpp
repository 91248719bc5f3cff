/*
 * Tests the Qt colour dialog behind services().dialogs->chooseColor. The request's colour and its
 * "ColorX=hex" custom colour lines go into a QColorDialog. On accept, the chosen colour and all 16
 * custom slots, ColorA to ColorP, are written back into the request; on reject, the request stays
 * as it was. answer queues a lambda that finds the modal dialog once chooseColor's loop is running
 * and acts on it.
 */
#include "platform/Services.h"
#include "platform/gui/QtServices.h"
#include "platform/gui/SystemColor.h"

#include <QApplication>
#include <QColorDialog>
#include <QTimer>
#include <QtTest>

using namespace platform;

// The Qt presenter of the colour dialog: the custom colours go in and come
// back in the dialog's own lines.
class tst_QtColorDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Installs the Qt services once, before any test, so services() hands out the Qt dialogs.
    void initTestCase() { installQtServices(); }
    void confirmed();
    void cancelled();

private:
    // Answers the next colour dialog once it is shown.
    void answer(const std::function<void(QColorDialog*)>& act)
    {
        QTimer::singleShot(0, this, [act] {
            // The lambda runs inside the dialog's modal loop, so the active modal widget is the
            // colour dialog.
            auto* dlg = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            act(dlg);
        });
    }
};

void tst_QtColorDialog::confirmed()
{
    ColorDialogRequest request;
    request.color = RGBColor(1, 2, 3);
    // The list mixes a lower-case key with a short value, a line without "=", and a letter past
    // the 16 slots. The checks below show which of them fill slots.
    request.customColors = {QStringLiteral("ColorA=A6CAF0"), QStringLiteral("colorc=ff"),
                            QStringLiteral("Unsinn"), QStringLiteral("ColorZ=123456")};
    QColor offered;
    QList<QColor> customs;
    answer([&](QColorDialog* dlg) {
        offered = dlg->currentColor();
        for (int slot = 0; slot < 3; ++slot)
            customs << QColorDialog::customColor(slot);
        QColorDialog::setCustomColor(1, QColor(0x12, 0x34, 0x56));
        dlg->setCurrentColor(QColor(255, 255, 0));
        dlg->accept();
    });
    QVERIFY(services().dialogs->chooseColor(request));
    QCOMPARE(offered, QColor(1, 2, 3));
    // "A6CAF0" is blue A6, green CA, red F0, as the colour values hold them.
    QCOMPARE(customs, (QList<QColor>{QColor(0xF0, 0xCA, 0xA6), QColor(Qt::white), QColor(0xFF, 0, 0)}));
    QCOMPARE(request.color, RGBColor(255, 255, 0));
    // All 16 slots are written back. Slot 1, changed in the dialog, comes back as ColorB.
    QCOMPARE(request.customColors.size(), 16);
    QCOMPARE(request.customColors.mid(0, 4),
             (QStringList{QStringLiteral("ColorA=A6CAF0"), QStringLiteral("ColorB=563412"),
                          QStringLiteral("ColorC=0000FF"), QStringLiteral("ColorD=FFFFFF")}));
    QCOMPARE(request.customColors.last(), QStringLiteral("ColorP=FFFFFF"));
}

void tst_QtColorDialog::cancelled()
{
    ColorDialogRequest request;
    request.color = RGBColor(9, 9, 9);
    request.customColors = {QStringLiteral("ColorA=000001")};
    answer([](QColorDialog* dlg) {
        dlg->setCurrentColor(Qt::red);
        dlg->reject();
    });
    QVERIFY(!services().dialogs->chooseColor(request));
    QCOMPARE(request.color, RGBColor(9, 9, 9));
    // Cancel leaves the colour and the custom lines as they were, even though the dialog changed
    // its colour.
    QCOMPARE(request.customColors, QStringList{QStringLiteral("ColorA=000001")});
}

QTEST_MAIN(tst_QtColorDialog)
#include "tst_QtColorDialog.moc"
