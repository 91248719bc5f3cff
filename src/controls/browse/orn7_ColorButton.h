#pragma once
// TornColorButton: a push button whose face shows its colour with the caption
// on it; a click opens the colour dialog, and a confirmed colour becomes the
// button's Color.
//
// The face is a child covering the button: the colour is filled 4 pixels
// inside, the caption centred on it in black or white, whichever contrasts
// (orn7_Draw). It lets the mouse through, so a click on it is the button's
// click. Until the button is first shown, colour changes do not repaint.
//
// A click runs, in this order: OnClick; OnBeforeDialog; the colour dialog
// (platform::services().dialogs) with Color and the process's CustomColors;
// when confirmed, Color = the chosen colour, CustomColors = the dialog's list,
// OnColorChanged; finally OnAfterDialog, after a confirmed and after a
// cancelled dialog alike, but not when an error ended the click.
//
// CustomColors is one text for the whole process, never saved: entries of the
// dialog's custom-colour list ("ColorA=A6CAF0"), each ended by ";". Every
// confirmed dialog of any colour button replaces it, so the next dialog offers
// the custom colours defined in the last one.
#include "platform/Color.h"
#include "platform/forms/Form.h"
#include <QPushButton>
#include <QStringList>

class QPainter;

namespace orn7_ColorButton {

QString CustomColors();
void SetCustomColors(const QString& customColors);

// Sets CustomColors to the six colours every program starts with.
void Initialize();
// Clears CustomColors.
void Finalize();

} // namespace orn7_ColorButton

class TornColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit TornColorButton(QWidget* parent = nullptr);

    // The system button-face colour after construction.
    platform::TColor Color() const { return m_color; }
    // Repaints the face at once, unless the colour is the current one or the
    // button has not been shown yet.
    void SetColor(platform::TColor color);

    platform::TNotifyEvent OnClick;
    platform::TNotifyEvent OnBeforeDialog;
    platform::TNotifyEvent OnColorChanged;
    platform::TNotifyEvent OnAfterDialog;

    // The button's click: OnClick, then the colour dialog with its events.
    virtual void Click();

    // The face's paint handler.
    void PaintColorBox(QPainter* canvas);
    QWidget* Face() const { return m_face; }

    // The entries of CustomColors as lines of the dialog's list, and back.
    static void LoadCustomColors(QStringList& list);
    static void SaveCustomColors(const QStringList& list);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_creating = true;
    QWidget* m_face = nullptr;
    platform::TColor m_color = platform::clBtnFace;
};
