// Reading whole text files in pieces gives what decoding the whole bytes gives,
// also where a character or an invalid byte sits at a piece's border.
#include "platform/Exception.h"
#include "platform/TextFile.h"
#include <QtTest>

using namespace platform;

Q_DECLARE_METATYPE(platform::TextEncoding)

namespace {

constexpr qsizetype kPiece = 4 << 20;   // the reader's piece size

QByteArray filler(qsizetype n)
{
    return QByteArray(n, 'a');
}

} // namespace

class tst_TextFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void sameAsWholeDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::newRow("empty") << QByteArray() << TextEncoding::Utf8;
        QTest::newRow("ASCII") << QByteArray("SELECT 1\r\nGO\r\n") << TextEncoding::Utf8;
        QTest::newRow("2-byte UTF-8 across the border") << filler(kPiece - 1) + "\xC3\xA4" + "b" << TextEncoding::Utf8;
        QTest::newRow("4-byte UTF-8 across the border") << filler(kPiece - 2) + "\xF0\x9F\x98\x80" + "b" << TextEncoding::Utf8;
        QTest::newRow("invalid in the second piece") << filler(kPiece + 10) + "\xE4" + "\x80" << TextEncoding::Windows1252;
        QTest::newRow("invalid at the start") << QByteArray("\xC4rger") << TextEncoding::Windows1252;
        QTest::newRow("cut sequence at the end") << QByteArray("abc\xC3") << TextEncoding::Windows1252;
        QTest::newRow("UTF-8 mark, invalid byte") << QByteArray("\xEF\xBB\xBF" "a\xFF" "b") << TextEncoding::Utf8Bom;
        QTest::newRow("UTF-8 mark twice") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << TextEncoding::Utf8Bom;
        QByteArray le("\xFF\xFE", 2);
        for (int i = 0; i < kPiece / 2 + 3; ++i)
            le += i % 1000 ? QByteArray("a\0", 2) : QByteArray("\xE4\x00", 2);
        QTest::newRow("UTF-16 LE over several pieces") << le << TextEncoding::Utf16LE;
        QTest::newRow("UTF-16 LE odd length") << QByteArray("\xFF\xFE" "a\0b", 5) << TextEncoding::Utf16LE;
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0\xE4\0\n", 6) << TextEncoding::Utf16BE;
    }

    void sameAsWholeDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, encoding);
        const QString path = m_dir.filePath(QStringLiteral("t.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();
        TextEncoding detected = TextEncoding::Utf16BE;
        const QString text = ReadTextFile(path, &detected);
        QCOMPARE(detected, encoding);
        TextEncoding whole = TextEncoding::Utf16BE;
        QCOMPARE(text, DecodeText(bytes, &whole));
        QCOMPARE(whole, encoding);
    }

    void missingFileRaises()
    {
        QVERIFY_THROWS_EXCEPTION(EFileError, ReadTextFile(m_dir.filePath(QStringLiteral("fehlt.txt"))));
        QVERIFY_THROWS_EXCEPTION(EFileError, ReadTextFile(m_dir.path()));
    }
};

QTEST_GUILESS_MAIN(tst_TextFile)
#include "tst_TextFile.moc"
