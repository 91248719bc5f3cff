/*
 * Tests the orn7_str helpers for repeated characters, trimming, padding, replacing, number and
 * boolean texts, semicolon-separated fields and items, file name parts and command-line switches.
 * Each slot checks one group, mostly through data rows. Number parsing runs under German or
 * English format settings, and the switch tests replace the process's parameters through
 * ScopedCommandLine. badInputsDoNotThrow passes a set of awkward texts through most helpers at
 * once, checking that none raises and that some identities hold, such as the file name parts
 * joining back into the path.
 */
#include "lib/orn7_str.h"
#include "platform/CommandLine.h"
#include "platform/FormatSettings.h"
#include <QtTest>

using namespace orn7_str;

namespace {

// Replaces the process's parameters for one test and puts the real ones back.
class ScopedCommandLine {
public:
    // Puts a fixed program path first, so the parameters follow it as on a real command line.
    explicit ScopedCommandLine(const QStringList& parameters)
    {
        platform::SetCommandLine(QStringList{QStringLiteral("/opt/orn/ornUDLScript")} + parameters);
    }
    // Sets an empty parameter list on destruction.
    ~ScopedCommandLine() { platform::SetCommandLine({}); }
    // Not copyable, so only one object resets the command line.
    ScopedCommandLine(const ScopedCommandLine&) = delete;
    ScopedCommandLine& operator=(const ScopedCommandLine&) = delete;
};

// Texts no operation may trip over.
QList<QString> badInputs()
{
    // Covers the empty text, blanks only, 200000 separators, a long run of dots before a digit,
    // embedded NULs, lone surrogates among path and drive characters, a huge exponent and integers
    // beyond 32 bits.
    return {QString(),
            QStringLiteral("   "),
            QString(200000, QLatin1Char(';')),
            QString(100000, QLatin1Char('.')) + QStringLiteral("5"),
            QStringLiteral("a") + QChar(0) + QStringLiteral(";") + QChar(0) + QStringLiteral("b;"),
            QString(QChar(0xD800)) + QStringLiteral(";") + QChar(0xDC00) + QStringLiteral("\\x.y:z"),
            QStringLiteral("1e999999"),
            QStringLiteral("-9999999999999999999999;2147483648;-2147483649")};
}

} // namespace

class tst_orn7_str : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void strOfChar();
    void trimming_data();
    void trimming();
    void withTrailingBackslash_data();
    void withTrailingBackslash();
    void padding_data();
    void padding();
    void replaceAll_data();
    void replaceAll();
    void textToNumber_data();
    void textToNumber();
    void startsWithAndSameText_data();
    void startsWithAndSameText();
    void joinTrimmed_data();
    void joinTrimmed();
    void listField_data();
    void listField();
    void listFieldInt_data();
    void listFieldInt();
    void listItem_data();
    void listItem();
    void counting();
    void textToBool_data();
    void textToBool();
    void fileNameParts_data();
    void fileNameParts();
    void switches_data();
    void switches();
    void switchSkipsProgramPath();
    void badInputsDoNotThrow();
};

void tst_orn7_str::strOfChar()
{
    QCOMPARE(StrOfChar(QLatin1Char('-'), 3), QStringLiteral("---"));
    // Zero and negative counts both give an empty text.
    QCOMPARE(StrOfChar(QLatin1Char('-'), 0), QString());
    QCOMPARE(StrOfChar(QLatin1Char('-'), -3), QString());
    QCOMPARE(RepeatChar(QLatin1Char('x'), 2), QStringLiteral("xx"));
    // An empty text reports NUL as its first character.
    QCOMPARE(FirstChar(QString()), QChar(0));
    QCOMPARE(FirstChar(QStringLiteral("ab")), QLatin1Char('a'));
    QCOMPARE(BoolToJaNein(true), QStringLiteral("Ja"));
    QCOMPARE(BoolToJaNein(false), QStringLiteral("Nein"));
    // Every double quote becomes a single quote, including each one of an adjacent pair.
    QCOMPARE(DoubleToSingleQuotes(QStringLiteral("say \"hi\"\"")), QStringLiteral("say 'hi''"));
    QCOMPARE(IntMax(-1, 2), 2);
    QCOMPARE(IntMin(-1, 2), -1);
}

void tst_orn7_str::trimming_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("both");
    QTest::newRow("blanks") << QStringLiteral("  a b  ") << QStringLiteral("a b  ") << QStringLiteral("  a b") << QStringLiteral("a b");
    // Only the blank is trimmed; tabs and line breaks count as content.
    QTest::newRow("tabs stay") << QStringLiteral("\t\t") << QStringLiteral("\t\t") << QStringLiteral("\t\t") << QStringLiteral("\t\t");
    QTest::newRow("line break stays") << QStringLiteral(" a\r\n ") << QStringLiteral("a\r\n ") << QStringLiteral(" a\r\n") << QStringLiteral("a\r\n");
    QTest::newRow("blanks only") << QStringLiteral("   ") << QString() << QString() << QString();
    QTest::newRow("empty") << QString() << QString() << QString() << QString();
}

void tst_orn7_str::trimming()
{
    QFETCH(QString, s);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, both);
    QCOMPARE(TrimLeftSpaces(s), left);
    QCOMPARE(TrimRightSpaces(s), right);
    QCOMPARE(TrimSpaces(s), both);
}

void tst_orn7_str::withTrailingBackslash_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    // The native separator: a backslash on Windows, a slash elsewhere.
    const QString sep = QDir::separator();
    QTest::newRow("empty stays empty") << QString() << QString();
    QTest::newRow("windows folder") << QStringLiteral("c:\\a") << QStringLiteral("c:\\a") + sep;
    // A trailing backslash or slash both count as already terminated, whatever the platform.
    QTest::newRow("ends in backslash") << QStringLiteral("c:\\a\\") << QStringLiteral("c:\\a\\");
    QTest::newRow("ends in slash") << QStringLiteral("/tmp/") << QStringLiteral("/tmp/");
    QTest::newRow("native folder") << QStringLiteral("/tmp") << QStringLiteral("/tmp") + sep;
}

void tst_orn7_str::withTrailingBackslash()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QCOMPARE(WithTrailingBackslash(s), expected);
}

void tst_orn7_str::padding_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // PadZeroLeft never cuts a longer text and treats a negative width as no padding.
    QTest::newRow("longer than width") << PadZeroLeft(QStringLiteral("123"), 2) << QStringLiteral("123");
    QTest::newRow("filled") << PadZeroLeft(QStringLiteral("7"), 3) << QStringLiteral("007");
    QTest::newRow("negative width") << PadZeroLeft(QStringLiteral("7"), -4) << QStringLiteral("7");
    // A huge width is capped at 255 zeros.
    QTest::newRow("width capped at 255") << PadZeroLeft(QString(), 1 << 30) << QString(255, QLatin1Char('0'));
    QTest::newRow("IntToStr2 7") << IntToStr2(7) << QStringLiteral("07");
    // -5 already has two characters, so IntToStr2 leaves it alone, while IntToStr4 pads the whole
    // text, putting zeros before the sign.
    QTest::newRow("IntToStr2 -5") << IntToStr2(-5) << QStringLiteral("-5");
    QTest::newRow("IntToStr2 123") << IntToStr2(123) << QStringLiteral("123");
    QTest::newRow("IntToStr4 -5") << IntToStr4(-5) << QStringLiteral("00-5");
    // The smallest int is written in full, eleven characters.
    QTest::newRow("IntToStr4 min") << IntToStr4(std::numeric_limits<int>::min()) << QStringLiteral("-2147483648");
}

void tst_orn7_str::padding()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void tst_orn7_str::replaceAll_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");
    // Replaced text is not searched again, so aaa with a replaced by aa becomes aaaaaa after one
    // pass.
    QTest::newRow("replacement holds search") << QStringLiteral("aaa") << QStringLiteral("a") << QStringLiteral("aa") << QStringLiteral("aaaaaa");
    QTest::newRow("empty search") << QStringLiteral("abc") << QString() << QStringLiteral("x") << QStringLiteral("abc");
    QTest::newRow("case-sensitive") << QStringLiteral("Aa") << QStringLiteral("a") << QStringLiteral("b") << QStringLiteral("Ab");
    // Matches are taken left to right without overlap: aaaa gives bb, and aaa gives ba.
    QTest::newRow("no overlap") << QStringLiteral("aaaa") << QStringLiteral("aa") << QStringLiteral("b") << QStringLiteral("bb");
    QTest::newRow("odd count left over") << QStringLiteral("aaa") << QStringLiteral("aa") << QStringLiteral("b") << QStringLiteral("ba");
    QTest::newRow("removal") << QStringLiteral("a;b;") << QStringLiteral(";") << QString() << QStringLiteral("ab");
    QTest::newRow("not found") << QStringLiteral("abc") << QStringLiteral("x") << QStringLiteral("y") << QStringLiteral("abc");
    QTest::newRow("empty text") << QString() << QStringLiteral("a") << QStringLiteral("b") << QString();
}

void tst_orn7_str::replaceAll()
{
    QFETCH(QString, s);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceAll(s, search, replacement), expected);
}

void tst_orn7_str::textToNumber_data()
{
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("s");
    QTest::addColumn<double>("expected");
    // German settings read the dot as grouping and the comma as decimal mark, so 1.234,5 is
    // 1234.5.
    QTest::newRow("de group and decimal") << true << QStringLiteral("1.234,5") << 1234.5;
    QTest::newRow("de thousand") << true << QStringLiteral("1.000") << 1000.0;
    QTest::newRow("de blanks around") << true << QStringLiteral(" -2,5 ") << -2.5;
    // Anything that does not convert gives 0, including a lone sign, two decimal marks and an
    // exponent beyond the double range.
    QTest::newRow("de letters") << true << QStringLiteral("abc") << 0.0;
    QTest::newRow("de plus") << true << QStringLiteral("+") << 0.0;
    QTest::newRow("de minus in blanks") << true << QStringLiteral(" - ") << 0.0;
    QTest::newRow("de empty") << true << QString() << 0.0;
    QTest::newRow("de blanks") << true << QStringLiteral("  ") << 0.0;
    QTest::newRow("de two commas") << true << QStringLiteral("1,2,3") << 0.0;
    QTest::newRow("de overflow") << true << QStringLiteral("1e999999") << 0.0;
    // Surrounding blanks are skipped but a tab is not, so a leading tab also gives 0.
    QTest::newRow("de tab") << true << QStringLiteral("\t1") << 0.0;
    QTest::newRow("en dot is the decimal mark") << false << QStringLiteral("12.5") << 12.5;
    // English settings swap the roles: the comma groups and the dot is the decimal mark.
    QTest::newRow("en group and decimal") << false << QStringLiteral("1,234.5") << 1234.5;
    QTest::newRow("en two dots") << false << QStringLiteral("1.2.3") << 0.0;
    QTest::newRow("en integer") << false << QStringLiteral("42") << 42.0;
}

void tst_orn7_str::textToNumber()
{
    QFETCH(bool, german);
    QFETCH(QString, s);
    QFETCH(double, expected);
    // Selects German or English settings for this row.
    platform::ScopedFormatSettings settings(german ? platform::FormatSettings::german() : platform::FormatSettings::english());
    QCOMPARE(TextToNumber(s), expected);
}

void tst_orn7_str::startsWithAndSameText_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("startsWith");
    QTest::addColumn<bool>("same");
    // An empty prefix does not count as a match.
    QTest::newRow("empty prefix") << QStringLiteral("Select") << QString() << false << false;
    QTest::newRow("case ignored") << QStringLiteral("select x") << QStringLiteral("SELECT") << true << false;
    QTest::newRow("prefix inside") << QStringLiteral("x select") << QStringLiteral("select") << false << false;
    // Case is ignored for umlauts too, not only for ASCII letters.
    QTest::newRow("umlauts") << QStringLiteral("äöü") << QStringLiteral("ÄÖÜ") << true << true;
    // SameTrimmedText trims blanks before comparing without case; StartsWithText does not trim, so
    // " go " does not start with GO.
    QTest::newRow("blanks trimmed") << QStringLiteral(" go ") << QStringLiteral("GO") << false << true;
    QTest::newRow("tab not trimmed") << QStringLiteral("go\t") << QStringLiteral("GO") << true << false;
    // An empty text and a blank-only text are the same after trimming.
    QTest::newRow("both empty") << QString() << QStringLiteral("  ") << false << true;
}

void tst_orn7_str::startsWithAndSameText()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, startsWith);
    QFETCH(bool, same);
    QCOMPARE(StartsWithText(a, b), startsWith);
    QCOMPARE(SameTrimmedText(a, b), same);
    // Swapping the arguments must not change the result of SameTrimmedText.
    QCOMPARE(SameTrimmedText(b, a), same);
}

void tst_orn7_str::joinTrimmed_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected");
    // Each part is trimmed, and the separator appears only when both parts are non-empty.
    QTest::newRow("first blank") << QStringLiteral(" ") << QStringLiteral("b") << QStringLiteral("b");
    QTest::newRow("second empty") << QStringLiteral(" a ") << QString() << QStringLiteral("a");
    QTest::newRow("both") << QStringLiteral("a ") << QStringLiteral(" b") << QStringLiteral("a, b");
    QTest::newRow("neither") << QStringLiteral("  ") << QString() << QString();
}

void tst_orn7_str::joinTrimmed()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    QCOMPARE(JoinTrimmed(a, b, QStringLiteral(", ")), expected);
}

void tst_orn7_str::listField_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    const QString s = QStringLiteral("a ; b ;c");
    // Field 0 keeps its trailing blank while later fields are trimmed of blanks, as these rows
    // expect.
    QTest::newRow("field 0 untrimmed") << s << 0 << QStringLiteral("a ");
    QTest::newRow("field 1 trimmed") << s << 1 << QStringLiteral("b");
    QTest::newRow("last field") << s << 2 << QStringLiteral("c");
    // Indexes past the last field and negative indexes both give an empty text.
    QTest::newRow("past the end") << s << 3 << QString();
    QTest::newRow("negative") << s << -1 << QString();
    QTest::newRow("no separator") << QStringLiteral(" x ") << 0 << QStringLiteral(" x ");
    QTest::newRow("no separator index 1") << QStringLiteral("x") << 1 << QString();
    // The text after a final separator is an empty field.
    QTest::newRow("after last separator") << QStringLiteral("k;v;") << 2 << QString();
    // Empty fields still count, so the third field of k;;v is v.
    QTest::newRow("empty middle field") << QStringLiteral("k;;v") << 2 << QStringLiteral("v");
    QTest::newRow("tab kept") << QStringLiteral("k;\tv ;") << 1 << QStringLiteral("\tv");
}

void tst_orn7_str::listField()
{
    QFETCH(QString, s);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QCOMPARE(ListField(s, index), expected);
    QString other = s;
    // The same text with | as separator, to check that ListFieldSep gives the same fields.
    other.replace(QLatin1Char(';'), QLatin1Char('|'));
    QCOMPARE(ListFieldSep(other, QLatin1Char('|'), index), expected);
}

void tst_orn7_str::listFieldInt_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    QTest::newRow("value") << QStringLiteral("a; 12 ;") << 1 << 12;
    QTest::newRow("negative") << QStringLiteral("-7;") << 0 << -7;
    // -1 is the default passed in listFieldInt, and every failing row expects it.
    QTest::newRow("empty field") << QStringLiteral("a;;") << 1 << -1;
    QTest::newRow("missing field") << QStringLiteral("a") << 4 << -1;
    QTest::newRow("letters") << QStringLiteral("a;1x;") << 1 << -1;
    QTest::newRow("hexadecimal is no decimal") << QStringLiteral("$1F;") << 0 << -1;
    QTest::newRow("0x is no decimal") << QStringLiteral("a;0x1F;") << 1 << -1;
    // Field 0 is not trimmed: a leading blank still converts, but a trailing blank makes the
    // conversion fail.
    QTest::newRow("leading blank of field 0") << QStringLiteral(" 12;") << 0 << 12;
    QTest::newRow("trailing blank of field 0") << QStringLiteral("12 ;") << 0 << -1;
    QTest::newRow("trailing blank, no separator") << QStringLiteral("12 ") << 0 << -1;
    QTest::newRow("int max") << QStringLiteral("2147483647") << 0 << 2147483647;
    // One beyond the int range gives the default instead of a wrapped value.
    QTest::newRow("beyond 32 bits") << QStringLiteral("2147483648") << 0 << -1;
    QTest::newRow("sign alone") << QStringLiteral("-;") << 0 << -1;
}

void tst_orn7_str::listFieldInt()
{
    QFETCH(QString, s);
    QFETCH(int, index);
    QFETCH(int, expected);
    QCOMPARE(ListFieldInt(s, index, -1), expected);
}

void tst_orn7_str::listItem_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("expected");
    // ListItem trims blanks, turns each separator inside into a blank and appends one separator;
    // ;; therefore becomes a lone ;.
    QTest::newRow("inner separator") << QStringLiteral("x;y ") << QStringLiteral("x y;");
    QTest::newRow("empty") << QString() << QStringLiteral(";");
    QTest::newRow("separators only") << QStringLiteral(";;") << QStringLiteral(";");
    QTest::newRow("tab kept") << QStringLiteral("\tx") << QStringLiteral("\tx;");
}

void tst_orn7_str::listItem()
{
    QFETCH(QString, s);
    QFETCH(QString, expected);
    QCOMPARE(ListItem(s), expected);
    // A key and its text written as items read back as fields 0 and 1.
    const QString record = ListItem(QStringLiteral("key")) + ListItem(s);
    QCOMPARE(ListField(record, 0), QStringLiteral("key"));
    // chopped(1) drops the separator that ListItem appended.
    QCOMPARE(ListField(record, 1), expected.chopped(1));
    // A multi-character separator inside is replaced by a single blank, and the separator is
    // appended once.
    QCOMPARE(ListItemSep(QStringLiteral("a||b"), QStringLiteral("||")), QStringLiteral("a b||"));
}

void tst_orn7_str::counting()
{
    // Every occurrence counts, consecutive ones included.
    QCOMPARE(CountChar(QStringLiteral("a;b;;"), QLatin1Char(';')), 3);
    QCOMPARE(CountChar(QString(), QLatin1Char(';')), 0);
    QCOMPARE(CountSemicolons(QStringLiteral(";x;")), 2);
}

void tst_orn7_str::textToBool_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");
    // True words are J, Ja, True and Wahr in any case; false words are N, Nein, False and Falsch.
    // Other texts give the default, as the long s row shows.
    QTest::newRow("ja lower case") << QStringLiteral("ja") << false << true;
    QTest::newRow("J") << QStringLiteral("J") << false << true;
    QTest::newRow("true") << QStringLiteral("True") << false << true;
    QTest::newRow("wahr") << QStringLiteral("wahr") << false << true;
    QTest::newRow("n") << QStringLiteral("n") << true << false;
    QTest::newRow("nein") << QStringLiteral("Nein") << true << false;
    QTest::newRow("false") << QStringLiteral("FALSE") << true << false;
    QTest::newRow("falsch") << QStringLiteral("falsch") << true << false;
    QTest::newRow("leading blank not trimmed") << QStringLiteral(" ja") << false << false;
    QTest::newRow("empty gives default") << QString() << true << true;
    QTest::newRow("other") << QStringLiteral("yes") << false << false;
    // Only a-z are upper-cased: the long s would turn into "S" under locale rules.
    QTest::newRow("long s stays") << QStringLiteral("fal") + QChar(0x017F) + QStringLiteral("e") << true << true;
}

void tst_orn7_str::textToBool()
{
    QFETCH(QString, s);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    QCOMPARE(TextToBool(s, defaultValue), expected);
}

void tst_orn7_str::fileNameParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("ext");
    // The extension starts at the last dot of the name, so name.tar.gz splits into name.tar and
    // .gz; the folder keeps its trailing delimiter.
    QTest::newRow("windows path") << QStringLiteral("c:\\dir\\name.tar.gz") << QStringLiteral("name.tar") << QStringLiteral("c:\\dir\\") << QStringLiteral(".gz");
    // A drive letter with its colon counts as the folder part.
    QTest::newRow("drive only") << QStringLiteral("c:name.sql") << QStringLiteral("name") << QStringLiteral("c:") << QStringLiteral(".sql");
    // A dot in a folder name does not start an extension.
    QTest::newRow("unix path") << QStringLiteral("/home/u/a.b/script") << QStringLiteral("script") << QStringLiteral("/home/u/a.b/") << QString();
    // Slash and backslash both act as delimiters.
    QTest::newRow("mixed delimiters") << QStringLiteral("/x\\y/z.ini") << QStringLiteral("z") << QStringLiteral("/x\\y/") << QStringLiteral(".ini");
    QTest::newRow("bare name") << QStringLiteral("file.udl") << QStringLiteral("file") << QString() << QStringLiteral(".udl");
    // A name that starts with a dot is all extension, leaving the base empty.
    QTest::newRow("dot file") << QStringLiteral("/h/.profile") << QString() << QStringLiteral("/h/") << QStringLiteral(".profile");
    QTest::newRow("folder only") << QStringLiteral("c:\\dir\\") << QString() << QStringLiteral("c:\\dir\\") << QString();
    QTest::newRow("empty") << QString() << QString() << QString() << QString();
}

void tst_orn7_str::fileNameParts()
{
    QFETCH(QString, path);
    QFETCH(QString, base);
    QFETCH(QString, folder);
    QFETCH(QString, ext);
    // The three parts are disjoint and join back into the path, which badInputsDoNotThrow also
    // checks.
    QCOMPARE(FileBaseName(path), base);
    QCOMPARE(FilePathOf(path), folder);
    QCOMPARE(FileExtOf(path), ext);
}

void tst_orn7_str::switches_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("has");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("smallScreen");
    QTest::newRow("date switch") << QStringList{QStringLiteral("/Systemdatum=01.02.2019")} << QStringLiteral("/Systemdatum=")
                                 << true << QStringLiteral("01.02.2019") << false;
    // The prefix is matched without case, and the value comes back upper-cased with blanks
    // trimmed.
    QTest::newRow("value upper-cased") << QStringList{QStringLiteral("/x=abc ")} << QStringLiteral("/X=") << true << QStringLiteral("ABC") << false;
    QTest::newRow("last match wins") << QStringList{QStringLiteral("/x=1"), QStringLiteral("/X=2"), QStringLiteral("other")}
                                     << QStringLiteral("/x=") << true << QStringLiteral("2") << false;
    // "ß" becomes "SS": the cut follows the upper-cased prefix, not the one passed.
    QTest::newRow("prefix grows") << QStringList{QStringLiteral("/GRÖSSE=klein")} << QStringLiteral("/größe=") << true << QStringLiteral("KLEIN") << false;
    // Upper-casing covers non-ASCII letters here, unlike the a-z-only rule in TextToBool.
    QTest::newRow("umlaut value") << QStringList{QStringLiteral("/Ort=Köln")} << QStringLiteral("/ort=") << true << QStringLiteral("KÖLN") << false;
    // A dash does not stand in for the slash of the prefix.
    QTest::newRow("no match") << QStringList{QStringLiteral("-x=1")} << QStringLiteral("/x=") << false << QString() << false;
    // An empty prefix finds no switch.
    QTest::newRow("empty prefix matches nothing") << QStringList{QStringLiteral("a")} << QString() << false << QString() << false;
    // SmallScreenSwitch matches 8x6 in any case, with or without the slash but not with a dash;
    // HasSwitch with /8X6 still needs the slash, and the value is what follows the prefix.
    QTest::newRow("small screen any case") << QStringList{QStringLiteral("/8x600")} << QStringLiteral("/8X6") << true << QStringLiteral("00") << true;
    QTest::newRow("small screen without slash") << QStringList{QStringLiteral("8x6")} << QStringLiteral("/8X6") << false << QString() << true;
    QTest::newRow("small screen with dash") << QStringList{QStringLiteral("-8X6")} << QStringLiteral("/8X6") << false << QString() << false;
}

void tst_orn7_str::switches()
{
    QFETCH(QStringList, parameters);
    QFETCH(QString, prefix);
    QFETCH(bool, has);
    QFETCH(QString, value);
    QFETCH(bool, smallScreen);
    ScopedCommandLine commandLine(parameters);
    QCOMPARE(HasSwitch(prefix), has);
    QCOMPARE(SwitchValue(prefix), value);
    QCOMPARE(SmallScreenSwitch(), smallScreen);
}

void tst_orn7_str::switchSkipsProgramPath()
{
    // Only a program path is given, and it contains /8X6, so HasSwitch must look at the parameters
    // alone, not at the path.
    platform::SetCommandLine({QStringLiteral("/8X6/ornUDLScript")});
    const bool has = HasSwitch(QStringLiteral("/8X6"));
    // Reset before the check, since a failing QVERIFY returns at once.
    platform::SetCommandLine({});
    QVERIFY(!has);
}

void tst_orn7_str::badInputsDoNotThrow()
{
    platform::ScopedFormatSettings settings(platform::FormatSettings::german());
    for (const QString& s : badInputs()) {
        // Each bad text is also the only parameter, so SwitchValue reads it from the command line.
        ScopedCommandLine commandLine({s});
        try {
            const QString item = ListItem(s);
            QVERIFY(item.endsWith(QLatin1Char(';')));
            // Whatever the text, the item holds exactly one semicolon, the one appended at its
            // end.
            QCOMPARE(CountSemicolons(item), 1);
            QVERIFY(TextToNumber(s) == TextToNumber(s)); // never NaN
            // A field is part of the text, so it is never longer than the text.
            QVERIFY(ListField(s, 1).size() <= s.size());
            ListFieldInt(s, 2, 0);
            // Replacing the whole text with nothing leaves nothing, and the empty text stays
            // empty.
            QCOMPARE(ReplaceAll(s, s, QString()), QString());
            QCOMPARE(FilePathOf(s) + FileBaseName(s) + FileExtOf(s), s);
            QCOMPARE(TrimSpaces(s), TrimLeftSpaces(TrimRightSpaces(s)));
            SwitchValue(s);
            // A text starts with itself unless it is empty, in line with the empty-prefix row.
            QCOMPARE(StartsWithText(s, s), !s.isEmpty());
            QVERIFY(SameTrimmedText(s, s));
            TextToBool(s, true);
            WithTrailingBackslash(s);
        } catch (...) {
            // Reports the length rather than the text, which may be huge or hold NULs and
            // surrogates.
            QFAIL(qPrintable(QStringLiteral("raised for a text of %1 characters").arg(s.size())));
        }
    }
}

QTEST_GUILESS_MAIN(tst_orn7_str)
#include "tst_orn7_str.moc"
