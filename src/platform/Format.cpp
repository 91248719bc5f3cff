/*
 * Expands %s, %d and %% in one left-to-right pass, taking the arguments by a running index.
 */
#include "platform/Format.h"

namespace platform {

QString Format(const QString& format, const QVariantList& arguments)
{
    QString result;
    result.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A lone % at the end is copied unchanged.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            result += c;
            continue;
        }
        const QChar spec = format.at(i + 1);
        if (spec == QLatin1Char('%')) {
            result += QLatin1Char('%');
            ++i;
        } else if ((spec == QLatin1Char('s') || spec == QLatin1Char('d')) && next < arguments.size()) {
            result += arguments.at(next++).toString();
            ++i;
        } else {
            // For an unknown specifier, or %s with no argument left, only the percent sign is
            // copied here; the letter follows on the next turn.
            result += c;
        }
    }
    return result;
}

} // namespace platform
