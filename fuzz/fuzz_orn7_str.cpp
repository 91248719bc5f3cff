// Feeds arbitrary UTF-16 (lone surrogates and NUL included) to the number
// reading and the separated-list operations of orn7_str and checks what must
// hold for every text. A broken rule aborts, which libFuzzer records as a crash.
#include "lib/orn7_str.h"
#include "platform/FormatSettings.h"

#include "FuzzRules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace orn7_str;

namespace {

// The settings' digit-group mark is only a mark (where it is not also the
// decimal mark), blanks around never matter, and the result is a number.
void checkTextToNumber(const QString& s)
{
    const double value = TextToNumber(s);
    check(std::isfinite(value), "TextToNumber is finite");
    const platform::FormatSettings& fs = platform::formatSettings();
    if (fs.ThousandSeparator != fs.DecimalSeparator)
        check(TextToNumber(QString(s).remove(fs.ThousandSeparator)) == value, "TextToNumber ignores digit-group marks");
    check(TextToNumber(QLatin1Char(' ') + s + QLatin1Char(' ')) == value, "TextToNumber ignores blanks around");
}

// QString::split cuts at every separator the same way the fields are numbered.
void checkListField(const QString& s, QChar separator, int index)
{
    const QString field = ListFieldSep(s, separator, index);
    const QStringList parts = s.split(separator);
    QString expected;
    if (index >= 0 && index < parts.size())
        expected = index == 0 ? parts.at(0) : TrimSpaces(parts.at(index));
    check(field == expected, "ListFieldSep is the field between separators");
    check(!field.contains(separator), "a field holds no separator");
    if (separator == QLatin1Char(';'))
        check(ListField(s, index) == field, "ListField is ListFieldSep with ';'");

    // A value read from the field does not depend on the default.
    const int a = ListFieldIntSep(s, separator, index, 0);
    const int b = ListFieldIntSep(s, separator, index, 1);
    if (a == b) {
        bool ok = false;
        const int parsed = TrimSpaces(field).toInt(&ok, 10);
        check(ok && parsed == a, "ListFieldIntSep reads the field as a decimal integer");
    } else {
        check(a == 0 && b == 1, "ListFieldIntSep falls back to the default");
    }
}

// A record of two items reads back as fields 0 and 1.
void checkListItem(const QString& key, const QString& value, const QString& separator)
{
    const QString item = ListItem(value);
    check(item.endsWith(QLatin1Char(';')), "ListItem ends with ';'");
    check(CountSemicolons(item) == 1, "ListItem holds exactly one ';'");
    const QString record = ListItem(key) + item;
    check(ListField(record, 0) == ListItem(key).chopped(1), "key reads back as field 0");
    check(ListField(record, 1) == item.chopped(1), "value reads back as field 1");
    check(ListField(record, 2).isEmpty(), "nothing after the value");
    if (!separator.isEmpty())
        check(ListItemSep(value, separator).endsWith(separator), "ListItemSep ends with its separator");
}

// Non-overlapping, left to right, never rescanned: the same cut as QString::split.
void checkReplaceAll(const QString& s, const QString& search, const QString& replacement)
{
    const QString result = ReplaceAll(s, search, replacement);
    if (search.isEmpty())
        check(result == s, "an empty search changes nothing");
    else
        check(result == s.split(search).join(replacement), "ReplaceAll replaces each occurrence once");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool german = in.ConsumeBool();
    const QChar separator(in.ConsumeIntegral<char16_t>());
    const int index = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-2, 8) : in.ConsumeIntegral<int>();
    const QString search = takeText(in, 4);
    const QString replacement = takeText(in, 4);
    const QString key = takeText(in, 16);
    const QString s = takeText(in, size);

    platform::ScopedFormatSettings settings(german ? platform::FormatSettings::german() : platform::FormatSettings::english());
    checkTextToNumber(s);
    checkListField(s, separator, index);
    checkListField(s, QLatin1Char(';'), index);
    checkListItem(key, s, search);
    checkReplaceAll(s, search, replacement);
    return 0;
}
