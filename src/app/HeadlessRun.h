#pragma once
// ornUDLScript --run UDLFILE SQLFILE: one script without a window. The log
// lines go to standard output, the texts of the boxes to standard error, no
// settings file is read or written. The connection events log as in the
// window: "Verbunden mit ..." before the script, "Verbindung getrennt zu ..."
// when the run closes the connection at its end (not after a lost one).
#include <QString>

namespace app {

// Exit codes: 0 the script ran to its end, 1 something stopped it (missing
// file, no connection data, failed connect, failed batch), 2 the server shut
// down, 3 the link to the server broke.
int HeadlessRun(const QString& udlFile, const QString& sqlFile);

} // namespace app
