#include "lib/orn7_ShortDate.h"
#include "lib/orn7_date.h"
#include "lib/orn7_str.h"
#include "platform/FormatSettings.h"
#include <optional>

namespace orn7_ShortDate {

using namespace platform;

namespace {

// Control characters count as blanks here: pasted text often carries tabs or line ends.
bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

QString trimmedInput(const QString& text, QChar separator)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlankOrControl(text.at(b)))
        ++b;
    while (e > b && isBlankOrControl(text.at(e - 1)))
        --e;
    // "5.3." means the same as "5.3".
    while (e > b && (text.at(e - 1) == QLatin1Char(' ') || text.at(e - 1) == separator))
        --e;
    return text.mid(b, e - b);
}

class Completion {
public:
    Completion(bool future, TDateTime today) : m_future(future), m_today(DateOf(today))
    {
        int day = 0;
        DecodeDate(m_today, m_year, m_month, day);
    }

    bool acceptable(TDateTime date) const
    {
        return date == m_today || (m_future ? date > m_today : date < m_today);
    }

    // The nearest month, counted from the current one, in which the day exists
    // and is acceptable.
    std::optional<TDateTime> fromDay(int day) const
    {
        if (day < 1 || day > 31)
            return std::nullopt;
        int year = m_year, month = m_month;
        // Any day 1-31 fits within a few months; the bound only matters at the
        // end of the calendar, where no later month exists.
        for (int step = 0; step <= 12; ++step) {
            TDateTime date = 0;
            if (TryEncodeDate(year, month, day, date) && acceptable(date))
                return date;
            month += m_future ? 1 : -1;
            if (month > 12) { month = 1; ++year; }
            if (month < 1) { month = 12; --year; }
        }
        return std::nullopt;
    }

    std::optional<TDateTime> fromDayMonth(int day, int month) const
    {
        TDateTime date = 0;
        if (!TryEncodeDate(m_year, month, day, date))
            return std::nullopt;
        if (!acceptable(date))
            date = orn7_date::IncYear(m_future ? 1 : -1, date);
        return date;
    }

private:
    bool m_future;
    TDateTime m_today;
    int m_year = 0, m_month = 0;
};

std::optional<TDateTime> complete(const QString& text, const Completion& completion)
{
    const QChar separator = formatSettings().DateSeparator;
    const qsizetype first = text.indexOf(separator);
    if (first < 0) {
        int day = 0;
        if (!TryStrToDecimalInt(text, day))
            return std::nullopt;
        return completion.fromDay(day);
    }
    if (text.indexOf(separator, first + 1) >= 0) {
        TDateTime date = 0;
        if (!TryStrToDate(text, date))
            return std::nullopt;
        return date;
    }
    // Blanks around the numbers, as in "5 . 3", are the typist's, not the date's.
    int a = 0, b = 0;
    if (!TryStrToDecimalInt(orn7_str::TrimSpaces(text.left(first)), a)
        || !TryStrToDecimalInt(orn7_str::TrimSpaces(text.mid(first + 1)), b))
        return std::nullopt;
    return orn7_date::ShortDateMonthFirst() ? completion.fromDayMonth(b, a) : completion.fromDayMonth(a, b);
}

} // namespace

TDateTime ParseShortDate(const QString& text, bool future)
{
    return ParseShortDate(text, future, Date());
}

TDateTime ParseShortDate(const QString& text, bool future, TDateTime today)
{
    const Completion completion(future, today);
    if (const auto date = complete(trimmedInput(text, formatSettings().DateSeparator), completion))
        return *date;
    // Whatever the completion cannot read goes to the regional conversion
    // untouched, so the user sees its error message.
    return StrToDate(text);
}

} // namespace orn7_ShortDate
