// Reading whole text files in pieces gives what decoding the whole bytes gives,
// also where a character or an invalid byte sits at a piece's border; so do
// the pieces handed over one by one, and the lines cut from them.
#include "platform/Exception.h"
#include "platform/TextFile.h"
#include "platform/TextLines.h"
#include <QtTest>

using namespace platform;

// Registering TextEncoding as a metatype lets it serve as a QTest data column, as the encoding
// column below does.
Q_DECLARE_METATYPE(platform::TextEncoding)

namespace {

// That is 4 × 1,048,576 = 4,194,304 bytes; the rows place their tricky bytes by this offset so
// they meet the border between the first and second piece.
constexpr qsizetype kPiece = 4 << 20;   // the reader's piece size

// Plain ASCII filler, one byte per character, so a row's special bytes start exactly at offset n.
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
        // The filler ends at byte kPiece − 1, so the first byte of the pair is the last byte of
        // piece one and the second opens piece two.
        QTest::newRow("2-byte UTF-8 across the border") << filler(kPiece - 1) + "\xC3\xA4" + "b" << TextEncoding::Utf8;
        // Starting at kPiece − 2 splits the four-byte sequence two and two across the border.
        QTest::newRow("4-byte UTF-8 across the border") << filler(kPiece - 2) + "\xF0\x9F\x98\x80" + "b" << TextEncoding::Utf8;
        // The invalid byte sits at kPiece + 10, in the second piece. Expecting Windows1252 means
        // the detection must look past the first piece.
        QTest::newRow("invalid in the second piece") << filler(kPiece + 10) + "\xE4" + "\x80" << TextEncoding::Windows1252;
        QTest::newRow("invalid at the start") << QByteArray("\xC4rger") << TextEncoding::Windows1252;
        QTest::newRow("cut sequence at the end") << QByteArray("abc\xC3") << TextEncoding::Windows1252;
        QTest::newRow("UTF-8 mark, invalid byte") << QByteArray("\xEF\xBB\xBF" "a\xFF" "b") << TextEncoding::Utf8Bom;
        QTest::newRow("UTF-8 mark twice") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << TextEncoding::Utf8Bom;
        QByteArray le("\xFF\xFE", 2);
        // The loop writes kPiece/2 + 3 code units of two bytes each; with the two-byte mark that
        // is kPiece + 8 bytes. The other unit appears where i % 1000 is 0, including the first.
        for (int i = 0; i < kPiece / 2 + 3; ++i)
            le += i % 1000 ? QByteArray("a\0", 2) : QByteArray("\xE4\x00", 2);
        QTest::newRow("UTF-16 LE over several pieces") << le << TextEncoding::Utf16LE;
        // Five bytes leave one byte after the last whole code unit.
        QTest::newRow("UTF-16 LE odd length") << QByteArray("\xFF\xFE" "a\0b", 5) << TextEncoding::Utf16LE;
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0\xE4\0\n", 6) << TextEncoding::Utf16BE;
        // The CR ends the first piece and the LF opens the second, so the lines must not split the
        // pair.
        QTest::newRow("CR LF across the border") << filler(kPiece - 1) + "\r\nb\r\n" << TextEncoding::Utf8;
    }

    void sameAsWholeDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, encoding);
        // Every row reuses this name; WriteOnly truncates, so no bytes are left over from an
        // earlier row.
        const QString path = m_dir.filePath(QStringLiteral("t.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();
        // Utf16BE is expected by one row only, so in the other rows a detection that is never
        // written shows up as a mismatch.
        TextEncoding detected = TextEncoding::Utf16BE;
        const QString text = ReadTextFile(path, &detected);
        QCOMPARE(detected, encoding);
        TextEncoding whole = TextEncoding::Utf16BE;
        // Decoding all the bytes at once is the reference that the reading in pieces must match.
        QCOMPARE(text, DecodeText(bytes, &whole));
        QCOMPARE(whole, encoding);

        // Piece by piece, the encoding told before the first piece.
        QString joined;
        QStringList lines;
        PieceLines cut;
        const auto line = [&lines](QStringView l) { lines.append(l.toString()); };
        TextEncoding told = TextEncoding::Utf16BE;
        // Asserting that joined is still empty checks that the encoding arrives before the first
        // piece.
        ReadTextPieces(path, InvalidText::Replace, [&](TextEncoding e) { told = e; QVERIFY(joined.isEmpty()); },
                       [&](QStringView piece) {
                           joined += piece;
                           cut.Feed(piece, line);
                       });
        // Finish hands over a last line that has no terminator.
        cut.Finish(line);
        QCOMPARE(told, encoding);
        QCOMPARE(joined, text);
        QStringList expected;
        // NextLine moves pos past each line it returns, so the loop ends at the text's end.
        for (qsizetype pos = 0; pos < text.size();)
            expected.append(NextLine(text, pos).toString());
        QCOMPARE(lines, expected);
    }

    // A file that breaks the encoding its mark names is refused before any
    // piece is handed over, with ReadTextFile's message.
    void piecesRefuseBeforeAnyPiece()
    {
        QByteArray le("\xFF\xFE", 2);
        for (int i = 0; i < kPiece / 2 + 3; ++i)
            le += QByteArray("a\0", 2);
        // The final unit breaks UTF-16 and lies at byte kPiece + 8, beyond the first piece. The
        // refusal therefore has to come from checking the whole file before anything is handed
        // over.
        le += QByteArray("\x00\xDC", 2);
        const QString path = m_dir.filePath(QStringLiteral("broken.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(le), le.size());
        f.close();
        QString whole;
        try {
            ReadTextFile(path, nullptr, InvalidText::Refuse);
        } catch (const EFileError& e) {
            whole = e.Message();
        }
        // The whole-file read must really have thrown; otherwise two empty messages would compare
        // equal.
        QVERIFY(!whole.isEmpty());
        bool handedOver = false;
        QString pieces;
        try {
            ReadTextPieces(path, InvalidText::Refuse, [&](TextEncoding) { handedOver = true; },
                           [&](QStringView) { handedOver = true; });
        } catch (const EFileError& e) {
            pieces = e.Message();
        }
        QCOMPARE(pieces, whole);
        QVERIFY(!handedOver);
    }

    // Lines cut from pieces are the lines of the whole text wherever the
    // pieces end, also inside a CR LF.
    void pieceLines_data()
    {
        QTest::addColumn<QString>("text");
        // Each text serves as its own row name.
        for (const char* t : {"", "x", "\r", "\n", "a\r\nb", "a\r\n", "\r\n\r\n", "a\rb\nc", "ab\r\r\ncd\n\n", "0123456789abcdef\r\nGO"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }

    void pieceLines()
    {
        QFETCH(QString, text);
        QStringList expected;
        for (qsizetype pos = 0; pos < text.size();)
            expected.append(NextLine(text, pos).toString());
        // Cut once at every place, and into single characters.
        QList<QList<qsizetype>> cuts;
        // A single cut at 0 or at size() makes the first or the last piece empty.
        for (qsizetype at = 0; at <= text.size(); ++at)
            cuts.append(QList<qsizetype>{at});
        QList<qsizetype> every;
        // Cutting at every inner position feeds the text one character at a time.
        for (qsizetype at = 1; at < text.size(); ++at)
            every.append(at);
        cuts.append(every);
        for (const QList<qsizetype>& at : cuts) {
            QStringList lines;
            PieceLines cut;
            const auto line = [&lines](QStringView l) { lines.append(l.toString()); };
            qsizetype from = 0;
            for (qsizetype to : at) {
                cut.Feed(QStringView(text).sliced(from, to - from), line);
                from = to;
            }
            // The tail after the last cut is always fed, even when it is empty.
            cut.Feed(QStringView(text).sliced(from), line);
            cut.Finish(line);
            QCOMPARE(lines, expected);
        }
    }

    void missingFileRaises()
    {
        QVERIFY_THROWS_EXCEPTION(EFileError, ReadTextFile(m_dir.filePath(QStringLiteral("fehlt.txt"))));
        // A folder path must throw just as a missing file does.
        QVERIFY_THROWS_EXCEPTION(EFileError, ReadTextFile(m_dir.path()));
    }
};

QTEST_GUILESS_MAIN(tst_TextFile)
#include "tst_TextFile.moc"
