/*
 * Tests the conversions between text and dates, floats and integers under German and English
 * format settings. Date rows run through TryStrToDate with a short date format and separator set
 * per row. StrToDate, DateToStr and FormatDate take either settings passed in or the ones made
 * current by a ScopedFormatSettings. Float and integer rows pair each input with whether parsing
 * succeeds and the value it then yields.
 */
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include <QtTest>

using namespace platform;

class tst_FormatSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void strToDate_data();
    void strToDate();
    void strToDateRaisesConvertError();
    void dateToStr();
    void strToFloat_data();
    void strToFloat();
    void strToInt_data();
    void strToInt();
};

void tst_FormatSettings::strToDate_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid: not a date

    const QString de = QStringLiteral("dd.mm.yyyy");
    // Rows without a year expect the current year, so that expected date is built from today's
    // year at run time.
    const int year = QDate::currentDate().year();
    QTest::newRow("full") << de << QStringLiteral("07.06.2019") << QDate(2019, 6, 7);
    QTest::newRow("blanks around") << de << QStringLiteral("  7.6.2019 ") << QDate(2019, 6, 7);
    QTest::newRow("day and month take this year") << de << QStringLiteral("5.8") << QDate(year, 8, 5);
    QTest::newRow("trailing separator") << de << QStringLiteral("5.8.") << QDate(year, 8, 5);
    QTest::newRow("two-digit year") << de << QStringLiteral("1.2.19") << QDate(2019, 2, 1);
    QTest::newRow("31 February") << de << QStringLiteral("31.02.2019") << QDate();
    QTest::newRow("day alone") << de << QStringLiteral("5") << QDate();
    QTest::newRow("letters") << de << QStringLiteral("abc") << QDate();
    QTest::newRow("empty") << de << QString() << QDate();
    QTest::newRow("four numbers") << de << QStringLiteral("1.2.3.4") << QDate();
    QTest::newRow("other separator") << de << QStringLiteral("1/2/2019") << QDate();
    // A day number far beyond the int range must be refused, not wrapped into some valid day.
    QTest::newRow("huge number") << de << QStringLiteral("99999999999.1.2019") << QDate();
    QTest::newRow("month first") << QStringLiteral("mm/dd/yyyy") << QStringLiteral("12/24/2019") << QDate(2019, 12, 24);
    QTest::newRow("year first") << QStringLiteral("yyyy-mm-dd") << QStringLiteral("2019-12-24") << QDate(2019, 12, 24);
}

void tst_FormatSettings::strToDate()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    FormatSettings fs = FormatSettings::german();
    fs.ShortDateFormat = format;
    // The separator is the first non-letter of the format: "dd.mm.yyyy" has '.' at index 2, while
    // "yyyy-mm-dd" has the letter 'y' there, so index 4 gives '-'. This holds for the three
    // layouts the rows use.
    fs.DateSeparator = format.at(2).isLetter() ? format.at(4) : format.at(2);
    // The value is compared only when parsing succeeds; whatever a failed TryStrToDate leaves in
    // it is ignored.
    TDateTime value = -1;
    const bool ok = TryStrToDate(text, value, fs);
    QCOMPARE(ok, expected.isValid());
    if (ok)
        QCOMPARE(ToQDate(value), expected);
}

void tst_FormatSettings::strToDateRaisesConvertError()
{
    // StrToDate below is given no settings, so it must take the German ones set through german.
    ScopedFormatSettings german(FormatSettings::german());
    try {
        // Day 32 is out of range: StrToDate must raise EConvertError with the rejected text in its
        // message, while the same layout with day 31 below parses.
        StrToDate(QStringLiteral("32.1.2019"));
        QFAIL("no error raised");
    } catch (const EConvertError& e) {
        QVERIFY(e.Message().contains(QStringLiteral("32.1.2019")));
    }
    QCOMPARE(ToQDate(StrToDate(QStringLiteral("31.1.2019"))), QDate(2019, 1, 31));
}

void tst_FormatSettings::dateToStr()
{
    ScopedFormatSettings german(FormatSettings::german());
    QCOMPARE(DateToStr(EncodeDate(2019, 6, 7)), QStringLiteral("07.06.2019"));
    // FormatDate follows its pattern, not the short date format: d and m without padding, yy as
    // two digits, and the '/' in the pattern comes out as the German separator '.'.
    QCOMPARE(FormatDate(QStringLiteral("d/m/yy"), EncodeDate(2019, 6, 7)), QStringLiteral("7.6.19"));
    // English settings passed in directly put the month first, so 7 June gives 06/07/2019 even
    // while German ones are current.
    QCOMPARE(DateToStr(EncodeDate(2019, 6, 7), FormatSettings::english()), QStringLiteral("06/07/2019"));
}

void tst_FormatSettings::strToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("german");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("comma") << QStringLiteral("1234,5") << true << true << 1234.5;
    // Under German settings the dot is not the decimal mark, so 1.5 is refused.
    QTest::newRow("dot under German") << QStringLiteral("1.5") << true << false << 0.0;
    QTest::newRow("dot under English") << QStringLiteral("1.5") << false << true << 1.5;
    QTest::newRow("blanks and sign") << QStringLiteral("  -2,5  ") << true << true << -2.5;
    QTest::newRow("exponent") << QStringLiteral("1,5E3") << true << true << 1500.0;
    QTest::newRow("lone sign") << QStringLiteral("-") << true << false << 0.0;
    QTest::newRow("two marks") << QStringLiteral("1,2,3") << true << false << 0.0;
    QTest::newRow("inner blank") << QStringLiteral("1 2") << true << false << 0.0;
    // 1E999 lies beyond the double range and must be reported as a failure.
    QTest::newRow("overflow") << QStringLiteral("1E999") << true << false << 0.0;
    // Only ASCII digits count; a digit from another script is refused.
    QTest::newRow("arabic digits") << QString::fromUtf8("\u0661") << true << false << 0.0;
}

void tst_FormatSettings::strToFloat()
{
    QFETCH(QString, text);
    QFETCH(bool, german);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double result = 0;
    QCOMPARE(TryStrToFloat(text, result, german ? FormatSettings::german() : FormatSettings::english()), ok);
    if (ok)
        QCOMPARE(result, value);
    // Runs on every row: FloatToStr under German settings writes 1234.5 with a decimal comma.
    QCOMPARE(FloatToStr(1234.5, FormatSettings::german()), QStringLiteral("1234,5"));
}

void tst_FormatSettings::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QStringLiteral("42") << true << 42;
    QTest::newRow("negative") << QStringLiteral("-42") << true << -42;
    QTest::newRow("leading blanks") << QStringLiteral("  7") << true << 7;
    // Leading blanks are skipped but trailing ones are not, so "7 " fails.
    QTest::newRow("trailing blank") << QStringLiteral("7 ") << false << 0;
    QTest::newRow("hex 0x") << QStringLiteral("0x1F") << true << 31;
    QTest::newRow("hex $") << QStringLiteral("$FF") << true << 255;
    // Hex text is taken as 32 bits, so 0xFFFFFFFF comes out as -1, while decimal 2147483648, one
    // above the int maximum, is refused.
    QTest::newRow("hex fills 32 bits") << QStringLiteral("0xFFFFFFFF") << true << -1;
    QTest::newRow("too large") << QStringLiteral("2147483648") << false << 0;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int before it is
    // negated.
    QTest::newRow("smallest") << QStringLiteral("-2147483648") << true << int(-2147483647 - 1);
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("text") << QStringLiteral("abc") << false << 0;
    // A hex prefix with no digits after it is no number.
    QTest::newRow("0x alone") << QStringLiteral("0x") << false << 0;
}

void tst_FormatSettings::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int result = 0;
    // TryStrToInt takes no format settings; the same rules hold whatever settings are current.
    QCOMPARE(TryStrToInt(text, result), ok);
    if (ok)
        QCOMPARE(result, value);
}

QTEST_GUILESS_MAIN(tst_FormatSettings)
#include "tst_FormatSettings.moc"
