// Runs on an offscreen desktop 1280 pixels wide (see CMakeLists.txt).
#include "forms/KelForm.h"
#include <QScreen>
#include <QtTest>

using namespace platform;

class tst_KelFormWideDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondaryCoversMainForm();
};

// With MainFormSize set, a second form takes both the inner and the outer rectangle of the main
// form over its own requested 400, 400, 200 by 100, and stays in normal state.
void tst_KelFormWideDesktop::secondaryCoversMainForm()
{
    TKelForm main;
    main.setGeometry(30, 40, 500, 300);
    setMainForm(&main);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Confirms that the 1280-pixel offscreen desktop is in effect.
    QCOMPARE(main.screen()->virtualSize().width(), 1280);

    TKelForm secondary;
    secondary.MainFormSize = true;
    secondary.setGeometry(400, 400, 200, 100);
    secondary.show();
    QVERIFY(QTest::qWaitForWindowExposed(&secondary));
    QCOMPARE(secondary.WindowState(), wsNormal);
    QCOMPARE(secondary.geometry(), main.geometry());
    QCOMPARE(secondary.frameGeometry(), main.frameGeometry());
    // Clears the registration while main still exists.
    setMainForm(nullptr);
}

QTEST_MAIN(tst_KelFormWideDesktop)
#include "tst_KelFormWideDesktop.moc"
