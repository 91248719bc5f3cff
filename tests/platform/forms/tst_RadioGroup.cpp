/*
 * Tests TRadioGroup, which builds one QRadioButton per item from SetItems. SetItemIndex clamps
 * values below -1 to -1 and values past the last item to the last index, and checks only the
 * matching button. Setting new items replaces the buttons and clears the selection.
 */
#include "platform/forms/RadioGroup.h"
#include <QRadioButton>
#include <QtTest>

using platform::TRadioGroup;

class tst_RadioGroup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void itemIndex_data();
    void itemIndex();
    void newItemsCheckNothing();
};

void tst_RadioGroup::itemIndex_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("expected");
    QTest::newRow("select") << -1 << 2 << 2;
    QTest::newRow("move") << 0 << 1 << 1;
    QTest::newRow("none") << 1 << -1 << -1;
    QTest::newRow("below -1") << 1 << -5 << -1;
    // With three items, 7 clamps to 2, the last index.
    QTest::newRow("beyond the last") << 0 << 7 << 2;
}

void tst_RadioGroup::itemIndex()
{
    QFETCH(int, start);
    QFETCH(int, set);
    QFETCH(int, expected);
    TRadioGroup group;
    group.SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    group.SetItemIndex(start);
    group.SetItemIndex(set);
    QCOMPARE(group.ItemIndex(), expected);
    const QList<QRadioButton*> buttons = group.findChildren<QRadioButton*>();
    QCOMPARE(buttons.size(), 3);
    // findChildren returns buttons in creation order, so button i must be checked exactly when i
    // equals expected.
    for (int i = 0; i < buttons.size(); ++i)
        QCOMPARE(buttons.at(i)->isChecked(), i == expected);
}

void tst_RadioGroup::newItemsCheckNothing()
{
    TRadioGroup group;
    group.SetItems({QStringLiteral("a"), QStringLiteral("b")});
    group.SetItemIndex(1);
    group.SetItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    QCOMPARE(group.Items(), QStringList({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
    // The new items start with nothing checked, even though index 1 was set before.
    QCOMPARE(group.ItemIndex(), -1);
    // Only the three new buttons remain; the two old ones are gone.
    QCOMPARE(group.findChildren<QRadioButton*>().size(), 3);
}

QTEST_MAIN(tst_RadioGroup)
#include "tst_RadioGroup.moc"

