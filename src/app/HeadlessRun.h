#pragma once
// ornUDLScript --run UDLFILE SQLFILE: one script without a window. The log
// lines go to standard output, the texts of the boxes to standard error, no
// settings file is read or written. The connection events log as in the
// window: "Verbunden mit ..." before the script, "Verbindung getrennt zu ..."
// when the run closes the connection at its end (not after a lost one).
//
// Standard output that can no longer be written (its reader went away, as
// "head" does, or the disk is full) does not end the program silently: the
// run stops before its next batch, says why on standard error and ends with
// exit code 1. A loss noticed only after the last batch is reported the same
// way; the script did run to its end then.
#include <QString>

namespace app {

struct HeadlessOptions {
    // --from-line N: start at the batch that holds line N (ScriptRunner::SetFromLine).
    qsizetype fromLine = 0;
    // --progress: batch, line and time on standard error while the script runs.
    bool progress = false;
    // --messages: the server's notices, PRINT texts and rows changed in the log.
    bool messages = false;
};

// Exit codes: 0 the script ran to its end, 1 something stopped it (missing
// file, no connection data, failed connect, failed batch, a start line beyond
// the end, standard output that cannot be written), 2 the server shut down,
// 3 the link to the server broke, 130 after SIGINT (Ctrl+C) and 143 after
// SIGTERM: the running statement is cancelled at the server, the run stops
// before its next batch and the log says where; a second signal ends the
// process at once.
int HeadlessRun(const QString& udlFile, const QString& sqlFile, const HeadlessOptions& options = {});

// ornUDLScript --check SQLFILE: the report of CheckScript (ScriptCheck.h) on
// standard output, without a data-link file or a connection. Exit code 0 when
// nothing looks suspicious, 1 when something does or the file is missing or
// unreadable (its box text on standard error).
int HeadlessCheck(const QString& sqlFile);

} // namespace app
