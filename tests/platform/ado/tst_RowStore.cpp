// The packed rows of a cursor: every kind of value comes back as it went in,
// whatever the row's size and wherever the block boundaries fall.
#include "platform/ado/RowStore.h"
#include <QtTest>

using namespace platform;
using namespace Qt::StringLiterals;

class tst_RowStore : public QObject {
    Q_OBJECT

    // Adds a value of the kind a cursor would take it as.
    static void add(RowStore& store, const QVariant& v)
    {
        if (v.isNull())
            store.AddNull();
        else if (v.typeId() == QMetaType::LongLong)
            store.AddInteger(v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            store.AddFloat(v.toDouble());
        else if (v.typeId() == QMetaType::QByteArray)
            store.AddBlob(v.toByteArray());
        else
            store.AddText(v.toString().toUtf8());
    }

private Q_SLOTS:
    void valuesComeBack_data()
    {
        QTest::addColumn<QVariantList>("row");
        QTest::newRow("kinds") << QVariantList{QVariant(), qlonglong(-1), qlonglong(LLONG_MIN), 2.5, u"Müller"_s,
                                               QByteArray("a\0b", 3)};
        QTest::newRow("empty text is not null") << QVariantList{u""_s, QVariant(), QByteArray()};
        // Lengths of one, two and three bytes.
        QTest::newRow("lengths") << QVariantList{QString(127, u'x'), QString(128, u'y'), QString(20000, u'z')};
        QTest::newRow("row beyond a block") << QVariantList{qlonglong(7), QString(3 << 20, u'ß'), qlonglong(8)};
    }
    void valuesComeBack()
    {
        QFETCH(QVariantList, row);
        RowStore store;
        // Rows before and after, so that the row also lands past a block's start.
        for (int r = 0; r < 3; ++r) {
            for (const QVariant& v : row)
                add(store, v);
            store.EndRow();
        }
        QCOMPARE(store.Rows(), qint64(3));
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < row.size(); ++c) {
                const QVariant got = store.Value(r, c);
                QCOMPARE(got.isNull(), row.at(c).isNull());
                QCOMPARE(got, row.at(c));
            }
        }
    }

    // Rows of different sizes filling several blocks: each row keeps its own
    // values, none is torn across a block's end.
    void manyRowsAcrossBlocks()
    {
        RowStore store;
        const int rows = 60000;
        for (int r = 0; r < rows; ++r) {
            store.AddInteger(r);
            store.AddText(QByteArray(r % 97, char('a' + r % 26)));
            if (r % 5 == 0)
                store.AddNull();
            else
                store.AddFloat(r / 4.0);
            store.EndRow();
        }
        QCOMPARE(store.Rows(), qint64(rows));
        for (int r = 0; r < rows; r += 7) {
            QCOMPARE(store.Value(r, 0).toLongLong(), qlonglong(r));
            QCOMPARE(store.Value(r, 1).toString(), QString(r % 97, QChar(u'a' + r % 26)));
            if (r % 5 == 0)
                QVERIFY(store.Value(r, 2).isNull());
            else
                QCOMPARE(store.Value(r, 2).toDouble(), r / 4.0);
        }
        QCOMPARE(store.At(rows - 1, 1).kind, RowStore::Kind::Text);
    }
};

QTEST_GUILESS_MAIN(tst_RowStore)
#include "tst_RowStore.moc"
