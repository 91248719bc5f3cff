#pragma once
// The process's command-line parameters; parameter 0 is the program path.
#include <QStringList>

namespace platform {

// The real arguments of the process, unless a test replaced them.
QStringList CommandLine();
// Replaces the arguments (main passes argv; tests pass their own). An empty
// list goes back to the process's real arguments.
void SetCommandLine(const QStringList& arguments);
int ParamCount();
QString ParamStr(int index);

// The running program's full path, its folder (with a trailing separator)
// and its file name without folder and extension.
QString ProgramPath();
QString ProgramFolder();
QString ProgramBaseName();

} // namespace platform
