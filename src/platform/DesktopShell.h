#pragma once
// Opens files with the desktop's opener (xdg-open), started without a shell
// with the file name as one argument. Its failures map to the shell's codes:
// 2 file not found, 3 folder not found, 5 access denied, 31 no associated program.
#include "platform/Services.h"

namespace platform {

class DesktopShell : public ShellService {
public:
    int open(const QString& file, const QString& parameters, const QString& folder) override;

    static constexpr int kSuccess = 42;
};

} // namespace platform
