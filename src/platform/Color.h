#pragma once
// The platform's colour values: a 32-bit integer that is either an RGB value
// (red in bits 0-7, green in 8-15, blue in 16-23) or, with the top byte 0xFF,
// a system colour whose low byte is the Windows system colour index
// (COLOR_BTNFACE = 15 and so on). Stored colours keep this integer form, so a
// settings file written for the button-face colour reads -16777201 wherever it
// is loaded, and the colour follows the desktop's palette when it is shown
// (platform/gui/SystemColor.h resolves it).
#include <cstdint>

namespace platform {

using TColor = std::int32_t;

constexpr TColor clSystemColor = TColor(0xFF000000u);
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor RGBColor(int red, int green, int blue)
{
    return TColor((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

constexpr bool IsSystemColor(TColor color)
{
    return (std::uint32_t(color) & 0xFF000000u) == std::uint32_t(clSystemColor);
}

} // namespace platform
