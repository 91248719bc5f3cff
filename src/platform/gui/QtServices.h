#pragma once
// The Qt presenters of the platform services, installed by the window program.
#include "platform/Services.h"

namespace platform {

// Installs the Qt message box, beep, clipboard, cursor and dialogs (the shell
// stays the desktop opener). Needs a QApplication.
void installQtServices();

} // namespace platform
