#include "platform/forms/Form.h"
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace platform {

namespace {

// The frame of the last window whose frame was known.
QSize& lastFrameExtra()
{
    static QSize extra;
    return extra;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TForm::TForm(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    // Only the main form ends the application when it closes (TApplication).
    setAttribute(Qt::WA_QuitOnClose, false);
}

TForm::~TForm()
{
    if (m_modalLoop)
        m_modalLoop->quit();
}

void TForm::SetPosition(TPosition position)
{
    m_position = position;
    m_placedSinceCentring = false;
    if (isVisible())
        ApplyPlacement();
}

void TForm::SetLeft(int left)
{
    m_placedSinceCentring = true;
    move(left, y());
}

void TForm::SetTop(int top)
{
    m_placedSinceCentring = true;
    move(x(), top);
}

void TForm::SetWidth(int width)
{
    if (!FrameKnown())
        m_outerWanted.setWidth(width);
    resize(qMax(0, width - FrameExtra().width()), height());
}

void TForm::SetHeight(int height)
{
    if (!FrameKnown())
        m_outerWanted.setHeight(height);
    resize(width(), qMax(0, height - FrameExtra().height()));
}

bool TForm::FrameKnown() const
{
    if (!testAttribute(Qt::WA_WState_Created))
        return false;
    if (windowFlags().testFlag(Qt::FramelessWindowHint))
        return true;
    const QRect frame = frameGeometry();
    return frame != geometry() && frame.contains(geometry());
}

QSize TForm::FrameExtra() const
{
    return FrameKnown() ? frameGeometry().size() - geometry().size() : lastFrameExtra();
}

void TForm::FrameMayBeKnown()
{
    if (!FrameKnown())
        return;
    lastFrameExtra() = frameGeometry().size() - geometry().size();
    const QSize wanted = m_outerWanted;
    m_outerWanted = QSize(-1, -1);
    if (wanted.width() >= 0)
        SetWidth(wanted.width());
    if (wanted.height() >= 0)
        SetHeight(wanted.height());
}

TWindowState TForm::WindowState() const
{
    const Qt::WindowStates s = windowState();
    if (s & Qt::WindowMinimized)
        return wsMinimized;
    return (s & Qt::WindowMaximized) ? wsMaximized : wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    switch (state) {
    case wsNormal: setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); break;
    case wsMinimized: setWindowState((windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized); break;
    case wsMaximized: setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
    }
}

void TForm::SetAlign(TAlign align)
{
    m_align = align;
    if (isVisible())
        Dock();
}

void TForm::SetFormStyle(TFormStyle style)
{
    m_formStyle = style;
    const bool onTop = style == fsStayOnTop;
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Changing a window flag hides the window; bring it back as it was.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible)
        show();
}

void TForm::setVisible(bool visible)
{
    const bool first = visible && !m_shown;
    if (first) {
        m_shown = true;
        Loaded();
        // Where the platform tells the frame of a window not yet shown, the
        // outer size is right from the first showing.
        if (!testAttribute(Qt::WA_WState_Created))
            create();
        FrameMayBeKnown();
        ApplyPlacement();
    }
    QWidget::setVisible(visible);
    // Elsewhere the frame is known only once the window is shown: size and
    // place it again.
    if (first) {
        FrameMayBeKnown();
        ApplyPlacement();
        Dock();
    }
}

void TForm::ApplyPlacement()
{
    if (m_position != poDesktopCenter || m_placedSinceCentring || !screen())
        return;
    QRect frame(0, 0, Width(), Height());
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
}

void TForm::Dock()
{
    if ((m_align != alLeft && m_align != alRight) || !screen())
        return;
    if (WindowState() != wsNormal)
        SetWindowState(wsNormal);
    const QRect area = screen()->availableGeometry();
    SetHeight(area.height());
    move(m_align == alLeft ? area.left() : area.right() + 1 - Width(), area.top());
}

int TForm::ShowModal()
{
    if (isVisible())
        hide();   // Qt takes a new modality only from a hidden window
    const Qt::WindowModality before = windowModality();
    setWindowModality(Qt::ApplicationModal);
    m_modalResult = mrNone;
    show();
    raise();
    activateWindow();

    QEventLoop loop;
    m_modalLoop = &loop;
    const QPointer<TForm> self(this);
    for (;;) {
        if (m_modalResult == mrNone)
            loop.exec(QEventLoop::DialogExec);
        if (!self)
            return mrCancel;
        if (CloseQuery())
            break;
        m_modalResult = mrNone;
    }
    m_modalLoop = nullptr;
    hide();
    setWindowModality(before);
    return m_modalResult;
}

void TForm::SetModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone && m_modalLoop)
        m_modalLoop->quit();
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Activate()
{
    if (OnActivate)
        OnActivate(this);
}

bool TForm::DialogKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        // Qt draws the focus frame only after a focus move by the keyboard,
        // which it recognises by the Tab key itself; an Enter changed into
        // Tab must show where it went as well.
        setAttribute(Qt::WA_KeyboardFocusChange);
        focusNextPrevChild(key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return PressButton();
    default:
        return false;
    }
}

// Outside a QDialog a push button ignores Enter, so the form does what a
// dialog would: the focused push button, else the default one.
bool TForm::PressButton()
{
    QPushButton* button = qobject_cast<QPushButton*>(focusWidget());
    if (!button) {
        const QList<QPushButton*> buttons = findChildren<QPushButton*>();
        for (QPushButton* b : buttons)
            if (b->isDefault() && b->isVisibleTo(this)) {
                button = b;
                break;
            }
    }
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

bool TForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        Activate();
    // The window manager may tell the frame only after the first showing.
    if (m_outerWanted != QSize(-1, -1) && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
        FrameMayBeKnown();
    return QWidget::event(e);
}

void TForm::keyPressEvent(QKeyEvent* e)
{
    const QWidget* focus = focusWidget();
    if (isEnter(e->key()) && focus && focus->inputMethodHints().testFlag(Qt::ImhMultiLine)) {
        e->accept();
        return;
    }
    if (DialogKey(e->key(), e->modifiers()))
        e->accept();
    else
        QWidget::keyPressEvent(e);
}

void TForm::closeEvent(QCloseEvent* e)
{
    if (m_modalLoop) {
        // ShowModal asks the close query once the loop has ended.
        if (m_modalResult == mrNone)
            m_modalResult = mrCancel;
        m_modalLoop->quit();
        e->ignore();
        return;
    }
    if (!CloseQuery()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void TForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (OnResize)
        OnResize(this);
}

} // namespace platform
