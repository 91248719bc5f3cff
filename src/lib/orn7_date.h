#pragma once
// Calendar and period arithmetic for the period controls: the program's
// reference "today" (SystemDatum), first and last days of weeks, months,
// quarters, half-years, years and kindergarten years, ISO 8601 weeks, and the
// short labels the period button shows.
//
// Every operation that builds a date from year, month and day returns
// midnight. Adding months clamps the day to the end of the target month and
// keeps the time of day (platform::IncMonth). Weeks run Monday to Sunday and
// belong to the year of their Thursday. The kindergarten year runs from
// 1 August to 31 July; its half-years are the unequal January-July and
// August-December.
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include <QString>

namespace orn7_date {

using platform::TDateTime;

// Fixes SystemDatum: the computer's date, or the value of the command-line
// switch "/Systemdatum=" read with the operating system's short date settings
// (not the process format, which the tools replace later). A value that is not
// a date leaves the computer's date. May run again, e.g. after a test changed
// the command line.
void Initialize();
void Finalize();

// The reference date fixed by Initialize; a program running past midnight
// keeps the date of its start. Fixed on first use when Initialize has not run.
TDateTime SystemDatum();

// Never raises: an empty text or one that is not a date gives defaultValue.
TDateTime StrToDateDefault(const QString& s, TDateTime defaultValue,
                           const platform::FormatSettings& fs = platform::formatSettings());
// True when from > 0 and from < to (strictly).
bool IsValidPeriod(TDateTime from, TDateTime to);

struct TIsoWeek {
    int Week = 0; // 1-53
    int Year = 0; // the calendar year of the week's Thursday
};
TIsoWeek IsoWeek(TDateTime d);
int WeekOfDate(TDateTime d);

TDateTime StartOfWeek(TDateTime d); // Monday
TDateTime EndOfWeek(TDateTime d);   // Sunday
TDateTime StartOfMonth(TDateTime d);
TDateTime EndOfMonth(TDateTime d);
TDateTime StartOfNextMonth(TDateTime d);
TDateTime StartOfQuarter(TDateTime d);
TDateTime EndOfQuarter(TDateTime d);
TDateTime StartOfHalfYear(TDateTime d);
TDateTime EndOfHalfYear(TDateTime d);
TDateTime StartOfYear(TDateTime d);
TDateTime EndOfYear(TDateTime d);
TDateTime StartOfNextYear(TDateTime d);
TDateTime EndOfNextYear(TDateTime d);
TDateTime StartOfKitaYear(TDateTime d);
TDateTime EndOfKitaYear(TDateTime d);
TDateTime StartOfNextKitaYear(TDateTime d);
TDateTime EndOfNextKitaYear(TDateTime d);
TDateTime StartOfKitaHalfYear(TDateTime d);
TDateTime EndOfKitaHalfYear(TDateTime d);
// Odd n lands on the first day of a later (n > 0) or earlier kindergarten
// half-year; even n keeps the day within the half-year (time of day dropped).
TDateTime StepKitaHalfYear(int n, TDateTime d);

int YearOfDate(TDateTime d);
int MonthOfDate(TDateTime d);
int DayOfDate(TDateTime d);
int QuarterOf(TDateTime d);
int HalfYearOf(TDateTime d);
int DaysInMonthOf(int year, int month);
int DaysInYearOf(int year);
bool IsLeap(int year);

// Integer calendar formulas (truncating division) over day numbers 1-366.
int DayOfYearOf(int year, int month, int day);
// Raises platform::ERangeError when year, month or day leaves 0-65535, and
// platform::EConvertError (as EncodeDate) when the day number is not in the year.
TDateTime DayOfYearToDate(int year, int dayOfYear);
// 0 = Sunday, 1 = Monday ... 6 = Saturday.
int WeekdayOfDayOfYear(int year, int dayOfYear);

// d plus 12 × n months.
TDateTime IncYear(int n, TDateTime d);

// True when the regional short date format names the month before the day.
bool ShortDateMonthFirst();

QString SecondsToMinSec(int seconds);
QString YearText(TDateTime d);
// Empty for d <= 0 (no date).
QString MonthYearText(TDateTime d);
QString QuarterText(const QString& separator, TDateTime d);
QString HalfYearText(const QString& separator, TDateTime d);
QString WeekText(const QString& separator, TDateTime d);
QString KitaYearText(TDateTime d);
QString KitaHalfYearText(TDateTime d);
QString TwelveMonthsText(TDateTime d);
QString ThirteenMonthsText(TDateTime d);

} // namespace orn7_date
