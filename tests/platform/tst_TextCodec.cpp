/*
 * Tests DecodeText and EncodeText from platform/TextCodec. In decode, each row pairs a byte string
 * with the encoding DecodeText must report through its out-parameter and the text it must return.
 * Invalid or cut UTF-8 must fall back to Windows-1252, only a leading byte order mark is dropped,
 * NUL bytes are kept, and empty input gives an empty string. roundTrip checks that the four
 * Unicode encodings give the text back unchanged, and what Windows-1252 writes for characters it
 * cannot hold.
 */
#include "platform/TextCodec.h"
#include <QtTest>

using namespace platform;

class tst_TextCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decode_data();
    void decode();
    void roundTrip();
};

void tst_TextCodec::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text");
    const QString umlauts = QStringLiteral("Grüße €");
    QTest::newRow("utf-8") << QByteArray("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC") << int(TextEncoding::Utf8) << umlauts;
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC") << int(TextEncoding::Utf8Bom) << umlauts;
    QTest::newRow("windows-1252") << QByteArray("Gr\xFC\xDF" "e \x80") << int(TextEncoding::Windows1252) << umlauts;
    // The length is passed explicitly because these bytes contain NUL, which would otherwise end
    // the literal early.
    QTest::newRow("utf-16le") << QByteArray("\xFF\xFEG\0r\0\xFC\0\xDF\0e\0 \0\xAC\x20", 16) << int(TextEncoding::Utf16LE) << umlauts;
    QTest::newRow("utf-16be") << QByteArray("\xFE\xFF\0G\0r\0\xFC\0\xDF\0e\0 \x20\xAC", 16) << int(TextEncoding::Utf16BE) << umlauts;
    QTest::newRow("overlong utf-8 is 1252") << QByteArray("\xC0\xAF") << int(TextEncoding::Windows1252) << QStringLiteral("À¯");
    QTest::newRow("surrogate in utf-8 is 1252") << QByteArray("\xED\xA0\x80") << int(TextEncoding::Windows1252) << QString::fromUtf8("\xC3\xAD\xC2\xA0\xE2\x82\xAC");
    QTest::newRow("cut sequence is 1252") << QByteArray("ab\xC3") << int(TextEncoding::Windows1252) << QStringLiteral("abÃ");
    // Only the first mark is the mark; a second one is the text's first character.
    const QString second = QString(QChar(0xFEFF)) + QStringLiteral("GO");
    QTest::newRow("utf-8 bom twice") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFGO") << int(TextEncoding::Utf8Bom) << second;
    QTest::newRow("utf-16le bom twice") << QByteArray("\xFF\xFE\xFF\xFEG\0O\0", 8) << int(TextEncoding::Utf16LE) << second;
    QTest::newRow("utf-16be bom twice") << QByteArray("\xFE\xFF\xFE\xFF\0G\0O", 8) << int(TextEncoding::Utf16BE) << second;
    QTest::newRow("NUL bytes stay") << QByteArray("a\0b", 3) << int(TextEncoding::Utf8) << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    QTest::newRow("empty") << QByteArray() << int(TextEncoding::Utf8) << QString();
}

void tst_TextCodec::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, text);
    TextEncoding detected;
    QCOMPARE(DecodeText(bytes, &detected), text);
    QCOMPARE(int(detected), encoding);
}

void tst_TextCodec::roundTrip()
{
    const QString text = QStringLiteral("Grüße € \U0001F600 ;=[]");
    // Windows1252 is left out of this loop because it cannot carry the emoji, as the next check
    // shows.
    for (TextEncoding e : {TextEncoding::Utf8, TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE})
        QCOMPARE(DecodeText(EncodeText(text, e)), text);
    // Characters Windows-1252 cannot hold come out as '?', and the emoji here gives two of them.
    QCOMPARE(EncodeText(QStringLiteral("ü€\U0001F600"), TextEncoding::Windows1252), QByteArray("\xFC\x80??"));
}

QTEST_GUILESS_MAIN(tst_TextCodec)
#include "tst_TextCodec.moc"
