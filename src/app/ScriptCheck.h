#pragma once
// Checking a script without running it (ornUDLScript --check SQLFILE): the
// batches the runner would send, each with its lines in the file, and a
// warning for whatever usually is a mistake:
//   - a line that looks like a separator but is not one ("GO;", "GO 5", GO
//     with a tab or a no-break space): it stays part of its batch;
//   - a GO line inside a block comment or a string literal that an earlier
//     line of its batch opened: the runner cuts the batch there all the same;
//   - an empty batch (nothing but blanks between two separators);
//   - text after the last GO (never executed);
//   - a NUL character (the batch holding it fails);
//   - bytes that are not UTF-8 (the file is read as Windows-1252).
// Comments and literals are followed as the server reads the batch once its
// double quotes are replaced (orn9_ado's SqlReading, the quote replacement's
// own rule): "--" to the end of the line, "/* */" nested, '...' with '' inside,
// "..." read as '...'. Each batch starts outside of them, as the server sees
// each alone.
//
// The check decodes the script by the runner's rules, but in pieces: it holds
// a few megabytes whatever the script's size, and looks at each character
// once.
#include "app/ScriptRunner.h"
#include <functional>

namespace app {

// Calls out(line) for every line of the report, in file order, and answers
// the number of warnings. Throws platform::EFileError when the file cannot be
// read.
qsizetype CheckScript(const QString& fileName, const std::function<void(const QString&)>& out);

} // namespace app
