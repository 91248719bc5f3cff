#pragma once
// The process-wide regional format settings the library converts with: short
// date format (letters d, m, y; "/" stands for the date separator), date
// separator, decimal and thousands separators. Taken from the system locale at
// start; tests put in German settings with ScopedFormatSettings.
#include "platform/DateTime.h"
#include <QString>

namespace platform {

struct FormatSettings {
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QChar DateSeparator = QLatin1Char('.');
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    int TwoDigitYearCenturyWindow = 50;

    static FormatSettings fromSystemLocale();
    static FormatSettings german();
    static FormatSettings english(); // dot as decimal mark, month first
};

// The settings in force; changed in place by the tools' start-up.
FormatSettings& formatSettings();

class ScopedFormatSettings {
public:
    explicit ScopedFormatSettings(const FormatSettings& settings);
    ~ScopedFormatSettings();
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    FormatSettings m_saved;
};

// Date conversions by the short date format. Reading accepts blanks around
// the text, one or two separators (day and month alone take the current year)
// and two-digit years within the century window.
bool TryStrToDate(const QString& text, TDateTime& result, const FormatSettings& fs = formatSettings());
// Throws EConvertError naming the text.
TDateTime StrToDate(const QString& text, const FormatSettings& fs = formatSettings());
QString DateToStr(TDateTime value, const FormatSettings& fs = formatSettings());
QString FormatDate(const QString& format, TDateTime value, const FormatSettings& fs = formatSettings());

// Numbers with the regional decimal separator; blanks around the text allowed,
// an exponent allowed, no thousands separators.
bool TryStrToFloat(const QString& text, double& result, const FormatSettings& fs = formatSettings());
// General format, at most 15 significant digits.
QString FloatToStr(double value, const FormatSettings& fs = formatSettings());
// Integers: leading blanks, an optional sign, then decimal digits or, after
// "$" or "0x", hexadecimal ones; nothing may follow (a trailing blank fails).
bool TryStrToInt(const QString& text, int& result);
// The same for decimal integers only: "$1F" and "0x1F" are no numbers here.
bool TryStrToDecimalInt(const QString& text, int& result);

} // namespace platform
