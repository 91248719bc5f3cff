#include "platform/gui/SystemColor.h"
#include <QGuiApplication>
#include <QPalette>

namespace platform {

namespace {

QPalette currentPalette()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette();
    return QPalette();
}

// The Windows system colour indices the library uses, by the nearest role of
// the palette. An index without a role reads as the window-text colour.
QColor systemColor(int index)
{
    const QPalette p = currentPalette();
    switch (index) {
    case 5: return p.color(QPalette::Active, QPalette::Base);
    case 13: return p.color(QPalette::Active, QPalette::Highlight);
    case 14: return p.color(QPalette::Active, QPalette::HighlightedText);
    case 15: return p.color(QPalette::Active, QPalette::Button);
    case 17: return p.color(QPalette::Disabled, QPalette::WindowText);
    case 18: return p.color(QPalette::Active, QPalette::ButtonText);
    default: return p.color(QPalette::Active, QPalette::WindowText);
    }
}

} // namespace

TColor ColorToRGB(TColor color)
{
    if (IsSystemColor(color))
        return FromQColor(systemColor(color & 0xFF));
    return color & 0xFFFFFF;
}

QColor ToQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor FromQColor(const QColor& color)
{
    return RGBColor(color.red(), color.green(), color.blue());
}

} // namespace platform
