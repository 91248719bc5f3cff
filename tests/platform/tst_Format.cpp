/*
 * Checks Format, which fills %s and %d in a format with a list of QVariant arguments, through one
 * data-driven test: each row gives a format, its arguments and the text it must yield. The rows
 * fix the edge rules: %% yields one percent sign, an argument's own text is never expanded again,
 * placeholders beyond the last argument stay as written, an unknown specifier and a trailing
 * percent pass through unchanged, and an empty format gives an empty text.
 */
#include "platform/Format.h"
#include <QtTest>

using namespace platform;

class tst_Format : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void format_data();
    void format();
};

void tst_Format::format_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("text");
    // A path with a backslash and a blank, both of which must come through substitution unchanged.
    const QString file = QStringLiteral("C:\\a b.sql");
    QTest::newRow("in order") << QStringLiteral("von \r%s\rFehler :\r%s") << QVariantList{file, QStringLiteral("x")}
                              << QStringLiteral("von \r") + file + QStringLiteral("\rFehler :\rx");
    QTest::newRow("number") << QStringLiteral("%d Zeilen in %s") << QVariantList{-12, QStringLiteral("a")}
                            << QStringLiteral("-12 Zeilen in a");
    QTest::newRow("percent sign") << QStringLiteral("100%% von %s") << QVariantList{QStringLiteral("a")}
                                  << QStringLiteral("100% von a");
    QTest::newRow("argument not expanded again") << QStringLiteral("%s|%s") << QVariantList{QStringLiteral("%s"), QStringLiteral("b")}
                                                 << QStringLiteral("%s|b");
    QTest::newRow("too few arguments") << QStringLiteral("%s und %s") << QVariantList{QStringLiteral("a")}
                                       << QStringLiteral("a und %s");
    QTest::newRow("unknown specifier and trailing percent") << QStringLiteral("%x %") << QVariantList{QStringLiteral("a")}
                                                            << QStringLiteral("%x %");
    QTest::newRow("empty") << QString() << QVariantList{QStringLiteral("a")} << QString();
}

void tst_Format::format()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, text);
    QCOMPARE(Format(format, arguments), text);
}

QTEST_GUILESS_MAIN(tst_Format)
#include "tst_Format.moc"
