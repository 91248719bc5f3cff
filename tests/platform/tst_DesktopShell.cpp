// The desktop opener: which files it starts as programs, and that everything
// else reaches the desktop's opener as data.
#include "TestFiles.h"
#include "platform/DesktopShell.h"
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

namespace {

QString makeExecutable(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    return path;
}

// A 64-bit little-endian ELF file of the type with one program header of
// the segment type: a position-independent program has an interpreter
// segment (3), a shared library has none.
QByteArray elfFile(quint16 type, quint32 segment)
{
    QByteArray bytes(64 + 56, '\0');
    bytes.replace(0, 7, QByteArray("\x7F" "ELF\x02\x01\x01", 7));
    const auto put = [&bytes](int at, quint64 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    put(16, type, 2);
    put(32, 64, 8);     // program headers right after the file header
    put(54, 56, 2);
    put(56, 1, 2);
    put(64, segment, 4);
    return bytes;
}

} // namespace

class tst_DesktopShell : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_path;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A script that leaves a mark when it runs: started as a program, it would.
    QString markingScript(const QString& name)
    {
        writeBytes(path(name), "#!/bin/sh\ntouch \"" + QFile::encodeName(path(QStringLiteral("lief"))) + "\"\n");
        return makeExecutable(path(name));
    }

private Q_SLOTS:
    // The desktop's tools replaced by two that only record what they were
    // asked, so that no real program opens during the test.
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("bin"))));
        writeBytes(path(QStringLiteral("bin/xdg-mime")), "#!/bin/sh\necho text-editor.desktop\n");
        writeBytes(path(QStringLiteral("bin/xdg-open")),
                   "#!/bin/sh\nprintf '%s' \"$1\" > \"" + QFile::encodeName(path(QStringLiteral("geoeffnet.tmp")))
                       + "\"\nmv \"" + QFile::encodeName(path(QStringLiteral("geoeffnet.tmp"))) + "\" \""
                       + QFile::encodeName(path(QStringLiteral("geoeffnet"))) + "\"\n");
        makeExecutable(path(QStringLiteral("bin/xdg-mime")));
        makeExecutable(path(QStringLiteral("bin/xdg-open")));
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(path(QStringLiteral("bin"))) + ':' + m_path);
    }

    void cleanupTestCase() { qputenv("PATH", m_path); }

    void init()
    {
        QFile::remove(path(QStringLiteral("lief")));
        QFile::remove(path(QStringLiteral("geoeffnet")));
    }

    void isProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("program");

        const QString elf = QFileInfo(QStringLiteral("/bin/true")).canonicalFilePath();
        QVERIFY(QFile::copy(elf, path(QStringLiteral("programm"))));
        makeExecutable(path(QStringLiteral("programm")));
        QVERIFY(QFile::copy(elf, path(QStringLiteral("ohne-x"))));
        QFile::setPermissions(path(QStringLiteral("ohne-x")), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(QFile::link(elf, path(QStringLiteral("verweis-programm.sql"))));
        markingScript(QStringLiteral("skript.sql"));
        QVERIFY(QFile::link(path(QStringLiteral("skript.sql")), path(QStringLiteral("verweis-skript.sql"))));
        writeBytes(path(QStringLiteral("dokument.txt")), "SELECT 1\r\nGO\r\n");
        makeExecutable(path(QStringLiteral("dokument.txt")));
        writeBytes(path(QStringLiteral("pie")), elfFile(3, 3));
        makeExecutable(path(QStringLiteral("pie")));
        writeBytes(path(QStringLiteral("bibliothek.so")), elfFile(3, 1));
        makeExecutable(path(QStringLiteral("bibliothek.so")));
        writeBytes(path(QStringLiteral("statisch")), elfFile(2, 1));
        makeExecutable(path(QStringLiteral("statisch")));
        writeBytes(path(QStringLiteral("kopf.bin")), QByteArray("\x7F" "ELF\x02\x01\x01", 7));
        makeExecutable(path(QStringLiteral("kopf.bin")));

        QTest::newRow("ELF program") << QStringLiteral("programm") << true;
        QTest::newRow("position-independent program") << QStringLiteral("pie") << true;
        QTest::newRow("fixed-address program") << QStringLiteral("statisch") << true;
        QTest::newRow("link to an ELF program") << QStringLiteral("verweis-programm.sql") << true;
        QTest::newRow("ELF program without x bit") << QStringLiteral("ohne-x") << false;
        QTest::newRow("script with x bit") << QStringLiteral("skript.sql") << false;
        QTest::newRow("link to a script") << QStringLiteral("verweis-skript.sql") << false;
        QTest::newRow("document with x bit") << QStringLiteral("dokument.txt") << false;
        QTest::newRow("shared library with x bit") << QStringLiteral("bibliothek.so") << false;
        QTest::newRow("cut ELF header") << QStringLiteral("kopf.bin") << false;
        QTest::newRow("missing") << QStringLiteral("fehlt") << false;
        QTest::newRow("folder") << QStringLiteral("bin") << false;
    }

    void isProgram()
    {
        QFETCH(QString, name);
        QFETCH(bool, program);
        QCOMPARE(DesktopShell::IsProgram(path(name)), program);
    }

    // A script with the executable bit, as every file on a vfat stick has it,
    // opens as data and does not run.
    void scriptWithExecutableBitOpensAsData()
    {
        const QString script = markingScript(QStringLiteral("opener.sql"));
        DesktopShell shell;
        QCOMPARE(shell.open(script, QString(), QString()), DesktopShell::kSuccess);
        QTRY_VERIFY(QFile::exists(path(QStringLiteral("geoeffnet"))));
        QCOMPARE(readBytes(path(QStringLiteral("geoeffnet"))), QFile::encodeName(script));
        QVERIFY(!QFile::exists(path(QStringLiteral("lief"))));
    }

    // A program is still started itself, through a link too, with its
    // parameters and in its folder.
    void programStarts()
    {
        const QString link = path(QStringLiteral("anlegen"));
        QVERIFY(QFile::link(QStandardPaths::findExecutable(QStringLiteral("touch")), link));
        DesktopShell shell;
        QCOMPARE(shell.open(link, QStringLiteral("lief"), m_dir.path()), DesktopShell::kSuccess);
        QTRY_VERIFY(QFile::exists(path(QStringLiteral("lief"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("geoeffnet"))));
    }
};

QTEST_GUILESS_MAIN(tst_DesktopShell)
#include "tst_DesktopShell.moc"
