/*
 * Painting helpers: insetting a rectangle, choosing black or white text against a background, and
 * filling a colour box with its caption centred on it.
 */
#include "controls/browse/orn7_Draw.h"
#include <QFontMetrics>
#include <QPainter>

using namespace platform;

namespace orn7_Draw {

QRect DeflateRect(const QRect& r, int n)
{
    return r.adjusted(n, n, -n, -n);
}

// Counts the channels above threshold, with green counting double; two or more points give black,
// fewer give white. With 159, yellow (255,255,0) scores 3 for black, pure red scores 1 for white,
// and pure green scores 2 for black.
TColor ContrastFontColor(TColor color, int threshold)
{
    const TColor rgb = ColorToRGB(color);
    const int red = rgb & 0xFF;
    const int green = (rgb >> 8) & 0xFF;
    const int blue = (rgb >> 16) & 0xFF;
    int score = 0;
    if (blue > threshold)
        score += 1;
    if (green > threshold)
        score += 2;
    if (red > threshold)
        score += 1;
    return score >= 2 ? clBlack : clWhite;
}

void DrawColorBox(QPainter* canvas, const QRect& r, const QString& caption, TColor color)
{
    if (!canvas)
        return;
    canvas->save();
    const QColor fill = ToQColor(color);
    // The colour fills 2 pixels inside r.
    canvas->fillRect(DeflateRect(r, 2), fill);

    const QFontMetrics metrics(canvas->font());
    const int boxWidth = metrics.horizontalAdvance(caption) + 4;
    const int boxHeight = metrics.height() + 4;
    // Integer division truncates toward zero, so a caption wider than the
    // rectangle overhangs both sides alike.
    const QRect box(r.left() + (r.width() - boxWidth) / 2, r.top() + (r.height() - boxHeight) / 2,
                    boxWidth, boxHeight);

    // Text is clipped to the box around the caption, intersected with any clip already set;
    // restore removes it again.
    canvas->setClipRect(box, Qt::IntersectClip);
    canvas->setPen(ToQColor(ContrastFontColor(color, 159)));
    const QRect textRect(box.left() + 2, box.top() + 2, metrics.horizontalAdvance(caption), metrics.height());
    // The text stands on the colour also where the box overhangs the fill.
    canvas->fillRect(textRect, fill);
    canvas->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
    canvas->restore();
}

} // namespace orn7_Draw
