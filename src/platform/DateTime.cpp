/*
 * Converts between day-count date values and QDate through Julian day numbers offset by
 * kDateDelta, and builds date arithmetic on that conversion. Date() reads either the computer's
 * clock or a day fixed by SetClock, which is held in a file-level QDate.
 */
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include <cmath>

namespace platform {

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    // The year is limited to 1..9999 on top of QDate's own check of month and day.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    result = FromQDate(QDate(year, month, day));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Ungültiges Argument für Datumskodierung"));
    return result;
}

QDate ToQDate(TDateTime value)
{
    // Values that are not finite, or lie beyond 1e8 days, give an invalid QDate instead of
    // overflowing the qint64 cast. trunc rounds toward zero, so -0.5 maps to day 0.
    if (!std::isfinite(value) || std::fabs(value) > 1e8)
        return QDate();
    return QDate::fromJulianDay(kDateDelta + static_cast<qint64>(std::trunc(value)));
}

TDateTime FromQDate(const QDate& date)
{
    // An invalid date becomes 0, which is day 0, not an error.
    return date.isValid() ? static_cast<TDateTime>(date.toJulianDay() - kDateDelta) : 0.0;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    const QDate d = ToQDate(value);
    if (!d.isValid()) {
        year = month = day = 0;
        return;
    }
    d.getDate(&year, &month, &day);
}

namespace {
// An invalid QDate by default, which means Date() follows the real clock.
QDate g_fixedToday;
}

TDateTime Date()
{
    return FromQDate(g_fixedToday.isValid() ? g_fixedToday : QDate::currentDate());
}

void SetClock(const QDate& today)
{
    g_fixedToday = today;
}

TDateTime DateOf(TDateTime value)
{
    return std::trunc(value);
}

TDateTime IncMonth(TDateTime value, int months)
{
    const QDate d = ToQDate(value);
    // An unreadable value comes back unchanged.
    if (!d.isValid())
        return value;
    const double timeOfDay = value - std::trunc(value);
    return FromQDate(d.addMonths(months)) + timeOfDay; // QDate clamps the day
}

int DayOfWeek(TDateTime value)
{
    const QDate d = ToQDate(value);
    // QDate counts Monday 1 to Sunday 7. Applying % 7 + 1 turns Sunday 7 into 1, Monday 1 into 2
    // and Saturday 6 into 7.
    return d.isValid() ? d.dayOfWeek() % 7 + 1 : 0;
}

} // namespace platform
