/*
 * Detects, decodes and encodes text as UTF-8, UTF-8 with a mark, UTF-16 in either byte order, or
 * Windows-1252. DetectEncoding goes by a byte-order mark first, then takes bytes that pass the
 * UTF-8 check as UTF-8 and anything else as Windows-1252. DecodeText decodes by that choice and
 * reports it. EncodeText writes the encoding back with its mark, and FitsWindows1252 tells
 * beforehand whether Windows-1252 can hold every character.
 */
#include "platform/TextCodec.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>

namespace platform {

namespace {

// Code points of the bytes 0x80-0x9F in Windows-1252; the five unassigned
// bytes map to the C1 controls of the same number, as Windows does.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Windows-1252 byte of a character, or -1 when the code page lacks it.
int windows1252Byte(char16_t u)
{
    // Characters below 0x80 and from 0xA0 to 0xFF have the byte of the same number, so only the
    // rest needs the table search; U+0080 to U+009F map only where kHigh lists them.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] == u) return 0x80 + k;
    return -1;
}

const QByteArray kBomUtf8("\xEF\xBB\xBF", 3);
const QByteArray kBomUtf16LE("\xFF\xFE", 2);
const QByteArray kBomUtf16BE("\xFE\xFF", 2);

} // namespace

bool IsValidUtf8(const char* data, qsizetype size)
{
    return InvalidUtf8At(data, size) < 0;
}

qsizetype InvalidUtf16At(const char* data, qsizetype size, bool bigEndian)
{
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    const qsizetype units = size / 2;
    const auto unit = [b, bigEndian](qsizetype i) {
        return bigEndian ? char16_t(b[2 * i] << 8 | b[2 * i + 1]) : char16_t(b[2 * i + 1] << 8 | b[2 * i]);
    };
    // Answers the byte offset of the first fault: little-endian 00 D8 41 00 holds 0xD800 followed
    // by 0x0041, so it answers 0.
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (u < 0xD800 || u > 0xDFFF)
            continue;
        // A high surrogate must be followed by a low one; a low one alone is lone.
        if (u >= 0xDC00 || i + 1 >= units || unit(i + 1) < 0xDC00 || unit(i + 1) > 0xDFFF)
            return 2 * i;
        ++i;
    }
    // An odd trailing byte is reported only when every whole unit passed; 5 bytes of valid units
    // answer 4.
    return size % 2 ? size - 1 : -1;
}

qsizetype InvalidUtf8At(const char* data, qsizetype size)
{
    const auto* const start = reinterpret_cast<const unsigned char*>(data);
    const auto* p = start;
    const auto* end = p + size;
    while (p < end) {
        // Runs of ASCII are the common case: check eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            // memcpy reads the eight bytes without needing alignment; a set top bit in any of them
            // leaves the rest to the byte-wise check.
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) { ++p; continue; }
        int extra;
        char32_t cp;
        // Lead bytes 0xC0 and 0xC1 only start overlong forms and 0xF5 and above go past U+10FFFF,
        // so they fail here, as do stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; }
        else return p - start;
        // A sequence needs extra + 1 bytes; "E2 82" at the end has end - p = 2, not above extra =
        // 2, so its offset is answered.
        if (end - p <= extra)
            return p - start;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return p - start;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, surrogates and code points past U+10FFFF;
        // E0 80 80 decodes to 0, below 0x800.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return p - start;
        p += extra + 1;
    }
    return -1;
}

TextEncoding EncodingOfMark(QByteArrayView head)
{
    if (head.startsWith(kBomUtf8)) return TextEncoding::Utf8Bom;
    if (head.startsWith(kBomUtf16LE)) return TextEncoding::Utf16LE;
    if (head.startsWith(kBomUtf16BE)) return TextEncoding::Utf16BE;
    return TextEncoding::Utf8;
}

TextEncoding DetectEncoding(const QByteArray& bytes)
{
    const TextEncoding marked = EncodingOfMark(bytes);
    if (marked != TextEncoding::Utf8)
        return marked;
    // Empty or pure ASCII input counts as UTF-8.
    return IsValidUtf8(bytes.constData(), bytes.size()) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

QString DecodeWindows1252(const char* data, qsizetype size)
{
    QString result(size, Qt::Uninitialized);
    DecodeWindows1252(data, size, reinterpret_cast<char16_t*>(result.data()));
    return result;
}

char16_t* DecodeWindows1252(const char* data, qsizetype size, char16_t* out)
{
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        out[i] = (c >= 0x80 && c <= 0x9F) ? kHigh[c - 0x80] : char16_t(c);
    }
    // Writes exactly one unit per byte, so out needs room for size units; the returned end lets a
    // caller keep writing after it.
    return out + size;
}

QString DecodeText(const QByteArray& bytes, TextEncoding* detected)
{
    const TextEncoding enc = DetectEncoding(bytes);
    if (detected)
        *detected = enc;
    switch (enc) {
    case TextEncoding::Utf8:
        return QString::fromUtf8(bytes);
    // Only the first mark is the mark; one that follows it is text.
    case TextEncoding::Utf8Bom: {
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return dec.decode(QByteArrayView(bytes).sliced(3));
    }
    case TextEncoding::Utf16LE: {
        QStringDecoder dec(QStringDecoder::Utf16LE, QStringDecoder::Flag::ConvertInitialBom);
        return dec.decode(QByteArrayView(bytes).sliced(2));
    }
    case TextEncoding::Utf16BE: {
        QStringDecoder dec(QStringDecoder::Utf16BE, QStringDecoder::Flag::ConvertInitialBom);
        return dec.decode(QByteArrayView(bytes).sliced(2));
    }
    case TextEncoding::Windows1252:
        return DecodeWindows1252(bytes.constData(), bytes.size());
    }
    return QString();
}

QByteArray EncodeText(const QString& text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return kBomUtf8 + text.toUtf8();
    case TextEncoding::Utf16LE: {
        QStringEncoder enc(QStringEncoder::Utf16LE);
        return kBomUtf16LE + QByteArray(enc.encode(text));
    }
    case TextEncoding::Utf16BE: {
        QStringEncoder enc(QStringEncoder::Utf16BE);
        return kBomUtf16BE + QByteArray(enc.encode(text));
    }
    case TextEncoding::Windows1252: {
        QByteArray out(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const int b = windows1252Byte(text.at(i).unicode());
            out[i] = b < 0 ? '?' : char(b);
        }
        return out;
    }
    }
    return QByteArray();
}

bool FitsWindows1252(QStringView text)
{
    // Checks the same mapping EncodeText uses, so true means no "?" would be written; empty text
    // fits.
    for (const QChar c : text)
        if (windows1252Byte(c.unicode()) < 0)
            return false;
    return true;
}

} // namespace platform
