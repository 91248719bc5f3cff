#pragma once
// The program's version text, shown in the window caption after the program
// name and printed by --version.
#include <QString>

namespace __progbuild {

// " 3.1.<release>.<build>", with the leading space the caption relies on to
// stand two blanks after the program name. Built on the first call.
const QString& ProgrammVersion();

} // namespace __progbuild
