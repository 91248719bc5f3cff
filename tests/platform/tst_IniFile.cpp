/*
 * Tests TIniFile, the INI settings store, against the Windows rules its comments name: parsing of
 * line ends, quotes, encodings and malformed lines, the layout and encoding of what it writes,
 * typed values, duplicate names, refused writes, and groups of writes made with TIniFileUpdate or
 * BeginUpdate and EndUpdate. Several tests start this same program again as a child process; main
 * picks a child function by a command-line switch (write once, write forever, hold the lock, save
 * forms, read under a memory limit) before the normal test run. Parent and children share only the
 * file's path and the lock file beside it, and children report by exit code and standard output.
 * Each test gets a fresh t.ini path from init.
 */
#include "TestFiles.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/IniFile.h"
#include <QLockFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform;

namespace {

// Integer keys per round; the kill test expects this many plus the Padding key in the section.
constexpr int kKillKeys = 40;

// One round is written inside one group, so all kKillKeys keys and the 2000-character padding
// reach the file in a single save, and the padding enlarges every save.
void writeRound(TIniFile& ini, int round)
{
    // The group holds the writes back until it is destroyed at the end of the function.
    TIniFileUpdate group(ini);
    for (int k = 0; k < kKillKeys; ++k)
        ini.WriteInteger(QStringLiteral("Data"), QStringLiteral("Key%1").arg(k), round);
    ini.WriteString(QStringLiteral("Data"), QStringLiteral("Padding"), QString(2000, QLatin1Char('x')));
}

// The child of the kill test: rewrites every key of a section with one number per round, forever.
// One write; exit code 3 when the INI class refused it.
int writeOnce(const QString& path)
{
    try {
        platform::TIniFile(path).WriteString(QStringLiteral("S"), QStringLiteral("neu"), QStringLiteral("1"));
    } catch (const platform::EIniFileException&) {
        // 3 is what unreadableFileIsNotReplaced expects, whether this runs in the test process
        // itself or in the child started under another user id.
        return 3;
    }
    return 0;
}

// Never returns: the parent kills the process at a random moment, so the file may be caught in the
// middle of a save. The parent writes round 0 beforehand, so rounds here start at 1.
int writeForever(const QString& path)
{
    TIniFile ini(path);
    for (int round = 1;; ++round)
        writeRound(ini, round);
}

// The child of the crash test: takes the settings file's lock and waits to be killed.
int holdLock(const QString& path)
{
    // The lock file is the settings path plus .lock, the same name crashedCopyDoesNotBlock checks
    // for.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.lock())
        return 1;
    // Flushed at once, so the parent, waiting for output, knows the lock is held before it kills
    // the child.
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    // pause sleeps until a signal; the parent's kill ends the process without the lock being
    // released, which leaves a stale lock file behind.
    for (;;)
        ::pause();
}

// Sizes of the two-writer test: each writer has 3 forms of 8 keys and saves 150 times, so it
// reports 3 * 8 + 2 = 26 lines.
constexpr int kWriterForms = 3;
constexpr int kWriterRounds = 150;
constexpr int kFormKeys = 8;

// A child of the two-writer test: saves one of its forms per round (the
// section erased and written anew in one group, as a form's save does), and
// its own key of a section both writers use, at random moments. Prints the
// values it wrote last: "section key value" per line.
int saveForms(const QString& path, const QString& id)
{
    // Seeded from the global generator so the two writer processes choose forms and pauses
    // independently.
    QRandomGenerator random(QRandomGenerator::global()->generate());
    TIniFile ini(path);
    const QString shared = QStringLiteral("Shared");
    const QString ownKey = QStringLiteral("Writer") + id;
    std::vector<int> last(kWriterForms, 0);
    // On one call in three, sleeps up to 1.5 ms, so the saves of the two processes overlap at
    // varying points.
    const auto pause = [&] { if (random.bounded(3) == 0) ::usleep(random.bounded(1500)); };
    try {
        for (int round = 1; round <= kWriterRounds; ++round) {
            const int form = int(random.bounded(kWriterForms));
            const QString section = QStringLiteral("Form%1_%2").arg(id).arg(form);
            {
                TIniFileUpdate group(ini);
                ini.EraseSection(section);
                for (int k = 0; k < kFormKeys; ++k) {
                    ini.WriteInteger(section, QStringLiteral("ed_%1").arg(k), round);
                    pause();
                }
                // The shared key is written in the same group as the form, so the other writer's
                // group has to keep it when it writes the file.
                ini.WriteInteger(shared, ownKey, round);
            }
            // Recorded only after the group has ended and so been saved; an exception skips it and
            // ends the child with code 2.
            last[size_t(form)] = round;
            if (random.bounded(4) == 0)
                ini.WriteInteger(shared, ownKey + QStringLiteral("_einzeln"), round);
            pause();
        }
        // The last single write always carries kWriterRounds, so the value reported for the
        // _einzeln key does not depend on the random rounds.
        ini.WriteInteger(shared, ownKey + QStringLiteral("_einzeln"), kWriterRounds);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 2;
    }
    // Every key of a form carries the round of its last save, since the section was erased and
    // written anew with that round.
    for (int form = 0; form < kWriterForms; ++form) {
        const QString section = QStringLiteral("Form%1_%2").arg(id).arg(form);
        // A form never saved has no section; its first key reads as missing.
        const QString value = last[size_t(form)] ? QString::number(last[size_t(form)]) : QStringLiteral("<fehlt>");
        for (int k = 0; k < kFormKeys; ++k)
            std::printf("%s ed_%d %s\n", qPrintable(section), k, qPrintable(value));
    }
    std::printf("Shared %s %d\n", qPrintable(ownKey), kWriterRounds);
    std::printf("Shared %s_einzeln %d\n", qPrintable(ownKey), kWriterRounds);
    return 0;
}

// The child of the memory test: reads one value of a big file with its data
// limited to a few times the file's size (and a base for the libraries).
int readLimited(const QString& path)
{
    // Eight times the file size plus 64 MiB: a 24 MiB file gets a limit of 192 + 64 = 256 MiB, so
    // a reader that keeps many copies of the file's data runs out.
    const rlim_t limit = rlim_t(QFileInfo(path).size()) * 8 + (64 << 20);
    const rlimit data{limit, limit};
    // Exit code 1 when the limit cannot be set, so the parent sees no output and fails.
    if (::setrlimit(RLIMIT_DATA, &data) != 0)
        return 1;
    // The parent expects exactly "end" and a newline on standard output.
    std::printf("%s\n", qPrintable(TIniFile(path).ReadString(QStringLiteral("Last"), QStringLiteral("k"), QString())));
    return 0;
}

// Captures the warnings of the settings file's log category, switched on for its lifetime.
class LogCapture {
public:
    LogCapture()
    {
        s_current = this;
        // Switches on the warnings of the orn.storage category so they are emitted while the
        // capture lives.
        QLoggingCategory::setFilterRules(QStringLiteral("orn.storage.warning=true"));
        // The previous handler is kept and put back by the destructor; only one capture may be
        // alive at a time, because handle reaches it through the static s_current.
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        // Empty rules drop the switch again.
        QLoggingCategory::setFilterRules(QString());
        s_current = nullptr;
    }
    QStringList messages;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Messages of other types or categories are dropped, not passed to the previous handler,
        // while a capture is alive.
        if (type == QtWarningMsg && qstrcmp(context.category, "orn.storage") == 0)
            s_current->messages.append(message);
    }
    static inline LogCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class tst_IniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test: the path in the shared temporary folder, with any file left by the
    // previous test removed.
    void init() { QVERIFY(m_dir.isValid()); m_path = m_dir.filePath(QStringLiteral("t.ini")); QFile::remove(m_path); }
    void parse_data();
    void parse();
    void layoutOfWrites();
    void lineBreaksStayInTheirValue();
    void encodingKept_data();
    void encodingKept();
    void typedValues();
    void unchangedFileUntouched_data();
    void unchangedFileUntouched();
    void listsAndErase();
    void duplicates();
    void refusedWrite_data();
    void refusedWrite();
    void groupedEqualsUngrouped();
    void groupReportsAtFirstWrite();
    void failureReasonLogged();
    void groupKeepsWhatAnotherCopyWrote();
    void crashedCopyDoesNotBlock();
    void twoWritersKeepEachOthersValues();
    void bigFileReadInProportionalMemory_data();
    void bigFileReadInProportionalMemory();
    void largeFile();
    void killedWriterLeavesWholeFile();
    void unreadableFileIsNotReplaced();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void tst_IniFile::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<default>" when missing
    QTest::newRow("plain") << QByteArray("[S]\r\nk=v\r\n") << "S" << "k" << "v";
    QTest::newRow("LF only") << QByteArray("[S]\nk=v\n") << "S" << "k" << "v";
    // A CR alone ends a line too, so T's key is found after CR-only line ends.
    QTest::newRow("CR only") << QByteArray("[S]\ra=1\r[T]\rk=v\r") << "T" << "k" << "v";
    QTest::newRow("CR, LF and CR LF mixed") << QByteArray("[S]\r\na=1\r[T]\nj=0\r\nk=v") << "T" << "k" << "v";
    QTest::newRow("no final line end") << QByteArray("[S]\nk=v") << "S" << "k" << "v";
    QTest::newRow("case-insensitive") << QByteArray("[Sec]\nKeY=v\n") << "sEC" << "key" << "v";
    // Blanks around section names, keys and values are trimmed; blanks inside the value stay.
    QTest::newRow("blanks trimmed") << QByteArray("  [ S ]  \n  k  =  v w \t\n") << "S" << "k" << "v w";
    // Matching quotes around a value are removed and keep the blanks inside them.
    QTest::newRow("double quotes") << QByteArray("[S]\nk=\" a \"\n") << "S" << "k" << " a ";
    QTest::newRow("single quotes") << QByteArray("[S]\nk='a'\n") << "S" << "k" << "a";
    QTest::newRow("unmatched quotes stay") << QByteArray("[S]\nk=\"a'\n") << "S" << "k" << "\"a'";
    QTest::newRow("second = is value") << QByteArray("[S]\nk=a=b\n") << "S" << "k" << "a=b";
    QTest::newRow("empty value") << QByteArray("[S]\nk=\n") << "S" << "k" << "";
    QTest::newRow("first key wins") << QByteArray("[S]\nk=1\nK=2\n") << "S" << "k" << "1";
    // A later section whose name differs only in case is not merged: reads look in the first [S]
    // only, so b under [s] is missing.
    QTest::newRow("first section wins") << QByteArray("[S]\na=1\n[T]\nx=0\n[s]\nb=2\n") << "S" << "b" << "<default>";
    QTest::newRow("key before any section") << QByteArray("k=v\n[S]\n") << "S" << "k" << "<default>";
    QTest::newRow("line without =") << QByteArray("[S]\nk\nk2=v\n") << "S" << "k" << "<default>";
    QTest::newRow("comment") << QByteArray("[S]\n;k=v\n") << "S" << ";k" << "<default>";
    // A header without its closing bracket opens no section, so k still belongs to S.
    QTest::newRow("header without ]") << QByteArray("[S]\n[T\nk=v\n") << "S" << "k" << "v";
    // The name runs to the last closing bracket, so [a]b] names a]b.
    QTest::newRow("name to last ]") << QByteArray("[a]b]\nk=v\n") << "a]b" << "k" << "v";
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[S]\nk=\xC3\xBC\n") << "S" << "k" << "ü";
    QTest::newRow("utf-16le bom") << QByteArray("\xFF\xFE[\0S\0]\0\n\0k\0=\0\xFC\0", 16) << "S" << "k" << "ü";
    // Bytes without a byte order mark that are not valid UTF-8 are read as Windows-1252.
    QTest::newRow("windows-1252") << QByteArray("[S]\nk=\xFC\n") << "S" << "k" << "ü";
    QTest::newRow("binary garbage") << QByteArray("\x00\xFF[\x01]=\n\x80\x81=\r\r\n[S]\n\x00k=v", 22) << "S" << "\x00k" << "<default>";
    // Values longer than 2047 characters are read back cut to 2047.
    QTest::newRow("3000 characters cut") << "[S]\nk=" + QByteArray(3000, 'a') << "S" << "k" << QString(2047, QLatin1Char('a'));
    QTest::newRow("missing file") << QByteArray() << "S" << "k" << "<default>";
}

void tst_IniFile::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // An empty row writes no file, so the missing-file row reads from a path with nothing there.
    if (!bytes.isEmpty())
        writeBytes(m_path, bytes);
    TIniFile ini(m_path);
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")), expected);
}

void tst_IniFile::layoutOfWrites()
{
    // Names match without regard to case and keep their spelling in the file: writing a/X changes
    // x=1 under [A]. Every line is written with CR LF, the comment and the blank line before [B]
    // stay, and the new key z follows the section's last key.
    writeBytes(m_path, "; note\n[A]\nx=1\n\n[B]\ny=2\n");
    TIniFile ini(m_path);
    ini.WriteString(QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("10"));
    ini.WriteString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3"));
    ini.WriteString(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral(" 4 "));
    // A new section follows the last line right away, as Windows writes it.
    QCOMPARE(readBytes(m_path), QByteArray("; note\r\n[A]\r\nx=10\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw= 4 \r\n"));
    // Blanks written around a value are stored, but trimmed when read, so "w= 4 " reads as 4.
    QCOMPARE(ini.ReadString(QStringLiteral("C"), QStringLiteral("w"), QString()), QStringLiteral("4"));

    // Lines ended by CR alone are lines.
    writeBytes(m_path, "[A]\rx=1\r\r[B]\ry=2");
    ini.WriteString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3"));
    // The last line, which had no line end, gains CR LF on the rewrite.
    QCOMPARE(readBytes(m_path), QByteArray("[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"));
}

void tst_IniFile::lineBreaksStayInTheirValue()
{
    TIniFile ini(m_path);
    // Each CR, LF or CR LF in a value is written as one blank, so the value cannot start a new
    // line: only S with its key k exists afterwards.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("a\r\n[T]\nb=c\rd"));
    QCOMPARE(ini.ReadSections(), QStringList{QStringLiteral("S")});
    QCOMPARE(ini.ReadSection(QStringLiteral("S")), QStringList{QStringLiteral("k")});
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("a [T] b=c d"));
    // Keys that contain '=', look like a header or a comment, or are blank only are refused with
    // EIniFileException, and nothing is written.
    for (const QString& badKey : {QStringLiteral("a=b"), QStringLiteral("[T]"), QStringLiteral(";c"), QStringLiteral(" ")})
        QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.WriteString(QStringLiteral("S"), badKey, QStringLiteral("v")));
    QCOMPARE(ini.ReadSection(QStringLiteral("S")), QStringList{QStringLiteral("k")});
    // Names are found the way they were written.
    ini.WriteString(QStringLiteral("T\nU"), QStringLiteral("a\r\nb"), QStringLiteral("v"));
    QCOMPARE(ini.ReadString(QStringLiteral("T\nU"), QStringLiteral("a\r\nb"), QString()), QStringLiteral("v"));
    // Names get the same replacement: T\nU and a\r\nb are stored as T U and a b.
    QCOMPARE(ini.ReadSection(QStringLiteral("T U")), QStringList{QStringLiteral("a b")});
}

void tst_IniFile::encodingKept_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    const QString euroL = QStringLiteral("€Ł");
    // A new file is written as UTF-8 without a byte order mark.
    QTest::newRow("new file is utf-8") << QByteArray() << euroL << QByteArray("[S]\r\nk=\xE2\x82\xAC\xC5\x81\r\n");
    // A Windows program wrote it in its ANSI code page and must still find [\xC4rger].
    QTest::newRow("windows-1252 kept while it fits") << QByteArray("[\xC4rger]\r\n[S]\r\nalt=\xFC\r\n") << QStringLiteral("€ä")
                                                     << QByteArray("[\xC4rger]\r\n[S]\r\nalt=\xFC\r\nk=\x80\xE4\r\n");
    // Once one character does not fit Windows-1252, the whole file is rewritten as UTF-8, older
    // values included.
    QTest::newRow("windows-1252 becomes utf-8 when a character does not fit")
        << QByteArray("[S]\r\nalt=\xFC\r\n") << euroL << QByteArray("[S]\r\nalt=\xC3\xBC\r\nk=\xE2\x82\xAC\xC5\x81\r\n");
    QTest::newRow("utf-8 bom kept") << QByteArray("\xEF\xBB\xBF[S]\r\n") << euroL << QByteArray("\xEF\xBB\xBF[S]\r\nk=\xE2\x82\xAC\xC5\x81\r\n");
    // UTF-16LE with its byte order mark stays UTF-16LE, line ends included.
    QTest::newRow("utf-16le kept") << QByteArray("\xFF\xFE[\0S\0]\0", 8) << euroL
                                   << QByteArray("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xAC\x20\x41\x01\r\0\n\0", 24);
}

void tst_IniFile::encodingKept()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    if (!before.isEmpty())
        writeBytes(m_path, before);
    TIniFile ini(m_path);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), value);
    QCOMPARE(readBytes(m_path), after);
}

// A write that changes nothing leaves the file as it is, as Windows does:
// line ends, encoding and all, and no file comes into being for it.
void tst_IniFile::unchangedFileUntouched_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no file
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QByteArray lf("[S]\nk=v\n[T]\n k = w \n");
    QTest::newRow("same value") << lf << "write" << "S" << "k" << "v";
    // Names compare without case and values after trimming, so writing " w" to t/K finds " k = w "
    // already equal.
    QTest::newRow("same value, other blanks and case") << lf << "write" << "t" << "K" << " w";
    QTest::newRow("same value, windows-1252") << QByteArray("[S]\nk=\xFC\n") << "write" << "S" << "k" << "ü";
    QTest::newRow("missing key deleted") << lf << "delete" << "S" << "x" << "";
    QTest::newRow("key of a missing section deleted") << lf << "delete" << "U" << "k" << "";
    QTest::newRow("missing section erased") << lf << "erase" << "U" << "" << "";
    QTest::newRow("delete on a missing file") << QByteArray() << "delete" << "S" << "k" << "";
    QTest::newRow("erase on a missing file") << QByteArray() << "erase" << "S" << "" << "";
}

void tst_IniFile::unchangedFileUntouched()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, operation);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    if (!before.isEmpty())
        writeBytes(m_path, before);
    TIniFile ini(m_path);
    const auto run = [&] {
        if (operation == QLatin1String("write"))
            ini.WriteString(section, key, value);
        else if (operation == QLatin1String("delete"))
            ini.DeleteKey(section, key);
        else
            ini.EraseSection(section);
    };
    // Each operation runs once alone and once inside a group; neither may touch the file.
    run();
    {
        TIniFileUpdate group(ini);
        run();
    }
    QCOMPARE(QFileInfo::exists(m_path), !before.isEmpty());
    QCOMPARE(readBytes(m_path), before);
    // Neither a lock file nor a temporary file is left.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), before.isEmpty() ? 0 : 1);
}

void tst_IniFile::typedValues()
{
    // ReadDate, ReadFloat, WriteDate and WriteFloat follow the current settings, German here:
    // dates as dd.mm.yyyy and floats with a comma.
    const ScopedFormatSettings german(FormatSettings::german());
    writeBytes(m_path, "[S]\nhex=0x1F\nHEX=0X1f\nbare=0x\ntext=abc\nneg=-12\nyes=7\nno=0\nday=24.12.2025\nbadday=31.02.2025\nf=3,25\nbadf=3.25.1\n");
    TIniFile ini(m_path);
    const QString s = QStringLiteral("S");
    // 0x1F reads as 31, while a bare 0x or text gives back the default 5.
    QCOMPARE(ini.ReadInteger(s, QStringLiteral("hex"), 5), 31);
    QCOMPARE(ini.ReadInteger(s, QStringLiteral("bare"), 5), 5);
    QCOMPARE(ini.ReadInteger(s, QStringLiteral("text"), 5), 5);
    QCOMPARE(ini.ReadInteger(s, QStringLiteral("neg"), 5), -12);
    // 7 reads as true, 0 as false, and a missing key gives the default.
    QCOMPARE(ini.ReadBool(s, QStringLiteral("yes"), false), true);
    QCOMPARE(ini.ReadBool(s, QStringLiteral("no"), true), false);
    QCOMPARE(ini.ReadBool(s, QStringLiteral("missing"), true), true);
    QCOMPARE(ini.ReadDate(s, QStringLiteral("day"), 0), EncodeDate(2025, 12, 24));
    // An impossible date and a float with two dots give back the default.
    QCOMPARE(ini.ReadDate(s, QStringLiteral("badday"), 1.5), 1.5);
    QCOMPARE(ini.ReadFloat(s, QStringLiteral("f"), 0), 3.25);
    QCOMPARE(ini.ReadFloat(s, QStringLiteral("badf"), 1.5), 1.5);

    ini.WriteInteger(s, QStringLiteral("i"), -7);
    ini.WriteBool(s, QStringLiteral("b"), true);
    ini.WriteDate(s, QStringLiteral("d"), EncodeDate(2024, 2, 29));
    // WriteFloat uses the German comma, so 0.1 is written as 0,1.
    ini.WriteFloat(s, QStringLiteral("x"), 0.1);
    ini.WriteString(s, QStringLiteral("long"), QString(3000, QLatin1Char('q')));
    // Writes are not cut: the 3000-character value is stored whole, while reading it back below
    // yields 2047 characters. WriteBool writes true as 1.
    const QByteArray written = QByteArray("\r\ni=-7\r\nb=1\r\nd=29.02.2024\r\nx=0,1\r\nlong=") + QByteArray(3000, 'q') + QByteArray("\r\n");
    QVERIFY(readBytes(m_path).contains(written));
    QCOMPARE(ini.ReadDate(s, QStringLiteral("d"), 0), EncodeDate(2024, 2, 29));
    QCOMPARE(ini.ReadString(s, QStringLiteral("long"), QString()).size(), 2047);
}

void tst_IniFile::listsAndErase()
{
    // A line without '=' is no key, and [Empty] has no keys at all.
    writeBytes(m_path, "[A]\nx=1\nnokey\ny=\"q\"\n[Empty]\n[B]\nz=3\n");
    TIniFile ini(m_path);
    QCOMPARE(ini.ReadSections(), (QStringList{QStringLiteral("A"), QStringLiteral("Empty"), QStringLiteral("B")}));
    // ReadSection lists keys in file order; ReadSectionValues gives key=value with the quotes
    // removed.
    QCOMPARE(ini.ReadSection(QStringLiteral("a")), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    QCOMPARE(ini.ReadSectionValues(QStringLiteral("A")), (QStringList{QStringLiteral("x=1"), QStringLiteral("y=q")}));
    QVERIFY(ini.SectionExists(QStringLiteral("b")));
    // SectionExists is false for a section without keys, though ReadSections lists it.
    QVERIFY(!ini.SectionExists(QStringLiteral("Empty")));
    QVERIFY(ini.ValueExists(QStringLiteral("A"), QStringLiteral("Y")));
    QVERIFY(!ini.ValueExists(QStringLiteral("A"), QStringLiteral("z")));

    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("x"));
    QVERIFY(!ini.ValueExists(QStringLiteral("A"), QStringLiteral("x")));
    ini.EraseSection(QStringLiteral("A"));
    // EraseSection removes the header with all its lines, the line without '=' included.
    QCOMPARE(readBytes(m_path), QByteArray("[Empty]\r\n[B]\r\nz=3\r\n"));
    // Once A is erased, none of its keys can be read.
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("list_0"), QStringLiteral("@#@")), QStringLiteral("@#@"));
}

// Sections and keys named twice, as the Windows functions treat them: lists
// name every one, reads take the first, erase and delete remove the first.
void tst_IniFile::duplicates()
{
    writeBytes(m_path, "[A]\nx=1\nX=2\ny=3\n[B]\n[a]\nw=4\nx=5\n");
    TIniFile ini(m_path);
    QCOMPARE(ini.ReadSections(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a")}));
    QCOMPARE(ini.ReadSection(QStringLiteral("a")), (QStringList{QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("y")}));
    // Every key is listed, but each value comes from a lookup by name, so X shows the first x's
    // value, 1.
    QCOMPARE(ini.ReadSectionValues(QStringLiteral("A")), (QStringList{QStringLiteral("x=1"), QStringLiteral("X=1"), QStringLiteral("y=3")}));
    // Only the first [A] is searched, so w under [a] is not found.
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("w"), QStringLiteral("-")), QStringLiteral("-"));

    // The write changes the first match, x=1 under the first [A].
    ini.WriteString(QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("9"));
    QCOMPARE(readBytes(m_path), QByteArray("[A]\r\nx=9\r\nX=2\r\ny=3\r\n[B]\r\n[a]\r\nw=4\r\nx=5\r\n"));
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("x"));
    // Deleting x removes only the first x, so X=2 after it is now found.
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("x"), QString()), QStringLiteral("2"));
    ini.EraseSection(QStringLiteral("A"));
    QCOMPARE(readBytes(m_path), QByteArray("[B]\r\n[a]\r\nw=4\r\nx=5\r\n"));
    // The second section of the name is the first now.
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("x"), QString()), QStringLiteral("5"));
    ini.EraseSection(QStringLiteral("A"));
    // Erasing A again removes the former [a] with its keys.
    QCOMPARE(readBytes(m_path), QByteArray("[B]\r\n"));
}

void tst_IniFile::refusedWrite_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("grouped");
    QTest::newRow("read-only file") << true << false;
    QTest::newRow("read-only file, grouped") << true << true;
    QTest::newRow("missing folder") << false << false;
}

void tst_IniFile::refusedWrite()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, grouped);
    const QByteArray before("[S]\nk=old\n");
    // Unless the row is read-only, the path lies in a folder that does not exist, so the file
    // cannot be created.
    QString path = m_dir.filePath(QStringLiteral("missing/t.ini"));
    if (readOnly) {
        path = m_path;
        writeBytes(path, before);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    TIniFile ini(path);
    // The message names the absolute path of the file.
    const QString message = QStringLiteral("In %1 kann nicht geschrieben werden").arg(QFileInfo(path).absoluteFilePath());
    try {
        // The group is made only on grouped rows; even there the refusal must come from the write
        // itself, not from the end of the group.
        std::optional<TIniFileUpdate> group;
        if (grouped) group.emplace(ini);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new"));
        QFAIL("the write went through");
    } catch (const EIniFileException& e) {
        QCOMPARE(e.Message(), message);
    }
    if (readOnly)
        QCOMPARE(readBytes(path), before);
    else
        QVERIFY(!QFileInfo::exists(path));
    // No lock file or temporary file may be left beside the file.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), readOnly ? QStringList{QStringLiteral("t.ini")} : QStringList{});
    // The owner gets write permission again for the tests that follow.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

void tst_IniFile::groupedEqualsUngrouped()
{
    const QByteArray start("[Keep]\na=1\n[Form]\nold=1\nx=2\n");
    // One form save: erase, write, overwrite a key, delete a key and add another section. Run with
    // and without a group, it must give files equal byte for byte.
    const auto save = [](TIniFile& ini) {
        ini.EraseSection(QStringLiteral("Form"));
        ini.WriteBool(QStringLiteral("Form"), QStringLiteral("__MAXIMIZED"), false);
        for (int i = 0; i < 5; ++i)
            ini.WriteString(QStringLiteral("Form"), QStringLiteral("me_%1").arg(i), QStringLiteral("Zeile %1").arg(i));
        ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("me_2"), 99);
        ini.DeleteKey(QStringLiteral("Form"), QStringLiteral("me_4"));
        ini.WriteString(QStringLiteral("Neu"), QStringLiteral("k"), QStringLiteral("v"));
    };
    writeBytes(m_path, start);
    { TIniFile ini(m_path); save(ini); }
    const QByteArray ungrouped = readBytes(m_path);

    writeBytes(m_path, start);
    TIniFile ini(m_path);
    {
        TIniFileUpdate group(ini);
        save(ini);
        // Reads inside the group see its writes; the disk has none of them before its end.
        QCOMPARE(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("me_2"), 0), 99);
        // Five keys: __MAXIMIZED and me_0 to me_3, since me_4 was deleted.
        QCOMPARE(ini.ReadSection(QStringLiteral("Form")).size(), 5);
        QCOMPARE(readBytes(m_path), start);
    }
    QCOMPARE(readBytes(m_path), ungrouped);
}

void tst_IniFile::groupReportsAtFirstWrite()
{
    const QByteArray before("[S]\r\nalt=0\r\n");
    writeBytes(m_path, before);
    TIniFile ini(m_path);
    // BeginUpdate and EndUpdate are called directly, so the exception of EndUpdate can be caught
    // by QVERIFY_THROWS_EXCEPTION.
    ini.BeginUpdate();
    ini.WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("2"));
    // Made read-only after the group's first write: the write at the end of the group reports it.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner));
    {
        const LogCapture log;
        QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.EndUpdate());
        // The log gets the German message with the system's reason after a colon.
        QCOMPARE(log.messages, QStringList{QStringLiteral("In %1 kann nicht geschrieben werden: the file is read-only").arg(m_path)});
    }
    QCOMPARE(readBytes(m_path), before);

    // What the failed save could not write is kept for the next save; reads
    // and a group that only reads see the file as it is.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    {
        TIniFileUpdate group(ini);
        // b from the failed group is not read back, since reads see the file.
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("-")), QStringLiteral("-"));
    }
    QCOMPARE(readBytes(m_path), before);
    {
        TIniFileUpdate group(ini);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("c"), QStringLiteral("3"));
    }
    // The next group that writes saves the kept a and b together with c.
    QCOMPARE(readBytes(m_path), QByteArray("[S]\r\nalt=0\r\na=1\r\nb=2\r\nc=3\r\n"));
}

// The reason the system gives for a refused write reaches the log beside the German message.
void tst_IniFile::failureReasonLogged()
{
    const QString path = m_dir.filePath(QStringLiteral("missing/t.ini"));
    // A QSaveFile on the same path fails the same way and supplies the system's reason text the
    // log must carry.
    QSaveFile probe(path);
    QVERIFY(!probe.open(QIODevice::WriteOnly));
    TIniFile ini(path);
    const LogCapture log;
    QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
    // value(0) gives an empty string when nothing was logged, so the comparison fails rather than
    // crashes.
    QCOMPARE(log.messages.value(0), QStringLiteral("In %1 kann nicht geschrieben werden: %2").arg(path, probe.errorString()));
}

// Another running copy writes between the group's reading and its writes:
// the group re-reads the file under the lock and keeps those values.
void tst_IniFile::groupKeepsWhatAnotherCopyWrote()
{
    writeBytes(m_path, "[FormA]\nalt=1\n");
    // Two objects on one file stand for two running copies of the program.
    TIniFile a(m_path), b(m_path);
    {
        TIniFileUpdate group(a);
        QCOMPARE(a.ReadString(QStringLiteral("FormA"), QStringLiteral("alt"), QString()), QStringLiteral("1"));
        // b's writes outside any group reach the disk at once, while a's group is still open.
        b.WriteString(QStringLiteral("FormB"), QStringLiteral("early"), QStringLiteral("e"));
        a.EraseSection(QStringLiteral("FormA"));
        a.WriteString(QStringLiteral("FormA"), QStringLiteral("k"), QStringLiteral("1"));
        b.WriteString(QStringLiteral("FormB"), QStringLiteral("late"), QStringLiteral("l"));
        b.WriteString(QStringLiteral("Shared"), QStringLiteral("b"), QStringLiteral("2"));
        a.WriteString(QStringLiteral("Shared"), QStringLiteral("a"), QStringLiteral("1"));
    }
    // a's group keeps b's sections and keys and adds its own; FormA, erased and written anew,
    // comes last.
    QCOMPARE(readBytes(m_path), QByteArray("[FormB]\r\nearly=e\r\nlate=l\r\n[Shared]\r\nb=2\r\na=1\r\n[FormA]\r\nk=1\r\n"));
}

// A copy that crashed while it held the lock does not block the next writer.
void tst_IniFile::crashedCopyDoesNotBlock()
{
    QProcess holder;
    // Starts this program as a child that takes the lock and waits (see main).
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock"), m_path});
    QVERIFY(holder.waitForReadyRead());
    QCOMPARE(holder.readAll(), QByteArray("locked\n"));
    holder.kill();
    QVERIFY(holder.waitForFinished());
    // The killed child left its lock file; the write below must still succeed and no lock file may
    // remain after it.
    QVERIFY(QFileInfo::exists(m_path + QStringLiteral(".lock")));
    TIniFile(m_path).WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    QCOMPARE(readBytes(m_path), QByteArray("[S]\r\nk=v\r\n"));
    QVERIFY(!QFileInfo::exists(m_path + QStringLiteral(".lock")));
}

// Two running copies save their forms many times at random moments, each
// its own sections and keys of its own in a section both write: at the end
// every value each of them wrote last is in the file.
void tst_IniFile::twoWritersKeepEachOthersValues()
{
    // In memory where there is such a folder: every save syncs the disk, and many saves are wanted.
    const QString shm = QStringLiteral("/dev/shm");
    std::optional<QTemporaryDir> dir;
    // QTemporaryDir replaces the XXXXXX with a unique suffix.
    if (QFileInfo(shm).isWritable())
        dir.emplace(shm + QStringLiteral("/orn-ini-XXXXXX"));
    else
        dir.emplace();
    QVERIFY(dir->isValid());
    const QString path = dir->filePath(QStringLiteral("t.ini"));
    writeBytes(path, "[Start]\nk=1\n");
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* id : {"1", "2"}) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--save-forms"), path, QString::fromLatin1(id)});
    }
    QStringList reported;
    for (const auto& writer : writers) {
        // 60 s per writer; exit code 2 means the writer caught an exception.
        QVERIFY(writer->waitForFinished(60000));
        QCOMPARE(writer->exitCode(), 0);
        reported += QString::fromLatin1(writer->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Each writer reports 3 forms of 8 keys plus two shared keys: 2 * (3 * 8 + 2) = 52 lines.
    QCOMPARE(reported.size(), 2 * (kWriterForms * kFormKeys + 2));
    TIniFile ini(path);
    // The section written before both writers started must survive all their saves.
    QCOMPARE(ini.ReadString(QStringLiteral("Start"), QStringLiteral("k"), QString()), QStringLiteral("1"));
    for (const QString& line : reported) {
        // "section key value": the value the writer put last under every key it names.
        const QStringList parts = line.split(QLatin1Char(' '));
        QCOMPARE(parts.size(), 3);
        QCOMPARE(ini.ReadString(parts[0], parts[1], QStringLiteral("<fehlt>")), parts[2]);
    }
}

// A file of tens of megabytes of headers or blank lines is read in memory
// proportional to its size: a reader limited to a few times the file still
// finds the last value.
void tst_IniFile::bigFileReadInProportionalMemory_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("after");
    const QByteArray last("[Last]\r\nk=end\r\n");
    // "[]" headers are sections with an empty name; at 4 bytes a line, 24 MiB holds 6291456 of
    // them.
    QTest::newRow("headers") << QByteArray() << QByteArray("[]\r\n") << last;
    QTest::newRow("blank lines") << QByteArray() << QByteArray("\n") << last;
    // These rows put the filler inside the section that is read, ending with the key on a line
    // with no line end or with CR alone.
    QTest::newRow("blank lines in the section read") << QByteArray("[Last]\n") << QByteArray("\n") << QByteArray("k=end");
    QTest::newRow("comments in the section read") << QByteArray("[Last]\r") << QByteArray(";\r") << QByteArray("k=end\r");
}

void tst_IniFile::bigFileReadInProportionalMemory()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, after);
    // 24 MiB of filler, written in blocks of about 1 MiB made of whole lines.
    constexpr qint64 kSize = 24 << 20;
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
        // (1 << 20) / line.size() whole lines: 262144 of a 4-byte header, 1048576 of a one-byte
        // blank line.
        const QByteArray block = line.repeated(int((1 << 20) / line.size()));
        for (qint64 written = 0; written < kSize; written += block.size())
            f.write(block);
        f.write(after);
    }
    QProcess reader;
    reader.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-limited"), m_path});
    QVERIFY(reader.waitForFinished(120000));
    QCOMPARE(reader.readAllStandardOutput(), QByteArray("end\n"));
    // A normal exit rules out a crash under the memory limit.
    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    QFile::remove(m_path);
}

void tst_IniFile::largeFile()
{
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Each block repeats [S] 65536 times and the loop writes just over 100 MiB, so S is named
        // many times over.
        const QByteArray block = QByteArray("[S]\nkey=value value value value value\n").repeated(1024 * 64);
        for (qint64 written = 0; written < 100LL * 1024 * 1024; written += block.size())
            f.write(block);
        f.write("[Last]\nk=end\n");
    }
    TIniFile ini(m_path);
    QCOMPARE(ini.ReadString(QStringLiteral("Last"), QStringLiteral("k"), QString()), QStringLiteral("end"));
    // The write goes to the first [S]; the read with other case finds it there.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("key"), QStringLiteral("new"));
    QCOMPARE(ini.ReadString(QStringLiteral("s"), QStringLiteral("KEY"), QString()), QStringLiteral("new"));
    // Removed so the large file does not stay in the shared temporary folder.
    QFile::remove(m_path);
}

void tst_IniFile::killedWriterLeavesWholeFile()
{
    const QString section = QStringLiteral("Data");
    // Eight kills at random moments, each after a fresh round 0.
    for (int attempt = 0; attempt < 8; ++attempt) {
        {
            TIniFile start(m_path);
            writeRound(start, 0);
        }
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-forever"), m_path});
        QVERIFY(child.waitForStarted());
        // Waits 20 to 169 ms, since bounded(150) gives 0 to 149.
        QTest::qWait(20 + QRandomGenerator::global()->bounded(150));
        child.kill();
        QVERIFY(child.waitForFinished());
        TIniFile ini(m_path);
        // The file is whole: all kKillKeys keys plus Padding, 41 entries.
        QCOMPARE(ini.ReadSection(section).size(), kKillKeys + 1);
        // Each write is one version: the keys of this round up to some key, the rest of the round before.
        const int round = ini.ReadInteger(section, QStringLiteral("Key0"), -1);
        QVERIFY(round >= 0);
        qInfo("killed at round %d", round);
        int expected = round;
        for (int k = 1; k < kKillKeys; ++k) {
            const int value = ini.ReadInteger(section, QStringLiteral("Key%1").arg(k), -1);
            // From Key1 on, the values may drop once from round to round - 1 and must stay there;
            // any other pattern fails.
            if (value == round - 1)
                expected = round - 1;
            QCOMPARE(value, expected);
        }
        // The padding must be whole too.
        QCOMPARE(ini.ReadString(section, QStringLiteral("Padding"), QString()).size(), 2000);
    }
}

// A file that is there but cannot be read must not be replaced by the one
// value written now: the write is refused and the file keeps its content.
void tst_IniFile::unreadableFileIsNotReplaced()
{
    // A folder of its own, whose permissions may be widened below.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orn-ini-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    const QByteArray before("[S]\nalt=1\n");
    writeBytes(path, before);
    // Write-only: the file exists but its owner cannot read it.
    QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    int result = -1;
    if (::geteuid() == 0) {
        // Root reads any file: the write runs as an ordinary user who owns it.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                      | QFile::WriteOther | QFile::ExeOther));
        // The file is given to that user id so the child owns it with write-only rights; the
        // folder was opened to others so the child can reach the file.
        QCOMPARE(::chown(path.toLocal8Bit().constData(), 65534, 65534), 0);
        // setpriv starts this program with --write-once under those ids and without extra groups;
        // its exit code is the child's.
        result = QProcess::execute(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                                QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                                                                QStringLiteral("--write-once"), path});
    } else {
        result = writeOnce(path);
    }
    // 3 means the write was refused with EIniFileException.
    QCOMPARE(result, 3);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    // Read back only after read permission is restored.
    QCOMPARE(readBytes(path), before);
}

// Each child mode is chosen by its switch and exact argument count; any other command line runs
// the test object through QTest.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--write-once") == 0)
        return writeOnce(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--write-forever") == 0)
        return writeForever(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0)
        return holdLock(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], "--save-forms") == 0)
        return saveForms(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && qstrcmp(argv[1], "--read-limited") == 0)
        return readLimited(QString::fromLocal8Bit(argv[2]));
    tst_IniFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_IniFile.moc"
