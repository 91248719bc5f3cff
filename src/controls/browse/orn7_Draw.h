#pragma once
// The drawing routines the colour button and the browser panel share.
//
// ContrastFontColor answers black or white text for a background: each colour
// component strictly above the threshold scores (blue 1, green 2, red 1, as the
// eye weighs green most); a score of 2 or more gives black, else white. Both
// callers pass 159, so yellow and light grey get black text, pure red white.
//
// DrawColorBox fills the rectangle 2 pixels inside with the colour and writes
// the caption centred on it in the contrasting text colour, on a text box 4
// pixels larger than the caption's extent in the painter's font. The painter's
// pen, brush and background come back as they were.
#include "platform/gui/SystemColor.h"
#include <QRect>
#include <QString>

class QPainter;

namespace orn7_Draw {

// The rectangle shrunk by n on every side (grown for a negative n).
QRect DeflateRect(const QRect& r, int n);

// Black or white (clBlack, clWhite) for text on the colour; system colours are
// resolved first. Threshold 0-255.
platform::TColor ContrastFontColor(platform::TColor color, int threshold);

// Does nothing without a painter.
void DrawColorBox(QPainter* canvas, const QRect& r, const QString& caption, platform::TColor color);

} // namespace orn7_Draw
