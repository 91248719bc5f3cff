#pragma once
// Lines of a decoded text: a line ends at CR LF, a lone CR or a lone LF, and a
// break at the very end of the text opens no further line.
#include <QStringView>

namespace platform {

// The first CR or LF at or after p, or end. Line breaks are rare among the
// characters of a text, so eight characters are tested at once where the
// processor allows.
const char16_t* NextLineBreak(const char16_t* p, const char16_t* end);

// The line that starts at pos, without its break; pos moves past the break.
// Call while pos < text.size().
QStringView NextLine(QStringView text, qsizetype& pos);

} // namespace platform
