/*
 * Checks that ParseShortDate completes a typed day, a day and month, or a full date relative to a
 * given today and a direction flag, under German or English format settings. The completes slot
 * passes each row's today plus a time of day and compares the completed date. The failure slot
 * requires that every rejected text raises EConvertError carrying the same message StrToDate gives
 * for the text as typed. A last slot uses the real clock through the overload without a today
 * argument.
 */
#include "lib/orn7_ShortDate.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include <QtTest>

using namespace platform;
using orn7_ShortDate::ParseShortDate;

namespace {
// Takes day, month and year in the order the rows read them, then reorders them for QDate's
// year-first constructor.
QDate dmy(int d, int m, int y) { return QDate(y, m, d); }
}

class tst_orn7_ShortDate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void completes_data();
    void completes();
    void failurePassesOnTheConversionError_data();
    void failurePassesOnTheConversionError();
    void comparesWithTheClock();
};

void tst_orn7_ShortDate::completes_data()
{
    QTest::addColumn<bool>("monthFirst");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("future");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");

    // Rows are relative to Friday 7 June 2019. With future set, the result lies on or after today;
    // otherwise it lies on or before today, as the day 7 rows give today itself both ways.
    const QDate friday = dmy(7, 6, 2019);
    // The day alone takes the nearest month in which it is acceptable.
    QTest::newRow("day later this month") << false << friday << true << "8" << dmy(8, 6, 2019);
    QTest::newRow("day passed: next month") << false << friday << true << "5" << dmy(5, 7, 2019);
    QTest::newRow("today itself") << false << friday << true << "7" << dmy(7, 6, 2019);
    QTest::newRow("today itself, past") << false << friday << false << "7" << dmy(7, 6, 2019);
    // June has 30 days, so looking forward the next month with a 31st, July, is taken; the past
    // row takes May instead.
    QTest::newRow("31 skips June") << false << friday << true << "31" << dmy(31, 7, 2019);
    QTest::newRow("31 in the past") << false << friday << false << "31" << dmy(31, 5, 2019);
    QTest::newRow("day to come: last month") << false << friday << false << "10" << dmy(10, 5, 2019);
    QTest::newRow("December into January") << false << dmy(20, 12, 2019) << true << "5" << dmy(5, 1, 2020);
    QTest::newRow("January into December") << false << dmy(3, 1, 2020) << false << "5" << dmy(5, 12, 2019);
    // Going back from 10 March 2019, February has no 30th, so the search moves on to January.
    QTest::newRow("30 past skips February") << false << dmy(10, 3, 2019) << false << "30" << dmy(30, 1, 2019);
    // Day and month take the nearest acceptable year.
    QTest::newRow("day and month to come") << false << friday << true << "5.8" << dmy(5, 8, 2019);
    // 5 March 2019 lies before 7 June 2019, so with future set the year moves on to 2020.
    QTest::newRow("day and month passed") << false << friday << true << "5.3" << dmy(5, 3, 2020);
    QTest::newRow("trailing separator") << false << friday << true << "5.3." << dmy(5, 3, 2020);
    // Tabs, blanks, line breaks and a trailing separator padded with blanks are all ignored around
    // the numbers.
    QTest::newRow("blanks and control characters") << false << friday << true << "\t 5.3. .\r\n" << dmy(5, 3, 2020);
    QTest::newRow("blanks around the numbers") << false << friday << true << "5 . 3" << dmy(5, 3, 2020);
    QTest::newRow("day and month in the past") << false << friday << false << "5.8" << dmy(5, 8, 2018);
    QTest::newRow("day and month passed, past") << false << friday << false << "5.3" << dmy(5, 3, 2019);
    // 2021 has no 29 February, and the expected row is the 28th: the day is clamped to the month
    // end rather than the search moving on to a later leap year.
    QTest::newRow("leap day a year on") << false << dmy(1, 3, 2020) << true << "29.2" << dmy(28, 2, 2021);
    // English settings read the month first, so 8/5 is 5 August.
    QTest::newRow("month first") << true << friday << true << "8/5" << dmy(5, 8, 2019);
    QTest::newRow("month first, passed") << true << friday << true << "3/5" << dmy(5, 3, 2020);
    // Two separators: a full date, its year from the text.
    QTest::newRow("full date") << false << friday << true << "5.3.2018" << dmy(5, 3, 2018);
    // With a year in the text the direction flag has no effect: 2030 is kept even though future is
    // false.
    QTest::newRow("full date, trailing separator") << false << friday << false << "5.3.2030." << dmy(5, 3, 2030);
    QTest::newRow("full date, month first") << true << friday << true << "12/24/2017" << dmy(24, 12, 2017);
}

void tst_orn7_ShortDate::completes()
{
    QFETCH(bool, monthFirst);
    QFETCH(QDate, today);
    QFETCH(bool, future);
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    // monthFirst selects English settings, otherwise German, for the rest of this row.
    ScopedFormatSettings scoped(monthFirst ? FormatSettings::english() : FormatSettings::german());
    // The time of day of the clock does not count.
    QCOMPARE(ToQDate(ParseShortDate(text, future, FromQDate(today) + 0.9)), expected);
}

void tst_orn7_ShortDate::failurePassesOnTheConversionError_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");

    const QDate friday = dmy(7, 6, 2019);
    QTest::newRow("day 0") << friday << "0";
    QTest::newRow("day 32") << friday << "32";
    QTest::newRow("negative day") << friday << "-5";
    QTest::newRow("empty") << friday << "";
    QTest::newRow("blanks") << friday << "   ";
    QTest::newRow("letters") << friday << "morgen";
    // Day and month are decimal numbers: these are not the 31st or March.
    QTest::newRow("hexadecimal day $") << friday << "$1F";
    QTest::newRow("hexadecimal day 0x") << friday << "0x1F";
    QTest::newRow("hexadecimal month") << friday << "5.$3";
    QTest::newRow("hexadecimal day with month") << friday << "0x5.3";
    QTest::newRow("month 13") << friday << "5.13";
    // April has 30 days, so 31.4 cannot be completed in any year.
    QTest::newRow("31 April") << friday << "31.4";
    QTest::newRow("day missing") << friday << ".5";
    // More than two separators are rejected, not read as a full date with an extra part.
    QTest::newRow("four numbers") << friday << "1.2.3.4";
    QTest::newRow("impossible full date") << friday << "31.2.2019";
    QTest::newRow("NUL") << friday << QString(QChar(0));
    QTest::newRow("lone surrogate") << friday << QString(QChar(0xDC00)) + QStringLiteral("5");
    // A 5000-digit day too large for any integer type must still end in the same conversion error.
    QTest::newRow("huge number") << friday << QString(5000, QLatin1Char('9'));
    // At the end of the calendar no later month exists.
    QTest::newRow("nothing after 9999") << dmy(31, 12, 9999) << "1";
}

void tst_orn7_ShortDate::failurePassesOnTheConversionError()
{
    QFETCH(QDate, today);
    QFETCH(QString, text);
    ScopedFormatSettings german(FormatSettings::german());
    // Each failing text is tried in both directions, since the search for a month runs forwards or
    // backwards.
    for (bool future : {true, false}) {
        // Going back from 31 December 9999, the text 1 gives 1 December 9999, which is valid, so
        // only the forward direction is expected to fail.
        if (future == false && today.year() == 9999)
            continue; // in the past the day exists
        try {
            ParseShortDate(text, future, FromQDate(today));
            // Reached only if ParseShortDate returned normally.
            QFAIL("no conversion error");
        } catch (const EConvertError& e) {
            // The caller sees what the regional conversion says of the text as typed.
            try {
                // StrToDate must reject the text too; its message is the reference that
                // ParseShortDate's error must carry unchanged.
                StrToDate(text);
                QFAIL("the regional conversion read the text");
            } catch (const EConvertError& expected) {
                QCOMPARE(e.Message(), expected.Message());
            }
        }
    }
}

void tst_orn7_ShortDate::comparesWithTheClock()
{
    ScopedFormatSettings german(FormatSettings::german());
    // Only today's day of the month is typed, so in either direction the nearest acceptable date
    // is today itself.
    const QDate today = QDate::currentDate();
    const QString day = QString::number(today.day());
    QCOMPARE(ToQDate(ParseShortDate(day, true)), today);
    QCOMPARE(ToQDate(ParseShortDate(day, false)), today);
}

QTEST_GUILESS_MAIN(tst_orn7_ShortDate)
#include "tst_orn7_ShortDate.moc"
