#pragma once
// Small text operations of the library: blank trimming, replacement, separated
// lists, yes/no texts, zero-filled numbers, file-name pieces, command-line
// switches. Free functions without state; none raises, every conversion falls
// back to a default. A blank is the space character U+0020 only; positions are
// UTF-16 code units.
#include <QChar>
#include <QString>

namespace orn7_str {

QString StrOfChar(QChar c, int n);
QString RepeatChar(QChar c, int n);
QString TrimRightSpaces(const QString& s);
QString TrimLeftSpaces(const QString& s);
QString TrimSpaces(const QString& s);
QString WithTrailingBackslash(const QString& s);
QString PadZeroLeft(const QString& s, int width);
int IntMax(int a, int b);
int IntMin(int a, int b);
QString DoubleToSingleQuotes(const QString& s);
QString ReplaceAll(const QString& s, const QString& search, const QString& replacement);
// The regional thousands separator is a digit-group mark and dropped; the
// regional decimal separator is the decimal mark. 0 on failure.
double TextToNumber(const QString& s);
bool StartsWithText(const QString& s, const QString& prefix);
QString JoinTrimmed(const QString& a, const QString& b, const QString& separator);
QChar FirstChar(const QString& s);
QString ListFieldSep(const QString& s, QChar separator, int index);
QString ListField(const QString& s, int index);
int ListFieldIntSep(const QString& s, QChar separator, int index, int defaultValue);
int ListFieldInt(const QString& s, int index, int defaultValue);
QString ListItemSep(const QString& s, const QString& separator);
QString ListItem(const QString& s);
int CountChar(const QString& s, QChar c);
int CountSemicolons(const QString& s);
QString BoolToJaNein(bool b);
bool TextToBool(const QString& s, bool defaultValue);
QString FileBaseName(const QString& path);
QString FilePathOf(const QString& path);
QString FileExtOf(const QString& path);
// Command-line switches: case-insensitive prefixes of the process's parameters
// (parameter 0, the program path, is never inspected); the last match wins.
QString SwitchValue(const QString& prefix);
bool HasSwitch(const QString& prefix);
bool SmallScreenSwitch();
QString IntToStr2(int n);
QString IntToStr4(int n);
bool SameTrimmedText(const QString& a, const QString& b);

// Locale-aware upper-casing of the whole text, as the switches and text
// comparisons use it.
QString LocaleUpper(const QString& s);

} // namespace orn7_str
