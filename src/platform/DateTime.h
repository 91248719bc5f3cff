#pragma once
// Dates are doubles counting days since 30.12.1899, the fraction being the
// time of day, so that stored values and period arithmetic keep their meaning.
#include <QDate>

namespace platform {

using TDateTime = double;

// Day 0 of the date values.
inline constexpr qint64 kDateDelta = 2415019; // Julian day of 30.12.1899

bool TryEncodeDate(int year, int month, int day, TDateTime& result);
// Throws EConvertError for a day that does not exist.
TDateTime EncodeDate(int year, int month, int day);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
QDate ToQDate(TDateTime value);
TDateTime FromQDate(const QDate& date);
// The computer's current date, midnight (the date SetClock put in, if any).
TDateTime Date();
// Fixes the date Date() answers, so that a test can stand on a given day; an
// invalid date goes back to the computer's clock.
void SetClock(const QDate& today);
// The date without its time of day.
TDateTime DateOf(TDateTime value);
// Adds months, clamping the day to the end of the target month and keeping the time.
TDateTime IncMonth(TDateTime value, int months);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

} // namespace platform
