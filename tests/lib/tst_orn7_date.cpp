/*
 * Exercises the orn7_date helpers: ISO weeks, the start and end of weeks, months, quarters,
 * half-years, years and Kita periods, stepping by Kita half-years, period texts, calendar
 * arithmetic, parsing with a fallback and the Systemdatum switch. Every test function runs under
 * German format settings that init creates and cleanup drops. Cleanup also empties the command
 * line and calls Initialize, so a switch set by one row does not reach the next. Operations that
 * share a signature are looked up by name in static tables, so one data-driven slot covers them
 * all. formulasMatchQDate checks the integer formulas against QDate day by day.
 */
#include "lib/orn7_date.h"
#include "platform/CommandLine.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include <QtTest>
#include <functional>
#include <limits>

using namespace platform;
using namespace orn7_date;

namespace {

// Takes day, month and year in the order the rows read them and reorders them for QDate's
// constructor.
QDate dmy(int d, int m, int y) { return QDate(y, m, d); }
// Gives the whole-day TDateTime for a date; rows add a fraction to it for a time of day.
TDateTime at(const QDate& date) { return FromQDate(date); }

using DateOp = TDateTime (*)(TDateTime);
// Maps the names used in periodBounds_data to functions from TDateTime to TDateTime. An unknown
// name is caught by the QVERIFY2 in periodBounds before value() could hand back a null pointer.
const QHash<QString, DateOp>& dateOps()
{
    // Built once, on the first call, as a function-local static.
    static const QHash<QString, DateOp> ops = {
        {QStringLiteral("StartOfWeek"), StartOfWeek},
        {QStringLiteral("EndOfWeek"), EndOfWeek},
        {QStringLiteral("StartOfMonth"), StartOfMonth},
        {QStringLiteral("EndOfMonth"), EndOfMonth},
        {QStringLiteral("StartOfNextMonth"), StartOfNextMonth},
        {QStringLiteral("StartOfQuarter"), StartOfQuarter},
        {QStringLiteral("EndOfQuarter"), EndOfQuarter},
        {QStringLiteral("StartOfHalfYear"), StartOfHalfYear},
        {QStringLiteral("EndOfHalfYear"), EndOfHalfYear},
        {QStringLiteral("StartOfYear"), StartOfYear},
        {QStringLiteral("EndOfYear"), EndOfYear},
        {QStringLiteral("StartOfNextYear"), StartOfNextYear},
        {QStringLiteral("EndOfNextYear"), EndOfNextYear},
        {QStringLiteral("StartOfKitaYear"), StartOfKitaYear},
        {QStringLiteral("EndOfKitaYear"), EndOfKitaYear},
        {QStringLiteral("StartOfNextKitaYear"), StartOfNextKitaYear},
        {QStringLiteral("EndOfNextKitaYear"), EndOfNextKitaYear},
        {QStringLiteral("StartOfKitaHalfYear"), StartOfKitaHalfYear},
        {QStringLiteral("EndOfKitaHalfYear"), EndOfKitaHalfYear},
    };
    return ops;
}

using TextOp = std::function<QString(TDateTime)>;
// Does the same for text functions. The lambdas bind the separator argument of WeekText,
// QuarterText and HalfYearText, so every entry takes only the date; the separator is part of the
// key.
const QHash<QString, TextOp>& textOps()
{
    static const QHash<QString, TextOp> ops = {
        {QStringLiteral("WeekText .KW"), [](TDateTime d) { return WeekText(QStringLiteral(".KW "), d); }},
        {QStringLiteral("QuarterText /"), [](TDateTime d) { return QuarterText(QStringLiteral("/"), d); }},
        {QStringLiteral("HalfYearText .HJ"), [](TDateTime d) { return HalfYearText(QStringLiteral(".HJ "), d); }},
        {QStringLiteral("KitaYearText"), KitaYearText},
        {QStringLiteral("KitaHalfYearText"), KitaHalfYearText},
        {QStringLiteral("MonthYearText"), MonthYearText},
        {QStringLiteral("TwelveMonthsText"), TwelveMonthsText},
        {QStringLiteral("ThirteenMonthsText"), ThirteenMonthsText},
        {QStringLiteral("YearText"), YearText},
    };
    return ops;
}

} // namespace

class tst_orn7_date : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void isoWeek_data();
    void isoWeek();
    void periodBounds_data();
    void periodBounds();
    void stepKitaHalfYear_data();
    void stepKitaHalfYear();
    void texts_data();
    void texts();
    void secondsToMinSec_data();
    void secondsToMinSec();
    void calendarFacts();
    void formulasMatchQDate();
    void dayOfYearToDateRejectsImpossibleDays();
    void incYearClampsToMonthEnd();
    void shortDateMonthFirst_data();
    void shortDateMonthFirst();
    void strToDateDefault_data();
    void strToDateDefault();
    void systemDatumFromSwitch_data();
    void systemDatumFromSwitch();

private:
    // Holds the German settings for one test function; a unique_ptr lets init create them and
    // cleanup end their scope before the next function.
    std::unique_ptr<ScopedFormatSettings> m_german;
};

void tst_orn7_date::init()
{
    m_german = std::make_unique<ScopedFormatSettings>(FormatSettings::german());
}

void tst_orn7_date::cleanup()
{
    m_german.reset();
    // An empty command line followed by a fresh Initialize, so a Systemdatum switch left by
    // systemDatumFromSwitch is not seen by later tests.
    SetCommandLine({});
    Initialize();
}

void tst_orn7_date::isoWeek_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("week");
    QTest::addColumn<int>("year");

    // 1 January 2021 is a Friday, so it belongs to the ISO week whose Thursday is 31 December
    // 2020, which is week 53 of 2020.
    QTest::newRow("new year in last week of 2020") << dmy(1, 1, 2021) << 53 << 2020;
    // Monday 30 December 2019 starts the week whose Thursday is 2 January 2020, so that week is
    // week 1 of 2020.
    QTest::newRow("December in week 1 of 2020") << dmy(30, 12, 2019) << 1 << 2020;
    QTest::newRow("mid-year Friday") << dmy(7, 6, 2019) << 23 << 2019;
    QTest::newRow("Sunday 03.01.2016 in week 53 of 2015") << dmy(3, 1, 2016) << 53 << 2015;
    QTest::newRow("Monday 04.01.2016 starts week 1") << dmy(4, 1, 2016) << 1 << 2016;
}

void tst_orn7_date::isoWeek()
{
    QFETCH(QDate, date);
    QFETCH(int, week);
    QFETCH(int, year);
    // Week and year are checked as a pair because near the new year the ISO year differs from the
    // calendar year; WeekOfDate gives only the week number.
    const TIsoWeek w = IsoWeek(at(date) + 0.75); // the time of day does not move the week
    QCOMPARE(w.Week, week);
    QCOMPARE(w.Year, year);
    QCOMPARE(WeekOfDate(at(date)), week);
}

void tst_orn7_date::periodBounds_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("expected");

    // StartOfWeek goes back to Monday, across the year boundary if needed: Friday 1 January 2021
    // gives Monday 28 December 2020.
    QTest::newRow("week across new year") << "StartOfWeek" << dmy(1, 1, 2021) << dmy(28, 12, 2020);
    QTest::newRow("week of a Monday") << "StartOfWeek" << dmy(3, 6, 2019) << dmy(3, 6, 2019);
    QTest::newRow("week of a Sunday") << "StartOfWeek" << dmy(3, 1, 2016) << dmy(28, 12, 2015);
    // Weeks end on Sunday, so a Sunday is its own week end.
    QTest::newRow("week end of a Sunday") << "EndOfWeek" << dmy(3, 1, 2016) << dmy(3, 1, 2016);
    QTest::newRow("week end into next year") << "EndOfWeek" << dmy(30, 12, 2019) << dmy(5, 1, 2020);
    QTest::newRow("month start") << "StartOfMonth" << dmy(15, 2, 2020) << dmy(1, 2, 2020);
    QTest::newRow("leap February end") << "EndOfMonth" << dmy(15, 2, 2020) << dmy(29, 2, 2020);
    QTest::newRow("February end") << "EndOfMonth" << dmy(1, 2, 2019) << dmy(28, 2, 2019);
    QTest::newRow("next month after December") << "StartOfNextMonth" << dmy(31, 12, 2019) << dmy(1, 1, 2020);
    // Quarters start in January, April, July and October, so 15 November lies in the quarter that
    // began 1 October.
    QTest::newRow("quarter start") << "StartOfQuarter" << dmy(15, 11, 2019) << dmy(1, 10, 2019);
    QTest::newRow("quarter end") << "EndOfQuarter" << dmy(15, 11, 2019) << dmy(31, 12, 2019);
    QTest::newRow("first quarter end") << "EndOfQuarter" << dmy(1, 1, 2020) << dmy(31, 3, 2020);
    QTest::newRow("half-year start June") << "StartOfHalfYear" << dmy(30, 6, 2019) << dmy(1, 1, 2019);
    QTest::newRow("half-year start July") << "StartOfHalfYear" << dmy(1, 7, 2019) << dmy(1, 7, 2019);
    QTest::newRow("half-year end") << "EndOfHalfYear" << dmy(30, 6, 2019) << dmy(30, 6, 2019);
    QTest::newRow("year start") << "StartOfYear" << dmy(7, 6, 2019) << dmy(1, 1, 2019);
    QTest::newRow("year end") << "EndOfYear" << dmy(7, 6, 2019) << dmy(31, 12, 2019);
    QTest::newRow("next year start") << "StartOfNextYear" << dmy(31, 12, 2019) << dmy(1, 1, 2020);
    QTest::newRow("next year end") << "EndOfNextYear" << dmy(1, 1, 2019) << dmy(31, 12, 2020);
    // Kita years run from 1 August to 31 July, so 31 July 2019 still belongs to the year begun 1
    // August 2018.
    QTest::newRow("kita year start in July") << "StartOfKitaYear" << dmy(31, 7, 2019) << dmy(1, 8, 2018);
    QTest::newRow("kita year start on 1 August") << "StartOfKitaYear" << dmy(1, 8, 2019) << dmy(1, 8, 2019);
    QTest::newRow("kita year end in July") << "EndOfKitaYear" << dmy(31, 7, 2019) << dmy(31, 7, 2019);
    QTest::newRow("kita year end on 1 August") << "EndOfKitaYear" << dmy(1, 8, 2019) << dmy(31, 7, 2020);
    QTest::newRow("next kita year start") << "StartOfNextKitaYear" << dmy(31, 7, 2019) << dmy(1, 8, 2019);
    // The Kita year after the one starting 1 August 2019 ends on 31 July 2021.
    QTest::newRow("next kita year end") << "EndOfNextKitaYear" << dmy(1, 8, 2019) << dmy(31, 7, 2021);
    // Kita half-years split at 1 January and 1 August, giving a seven-month spring half and a
    // five-month autumn half.
    QTest::newRow("kita half-year start spring") << "StartOfKitaHalfYear" << dmy(15, 3, 2019) << dmy(1, 1, 2019);
    QTest::newRow("kita half-year start autumn") << "StartOfKitaHalfYear" << dmy(15, 9, 2019) << dmy(1, 8, 2019);
    QTest::newRow("kita half-year end spring") << "EndOfKitaHalfYear" << dmy(31, 7, 2019) << dmy(31, 7, 2019);
    QTest::newRow("kita half-year end autumn") << "EndOfKitaHalfYear" << dmy(1, 8, 2019) << dmy(31, 12, 2019);
}

void tst_orn7_date::periodBounds()
{
    QFETCH(QString, op);
    QFETCH(QDate, date);
    QFETCH(QDate, expected);
    // Checks the name first, since value() on a missing key yields a null function pointer.
    QVERIFY2(dateOps().contains(op), qPrintable(op));
    // Bounds are whole days whatever the time of day of the input.
    QCOMPARE(dateOps().value(op)(at(date) + 0.5), at(expected));
}

// The columns are double so that TDateTime values go in directly. In these rows an odd step lands
// on the start of the half-year that many steps away, while an even step keeps the day and moves
// by whole years.
void tst_orn7_date::stepKitaHalfYear_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("expected");

    QTest::newRow("+1 from spring") << 1 << at(dmy(15, 3, 2019)) << at(dmy(1, 8, 2019));
    QTest::newRow("+1 from autumn") << 1 << at(dmy(15, 9, 2019)) << at(dmy(1, 1, 2020));
    QTest::newRow("-1 from spring") << -1 << at(dmy(15, 3, 2019)) << at(dmy(1, 8, 2018));
    QTest::newRow("-1 from autumn") << -1 << at(dmy(15, 9, 2019)) << at(dmy(1, 1, 2019));
    QTest::newRow("+3 from spring") << 3 << at(dmy(15, 3, 2019)) << at(dmy(1, 8, 2020));
    QTest::newRow("-3 from spring") << -3 << at(dmy(15, 3, 2019)) << at(dmy(1, 8, 2017));
    QTest::newRow("+2 keeps the day") << 2 << at(dmy(15, 9, 2019)) << at(dmy(15, 9, 2020));
    QTest::newRow("-2 keeps the day") << -2 << at(dmy(15, 9, 2019)) << at(dmy(15, 9, 2018));
    // Step 0 keeps the date but drops the 0.75 of a day.
    QTest::newRow("0 drops the time") << 0 << at(dmy(15, 9, 2019)) + 0.75 << at(dmy(15, 9, 2019));
    // 31 July 2019 is the last day of a spring half-year, so one step leads to 1 August of the
    // same year.
    QTest::newRow("+1 drops the time") << 1 << at(dmy(31, 7, 2019)) + 0.75 << at(dmy(1, 8, 2019));
}

void tst_orn7_date::stepKitaHalfYear()
{
    QFETCH(int, n);
    QFETCH(double, from);
    QFETCH(double, expected);
    QCOMPARE(StepKitaHalfYear(n, from), expected);
}

void tst_orn7_date::texts_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<double>("date");
    QTest::addColumn<QString>("expected");

    // WeekText writes the ISO week padded to two digits, then the separator, then the ISO year,
    // which can differ from the date's calendar year.
    QTest::newRow("week 53 of the year before") << "WeekText .KW" << at(dmy(1, 1, 2021)) << "53.KW 2020";
    QTest::newRow("week 1 of the year after") << "WeekText .KW" << at(dmy(30, 12, 2019)) << "01.KW 2020";
    QTest::newRow("week 23") << "WeekText .KW" << at(dmy(7, 6, 2019)) << "23.KW 2019";
    // QuarterText writes the quarter in Roman numerals before the separator.
    QTest::newRow("fourth quarter") << "QuarterText /" << at(dmy(15, 11, 2019)) << "IV/2019";
    QTest::newRow("first quarter") << "QuarterText /" << at(dmy(1, 1, 2019)) << "I/2019";
    QTest::newRow("first half-year") << "HalfYearText .HJ" << at(dmy(30, 6, 2019)) << "1.HJ 2019";
    QTest::newRow("second half-year") << "HalfYearText .HJ" << at(dmy(1, 7, 2019)) << "2.HJ 2019";
    QTest::newRow("kita year from July") << "KitaYearText" << at(dmy(31, 7, 2019)) << "2018/2019";
    QTest::newRow("kita year from August") << "KitaYearText" << at(dmy(1, 8, 2019)) << "2019/2020";
    // KitaHalfYearText writes the first and last month of the half-year as MM/yyyy.
    QTest::newRow("kita half-year spring") << "KitaHalfYearText" << at(dmy(15, 3, 2019)) << "01/2019 - 07/2019";
    QTest::newRow("kita half-year autumn") << "KitaHalfYearText" << at(dmy(15, 9, 2019)) << "08/2019 - 12/2019";
    QTest::newRow("month and year") << "MonthYearText" << at(dmy(7, 6, 2019)) << "06/2019";
    // Both 0 and -1 give an empty text instead of a month.
    QTest::newRow("no date") << "MonthYearText" << 0.0 << "";
    QTest::newRow("before 1900") << "MonthYearText" << -1.0 << "";
    // TwelveMonthsText runs from the date's month to the month eleven later; ThirteenMonthsText
    // runs to the month twelve later.
    QTest::newRow("twelve months") << "TwelveMonthsText" << at(dmy(15, 7, 2018)) << "07/2018-06/2019";
    QTest::newRow("twelve months from January") << "TwelveMonthsText" << at(dmy(31, 1, 2019)) << "01/2019-12/2019";
    QTest::newRow("thirteen months") << "ThirteenMonthsText" << at(dmy(15, 7, 2018)) << "07/2018-07/2019";
    QTest::newRow("year") << "YearText" << at(dmy(7, 6, 2019)) << "2019";
    // Year 1 is written as 1, not padded to four digits.
    QTest::newRow("year 1 unfilled") << "YearText" << at(dmy(1, 1, 1)) << "1";
}

void tst_orn7_date::texts()
{
    QFETCH(QString, op);
    QFETCH(double, date);
    QFETCH(QString, expected);
    QVERIFY2(textOps().contains(op), qPrintable(op));
    QCOMPARE(textOps().value(op)(date), expected);
}

void tst_orn7_date::secondsToMinSec_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0 << "00:00";
    QTest::newRow("75") << 75 << "01:15";
    QTest::newRow("an hour in minutes") << 3600 << "60:00";
    // Minutes and seconds each keep the sign: -75 seconds gives -1 minute and -15 seconds, written
    // unpadded as -1:-15.
    QTest::newRow("negative keeps the signs") << -75 << "-1:-15";
}

void tst_orn7_date::secondsToMinSec()
{
    QFETCH(int, seconds);
    QFETCH(QString, expected);
    QCOMPARE(SecondsToMinSec(seconds), expected);
}

void tst_orn7_date::calendarFacts()
{
    // A valid period needs a nonzero start strictly before its end. Equal bounds, a zero start and
    // a reversed pair all fail, while half a day is enough.
    QVERIFY(!IsValidPeriod(at(dmy(1, 1, 2019)), at(dmy(1, 1, 2019))));
    QVERIFY(!IsValidPeriod(0, at(dmy(1, 1, 2019))));
    QVERIFY(!IsValidPeriod(at(dmy(2, 1, 2019)), at(dmy(1, 1, 2019))));
    QVERIFY(IsValidPeriod(at(dmy(1, 1, 2019)), at(dmy(1, 1, 2019)) + 0.5));
    // 1900 is divisible by 100 but not by 400, so it is not a leap year; 2000 is divisible by 400,
    // so it is.
    QVERIFY(!IsLeap(1900));
    QVERIFY(IsLeap(2000));
    QVERIFY(IsLeap(2020));
    QVERIFY(!IsLeap(2019));
    QCOMPARE(DaysInMonthOf(2019, 2), 28);
    QCOMPARE(DaysInMonthOf(2020, 2), 29);
    QCOMPARE(DaysInMonthOf(2019, 8), 31);
    QCOMPARE(DaysInMonthOf(2019, 9), 30);
    QCOMPARE(DaysInYearOf(1900), 365);
    QCOMPARE(DaysInYearOf(2000), 366);
    // The expected quarter for each month, January first.
    const int quarters[12] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    for (int m = 1; m <= 12; ++m) {
        QCOMPARE(QuarterOf(at(dmy(1, m, 2019))), quarters[m - 1]);
        QCOMPARE(HalfYearOf(at(dmy(1, m, 2019))), m > 6 ? 2 : 1);
    }
    // A quarter of a day must not change the year, month or day read from the value.
    const TDateTime d = at(dmy(7, 6, 2019)) + 0.25;
    QCOMPARE(YearOfDate(d), 2019);
    QCOMPARE(MonthOfDate(d), 6);
    QCOMPARE(DayOfDate(d), 7);
}

// The integer formulas against Qt's calendar, day by day, across century and
// leap-year rules.
void tst_orn7_date::formulasMatchQDate()
{
    // Covers century years that are and are not leap years, common and leap years near them, and
    // 9999 at the top of the range.
    for (int year : {1600, 1899, 1900, 1999, 2000, 2015, 2019, 2020, 2021, 2100, 2400, 9999}) {
        // Steps through every day until addDays crosses into the next year.
        for (QDate date(year, 1, 1); date.year() == year; date = date.addDays(1)) {
            const int n = date.dayOfYear();
            QCOMPARE(DayOfYearOf(year, date.month(), date.day()), n);
            QCOMPARE(ToQDate(DayOfYearToDate(year, n)), date);
            // QDate numbers Monday 1 to Sunday 7, so % 7 maps Sunday to 0; WeekdayOfDayOfYear is
            // expected to count Sunday as 0 and Monday as 1.
            QCOMPARE(WeekdayOfDayOfYear(year, n), date.dayOfWeek() % 7);
            // The Monday of the week is the date moved back by dayOfWeek minus 1 days; for a
            // Wednesday, dayOfWeek 3, that is addDays(-2).
            QCOMPARE(ToQDate(StartOfWeek(at(date))), date.addDays(1 - date.dayOfWeek()));
            int isoYear = 0;
            // weekNumber fills isoYear with the ISO year, which is the reference for
            // TIsoWeek.Year.
            const int week = date.weekNumber(&isoYear);
            const TIsoWeek w = IsoWeek(at(date));
            QCOMPARE(w.Week, week);
            QCOMPARE(w.Year, isoYear);
        }
    }
}

void tst_orn7_date::dayOfYearToDateRejectsImpossibleDays()
{
    // Components that do not fit 16 bits are a range error.
    QVERIFY_THROWS_EXCEPTION(ERangeError, DayOfYearToDate(2019, -1000));
    QVERIFY_THROWS_EXCEPTION(ERangeError, DayOfYearToDate(2019, std::numeric_limits<int>::max()));
    QVERIFY_THROWS_EXCEPTION(ERangeError, DayOfYearToDate(70000, 1));
    QVERIFY_THROWS_EXCEPTION(ERangeError, DayOfYearToDate(-1, 1));
    // A day number past the year's end gives a month 13 or later: no such date.
    QVERIFY_THROWS_EXCEPTION(EConvertError, DayOfYearToDate(2019, 400));
    // Day 0 is rejected too, rather than read as the last day of the year before.
    QVERIFY_THROWS_EXCEPTION(EConvertError, DayOfYearToDate(2019, 0));
}

void tst_orn7_date::incYearClampsToMonthEnd()
{
    // 29 February 2020 plus one year lands on 28 February 2021, the month's last day. The 0.5 time
    // of day is kept, unlike with the period bounds.
    QCOMPARE(IncYear(1, at(dmy(29, 2, 2020)) + 0.5), at(dmy(28, 2, 2021)) + 0.5);
    // Four years back reaches another leap year, so the 29th stays.
    QCOMPARE(IncYear(-4, at(dmy(29, 2, 2020))), at(dmy(29, 2, 2016)));
    QCOMPARE(IncYear(0, at(dmy(29, 2, 2020))), at(dmy(29, 2, 2020)));
}

void tst_orn7_date::shortDateMonthFirst_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("monthFirst");
    // The rows expect month first exactly when an m or M comes before the first d; a format with
    // neither counts as day first.
    QTest::newRow("German") << "dd.mm.yyyy" << false;
    QTest::newRow("US") << "mm/dd/yyyy" << true;
    QTest::newRow("Qt capitals") << "M/d/yy" << true;
    QTest::newRow("ISO, day before month") << "yyyy-dd-mm" << false;
    QTest::newRow("ISO, month before day") << "yyyy-mm-dd" << true;
    QTest::newRow("no day or month") << "yyyy" << false;
}

void tst_orn7_date::shortDateMonthFirst()
{
    QFETCH(QString, format);
    QFETCH(bool, monthFirst);
    // Only the short date format differs from the German settings.
    FormatSettings fs = FormatSettings::german();
    fs.ShortDateFormat = format;
    ScopedFormatSettings scoped(fs);
    QCOMPARE(ShortDateMonthFirst(), monthFirst);
}

void tst_orn7_date::strToDateDefault_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid: the default

    QTest::newRow("date") << "07.06.2019" << dmy(7, 6, 2019);
    QTest::newRow("blanks around") << " 7.6.2019 " << dmy(7, 6, 2019);
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("letters") << "kein Datum" << QDate();
    QTest::newRow("31 February") << "31.02.2019" << QDate();
    // German settings put the day first and use a dot, so a US-style text is not a date.
    QTest::newRow("US order") << "06/07/2019" << QDate();
    // Passing a length keeps fromUtf16 from stopping at the embedded NUL.
    QTest::newRow("NUL inside") << QString::fromUtf16(u"07.06\u00002019", 11) << QDate();
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("7.6.2019") << QDate();
    // Digits from another script are not accepted as a date.
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf16(u"\u0667.\u0666.\u0662\u0660\u0661\u0669") << QDate();
    QTest::newRow("huge number") << QString(10000, QLatin1Char('9')) << QDate();
}

void tst_orn7_date::strToDateDefault()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    // A fallback no row can produce, so getting it back can be told apart from a parsed date.
    const TDateTime fallback = -12345.5;
    // An invalid expected QDate means the text must yield the fallback unchanged.
    QCOMPARE(StrToDateDefault(text, fallback), expected.isValid() ? at(expected) : fallback);
}

void tst_orn7_date::systemDatumFromSwitch_data()
{
    // The switch is read with the operating system's format, so the test
    // writes its dates the same way.
    const FormatSettings system = FormatSettings::fromSystemLocale();
    // The switch texts are written in the system locale's date format, so the rows hold whatever
    // that format gives for these two days.
    const QString d1 = DateToStr(at(dmy(7, 6, 2019)), system);
    const QString d2 = DateToStr(at(dmy(24, 12, 2020)), system);

    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QDate>("expected"); // invalid: the computer's date

    QTest::newRow("no switch") << QStringList{} << QDate();
    QTest::newRow("as written") << QStringList{QStringLiteral("/Systemdatum=") + d1} << dmy(7, 6, 2019);
    QTest::newRow("capitals") << QStringList{QStringLiteral("/SYSTEMDATUM=") + d1} << dmy(7, 6, 2019);
    QTest::newRow("lower case, blanks") << QStringList{QStringLiteral("/systemdatum= ") + d1 + QStringLiteral(" ")} << dmy(7, 6, 2019);
    // With two switches, the later one sets the date.
    QTest::newRow("last one wins") << QStringList{QStringLiteral("/Systemdatum=") + d1, QStringLiteral("x"), QStringLiteral("/Systemdatum=") + d2} << dmy(24, 12, 2020);
    QTest::newRow("not a date") << QStringList{QStringLiteral("/Systemdatum=morgen")} << QDate();
    QTest::newRow("impossible date") << QStringList{QStringLiteral("/Systemdatum=99.99.9999")} << QDate();
    QTest::newRow("empty value") << QStringList{QStringLiteral("/Systemdatum=")} << QDate();
    // The switch must begin the argument; text before the slash hides it.
    QTest::newRow("not at the start") << QStringList{QStringLiteral("x/Systemdatum=") + d1} << QDate();
}

void tst_orn7_date::systemDatumFromSwitch()
{
    QFETCH(QStringList, arguments);
    QFETCH(QDate, expected);
    // A process format that reads none of these texts: the switch must not depend on it.
    FormatSettings odd = FormatSettings::german();
    odd.ShortDateFormat = QStringLiteral("yyyy#mm#dd");
    odd.DateSeparator = QLatin1Char('#');
    ScopedFormatSettings scoped(odd);

    // The first entry stands for the program path, and the rows' arguments follow it.
    SetCommandLine(QStringList{QStringLiteral("/opt/orn/ornUDLScript")} + arguments);
    // SystemDatum is taken when Initialize runs, so the command line is set first.
    Initialize();
    // Without a usable switch the expected value is the computer's date from Date().
    const TDateTime expectedValue = expected.isValid() ? at(expected) : Date();
    QCOMPARE(SystemDatum(), expectedValue);
    // Fixed at start: a later change of the command line does not move it.
    SetCommandLine({QStringLiteral("/opt/orn/ornUDLScript"), QStringLiteral("/Systemdatum=01.01.2000")});
    QCOMPARE(SystemDatum(), expectedValue);
}

QTEST_GUILESS_MAIN(tst_orn7_date)
#include "tst_orn7_date.moc"
