#pragma once
// Reading a whole text file by the rules of TextCodec.h without ever holding
// the file's bytes and its text at once: the bytes are read in pieces and
// decoded straight into the one text, so a script of some hundred megabytes
// needs little more memory than its decoded text.
#include "platform/TextCodec.h"
#include <QString>

namespace platform {

// Throws EFileError when the file cannot be opened or read.
QString ReadTextFile(const QString& fileName, TextEncoding* detected = nullptr);

} // namespace platform
