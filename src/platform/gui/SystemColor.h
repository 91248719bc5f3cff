#pragma once
// Colour values (platform/Color.h) as the screen shows them: system colours
// resolve through the application palette (the application's when there is one,
// else Qt's standard palette), by the palette role nearest to the Windows
// system colour.
#include "platform/Color.h"
#include <QColor>

namespace platform {

// The RGB value of a colour, system colours resolved to their current value.
TColor ColorToRGB(TColor color);
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

} // namespace platform
