/*
 * Keeps one process-wide text of custom colours, and gives TornColorButton a face child that lets
 * the mouse through and paints the colour box. A click hands the button's colour and the custom
 * colours, split into a list, to the platform colour dialog. A confirmed choice sets the colour
 * and joins the dialog's list back into the shared text. The face is resized with the button, and
 * colour repaints wait until the first show.
 */
#include "controls/browse/orn7_ColorButton.h"
#include "controls/browse/orn7_Draw.h"
#include "lib/orn7_str.h"
#include "platform/gui/SystemColor.h"
#include "platform/Services.h"
#include <QPainter>

namespace orn7_ColorButton {

namespace {

const QString kStartColors =
    QStringLiteral("ColorA=A6CAF0;ColorB=C0DCC0;ColorC=FFFBF0;ColorD=A56E3A;ColorE=808000;ColorF=F0CAA6;");

QString& customColors()
{
    // A function-local static, so the text exists on first use, even before Initialize is called.
    static QString colors = kStartColors;
    return colors;
}

} // namespace

QString CustomColors()
{
    return customColors();
}

void SetCustomColors(const QString& colors)
{
    customColors() = colors;
}

void Initialize()
{
    customColors() = kStartColors;
}

void Finalize()
{
    customColors().clear();
}

} // namespace orn7_ColorButton

namespace {

// The face: paints through the button and lets the mouse through to it.
class ColorFace final : public QWidget {
public:
    explicit ColorFace(TornColorButton* button)
        : QWidget(button)
        , m_button(button)
    {
        // Mouse events pass through to the button, so a click on the face is the button's click.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_button->PaintColorBox(&painter);
    }

private:
    TornColorButton* m_button;
};

} // namespace

TornColorButton::TornColorButton(QWidget* parent)
    : QPushButton(parent)
{
    resize(80, 25);
    m_face = new ColorFace(this);
    m_face->setGeometry(rect());
    connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

void TornColorButton::SetColor(platform::TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    // Before the first show the face is not repainted; showEvent clears m_creating.
    if (!m_creating)
        m_face->repaint();
}

void TornColorButton::PaintColorBox(QPainter* canvas)
{
    // With DrawColorBox's own 2-pixel inset, the colour is filled 4 pixels inside the face.
    orn7_Draw::DrawColorBox(canvas, orn7_Draw::DeflateRect(m_face->rect(), 2), text(), m_color);
}

void TornColorButton::Click()
{
    if (OnClick)
        OnClick(this);
    if (OnBeforeDialog)
        OnBeforeDialog(this);
    platform::ColorDialogRequest dialog;
    dialog.color = platform::ColorToRGB(m_color);
    LoadCustomColors(dialog.customColors);
    // A cancelled dialog changes neither the colour nor the shared custom colours.
    if (platform::services().dialogs->chooseColor(dialog)) {
        SetColor(dialog.color);
        SaveCustomColors(dialog.customColors);
        if (OnColorChanged)
            OnColorChanged(this);
    }
    if (OnAfterDialog)
        OnAfterDialog(this);
}

void TornColorButton::LoadCustomColors(QStringList& list)
{
    list.clear();
    const QString colors = orn7_ColorButton::CustomColors();
    // One entry is read per semicolon, matching SaveCustomColors, which ends every line with ";".
    for (int i = 0; i < orn7_str::CountSemicolons(colors); ++i)
        list.append(orn7_str::ListField(colors, i));
}

void TornColorButton::SaveCustomColors(const QStringList& list)
{
    QString colors;
    for (const QString& line : list)
        colors += line + QLatin1Char(';');
    orn7_ColorButton::SetCustomColors(colors);
}

void TornColorButton::showEvent(QShowEvent* event)
{
    m_creating = false;
    // The face is resized here and in resizeEvent so it keeps covering the whole button.
    m_face->setGeometry(rect());
    QPushButton::showEvent(event);
}

void TornColorButton::resizeEvent(QResizeEvent* event)
{
    m_face->setGeometry(rect());
    QPushButton::resizeEvent(event);
}
