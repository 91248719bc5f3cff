#pragma once
// Where the program's per-user data lives: the local data folder, or the
// roaming (configuration) folder when a file "Roaming.kel" lies next to the
// program. The marker is looked for once, by Initialize().
#include <QString>

namespace kel_SHFolder {

void Initialize();
void Finalize();

bool RoamingMarker();
// The per-user data folder ending in "/": $XDG_CONFIG_HOME (default
// ~/.config) with the marker, else $XDG_DATA_HOME (default ~/.local/share).
// Relative settings are ignored, as the XDG rules say. Empty when neither
// the variable nor HOME gives an absolute folder.
QString GetUserDataFolder();

// The running program, as the folder and file name rules see it. Tests put
// another path in place; an empty text goes back to the real one.
QString ProgramPath();
void SetProgramPath(const QString& path);
// Its folder with a trailing "/".
QString ProgramFolder();

} // namespace kel_SHFolder
