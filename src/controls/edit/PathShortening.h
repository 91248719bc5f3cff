#pragma once
// Paths written with environment names in place of well-known folders, so
// that a path stored in a settings file follows the user to another machine.
#include <QString>

namespace PathShortening {

// The path with the first fitting well-known folder of each environment name
// ("%APPDATA%", "%ProgramFiles%", ...) written as that name. Undefined and
// empty names are skipped.
QString PathToEnvironmentStrings(const QString& path);

} // namespace PathShortening
