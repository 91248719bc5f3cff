#include "platform/TextFile.h"
#include "platform/Exception.h"
#include "platform/SystemError.h"
#include <QFile>
#include <QStringDecoder>
#include <functional>
#include <QSysInfo>
#include <utility>
#include <memory>
#include <optional>

namespace platform {

namespace {

constexpr qsizetype kChunk = 4 << 20;

[[noreturn]] void throwReadError(const QFile& file)
{
    throw EFileError(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(file.fileName(), FileErrorReason(file)));
}

// The length of the prefix that ends on a UTF-8 sequence boundary: a sequence
// cut by the chunk's end waits for the next chunk.
qsizetype completeUtf8Prefix(const char* data, qsizetype size)
{
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const auto c = static_cast<unsigned char>(data[size - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const qsizetype need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? size - back : size;
    }
    return size;
}

// The one decoded text, grown only when a chunk would not fit.
class TextSink {
public:
    explicit TextSink(qint64 expected) : m_text(qsizetype(expected) + 16, Qt::Uninitialized) {}

    QChar* reserve(qsizetype chars)
    {
        if (m_used + chars > m_text.size())
            m_text.resize(m_used + chars + kChunk);
        return m_text.data() + m_used;
    }
    void commit(QChar* end) { m_used = end - m_text.data(); }
    void append(const QString& piece)
    {
        QChar* out = reserve(piece.size());
        std::copy(piece.cbegin(), piece.cend(), out);
        commit(out + piece.size());
    }
    QString take()
    {
        m_text.resize(m_used);
        return std::move(m_text);
    }

private:
    QString m_text;
    qsizetype m_used = 0;
};

// Hands each decoded chunk on as it comes, in one buffer used again.
class PieceSink {
public:
    explicit PieceSink(const std::function<void(QStringView)>& take) : m_take(take) {}

    QChar* reserve(qsizetype chars)
    {
        if (chars > m_buffer.size())
            m_buffer.resize(chars);
        return m_buffer.data();
    }
    void commit(QChar* end)
    {
        if (end > m_buffer.data())
            m_take(QStringView(m_buffer.constData(), end - m_buffer.constData()));
    }
    void append(const QString& piece)
    {
        if (!piece.isEmpty())
            m_take(piece);
    }

private:
    const std::function<void(QStringView)>& m_take;
    QString m_buffer;
};

// A marked file whose bytes break its mark's encoding at the byte at (from
// the file's start).
[[noreturn]] void refuseMarked(const QFile& file, TextEncoding encoding, qint64 at, bool oddByte)
{
    const QString name = file.fileName();
    if (encoding == TextEncoding::Utf8Bom)
        throw EFileError(QStringLiteral("Die Datei %1 ist als UTF-8 gekennzeichnet, enthält aber bei Byte %2 "
                                        "keine gültige UTF-8-Zeichenfolge; sie wird nicht ausgeführt.").arg(name).arg(at));
    if (oddByte)
        throw EFileError(QStringLiteral("Die Datei %1 ist als UTF-16 gekennzeichnet, endet aber mit einem "
                                        "überzähligen Byte (Byte %2); sie wird nicht ausgeführt.").arg(name).arg(at));
    throw EFileError(QStringLiteral("Die Datei %1 ist als UTF-16 gekennzeichnet, enthält aber bei Byte %2 "
                                    "eine halbe Zeichenfolge (ein einzelnes Surrogat); sie wird nicht ausgeführt.")
                         .arg(name).arg(at));
}

// Checks marked text chunk by chunk against its encoding; a sequence cut by
// a chunk's end waits for the next chunk.
class Checker {
public:
    Checker(const QFile& file, TextEncoding encoding, qint64 start)
        : m_file(file), m_encoding(encoding), m_offset(start) {}

    void feed(const char* data, qsizetype size)
    {
        m_pending.append(data, size);
        const bool last = size == 0;
        qsizetype complete = m_pending.size();
        if (!last && m_encoding == TextEncoding::Utf8Bom) {
            complete = completeUtf8Prefix(m_pending.constData(), complete);
        } else if (!last) {
            complete &= ~qsizetype(1);
            // A high surrogate waits for its partner.
            const bool big = m_encoding == TextEncoding::Utf16BE;
            if (complete >= 2) {
                const auto hi = static_cast<unsigned char>(m_pending.at(complete - (big ? 2 : 1)));
                if (hi >= 0xD8 && hi <= 0xDB)
                    complete -= 2;
            }
        }
        const qsizetype bad = m_encoding == TextEncoding::Utf8Bom
                                  ? InvalidUtf8At(m_pending.constData(), complete)
                                  : InvalidUtf16At(m_pending.constData(), complete, m_encoding == TextEncoding::Utf16BE);
        if (bad >= 0)
            refuse(m_offset + bad, m_encoding != TextEncoding::Utf8Bom && bad == m_pending.size() - 1 && last && (m_pending.size() % 2));
        m_offset += complete;
        m_pending.remove(0, complete);
    }

private:
    [[noreturn]] void refuse(qint64 at, bool oddByte) const { refuseMarked(m_file, m_encoding, at, oddByte); }

    const QFile& m_file;
    TextEncoding m_encoding;
    qint64 m_offset;
    QByteArray m_pending;
};

// Decodes from the current position to the end with a stateful decoder, so
// that sequences cut by chunk ends come out whole.
template <class Sink>
void decodeRest(QFile& file, QStringDecoder& decoder, Sink& sink, char* buffer, Checker* checker)
{
    for (;;) {
        const qint64 n = file.read(buffer, kChunk);
        if (n < 0)
            throwReadError(file);
        if (checker)
            checker->feed(buffer, qsizetype(n));
        if (n == 0)
            break;
        QChar* out = sink.reserve(decoder.requiredSpace(n));
        sink.commit(decoder.appendToBuffer(out, QByteArrayView(buffer, n)));
    }
}

// The whole file from its start as Windows-1252.
template <class Sink>
void decodeWindows1252(QFile& file, Sink& sink, char* buffer)
{
    if (!file.seek(0))
        throwReadError(file);
    for (;;) {
        const qint64 m = file.read(buffer, kChunk);
        if (m < 0)
            throwReadError(file);
        if (m == 0)
            return;
        sink.append(DecodeWindows1252(buffer, m));
    }
}

// Calls take(data, size) for the file's bytes from the current position in
// chunks that end on UTF-8 sequence boundaries, as long as they are valid
// UTF-8; false at the first that is not.
template <class Take>
bool forEachUtf8Chunk(QFile& file, char* buffer, Take&& take)
{
    qsizetype pending = 0;
    for (;;) {
        const qint64 n = file.read(buffer + pending, kChunk);
        if (n < 0)
            throwReadError(file);
        const qsizetype have = pending + qsizetype(n);
        const qsizetype complete = n == 0 ? have : completeUtf8Prefix(buffer, have);
        if (!IsValidUtf8(buffer, complete))
            return false;
        take(buffer, complete);
        pending = have - complete;
        std::copy(buffer + complete, buffer + have, buffer);
        if (n == 0)
            return true;
    }
}

// Without a byte-order mark: UTF-8 as long as every chunk is valid UTF-8;
// at the first invalid byte the whole file is read again as Windows-1252.
TextEncoding decodeUnmarked(QFile& file, TextSink& sink, char* buffer)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const bool utf8 = forEachUtf8Chunk(file, buffer, [&](const char* data, qsizetype size) {
        QChar* out = sink.reserve(decoder.requiredSpace(size));
        sink.commit(decoder.appendToBuffer(out, QByteArrayView(data, size)));
    });
    if (utf8)
        return TextEncoding::Utf8;
    sink = TextSink(file.size());
    decodeWindows1252(file, sink, buffer);
    return TextEncoding::Windows1252;
}

void openText(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden: %2").arg(file.fileName(), FileErrorReason(file)));
}

// Only the first mark is the mark: a second one is text of the first line
// (so that a line "\uFEFFGO" is no separator).
QStringDecoder markedDecoder(TextEncoding encoding)
{
    return QStringDecoder(encoding == TextEncoding::Utf8Bom ? QStringDecoder::Utf8
                          : encoding == TextEncoding::Utf16LE ? QStringDecoder::Utf16LE
                                                              : QStringDecoder::Utf16BE,
                          QStringDecoder::Flag::ConvertInitialBom);
}

qint64 markLength(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8Bom ? 3 : 2;
}

} // namespace

QString ReadTextFile(const QString& fileName, TextEncoding* detected, InvalidText invalid)
{
    QFile file(fileName);
    openText(file);
    // Left uninitialised: a small file touches only what it fills.
    const std::unique_ptr<char[]> chunk(new char[kChunk + 4]);
    char* const buffer = chunk.get();
    TextSink sink(file.size());

    TextEncoding encoding = EncodingOfMark(file.peek(3));

    if (encoding == TextEncoding::Utf8) {
        encoding = decodeUnmarked(file, sink, buffer);
    } else {
        file.read(markLength(encoding));
        std::optional<Checker> checker;
        if (invalid == InvalidText::Refuse)
            checker.emplace(file, encoding, markLength(encoding));
        QStringDecoder decoder = markedDecoder(encoding);
        decodeRest(file, decoder, sink, buffer, checker ? &*checker : nullptr);
    }
    if (detected)
        *detected = encoding;
    return sink.take();
}

void ReadTextPieces(const QString& fileName, InvalidText invalid, const std::function<void(TextEncoding)>& encodingOf,
                    const std::function<void(QStringView)>& take)
{
    QFile file(fileName);
    openText(file);
    const std::unique_ptr<char[]> chunk(new char[kChunk + 4]);
    char* const buffer = chunk.get();
    PieceSink sink(take);

    TextEncoding encoding = EncodingOfMark(file.peek(3));
    if (encoding == TextEncoding::Utf8) {
        if (!forEachUtf8Chunk(file, buffer, [](const char*, qsizetype) {}))
            encoding = TextEncoding::Windows1252;
        encodingOf(encoding);
        if (encoding == TextEncoding::Windows1252) {
            decodeWindows1252(file, sink, buffer);
            return;
        }
        if (!file.seek(0))
            throwReadError(file);
        QStringDecoder decoder(QStringDecoder::Utf8);
        decodeRest(file, decoder, sink, buffer, nullptr);
        return;
    }
    if (invalid == InvalidText::Refuse) {
        file.read(markLength(encoding));
        Checker checker(file, encoding, markLength(encoding));
        for (qint64 n = 1; n != 0;) {
            n = file.read(buffer, kChunk);
            if (n < 0)
                throwReadError(file);
            checker.feed(buffer, qsizetype(n));
        }
    }
    encodingOf(encoding);
    if (!file.seek(markLength(encoding)))
        throwReadError(file);
    QStringDecoder decoder = markedDecoder(encoding);
    decodeRest(file, decoder, sink, buffer, nullptr);
}

QByteArray ReadTextBytes(const QString& fileName, TextEncoding* detected)
{
    QFile file(fileName);
    openText(file);
    const TextEncoding encoding = EncodingOfMark(file.peek(3));
    const qint64 mark = encoding == TextEncoding::Utf8 ? 0 : markLength(encoding);
    if (mark > 0 && !file.seek(mark))
        throwReadError(file);
    // Sized once for the file as it is; a file that grows while it is read
    // grows the array, one that shrinks leaves it shorter.
    QByteArray bytes(qMax<qint64>(file.size() - mark, 0), Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(used + kChunk);
        const qint64 n = file.read(bytes.data() + used, qMin<qint64>(bytes.size() - used, kChunk));
        if (n < 0)
            throwReadError(file);
        if (n == 0)
            break;
        used += qsizetype(n);
    }
    bytes.resize(used);

    TextEncoding found = encoding;
    switch (encoding) {
    case TextEncoding::Utf8:
        found = IsValidUtf8(bytes.constData(), used) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
        break;
    case TextEncoding::Utf8Bom:
        if (const qsizetype bad = InvalidUtf8At(bytes.constData(), used); bad >= 0)
            refuseMarked(file, encoding, mark + bad, false);
        break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool big = encoding == TextEncoding::Utf16BE;
        if (const qsizetype bad = InvalidUtf16At(bytes.constData(), used, big); bad >= 0)
            refuseMarked(file, encoding, mark + bad, used % 2 == 1 && bad == used - 1);
        if (big != (QSysInfo::ByteOrder == QSysInfo::BigEndian)) {
            char* p = bytes.data();
            for (qsizetype i = 0; i + 1 < used; i += 2)
                std::swap(p[i], p[i + 1]);
        }
        break;
    }
    case TextEncoding::Windows1252:
        break;
    }
    if (detected)
        *detected = found;
    return bytes;
}

} // namespace platform
