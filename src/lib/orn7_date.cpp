/*
 * Keeps the program's reference date and does the calendar arithmetic behind the period controls.
 * Most functions break a date into year, month and day through the shared decode helper, rebuild a
 * boundary date with EncodeDate, and derive an end from a start by adding months and stepping back
 * one day. The day-of-year formulas serve StartOfWeek. The reference date lives in one optional
 * value that Initialize fills, Finalize clears and SystemDatum fills on demand.
 */
#include "lib/orn7_date.h"
#include "lib/orn7_str.h"
#include "platform/Exception.h"
#include <algorithm>
#include <limits>
#include <optional>

namespace orn7_date {

using namespace platform;

namespace {

// Empty until Initialize or the first SystemDatum call; Finalize empties it again, so the next
// SystemDatum reads the command line anew.
std::optional<TDateTime> s_systemDatum;

// The kindergarten year is anchored at 01.08.1999; only month and day count.
constexpr int kKitaMonth = 8;
constexpr int kKitaDay = 1;

struct Ymd {
    int y = 0, m = 0, d = 0;
};

Ymd decode(TDateTime value)
{
    Ymd r;
    DecodeDate(value, r.y, r.m, r.d);
    return r;
}

// Month counts from huge step numbers would overflow int; beyond the int range
// no date exists anyway.
TDateTime addMonths(TDateTime d, qint64 months)
{
    constexpr qint64 lo = std::numeric_limits<int>::min();
    constexpr qint64 hi = std::numeric_limits<int>::max();
    return IncMonth(d, static_cast<int>(std::clamp(months, lo, hi)));
}

} // namespace

void Initialize()
{
    const TDateTime today = Date();
    const QString value = orn7_str::SwitchValue(QStringLiteral("/Systemdatum="));
    s_systemDatum = value.isEmpty() ? today : StrToDateDefault(value, today, FormatSettings::fromSystemLocale());
}

void Finalize()
{
    s_systemDatum.reset();
}

TDateTime SystemDatum()
{
    // Lazy fill, so callers need not order Initialize before their first use.
    if (!s_systemDatum)
        Initialize();
    return *s_systemDatum;
}

TDateTime StrToDateDefault(const QString& s, TDateTime defaultValue, const FormatSettings& fs)
{
    TDateTime result = 0;
    if (s.isEmpty() || !TryStrToDate(s, result, fs))
        return defaultValue;
    return result;
}

bool IsValidPeriod(TDateTime from, TDateTime to)
{
    // Zero counts as no date, so an unset start never forms a valid period.
    return from > 0 && from < to;
}

TIsoWeek IsoWeek(TDateTime d)
{
    const TDateTime day = DateOf(d);
    // Maps DayOfWeek 2 to 0 and DayOfWeek 1 to 6, i.e. assumes Sunday = 1 numbering and gives days
    // since Monday.
    const int daysSinceMonday = (DayOfWeek(day) + 5) % 7;
    // The Thursday of the same Monday-based week decides the ISO year; a Friday on 1 January steps
    // back to the previous year's 31 December and so takes its last week.
    const TDateTime thursday = day - daysSinceMonday + 3;
    TIsoWeek result;
    result.Year = YearOfDate(thursday);
    // Both operands are midnight, so the difference is a whole day count; days 0-6 give week 1,
    // days 7-13 week 2.
    result.Week = static_cast<int>(thursday - StartOfYear(thursday)) / 7 + 1;
    return result;
}

int WeekOfDate(TDateTime d)
{
    return IsoWeek(d).Week;
}

TDateTime StartOfWeek(TDateTime d)
{
    const Ymd date = decode(d);
    int year = date.y;
    int n = DayOfYearOf(date.y, date.m, date.d);
    const int w = WeekdayOfDayOfYear(date.y, n);
    // w is 0 for Sunday, so Sunday goes back six days and Wednesday (3) back two.
    n -= (w == 0) ? 6 : w - 1;
    // Crossing 1 January: day 2 on a Wednesday gives n = 0, which becomes the last day of the
    // previous year.
    if (n <= 0) {
        --year;
        n += DaysInYearOf(year);
    }
    return DayOfYearToDate(year, n);
}

TDateTime EndOfWeek(TDateTime d)
{
    return StartOfWeek(d) + 6;
}

TDateTime StartOfMonth(TDateTime d)
{
    const Ymd date = decode(d);
    return EncodeDate(date.y, date.m, 1);
}

TDateTime EndOfMonth(TDateTime d)
{
    const Ymd date = decode(d);
    return EncodeDate(date.y, date.m, DaysInMonthOf(date.y, date.m));
}

TDateTime StartOfNextMonth(TDateTime d)
{
    return EndOfMonth(d) + 1;
}

TDateTime StartOfQuarter(TDateTime d)
{
    const Ymd date = decode(d);
    // Month 5 is quarter 2, whose first month is (2 - 1) * 3 + 1 = 4.
    return EncodeDate(date.y, (QuarterOf(d) - 1) * 3 + 1, 1);
}

TDateTime EndOfQuarter(TDateTime d)
{
    // Three months after the quarter's first day, minus one day, is its last day, whatever the
    // months' lengths.
    return IncMonth(StartOfQuarter(d), 3) - 1;
}

TDateTime StartOfHalfYear(TDateTime d)
{
    const Ymd date = decode(d);
    return EncodeDate(date.y, date.m > 6 ? 7 : 1, 1);
}

TDateTime EndOfHalfYear(TDateTime d)
{
    return IncMonth(StartOfHalfYear(d), 6) - 1;
}

TDateTime StartOfYear(TDateTime d)
{
    return EncodeDate(YearOfDate(d), 1, 1);
}

TDateTime EndOfYear(TDateTime d)
{
    return EncodeDate(YearOfDate(d), 12, 31);
}

TDateTime StartOfNextYear(TDateTime d)
{
    return EncodeDate(YearOfDate(d) + 1, 1, 1);
}

TDateTime EndOfNextYear(TDateTime d)
{
    return EncodeDate(YearOfDate(d) + 1, 12, 31);
}

TDateTime StartOfKitaYear(TDateTime d)
{
    const Ymd date = decode(d);
    // January to July still belong to the kindergarten year begun the previous August.
    return EncodeDate(date.m >= kKitaMonth ? date.y : date.y - 1, kKitaMonth, kKitaDay);
}

TDateTime EndOfKitaYear(TDateTime d)
{
    return IncMonth(StartOfKitaYear(d), 12) - 1;
}

TDateTime StartOfNextKitaYear(TDateTime d)
{
    return IncMonth(StartOfKitaYear(d), 12);
}

TDateTime EndOfNextKitaYear(TDateTime d)
{
    return IncMonth(StartOfKitaYear(d), 24) - 1;
}

TDateTime StartOfKitaHalfYear(TDateTime d)
{
    const Ymd date = decode(d);
    return EncodeDate(date.y, date.m >= kKitaMonth ? kKitaMonth : 1, 1);
}

TDateTime EndOfKitaHalfYear(TDateTime d)
{
    const Ymd date = decode(d);
    // The first half ends in month 7, which always has 31 days.
    return date.m >= kKitaMonth ? EncodeDate(date.y, 12, 31) : EncodeDate(date.y, kKitaMonth - 1, 31);
}

TDateTime StepKitaHalfYear(int n, TDateTime d)
{
    const int r = n % 2; // sign of n, as the steps go both ways
    const int q = n / 2;
    const Ymd date = decode(d);
    const bool secondHalf = date.m >= kKitaMonth;
    TDateTime base = DateOf(d);
    // Odd steps first move to the start of the next (r = 1) or current-or-previous (r = -1) half:
    // from October, r = -1 gives 1 January of the same year, from March 1 August of the previous
    // year.
    if (r == 1)
        base = secondHalf ? EncodeDate(date.y + 1, 1, 1) : EncodeDate(date.y, kKitaMonth, 1);
    else if (r == -1)
        base = secondHalf ? EncodeDate(date.y, 1, 1) : EncodeDate(date.y - 1, kKitaMonth, 1);
    // Two half-years make exactly twelve months, so q whole pairs add 12 * q months; n = 3 from
    // March reaches 1 August of the next year.
    return addMonths(base, 12 * qint64(q));
}

int YearOfDate(TDateTime d) { return decode(d).y; }
int MonthOfDate(TDateTime d) { return decode(d).m; }
int DayOfDate(TDateTime d) { return decode(d).d; }

int QuarterOf(TDateTime d)
{
    return (MonthOfDate(d) - 1) / 3 + 1;
}

int HalfYearOf(TDateTime d)
{
    return MonthOfDate(d) > 6 ? 2 : 1;
}

int DaysInMonthOf(int year, int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 2:
        return IsLeap(year) ? 29 : 28;
    default:
        return 30;
    }
}

int DaysInYearOf(int year)
{
    return IsLeap(year) ? 366 : 365;
}

bool IsLeap(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The formulas count March as month 1 of a shifted year, so February's length
// only enters through the leap-year correction.
int DayOfYearOf(int year, int month, int day)
{
    // Month 1: k = 0 and 3 * 611 / 20 = 91, so day 1 gives 1. Month 3: k = 1 and 152, so day 1
    // gives 60, plus 1 in a leap year.
    const qint64 k = (qint64(month) + 10) / 13;
    qint64 n = day + (qint64(month) + 2) * 611 / 20 - 2 * k - 91;
    if (IsLeap(year))
        n += k;
    return static_cast<int>(n);
}

TDateTime DayOfYearToDate(int year, int dayOfYear)
{
    const int leap = IsLeap(year) ? 1 : 0;
    qint64 c = dayOfYear;
    // Pretends February has 30 days so the shifted formula runs evenly: day 60 in a common year
    // becomes 62, giving month 3 and day 153 - 152 = 1.
    if (c > 59 + leap)
        c += 2 - leap;
    const qint64 shifted = (c + 91) * 20 / 611;
    const qint64 month = shifted - 2;
    const qint64 day = (c + 91) - shifted * 611 / 20;
    auto fits16 = [](qint64 v) { return v >= 0 && v <= 0xFFFF; };
    if (!fits16(year) || !fits16(month) || !fits16(day))
        throw ERangeError(QStringLiteral("Bereichsüberschreitung"));
    return EncodeDate(year, static_cast<int>(month), static_cast<int>(day));
}

int WeekdayOfDayOfYear(int year, int dayOfYear)
{
    // Splits year - 1 into century e and year within the century c for a Gregorian weekday
    // formula; the leap days so far enter through c / 4, e / 4 and 5 * e.
    const qint64 c = (qint64(year) - 1) % 100;
    const qint64 e = (qint64(year) - 1) / 100;
    return static_cast<int>((dayOfYear + c + 28 + c / 4 + e / 4 + 5 * e) % 7);
}

TDateTime IncYear(int n, TDateTime d)
{
    return addMonths(d, 12 * qint64(n));
}

bool ShortDateMonthFirst()
{
    // The first d or m decides: "dd.MM.yyyy" gives false, "M/d/yyyy" true, a format with neither
    // letter false.
    for (QChar c : formatSettings().ShortDateFormat.toLower()) {
        if (c == QLatin1Char('d'))
            return false;
        if (c == QLatin1Char('m'))
            return true;
    }
    return false;
}

QString SecondsToMinSec(int seconds)
{
    // 125 seconds give "02:05".
    return orn7_str::IntToStr2(seconds / 60) + QLatin1Char(':') + orn7_str::IntToStr2(seconds % 60);
}

QString YearText(TDateTime d)
{
    return QString::number(YearOfDate(d));
}

QString MonthYearText(TDateTime d)
{
    if (d <= 0)
        return QString();
    const Ymd date = decode(d);
    return orn7_str::IntToStr2(date.m) + QLatin1Char('/') + orn7_str::IntToStr4(date.y);
}

QString QuarterText(const QString& separator, TDateTime d)
{
    static const char* const roman[] = {"I", "II", "III", "IV"};
    // QuarterOf is 1 to 4, so the index stays in 0-3.
    return QLatin1String(roman[QuarterOf(d) - 1]) + separator + orn7_str::IntToStr4(YearOfDate(d));
}

QString HalfYearText(const QString& separator, TDateTime d)
{
    return QString::number(HalfYearOf(d)) + separator + orn7_str::IntToStr4(YearOfDate(d));
}

QString WeekText(const QString& separator, TDateTime d)
{
    const TIsoWeek w = IsoWeek(d);
    return orn7_str::IntToStr2(w.Week) + separator + orn7_str::IntToStr4(w.Year);
}

QString KitaYearText(TDateTime d)
{
    const int y = YearOfDate(StartOfKitaYear(d));
    // A date in March of year y gives "y-1/y", one in September "y/y+1".
    return QString::number(y) + QLatin1Char('/') + QString::number(y + 1);
}

QString KitaHalfYearText(TDateTime d)
{
    const Ymd date = decode(d);
    const QString year = QString::number(date.y);
    if (date.m >= kKitaMonth)
        return QStringLiteral("08/") + year + QStringLiteral(" - 12/") + year;
    return QStringLiteral("01/") + year + QStringLiteral(" - 07/") + year;
}

namespace {

QString monthsSpanText(TDateTime d, int months)
{
    const TDateTime first = StartOfMonth(d);
    // The last day of the span's final month: from any day in month 3 with 12 months, the text
    // runs from 03 of that year to 02 of the next.
    return MonthYearText(first) + QLatin1Char('-') + MonthYearText(IncMonth(first, months) - 1);
}

} // namespace

QString TwelveMonthsText(TDateTime d)
{
    return monthsSpanText(d, 12);
}

QString ThirteenMonthsText(TDateTime d)
{
    return monthsSpanText(d, 13);
}

} // namespace orn7_date
