#pragma once
// Reading a whole text file by the rules of TextCodec.h without ever holding
// the file's bytes and its text at once: the bytes are read in pieces and
// decoded straight into the one text, so a script of some hundred megabytes
// needs little more memory than its decoded text.
#include "platform/TextCodec.h"
#include <QString>
#include <QStringView>
#include <functional>

namespace platform {

// What becomes of bytes that break the encoding a byte-order mark names (a
// lone surrogate, an odd byte at the end of UTF-16, a broken UTF-8 sequence):
// U+FFFD (dropped for the odd byte), or an EFileError naming the file and the
// byte's offset from the file's start (counted from 0). Without a mark there
// is nothing to break: bytes that are no UTF-8 are Windows-1252.
enum class InvalidText { Replace, Refuse };

// Throws EFileError when the file cannot be opened or read.
QString ReadTextFile(const QString& fileName, TextEncoding* detected = nullptr,
                     InvalidText invalid = InvalidText::Replace);

// The same text handed to take in pieces of a few megabytes, in order (a
// piece is valid during the call only), so that a file of any size is read
// in little memory. The file is read twice: once whole to settle its
// encoding, told to encodingOf before the first piece (with
// InvalidText::Refuse, a file that breaks the encoding its mark names is
// refused then, before any piece), then piece by piece. The pieces joined
// are what ReadTextFile answers. Throws EFileError as ReadTextFile does.
void ReadTextPieces(const QString& fileName, InvalidText invalid, const std::function<void(TextEncoding)>& encodingOf,
                    const std::function<void(QStringView)>& take);

// The file's bytes for a reader that decodes as it goes, so that a large
// script costs one copy of its bytes and never its decoded text: without the
// byte-order mark, checked as ReadTextFile checks them with InvalidText::Refuse
// (the same messages, offsets from the file's start), and UTF-16 turned into
// the machine's order, so that its bytes are the text's code units (char16_t).
// An unmarked file is UTF-8 when all of it is valid UTF-8 (one pass over every
// byte before the caller sees any), else Windows-1252.
QByteArray ReadTextBytes(const QString& fileName, TextEncoding* detected);

} // namespace platform
