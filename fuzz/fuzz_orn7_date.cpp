// Typed dates come straight from the user: completing or converting any text
// must either give a date or raise the conversion error, never anything else.
#include "lib/orn7_ShortDate.h"
#include "lib/orn7_date.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace platform;

namespace {

FormatSettings settingsFor(uint8_t selector)
{
    switch (selector % 3) {
    case 0:
        return FormatSettings::german();
    case 1:
        return FormatSettings::english();
    default: {
        FormatSettings iso = FormatSettings::german();
        iso.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
        iso.DateSeparator = QLatin1Char('-');
        return iso;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const uint8_t flags = data[0];
    // Clock dates from 30.12.1899 up to the last day of 9999, so that the
    // search for a month also meets the end of the calendar.
    const uint32_t dayNumber = (uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3]) % 2958466;
    data += 4;
    size -= 4;
    // Raw UTF-16 code units: NUL, lone surrogates and any other unit occur.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, (size / 2) * 2);

    ScopedFormatSettings scoped(settingsFor(flags >> 1));
    const bool future = flags & 1;
    try {
        orn7_ShortDate::ParseShortDate(text, future, TDateTime(dayNumber));
    } catch (const EConvertError&) {
    }
    try {
        orn7_ShortDate::ParseShortDate(text, future);
    } catch (const EConvertError&) {
    }
    orn7_date::StrToDateDefault(text, 0);
    return 0;
}
