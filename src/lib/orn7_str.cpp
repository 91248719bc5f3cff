#include "lib/orn7_str.h"

#include "platform/CommandLine.h"
#include "platform/FormatSettings.h"

#include <QDir>
#include <QLocale>
#include <QStringView>

#include <limits>

namespace orn7_str {

namespace {

const QChar Blank = QLatin1Char(' ');
const QChar Semicolon = QLatin1Char(';');

// Windows writes "\" and a drive ends at ":"; here "/" is a folder mark too,
// so paths typed on either system split the same way.
bool isPathDelimiter(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':');
}

qsizetype lastPathDelimiter(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isPathDelimiter(path.at(i)))
            return i;
    return -1;
}

QString fileNamePart(const QString& path)
{
    return path.mid(lastPathDelimiter(path) + 1);
}

// Only a-z: yes/no texts must not depend on the user's locale.
QString asciiUpper(const QString& s)
{
    QString result = s;
    for (QChar& c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return result;
}

// The upper-cased parameters 1..n that begin with the upper-cased prefix,
// each with the prefix cut off. An empty prefix matches nothing.
QStringList switchValues(const QString& prefix)
{
    QStringList values;
    const QString upperPrefix = LocaleUpper(prefix);
    if (upperPrefix.isEmpty())
        return values;
    const QStringList args = platform::CommandLine();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString arg = LocaleUpper(args.at(i));
        // The upper-cased prefix's own length is cut: upper-casing may lengthen a text ("ß" to "SS").
        if (arg.startsWith(upperPrefix))
            values.append(arg.mid(upperPrefix.size()));
    }
    return values;
}

} // namespace

QString StrOfChar(QChar c, int n)
{
    return n > 0 ? QString(n, c) : QString();
}

QString RepeatChar(QChar c, int n)
{
    return StrOfChar(c, n);
}

QString TrimRightSpaces(const QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && s.at(e - 1) == Blank)
        --e;
    return s.left(e);
}

QString TrimLeftSpaces(const QString& s)
{
    qsizetype b = 0;
    while (b < s.size() && s.at(b) == Blank)
        ++b;
    return s.mid(b);
}

QString TrimSpaces(const QString& s)
{
    return TrimLeftSpaces(TrimRightSpaces(s));
}

// The native separator is appended ("/" here); a text already ending in
// either "\" or "/" counts as ending in a folder mark and stays as it is.
QString WithTrailingBackslash(const QString& s)
{
    if (s.isEmpty() || s.endsWith(QLatin1Char('\\')) || s.endsWith(QLatin1Char('/')))
        return s;
    return s + QDir::separator();
}

// Widths beyond 255 are cut to 255, so a wild width cannot ask for gigabytes.
QString PadZeroLeft(const QString& s, int width)
{
    const int w = qBound(0, width, 255);
    return s.size() >= w ? s : s.rightJustified(w, QLatin1Char('0'));
}

int IntMax(int a, int b)
{
    return a > b ? a : b;
}

int IntMin(int a, int b)
{
    return a < b ? a : b;
}

QString DoubleToSingleQuotes(const QString& s)
{
    return ReplaceAll(s, QStringLiteral("\""), QStringLiteral("'"));
}

// QString::replace scans left to right, does not overlap and never searches
// the inserted text again; only the empty search needs its own answer.
QString ReplaceAll(const QString& s, const QString& search, const QString& replacement)
{
    if (search.isEmpty() || !s.contains(search))
        return s;
    QString result = s;
    result.replace(search, replacement, Qt::CaseSensitive);
    return result;
}

double TextToNumber(const QString& s)
{
    const QString trimmed = TrimSpaces(s);
    if (trimmed.isEmpty() || trimmed == QLatin1String("+") || trimmed == QLatin1String("-"))
        return 0;
    // The settings' digit-group mark goes; the decimal mark stays, so that
    // "12.5" is 12.5 where the dot is the decimal mark (removing every dot
    // would make it 125).
    const platform::FormatSettings& fs = platform::formatSettings();
    QString text = s;
    if (fs.ThousandSeparator != fs.DecimalSeparator)
        text.remove(fs.ThousandSeparator);
    double value = 0;
    return platform::TryStrToFloat(text, value, fs) ? value : 0;
}

bool StartsWithText(const QString& s, const QString& prefix)
{
    const QString upperPrefix = LocaleUpper(prefix);
    return !upperPrefix.isEmpty() && LocaleUpper(s).startsWith(upperPrefix);
}

QString JoinTrimmed(const QString& a, const QString& b, const QString& separator)
{
    const QString ta = TrimSpaces(a);
    const QString tb = TrimSpaces(b);
    if (ta.isEmpty())
        return tb;
    if (tb.isEmpty())
        return ta;
    return ta + separator + tb;
}

QChar FirstChar(const QString& s)
{
    return s.isEmpty() ? QChar(0) : s.at(0);
}

QString ListFieldSep(const QString& s, QChar separator, int index)
{
    if (index < 0)
        return QString();
    qsizetype start = 0;
    for (int n = 0; n < index; ++n) {
        const qsizetype p = s.indexOf(separator, start);
        if (p < 0)
            return QString();
        start = p + 1;
    }
    qsizetype end = s.indexOf(separator, start);
    if (end < 0)
        end = s.size();
    const QString field = s.mid(start, end - start);
    // Field 0 stays as written; callers rely on that.
    return index == 0 ? field : TrimSpaces(field);
}

QString ListField(const QString& s, int index)
{
    return ListFieldSep(s, Semicolon, index);
}

int ListFieldIntSep(const QString& s, QChar separator, int index, int defaultValue)
{
    // Field 0 is untrimmed: a blank after its number makes it no integer.
    int value = defaultValue;
    return platform::TryStrToDecimalInt(ListFieldSep(s, separator, index), value) ? value : defaultValue;
}

int ListFieldInt(const QString& s, int index, int defaultValue)
{
    return ListFieldIntSep(s, Semicolon, index, defaultValue);
}

QString ListItemSep(const QString& s, const QString& separator)
{
    return TrimSpaces(ReplaceAll(s, separator, QString(Blank))) + separator;
}

QString ListItem(const QString& s)
{
    return ListItemSep(s, QString(Semicolon));
}

int CountChar(const QString& s, QChar c)
{
    return int(qMin<qsizetype>(s.count(c), std::numeric_limits<int>::max()));
}

int CountSemicolons(const QString& s)
{
    return CountChar(s, Semicolon);
}

QString BoolToJaNein(bool b)
{
    return b ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

bool TextToBool(const QString& s, bool defaultValue)
{
    const QString u = asciiUpper(s);
    if (u == QLatin1String("J") || u == QLatin1String("JA") || u == QLatin1String("TRUE") || u == QLatin1String("WAHR"))
        return true;
    if (u == QLatin1String("N") || u == QLatin1String("NEIN") || u == QLatin1String("FALSE") || u == QLatin1String("FALSCH"))
        return false;
    return defaultValue;
}

QString FileBaseName(const QString& path)
{
    const QString name = fileNamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString FilePathOf(const QString& path)
{
    return path.left(lastPathDelimiter(path) + 1);
}

QString FileExtOf(const QString& path)
{
    const QString name = fileNamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString SwitchValue(const QString& prefix)
{
    const QStringList values = switchValues(prefix);
    return values.isEmpty() ? QString() : TrimSpaces(values.constLast());
}

bool HasSwitch(const QString& prefix)
{
    return !switchValues(prefix).isEmpty();
}

bool SmallScreenSwitch()
{
    return HasSwitch(QStringLiteral("/8X6")) || HasSwitch(QStringLiteral("8X6"));
}

QString IntToStr2(int n)
{
    return PadZeroLeft(QString::number(n), 2);
}

QString IntToStr4(int n)
{
    return PadZeroLeft(QString::number(n), 4);
}

bool SameTrimmedText(const QString& a, const QString& b)
{
    return LocaleUpper(TrimSpaces(a)) == LocaleUpper(TrimSpaces(b));
}

QString LocaleUpper(const QString& s)
{
    return QLocale::system().toUpper(s);
}

} // namespace orn7_str
