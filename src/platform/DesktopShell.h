#pragma once
// Opens files with the desktop's opener (xdg-open), started without a shell
// with the file name as one argument. Its failures map to the shell's codes:
// 2 file not found, 3 folder not found, 5 access denied, 31 no associated program.
//
// A file is started as a program only when its content is one: an ELF
// executable (symbolic links followed) that we may execute. Every other file
// goes to the opener as data, whatever its executable bit says: files on
// Windows shares and USB sticks usually all carry that bit, and a script
// there must open in the editor, not run.
#include "platform/Services.h"

namespace platform {

class DesktopShell : public ShellService {
public:
    int open(const QString& file, const QString& parameters, const QString& folder) override;

    // Whether open() starts the file as a program.
    static bool IsProgram(const QString& file);

    static constexpr int kSuccess = 42;
};

} // namespace platform
