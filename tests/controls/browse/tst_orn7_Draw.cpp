/*
 * Tests three drawing helpers. DeflateRect moves every edge of a rectangle inward by n pixels, and
 * a negative n grows it. ContrastFontColor picks black or white text for a fill colour, resolving
 * system colours to RGB first. DrawColorBox fills a rectangle 2 pixels inside its edges, centres a
 * caption in the contrasting colour, and leaves the painter's pen, brush and clip as it found
 * them. All pixel checks draw into a QImage, so no window is needed.
 */
#include "controls/browse/orn7_Draw.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace orn7_Draw;
using namespace platform;

namespace {

// The sum of channel differences, used to sort blended glyph pixels by their nearer colour.
int distance(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

} // namespace

class tst_orn7_Draw : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deflateRect_data();
    void deflateRect();
    void contrastFontColor_data();
    void contrastFontColor();
    void contrastResolvesSystemColours();
    void drawColorBox_data();
    void drawColorBox();
    void drawColorBoxKeepsPainterState();
};

void tst_orn7_Draw::deflateRect_data()
{
    QTest::addColumn<QRect>("r");
    QTest::addColumn<int>("n");
    QTest::addColumn<QRect>("expected");
    // Rectangles as left, top, right, bottom (exclusive), the form the callers think in.
    QTest::newRow("two") << QRect(QPoint(0, 0), QPoint(79, 24)) << 2 << QRect(QPoint(2, 2), QPoint(77, 22));
    // n of 0 returns the rectangle unchanged.
    QTest::newRow("zero") << QRect(5, 6, 10, 10) << 0 << QRect(5, 6, 10, 10);
    // Each edge moves out by one: (5, 5, 10, 10) becomes (4, 4, 12, 12).
    QTest::newRow("negative grows") << QRect(5, 5, 10, 10) << -1 << QRect(4, 4, 12, 12);
}

void tst_orn7_Draw::deflateRect()
{
    QFETCH(QRect, r);
    QFETCH(int, n);
    QFETCH(QRect, expected);
    QCOMPARE(DeflateRect(r, n), expected);
    // Width loses 2n. With n = -1, 10 grows to 12.
    QCOMPARE(DeflateRect(r, n).width(), r.width() - 2 * n);
}

void tst_orn7_Draw::contrastFontColor_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<TColor>("expected");
    // These rows fix the rule. Red and blue each score 1 and green scores 2 when strictly above
    // the threshold; a score of 2 or more gives black. Yellow scores 1 + 2 = 3, so the text is
    // black.
    QTest::newRow("yellow") << 255 << 255 << 0 << 159 << clBlack;
    QTest::newRow("pure red") << 255 << 0 << 0 << 159 << clWhite;
    QTest::newRow("light grey") << 192 << 192 << 192 << 159 << clBlack;
    QTest::newRow("black") << 0 << 0 << 0 << 159 << clWhite;
    QTest::newRow("white") << 255 << 255 << 255 << 159 << clBlack;
    QTest::newRow("green alone scores 2") << 0 << 160 << 0 << 159 << clBlack;
    QTest::newRow("red and blue score 2") << 160 << 159 << 160 << 159 << clBlack;
    // Only red is above 159, a score of 1, so the text is white.
    QTest::newRow("red alone scores 1") << 160 << 159 << 159 << 159 << clWhite;
    QTest::newRow("equal is not above") << 159 << 159 << 159 << 159 << clWhite;
    // A threshold of 0 with red and blue at 1 scores 2, so the text is black.
    QTest::newRow("threshold 0") << 1 << 0 << 1 << 0 << clBlack;
}

void tst_orn7_Draw::contrastFontColor()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(int, threshold);
    QFETCH(TColor, expected);
    QCOMPARE(ContrastFontColor(RGBColor(red, green, blue), threshold), expected);
}

void tst_orn7_Draw::contrastResolvesSystemColours()
{
    // The system colour's integer is far above any threshold; only its RGB value counts.
    const TColor face = ColorToRGB(clBtnFace);
    // Confirms clBtnFace is a system colour whose value differs from its resolved RGB.
    QVERIFY(face != clBtnFace);
    QCOMPARE(ContrastFontColor(clBtnFace, 159), ContrastFontColor(face, 159));
}

void tst_orn7_Draw::drawColorBox_data()
{
    QTest::addColumn<TColor>("color");
    QTest::addColumn<TColor>("textColor");
    QTest::newRow("black shows white text") << clBlack << clWhite;
    QTest::newRow("white shows black text") << clWhite << clBlack;
    QTest::newRow("yellow shows black text") << RGBColor(255, 255, 0) << clBlack;
    // Navy: no channel is above 159, so the text is white.
    QTest::newRow("navy shows white text") << RGBColor(0, 0, 128) << clWhite;
}

void tst_orn7_Draw::drawColorBox()
{
    QFETCH(TColor, color);
    QFETCH(TColor, textColor);
    // An odd colour no drawing produces, marking pixels DrawColorBox never touched.
    const QRgb untouched = qRgb(1, 2, 3);
    // The same 80 by 25 size as the colour button.
    QImage image(80, 25, QImage::Format_RGB32);
    image.fill(untouched);
    const QString caption = QStringLiteral("Farbe");
    QPainter painter(&image);
    DrawColorBox(&painter, image.rect(), caption, color);
    // The font is read before end(), so the metrics match the caption actually drawn.
    const QFont font = painter.font();
    painter.end();

    const QRgb fill = ToQColor(color).rgb();
    // The colour starts 2 pixels inside the rectangle.
    QCOMPARE(image.pixel(1, 1), untouched);
    QCOMPARE(image.pixel(78, 23), untouched);
    QCOMPARE(image.pixel(2, 2), fill);
    QCOMPARE(image.pixel(77, 22), fill);

    // The caption's pixels sit inside the centred text box and carry the contrast colour.
    const QFontMetrics metrics(font);
    // The expected caption box is the text size plus 4 each way, centred with integer division.
    // Any text pixel outside it fails.
    const int boxWidth = metrics.horizontalAdvance(caption) + 4;
    const int boxHeight = metrics.height() + 4;
    const QRect box((80 - boxWidth) / 2, (25 - boxHeight) / 2, boxWidth, boxHeight);
    const QColor text = ToQColor(textColor);
    int textPixels = 0;
    // The scan covers only the filled area, x 2 to 77 and y 2 to 22.
    for (int y = 2; y < 23; ++y)
        for (int x = 2; x < 78; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Fill pixels are skipped; any other pixel must belong to the caption box.
            if (c.rgb() == fill)
                continue;
            QVERIFY2(box.contains(x, y), qPrintable(QStringLiteral("stray pixel at %1,%2").arg(x).arg(y)));
            // Anti-aliased glyphs blend the two colours; count the pixels
            // nearer the text colour than the fill.
            if (distance(c, text) < distance(c, ToQColor(color)))
                ++textPixels;
        }
    QVERIFY(textPixels > 10);
}

void tst_orn7_Draw::drawColorBoxKeepsPainterState()
{
    // The image content does not matter here; only the painter's state is checked.
    QImage image(40, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    const QPen pen(Qt::green, 3);
    painter.setPen(pen);
    // A distinctive pen and a patterned brush, so any change DrawColorBox leaves behind would
    // show.
    painter.setBrush(QBrush(Qt::blue, Qt::Dense4Pattern));
    DrawColorBox(&painter, image.rect(), QStringLiteral("x"), clBlack);
    QCOMPARE(painter.pen(), pen);
    QCOMPARE(painter.brush().style(), Qt::Dense4Pattern);
    QCOMPARE(painter.brush().color(), QColor(Qt::blue));
    // The helper must not leave a clip region set after drawing.
    QVERIFY(!painter.hasClipping());
}

QTEST_MAIN(tst_orn7_Draw)
#include "tst_orn7_Draw.moc"
