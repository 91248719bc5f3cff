// The file system's reasons at the end of German messages: the common ones in
// German, from real failures of real files; the others as the system words them.
#include "platform/Exception.h"
#include "platform/SystemError.h"
#include "platform/TextFile.h"
#include <QtTest>
#include <cerrno>

using namespace platform;

namespace {

const QString kNotFound = QStringLiteral("Datei oder Ordner nicht gefunden");
const QString kDenied = QStringLiteral("Zugriff verweigert");
const QString kFolder = QStringLiteral("Das ist ein Ordner, keine Datei");
const QString kFull = QStringLiteral("Der Datenträger ist voll");

} // namespace

class tst_SystemError : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void fileFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("fehlt.sql")) << int(QIODevice::ReadOnly) << kNotFound;
        QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("fehlt/x.sql")) << int(QIODevice::WriteOnly) << kNotFound;
        QTest::newRow("folder read") << m_dir.path() << int(QIODevice::ReadOnly) << kFolder;
        QTest::newRow("folder written") << m_dir.path() << int(QIODevice::WriteOnly) << kFolder;
        // Read-only attributes of the kernel refuse writing even to root.
        QTest::newRow("access denied") << QStringLiteral("/sys/kernel/uevent_seqnum") << int(QIODevice::WriteOnly) << kDenied;
        QTest::newRow("disk full") << QStringLiteral("/dev/full") << int(QIODevice::WriteOnly) << kFull;
    }

    void fileFailures()
    {
        QFETCH(QString, file);
        QFETCH(int, mode);
        QFETCH(QString, reason);
        if (file.startsWith(QLatin1String("/sys/")) || file.startsWith(QLatin1String("/dev/")))
            if (!QFileInfo::exists(file))
                QSKIP("no such file on this system");
        QFile f(file);
        bool failed = !f.open(QIODevice::OpenMode(mode));
        if (!failed)
            failed = f.write("x") != 1 || !f.flush();
        QVERIFY(failed);
        QCOMPARE(FileErrorReason(f), reason);
    }

    void systemErrors()
    {
        QCOMPARE(SystemErrorReason(ENOENT), kNotFound);
        QCOMPARE(SystemErrorReason(EACCES), kDenied);
        QCOMPARE(SystemErrorReason(EISDIR), kFolder);
        QCOMPARE(SystemErrorReason(ENOSPC), kFull);
        // Uncommon reasons stay as the system words them.
        QCOMPARE(SystemErrorReason(ELOOP), qt_error_string(ELOOP));
        QFile f(m_dir.filePath(QStringLiteral("nie")));
        QCOMPARE(FileErrorReason(f), f.errorString());
    }

    // Where a user meets them: a script that cannot be read.
    void inTheMessage()
    {
        const QString missing = m_dir.filePath(QStringLiteral("fehlt.sql"));
        try {
            ReadTextFile(missing);
            QFAIL("no error");
        } catch (const EFileError& e) {
            QCOMPARE(e.Message(), QStringLiteral("Die Datei %1 kann nicht geöffnet werden: %2").arg(missing, kNotFound));
        }
    }
};

QTEST_GUILESS_MAIN(tst_SystemError)
#include "tst_SystemError.moc"
