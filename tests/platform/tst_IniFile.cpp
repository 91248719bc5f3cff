#include "TestFiles.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/IniFile.h"
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace platform;

namespace {

constexpr int kKillKeys = 40;

void writeRound(TIniFile& ini, int round)
{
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
        return 3;
    }
    return 0;
}

int writeForever(const QString& path)
{
    TIniFile ini(path);
    for (int round = 1;; ++round)
        writeRound(ini, round);
}

} // namespace

class tst_IniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); m_path = m_dir.filePath(QStringLiteral("t.ini")); QFile::remove(m_path); }
    void parse_data();
    void parse();
    void layoutOfWrites();
    void lineBreaksStayInTheirValue();
    void encodingKept_data();
    void encodingKept();
    void typedValues();
    void listsAndErase();
    void refusedWrite_data();
    void refusedWrite();
    void groupedEqualsUngrouped();
    void groupReportsAtFirstWrite();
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
    QTest::newRow("no final line end") << QByteArray("[S]\nk=v") << "S" << "k" << "v";
    QTest::newRow("case-insensitive") << QByteArray("[Sec]\nKeY=v\n") << "sEC" << "key" << "v";
    QTest::newRow("blanks trimmed") << QByteArray("  [ S ]  \n  k  =  v w \t\n") << "S" << "k" << "v w";
    QTest::newRow("double quotes") << QByteArray("[S]\nk=\" a \"\n") << "S" << "k" << " a ";
    QTest::newRow("single quotes") << QByteArray("[S]\nk='a'\n") << "S" << "k" << "a";
    QTest::newRow("unmatched quotes stay") << QByteArray("[S]\nk=\"a'\n") << "S" << "k" << "\"a'";
    QTest::newRow("second = is value") << QByteArray("[S]\nk=a=b\n") << "S" << "k" << "a=b";
    QTest::newRow("empty value") << QByteArray("[S]\nk=\n") << "S" << "k" << "";
    QTest::newRow("first key wins") << QByteArray("[S]\nk=1\nK=2\n") << "S" << "k" << "1";
    QTest::newRow("first section wins") << QByteArray("[S]\na=1\n[T]\nx=0\n[s]\nb=2\n") << "S" << "b" << "<default>";
    QTest::newRow("key before any section") << QByteArray("k=v\n[S]\n") << "S" << "k" << "<default>";
    QTest::newRow("line without =") << QByteArray("[S]\nk\nk2=v\n") << "S" << "k" << "<default>";
    QTest::newRow("comment") << QByteArray("[S]\n;k=v\n") << "S" << ";k" << "<default>";
    QTest::newRow("header without ]") << QByteArray("[S]\n[T\nk=v\n") << "S" << "k" << "v";
    QTest::newRow("name to last ]") << QByteArray("[a]b]\nk=v\n") << "a]b" << "k" << "v";
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[S]\nk=\xC3\xBC\n") << "S" << "k" << "ü";
    QTest::newRow("utf-16le bom") << QByteArray("\xFF\xFE[\0S\0]\0\n\0k\0=\0\xFC\0", 16) << "S" << "k" << "ü";
    QTest::newRow("windows-1252") << QByteArray("[S]\nk=\xFC\n") << "S" << "k" << "ü";
    QTest::newRow("binary garbage") << QByteArray("\x00\xFF[\x01]=\n\x80\x81=\r\r\n[S]\n\x00k=v", 22) << "S" << "\x00k" << "<default>";
    QTest::newRow("3000 characters cut") << "[S]\nk=" + QByteArray(3000, 'a') << "S" << "k" << QString(2047, QLatin1Char('a'));
    QTest::newRow("missing file") << QByteArray() << "S" << "k" << "<default>";
}

void tst_IniFile::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    if (!bytes.isEmpty())
        writeBytes(m_path, bytes);
    TIniFile ini(m_path);
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")), expected);
}

void tst_IniFile::layoutOfWrites()
{
    writeBytes(m_path, "; note\n[A]\nx=1\n\n[B]\ny=2\n");
    TIniFile ini(m_path);
    ini.WriteString(QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("10"));
    ini.WriteString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3"));
    ini.WriteString(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral(" 4 "));
    QCOMPARE(readBytes(m_path), QByteArray("; note\r\n[A]\r\nx=10\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw= 4 \r\n"));
    QCOMPARE(ini.ReadString(QStringLiteral("C"), QStringLiteral("w"), QString()), QStringLiteral("4"));
}

void tst_IniFile::lineBreaksStayInTheirValue()
{
    TIniFile ini(m_path);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("a\r\n[T]\nb=c\rd"));
    QCOMPARE(ini.ReadSections(), QStringList{QStringLiteral("S")});
    QCOMPARE(ini.ReadSection(QStringLiteral("S")), QStringList{QStringLiteral("k")});
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("a [T] b=c d"));
    for (const QString& badKey : {QStringLiteral("a=b"), QStringLiteral("[T]"), QStringLiteral(";c"), QStringLiteral(" ")})
        QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.WriteString(QStringLiteral("S"), badKey, QStringLiteral("v")));
    QCOMPARE(ini.ReadSection(QStringLiteral("S")), QStringList{QStringLiteral("k")});
    // Names are found the way they were written.
    ini.WriteString(QStringLiteral("T\nU"), QStringLiteral("a\r\nb"), QStringLiteral("v"));
    QCOMPARE(ini.ReadString(QStringLiteral("T\nU"), QStringLiteral("a\r\nb"), QString()), QStringLiteral("v"));
    QCOMPARE(ini.ReadSection(QStringLiteral("T U")), QStringList{QStringLiteral("a b")});
}

void tst_IniFile::encodingKept_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("new file is utf-8") << QByteArray() << QByteArray("[S]\r\nk=\xE2\x82\xAC\xC5\x81\r\n");
    QTest::newRow("windows-1252 becomes utf-8") << QByteArray("[S]\r\nk=\xFC\r\n") << QByteArray("[S]\r\nk=\xE2\x82\xAC\xC5\x81\r\n");
    QTest::newRow("utf-8 bom kept") << QByteArray("\xEF\xBB\xBF[S]\r\n") << QByteArray("\xEF\xBB\xBF[S]\r\nk=\xE2\x82\xAC\xC5\x81\r\n");
    QTest::newRow("utf-16le kept") << QByteArray("\xFF\xFE[\0S\0]\0", 8)
                                   << QByteArray("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xAC\x20\x41\x01\r\0\n\0", 24);
}

void tst_IniFile::encodingKept()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    if (!before.isEmpty())
        writeBytes(m_path, before);
    TIniFile ini(m_path);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("€Ł"));
    QCOMPARE(readBytes(m_path), after);
}

void tst_IniFile::typedValues()
{
    const ScopedFormatSettings german(FormatSettings::german());
    writeBytes(m_path, "[S]\nhex=0x1F\nHEX=0X1f\nbare=0x\ntext=abc\nneg=-12\nyes=7\nno=0\nday=24.12.2025\nbadday=31.02.2025\nf=3,25\nbadf=3.25.1\n");
    TIniFile ini(m_path);
    const QString s = QStringLiteral("S");
    QCOMPARE(ini.ReadInteger(s, QStringLiteral("hex"), 5), 31);
    QCOMPARE(ini.ReadInteger(s, QStringLiteral("bare"), 5), 5);
    QCOMPARE(ini.ReadInteger(s, QStringLiteral("text"), 5), 5);
    QCOMPARE(ini.ReadInteger(s, QStringLiteral("neg"), 5), -12);
    QCOMPARE(ini.ReadBool(s, QStringLiteral("yes"), false), true);
    QCOMPARE(ini.ReadBool(s, QStringLiteral("no"), true), false);
    QCOMPARE(ini.ReadBool(s, QStringLiteral("missing"), true), true);
    QCOMPARE(ini.ReadDate(s, QStringLiteral("day"), 0), EncodeDate(2025, 12, 24));
    QCOMPARE(ini.ReadDate(s, QStringLiteral("badday"), 1.5), 1.5);
    QCOMPARE(ini.ReadFloat(s, QStringLiteral("f"), 0), 3.25);
    QCOMPARE(ini.ReadFloat(s, QStringLiteral("badf"), 1.5), 1.5);

    ini.WriteInteger(s, QStringLiteral("i"), -7);
    ini.WriteBool(s, QStringLiteral("b"), true);
    ini.WriteDate(s, QStringLiteral("d"), EncodeDate(2024, 2, 29));
    ini.WriteFloat(s, QStringLiteral("x"), 0.1);
    ini.WriteString(s, QStringLiteral("long"), QString(3000, QLatin1Char('q')));
    const QByteArray written = QByteArray("\r\ni=-7\r\nb=1\r\nd=29.02.2024\r\nx=0,1\r\nlong=") + QByteArray(3000, 'q') + QByteArray("\r\n");
    QVERIFY(readBytes(m_path).contains(written));
    QCOMPARE(ini.ReadDate(s, QStringLiteral("d"), 0), EncodeDate(2024, 2, 29));
    QCOMPARE(ini.ReadString(s, QStringLiteral("long"), QString()).size(), 2047);
}

void tst_IniFile::listsAndErase()
{
    writeBytes(m_path, "[A]\nx=1\nX=2\nnokey\ny=\"q\"\n[Empty]\n[B]\nz=3\n[a]\nw=4\n");
    TIniFile ini(m_path);
    QCOMPARE(ini.ReadSections(), (QStringList{QStringLiteral("A"), QStringLiteral("Empty"), QStringLiteral("B")}));
    QCOMPARE(ini.ReadSection(QStringLiteral("a")), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    QCOMPARE(ini.ReadSectionValues(QStringLiteral("A")), (QStringList{QStringLiteral("x=1"), QStringLiteral("y=q")}));
    QVERIFY(ini.SectionExists(QStringLiteral("b")));
    QVERIFY(!ini.SectionExists(QStringLiteral("Empty")));
    QVERIFY(ini.ValueExists(QStringLiteral("A"), QStringLiteral("Y")));
    QVERIFY(!ini.ValueExists(QStringLiteral("A"), QStringLiteral("w")));

    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("x"));
    QVERIFY(!ini.ValueExists(QStringLiteral("A"), QStringLiteral("x")));
    ini.EraseSection(QStringLiteral("A"));
    QCOMPARE(readBytes(m_path), QByteArray("[Empty]\r\n[B]\r\nz=3\r\n"));
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("list_0"), QStringLiteral("@#@")), QStringLiteral("@#@"));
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
    QString path = m_dir.filePath(QStringLiteral("missing/t.ini"));
    if (readOnly) {
        path = m_path;
        writeBytes(path, before);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    TIniFile ini(path);
    const QString message = QStringLiteral("In %1 kann nicht geschrieben werden").arg(QFileInfo(path).absoluteFilePath());
    try {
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
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), readOnly ? QStringList{QStringLiteral("t.ini")} : QStringList{});
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

void tst_IniFile::groupedEqualsUngrouped()
{
    const QByteArray start("[Keep]\na=1\n[Form]\nold=1\nx=2\n");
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
        // Reads inside the group see its writes; the disk has only the first one.
        QCOMPARE(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("me_2"), 0), 99);
        QCOMPARE(ini.ReadSection(QStringLiteral("Form")).size(), 5);
        QCOMPARE(readBytes(m_path), QByteArray("[Keep]\r\na=1\r\n"));
    }
    QCOMPARE(readBytes(m_path), ungrouped);
}

void tst_IniFile::groupReportsAtFirstWrite()
{
    TIniFile ini(m_path);
    ini.BeginUpdate();
    ini.WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("2"));
    // Made read-only after the group's first write: the write at the end of the group reports it.
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner));
    QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.EndUpdate());
    QCOMPARE(readBytes(m_path), QByteArray("[S]\r\na=1\r\n"));
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

void tst_IniFile::largeFile()
{
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray block = QByteArray("[S]\nkey=value value value value value\n").repeated(1024 * 64);
        for (qint64 written = 0; written < 100LL * 1024 * 1024; written += block.size())
            f.write(block);
        f.write("[Last]\nk=end\n");
    }
    TIniFile ini(m_path);
    QCOMPARE(ini.ReadString(QStringLiteral("Last"), QStringLiteral("k"), QString()), QStringLiteral("end"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("key"), QStringLiteral("new"));
    QCOMPARE(ini.ReadString(QStringLiteral("s"), QStringLiteral("KEY"), QString()), QStringLiteral("new"));
    QFile::remove(m_path);
}

void tst_IniFile::killedWriterLeavesWholeFile()
{
    const QString section = QStringLiteral("Data");
    for (int attempt = 0; attempt < 8; ++attempt) {
        {
            TIniFile start(m_path);
            writeRound(start, 0);
        }
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-forever"), m_path});
        QVERIFY(child.waitForStarted());
        QTest::qWait(20 + QRandomGenerator::global()->bounded(150));
        child.kill();
        QVERIFY(child.waitForFinished());
        TIniFile ini(m_path);
        QCOMPARE(ini.ReadSection(section).size(), kKillKeys + 1);
        // Each write is one version: the keys of this round up to some key, the rest of the round before.
        const int round = ini.ReadInteger(section, QStringLiteral("Key0"), -1);
        QVERIFY(round >= 0);
        qInfo("killed at round %d", round);
        int expected = round;
        for (int k = 1; k < kKillKeys; ++k) {
            const int value = ini.ReadInteger(section, QStringLiteral("Key%1").arg(k), -1);
            if (value == round - 1)
                expected = round - 1;
            QCOMPARE(value, expected);
        }
        QCOMPARE(ini.ReadString(section, QStringLiteral("Padding"), QString()).size(), 2000);
    }
}

// A file that is there but cannot be read must not be replaced by the one
// value written now: the write is refused and the file keeps its content.
void tst_IniFile::unreadableFileIsNotReplaced()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orn-ini-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    const QByteArray before("[S]\nalt=1\n");
    writeBytes(path, before);
    QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    int result = -1;
    if (::geteuid() == 0) {
        // Root reads any file: the write runs as an ordinary user who owns it.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                      | QFile::WriteOther | QFile::ExeOther));
        QCOMPARE(::chown(path.toLocal8Bit().constData(), 65534, 65534), 0);
        result = QProcess::execute(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                                QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                                                                QStringLiteral("--write-once"), path});
    } else {
        result = writeOnce(path);
    }
    QCOMPARE(result, 3);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(readBytes(path), before);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--write-once") == 0)
        return writeOnce(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--write-forever") == 0)
        return writeForever(QString::fromLocal8Bit(argv[2]));
    tst_IniFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_IniFile.moc"
