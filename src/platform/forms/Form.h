#pragma once
// The platform's form: a top-level QWidget with the placement, docking, modal
// showing and activation that windows of the library expect.
//
// Qt key events that the focused control leaves alone (Enter in a single-line
// edit, Enter on a push button outside a QDialog) travel up to the window; the
// form answers them in DialogKey(), the place for a descendant to change what
// a navigation key does. There a changed-to Tab moves the focus, drawing the
// focus frame as Tab itself does, and Enter presses the focused push button or
// else the form's default button. A multi-line edit (a widget with the input
// hint Qt::ImhMultiLine) takes Enter itself, also when it is read-only and
// does nothing with it: Enter there is no dialog key.
//
// Left, Top, Width and Height are the window's outer rectangle, frame and
// title bar included. Before the window has its frame (it is not yet shown)
// the frame of the last window shown stands in for it, and a width or height
// set then is set again once the frame is known.
//
// Placement is applied when the form is first shown (after Loaded(), which
// stands for "the constructor has built the form") and whenever it is set on a
// visible form. A form asked to centre itself is centred when it is first
// shown, unless its Left or Top was set after it was asked. The desktop is the
// work area of the form's screen.
//
// There is no OnDestroy here: by the time a base destructor runs, the members
// of the derived window are gone, so a window runs its destroy handling from
// its own destructor.
#include "platform/Services.h"
#include <QWidget>
#include <functional>

class QEventLoop;

namespace platform {

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TCloseQueryEvent = std::function<void(QObject* Sender, bool& CanClose)>;

enum TPosition { poDesigned, poDefault, poDesktopCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);
    // A form aligned left or right covers the full height of the work area at
    // that edge; the other alignments leave the placement alone.
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);
    // Only fsStayOnTop changes the window; the MDI styles are kept for callers
    // that ask.
    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle style);

    // The outer rectangle (see above).
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width() + FrameExtra().width(); }
    int Height() const { return height() + FrameExtra().height(); }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);

    // Shows the form application-modal and returns when a ModalResult is set
    // (or the form is closed: mrCancel) and the close query agrees.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result);
    // Asks OnCloseQuery whether the form may close.
    virtual bool CloseQuery();

    TNotifyEvent OnActivate;
    TNotifyEvent OnResize;
    TCloseQueryEvent OnCloseQuery;

    void setVisible(bool visible) override;

protected:
    // Once, just before the form is first shown.
    virtual void Loaded() {}
    // Each time the window becomes the active one.
    virtual void Activate();
    // A key the focused control did not take; answers whether it was used.
    virtual bool DialogKey(int key, Qt::KeyboardModifiers modifiers);

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void ApplyPlacement();
    void Dock();
    bool PressButton();
    // What frame and title bar add to the client area's size (see above).
    QSize FrameExtra() const;
    bool FrameKnown() const;
    // Remembers a known frame for windows not yet shown; sets an outer size
    // asked for before it anew.
    void FrameMayBeKnown();

    QSize m_outerWanted{-1, -1};   // an outer size set before the frame was known
    bool m_placedSinceCentring = false;

    TPosition m_position = poDesigned;
    TAlign m_align = alNone;
    TFormStyle m_formStyle = fsNormal;
    int m_modalResult = mrNone;
    QEventLoop* m_modalLoop = nullptr;
    bool m_shown = false;
};

} // namespace platform
