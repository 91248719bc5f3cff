#pragma once
// The program's version text, shown in the window caption.
#include <QString>

namespace __progbuild {

QString VersionText();

} // namespace __progbuild
