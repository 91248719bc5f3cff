/*
 * Puts together a line edit with a drop-down button and a popup calendar, and confirms the user's
 * text through the settings object's hook. Enter, a focus loss to another control, and the
 * calendar hiding all lead to ValidateEdit. ValidateEdit runs the hook, converts the accepted
 * text, shows it again in the short format and fires OnChange only when the date changed. The
 * m_validating flag and QLineEdit's modified flag decide whether a confirmation checks anything.
 */
#include "platform/forms/DateEdit.h"

#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/forms/Application.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>

namespace platform {

TcxDateEditProperties::TcxDateEditProperties(QObject* parent)
    : QObject(parent)
{
}

const QMetaObject* TcxDateEditProperties::GetContainerClass() const
{
    return &TcxDateEdit::staticMetaObject;
}

void TcxDateEditProperties::ValidateDisplayValue(QString& displayValue, QString& errorText, bool& error,
                                                 TcxDateEdit* /*edit*/)
{
    if (displayValue.trimmed().isEmpty())
        return;
    TDateTime ignored = 0;
    // StrToDate is called again only to obtain its message; if it raises nothing, errorText stays
    // empty and ValidateEdit uses its general message.
    if (!TryStrToDate(displayValue, ignored)) {
        error = true;
        // StrToDate's own message, so that the box reads like every other
        // conversion error of the program.
        try {
            StrToDate(displayValue);
        } catch (const EConvertError& e) {
            errorText = e.Message();
        }
    }
}

TcxDateEdit::TcxDateEdit(QWidget* parent)
    : TcxDateEdit(parent, new TcxDateEditProperties)
{
}

TcxDateEdit::TcxDateEdit(QWidget* parent, TcxDateEditProperties* properties)
    : QLineEdit(parent)
    , m_properties(properties)
{
    // The delegating constructor creates the settings without a parent; parenting them here
    // deletes them with the edit.
    m_properties->setParent(this);
    SetUp();
}

TcxDateEdit::~TcxDateEdit() = default;

const QMetaObject* TcxDateEdit::GetPropertiesClass() const
{
    return &TcxDateEditProperties::staticMetaObject;
}

void TcxDateEdit::SetUp()
{
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setAutoRaise(true);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (DroppedDown())
            CloseUp();
        else
            DropDown();
    });

    m_calendar = new QCalendarWidget(this);
    m_calendar->setWindowFlags(Qt::Popup);
    // A click on the drop-down button closes the calendar and must not open it again.
    m_calendar->setAttribute(Qt::WA_NoMouseReplay);
    m_calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(true);
    m_calendar->hide();
    // clicked covers the mouse, and activated covers Enter or a double click in the calendar.
    connect(m_calendar, &QCalendarWidget::clicked, this, &TcxDateEdit::TakeCalendarDay);
    connect(m_calendar, &QCalendarWidget::activated, this, &TcxDateEdit::TakeCalendarDay);
    // The filter sees the calendar's Hide event, so every way of closing it ends in validation.
    m_calendar->installEventFilter(this);

    PlaceButton();
}

void TcxDateEdit::PlaceButton()
{
    // Example: a height of 24 gives h = 20 and w = 18, so the button sits at x = width - 20, y =
    // 2, size 18x20, and the text keeps 18 pixels free at the right.
    const int h = qMax(1, height() - 4);
    const int w = qMin(h, 18);
    m_button->setGeometry(width() - w - 2, 2, w, h);
    setTextMargins(0, 0, w, 0);
}

void TcxDateEdit::ShowDate(TDateTime value)
{
    setText(value == 0 ? QString() : DateToStr(value));
}

void TcxDateEdit::SetDate(TDateTime value)
{
    // DateOf drops the time of day; 0 stays 0, which means no date.
    m_date = value == 0 ? 0 : DateOf(value);
    ShowDate(m_date);
}

bool TcxDateEdit::ValidateEdit()
{
    if (!isModified())
        return true;
    // A nested call, for example one caused while the error box is open, answers false without a
    // second box.
    if (m_validating)
        return false;
    m_validating = true;
    QString display = text();
    QString errorText;
    bool error = false;
    TDateTime value = 0;
    try {
        m_properties->ValidateDisplayValue(display, errorText, error, this);
        // The conversion uses the text as the hook left it, which may be a completed version of
        // what the user typed.
        if (!error && !display.trimmed().isEmpty())
            value = DateOf(StrToDate(display));
    } catch (const Exception& e) {
        error = true;
        errorText = e.Message();
    }
    if (error) {
        TApplication::ShowException(errorText.isEmpty() ? QStringLiteral("Ungültiges Datum.") : errorText);
        m_validating = false;
        // No setText runs here, so the modified flag stays set and the refused text is checked
        // again on the next confirmation.
        return false;
    }
    ShowDate(value);
    // The flag is cleared before OnChange, so a handler that causes a validation is not refused.
    m_validating = false;
    // Example: "1.2.2020" changed to "01.02.2020" gives the same date, so OnChange does not fire.
    if (value != m_date) {
        m_date = value;
        if (OnChange)
            OnChange(this);
    }
    return true;
}

bool TcxDateEdit::DroppedDown() const
{
    return m_calendar->isVisible();
}

void TcxDateEdit::DropDown()
{
    if (DroppedDown() || !isEnabled() || isReadOnly())
        return;
    TDateTime shown = 0;
    // A text that is no date opens the calendar on the last accepted date, or on today when there
    // is none.
    if (!TryStrToDate(text(), shown))
        shown = m_date != 0 ? m_date : platform::Date();
    m_calendar->setSelectedDate(ToQDate(shown));

    // Below the edit, or above it where the screen ends; never off the screen.
    const QSize size = m_calendar->sizeHint();
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // QRect's bottom is inclusive, hence the +1. Example: an area bottom of 1079, an edit
        // bottom at 1000 and a calendar 200 high give 1200 > 1080, so the calendar opens above the
        // edit.
        if (pos.y() + size.height() > area.bottom() + 1)
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        // The qMax keeps the upper bound at or above the left edge, so a calendar wider than the
        // area is pinned to the left.
        pos.setX(qBound(area.left(), pos.x(), qMax(area.left(), area.right() + 1 - size.width())));
        pos.setY(qMax(area.top(), pos.y()));
    }
    m_calendar->resize(size);
    m_calendar->move(pos);
    m_calendar->show();
    // PopupFocusReason lets focusOutEvent skip validation while the calendar has the focus.
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void TcxDateEdit::CloseUp()
{
    m_calendar->hide();
}

void TcxDateEdit::TakeCalendarDay(const QDate& day)
{
    setText(DateToStr(FromQDate(day)));
    // setText clears the modified flag; setting it again lets the validation run by the calendar's
    // Hide event take the chosen day.
    setModified(true);
    CloseUp();
}

void TcxDateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (event->key() == Qt::Key_F4 || altDown) {
        DropDown();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!ValidateEdit()) {
            // The Enter stays here: the window's default button must not act on a refused date.
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TcxDateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The calendar and another window (a message box among them) take the
    // focus only for a while; the user has not left the edit then.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        ValidateEdit();
}

void TcxDateEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceButton();
}

bool TcxDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_calendar && event->type() == QEvent::Hide) {
        // The focus returns to the edit first, and then the text is checked; this is the path by
        // which a chosen day becomes Date().
        setFocus(Qt::PopupFocusReason);
        ValidateEdit();
    }
    return QLineEdit::eventFilter(watched, event);
}

} // namespace platform
