#pragma once
// Decoding of text files: a byte-order mark selects UTF-8, UTF-16 LE or BE;
// without one the bytes are UTF-8 when they are valid UTF-8, else Windows-1252,
// so that scripts from Windows editors keep their umlauts.
#include <QByteArray>
#include <QString>

namespace platform {

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252 };

bool IsValidUtf8(const char* data, qsizetype size);
// Where the first byte lies that starts no valid UTF-8 sequence (a sequence
// cut by the end counts as invalid); -1 when all is valid.
qsizetype InvalidUtf8At(const char* data, qsizetype size);
// Where the first lone surrogate of UTF-16 text begins, or an odd byte at
// the end; -1 when all is valid.
qsizetype InvalidUtf16At(const char* data, qsizetype size, bool bigEndian);
// The encoding a byte-order mark at the start of head names (Utf8Bom,
// Utf16LE, Utf16BE); Utf8 when there is none.
TextEncoding EncodingOfMark(QByteArrayView head);
// The encoding the rules above give for these bytes.
TextEncoding DetectEncoding(const QByteArray& bytes);
QString DecodeText(const QByteArray& bytes, TextEncoding* detected = nullptr);
QString DecodeWindows1252(const char* data, qsizetype size);
// The same into room for size characters; answers the end of what it wrote.
char16_t* DecodeWindows1252(const char* data, qsizetype size, char16_t* out);
// Encodes with the byte-order mark the encoding carries (Utf8Bom, Utf16LE, Utf16BE).
// Windows-1252 writes "?" for a character it cannot hold.
QByteArray EncodeText(const QString& text, TextEncoding encoding);
// True when Windows-1252 holds every character of the text.
bool FitsWindows1252(QStringView text);

} // namespace platform
