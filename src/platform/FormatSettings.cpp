/*
 * Holds the process-wide date and number format settings and converts dates, floating-point
 * numbers and integers between text and values with them. The settings live in a function-local
 * static that is filled from the system locale on first use. formatSettings hands out that object,
 * and ScopedFormatSettings swaps it for a scope and puts the saved copy back in its destructor.
 * Date reading collects up to three numbers, orders them by the first d, m or y in
 * ShortDateFormat, and leaves validity to TryEncodeDate. Date writing expands the same kind of
 * pattern.
 */
#include "platform/FormatSettings.h"
#include "platform/Exception.h"
#include <QLocale>
#include <QDate>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {

FormatSettings& current()
{
    // The locale is read only on the first call.
    static FormatSettings settings = FormatSettings::fromSystemLocale();
    return settings;
}

// Qt writes months as M and minutes as m; the library's format knows dates only.
QString toLibraryDateFormat(const QString& qtFormat)
{
    QString result;
    // Every M becomes m, so Qt's "dd.MM.yyyy" becomes "dd.mm.yyyy". A short date format has no
    // minutes, so nothing is lost.
    for (QChar c : qtFormat)
        result += (c == QLatin1Char('M')) ? QLatin1Char('m') : c;
    return result;
}

QChar separatorOf(const QString& format)
{
    // The first character that is neither a letter nor a quote is taken, so "dd.mm.yyyy" gives the
    // dot. A format with no such character gives '/'.
    for (QChar c : format)
        if (!c.isLetter() && c != QLatin1Char('\''))
            return c;
    return QLatin1Char('/');
}

enum class Order { DMY, MDY, YMD };

Order orderOf(const QString& format)
{
    // The first d, m or y in either case decides the order, so "yyyy-mm-dd" gives YMD. A format
    // with none of them counts as DMY.
    for (QChar c : format) {
        const QChar l = c.toLower();
        if (l == QLatin1Char('d')) return Order::DMY;
        if (l == QLatin1Char('m')) return Order::MDY;
        if (l == QLatin1Char('y')) return Order::YMD;
    }
    return Order::DMY;
}

bool isBlank(QChar c) { return c == QLatin1Char(' '); }

// The conversions read numbers divided by one separator that is not a blank.
bool isNumericDateFormat(const QString& format, QChar separator)
{
    // A blank or letter separator fails at once. That is how C's "d mmm yyyy" fails on its space.
    if (separator.isSpace() || separator.isLetter())
        return false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar l = format.at(i).toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == l)
            ++run;
        const bool dayOrMonth = l == QLatin1Char('d') || l == QLatin1Char('m');
        // Runs of d or m longer than two, such as a month name, fail. Runs of y of any length
        // pass, and every other character must be the separator itself.
        if (dayOrMonth ? run > 2 : (l != QLatin1Char('y') && format.at(i) != separator))
            return false;
        i += run;
    }
    return true;
}

} // namespace

FormatSettings FormatSettings::fromSystemLocale()
{
    const QLocale locale = QLocale::system();
    FormatSettings fs;
    // A locale whose short format names the month or divides by blanks (C
    // gives "d MMM yyyy") keeps the German default, the program's own format,
    // so that a date on the command line can still be read.
    const QString format = toLibraryDateFormat(locale.dateFormat(QLocale::ShortFormat));
    const QChar separator = separatorOf(format);
    if (isNumericDateFormat(format, separator)) {
        fs.ShortDateFormat = format;
        fs.DateSeparator = separator;
    }
    const QString dec = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // Only the first code unit of each locale mark is kept. An empty mark falls back to '.' or
    // ','.
    fs.DecimalSeparator = dec.isEmpty() ? QLatin1Char('.') : dec.at(0);
    fs.ThousandSeparator = group.isEmpty() ? QLatin1Char(',') : group.at(0);
    return fs;
}

FormatSettings FormatSettings::german()
{
    return FormatSettings{};
}

FormatSettings FormatSettings::english()
{
    FormatSettings fs;
    fs.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    fs.DateSeparator = QLatin1Char('/');
    fs.DecimalSeparator = QLatin1Char('.');
    fs.ThousandSeparator = QLatin1Char(',');
    return fs;
}

FormatSettings& formatSettings()
{
    return current();
}

// The current settings are copied before being overwritten so that the destructor can restore
// them. Nested scopes restore in reverse order.
ScopedFormatSettings::ScopedFormatSettings(const FormatSettings& settings) : m_saved(current())
{
    current() = settings;
}

ScopedFormatSettings::~ScopedFormatSettings()
{
    current() = m_saved;
}

bool TryStrToDate(const QString& text, TDateTime& result, const FormatSettings& fs)
{
    // Up to three unsigned numbers divided by the date separator, blanks allowed around them.
    int numbers[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] { while (i < n && isBlank(text.at(i))) ++i; };
    skipBlanks();
    while (true) {
        if (count == 3)
            return false;
        // isDigit alone would accept digits of other scripts, so the code-unit check limits the
        // first character to ASCII.
        if (i >= n || !text.at(i).isDigit() || text.at(i).unicode() > 127)
            return false;
        int value = 0;
        int len = 0;
        while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
            // A fifth digit pushes value past 9999, so a sixth returns here before the int can
            // grow further. Exactly five digits are caught after the loop.
            if (len >= 4 && value > 9999)
                return false;
            value = value * 10 + (text.at(i).unicode() - '0');
            ++len;
            ++i;
        }
        if (len > 4)
            return false;
        numbers[count] = value;
        digits[count] = len;
        ++count;
        skipBlanks();
        if (i >= n)
            break;
        if (text.at(i) != fs.DateSeparator)
            return false;
        ++i;
        skipBlanks();
        // "1.2." reads as two numbers.
        if (i >= n)
            break; // a trailing separator ends the date
    }
    // A single number is not a date.
    if (count < 2)
        return false;

    const QDate today = ToQDate(Date()); // the platform clock, which a test may fix
    int y = today.year(), m = 0, d = 0;
    int yearDigits = 4;
    const Order order = orderOf(fs.ShortDateFormat);
    // Two numbers keep today's year. Only DMY puts the day first; YMD reads them as month, then
    // day.
    if (count == 2) {
        if (order == Order::MDY) { m = numbers[0]; d = numbers[1]; }
        else if (order == Order::DMY) { d = numbers[0]; m = numbers[1]; }
        else { m = numbers[0]; d = numbers[1]; }
    } else {
        switch (order) {
        case Order::DMY: d = numbers[0]; m = numbers[1]; y = numbers[2]; yearDigits = digits[2]; break;
        case Order::MDY: m = numbers[0]; d = numbers[1]; y = numbers[2]; yearDigits = digits[2]; break;
        case Order::YMD: y = numbers[0]; m = numbers[1]; d = numbers[2]; yearDigits = digits[0]; break;
        }
        // One or two year digits get the current century, so "05" read in a year 20xx gives 2005.
        // A positive window adds 100 when the result lies more than that many years before the
        // current year.
        if (yearDigits <= 2) {
            const int currentYear = today.year();
            y += currentYear / 100 * 100;
            if (fs.TwoDigitYearCenturyWindow > 0 && y < currentYear - fs.TwoDigitYearCenturyWindow)
                y += 100;
        }
    }
    // Month and day are checked only here, so day 31 in month 2 fails at this point.
    return TryEncodeDate(y, m, d, result);
}

TDateTime StrToDate(const QString& text, const FormatSettings& fs)
{
    TDateTime result = 0;
    if (!TryStrToDate(text, result, fs))
        throw EConvertError(QStringLiteral("'%1' ist kein gültiges Datum.").arg(text));
    return result;
}

QString FormatDate(const QString& format, TDateTime value, const FormatSettings& fs)
{
    int y = 0, m = 0, d = 0;
    // An unreadable value decodes to zeros, so it prints as zeros instead of failing.
    DecodeDate(value, y, m, d);
    QString out;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        const QChar l = c.toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == l)
            ++run;
        // The format is read in runs of one letter, case-insensitive. d or dd gives the day, m or
        // mm the month, y or yy the last two year digits, and three or more y's the zero-filled
        // four-digit year. Each '/' becomes the separator, and anything else, such as mmm, is
        // copied as it stands. With '.' as separator, "dd/mm/yy" for day 3, month 7 of year 2005
        // gives 03.07.05.
        if (l == QLatin1Char('d') && run <= 2) {
            out += run == 2 ? QString::number(d).rightJustified(2, QLatin1Char('0')) : QString::number(d);
        } else if (l == QLatin1Char('m') && run <= 2) {
            out += run == 2 ? QString::number(m).rightJustified(2, QLatin1Char('0')) : QString::number(m);
        } else if (l == QLatin1Char('y')) {
            out += run <= 2 ? QString::number(y % 100).rightJustified(2, QLatin1Char('0'))
                            : QString::number(y).rightJustified(4, QLatin1Char('0'));
        } else if (c == QLatin1Char('/')) {
            out += QString(run, fs.DateSeparator);
        } else {
            out += format.mid(i, run);
        }
        i += run;
    }
    return out;
}

QString DateToStr(TDateTime value, const FormatSettings& fs)
{
    return FormatDate(fs.ShortDateFormat, value, fs);
}

bool TryStrToFloat(const QString& text, double& result, const FormatSettings& fs)
{
    // Only spaces are trimmed; a tab makes the text fail below.
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text.at(b))) ++b;
    while (e > b && isBlank(text.at(e - 1))) --e;
    if (b == e)
        return false;
    // Build a C-locale number: only ASCII digits, one sign, one decimal mark, an exponent.
    QByteArray c;
    c.reserve(e - b);
    bool digitSeen = false, decimalSeen = false, expSeen = false;
    for (qsizetype i = b; i < e; ++i) {
        const QChar ch = text.at(i);
        const char16_t u = ch.unicode();
        if (u >= '0' && u <= '9') {
            c += char(u);
            digitSeen = true;
        } else if (ch == fs.DecimalSeparator && !decimalSeen && !expSeen) {
            c += '.';
            decimalSeen = true;
        } else if ((u == '+' || u == '-') && (i == b || (expSeen && (c.endsWith('e'))))) {
            c += char(u);
        } else if ((u == 'e' || u == 'E') && digitSeen && !expSeen) {
            c += 'e';
            expSeen = true;
        } else {
            return false;
        }
    }
    // Text without digits, or ending in e or a sign, is rejected before strtod sees it.
    if (!digitSeen || c.endsWith('e') || c.endsWith('+') || c.endsWith('-'))
        return false;
    char* end = nullptr;
    const double v = std::strtod(c.constData(), &end);
    // The built text must be read in full. An overflow such as 1e999 gives infinity and fails.
    if (end != c.constData() + c.size() || !std::isfinite(v))
        return false;
    result = v;
    return true;
}

QString FloatToStr(double value, const FormatSettings& fs)
{
    // Uses 15 significant digits in the shorter of fixed and exponent form, so 0.1 prints as 0.1
    // and 1e20 as 1e+20. Only the '.' is swapped; no group marks are written.
    QString s = QString::number(value, 'g', 15);
    if (fs.DecimalSeparator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), fs.DecimalSeparator);
    return s;
}

namespace {

// Leading blanks, an optional sign, then digits to the end: the platform's
// integer reading. "$" or "0x" mark hexadecimal only where hexAllowed.
bool readInt(const QString& text, int& result, bool hexAllowed)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text.at(i))) ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    // The hex prefix comes after the sign, so "-$10" reads -16.
    if (hexAllowed && i < n && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (hexAllowed && i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // An empty text, or a sign or prefix with nothing after it, fails.
    if (i >= n)
        return false;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        int digit;
        if (u >= '0' && u <= '9') digit = u - '0';
        else if (base == 16 && u >= 'a' && u <= 'f') digit = u - 'a' + 10;
        else if (base == 16 && u >= 'A' && u <= 'F') digit = u - 'A' + 10;
        else return false;
        value = value * base + digit;
        // Capping at the 32-bit unsigned maximum also keeps the qint64 from overflowing.
        if (value > qint64(std::numeric_limits<quint32>::max()))
            return false;
    }
    if (base == 10) {
        const qint64 v = negative ? -value : value;
        // A decimal value must fit an int: "2147483648" fails, while "-2147483648" passes.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        result = int(v);
    } else {
        // Hexadecimal fills the 32 bits, as 0xFFFFFFFF reads -1.
        const int v = int(quint32(value));
        // A leading minus negates the 32-bit result, so "-$1" gives -1 and "-$FFFFFFFF" gives 1.
        result = negative ? -v : v;
    }
    return true;
}

} // namespace

bool TryStrToInt(const QString& text, int& result)
{
    // Accepts "$" and "0x" prefixes; TryStrToDecimalInt below does not, so "$10" fails there.
    return readInt(text, result, true);
}

bool TryStrToDecimalInt(const QString& text, int& result)
{
    return readInt(text, result, false);
}

} // namespace platform
