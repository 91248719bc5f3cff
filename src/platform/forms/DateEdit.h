#pragma once
// The platform's date edit: a single-line edit that shows a date in the
// regional short format (formatSettings(), "dd.mm.yyyy" after the tools'
// start-up), with a drop-down calendar.
//
// Date() is the date as a TDateTime without time of day; 0 stands for "no
// date" and shows as an empty text (so the date 30.12.1899 cannot be shown).
// SetDate() shows a date and fires nothing.
//
// The user's text is taken only when the user confirms it: Enter, the focus
// leaving the edit for another control of the window, or the calendar closing.
// Then the settings object's validation hook runs on the display text: it may
// replace the text (a descendant completes a short entry there) or refuse it.
// The platform's own validation accepts an empty or blank text (date 0) and
// any text StrToDate reads. A refused text (or an EConvertError raised inside
// the hook) is reported in the platform's error box, e.g. "'32.13.2019' ist
// kein gültiges Datum.", and stays in the edit for correction; Date() keeps
// its last accepted value and ValidateEdit() answers false. An accepted text
// is shown again in the short format and becomes Date(); OnChange fires when
// that changed the date. Only a text the user changed since it was last
// accepted is validated, so tabbing through an edit never reports anything.
//
// A caller that reads Date() while the user may still be typing (a dialog
// confirmed by a shortcut, where the focus does not leave the edit) calls
// ValidateEdit() first and stays put when it answers false.
//
// The calendar opens with the button at the right end, F4 or Alt+Down, on the
// date of the text (today when the text is no date). Clicking a day or Enter
// in the calendar takes that day; Escape or a click outside closes it without
// a choice (a text changed before is validated then, as on any close).
#include "platform/DateTime.h"

#include <QLineEdit>
#include <QObject>
#include <QString>
#include <functional>

class QCalendarWidget;
class QToolButton;

namespace platform {

class TcxDateEdit;

// The settings object of a date edit. A descendant names its own edit class
// and extends the validation hook; the registry of edit kinds creates
// settings objects by class, hence the invokable constructor.
class TcxDateEditProperties : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TcxDateEditProperties(QObject* parent = nullptr);

    // The edit class these settings belong to.
    virtual const QMetaObject* GetContainerClass() const;

    // Checks, and may replace, the display value the user confirmed. Sets
    // error (and errorText, the report; empty: a general one) to refuse it.
    // May raise EConvertError, which refuses the text with its message.
    virtual void ValidateDisplayValue(QString& displayValue, QString& errorText, bool& error,
                                      TcxDateEdit* edit);
};

class TcxDateEdit : public QLineEdit {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TcxDateEdit(QWidget* parent = nullptr);
    ~TcxDateEdit() override;

    // The class of the settings object this edit creates.
    virtual const QMetaObject* GetPropertiesClass() const;
    TcxDateEditProperties* Properties() const { return m_properties; }

    // 0 = empty.
    TDateTime Date() const { return m_date; }
    // Shows the date (its day; 0 empties the edit); fires nothing.
    void SetDate(TDateTime value);

    // Validates a text the user changed, as a confirmation does; true when
    // the text is accepted (or was not changed).
    bool ValidateEdit();

    void DropDown();
    // Closes the calendar without taking a day.
    void CloseUp();
    bool DroppedDown() const;
    QCalendarWidget* Calendar() const { return m_calendar; }
    QToolButton* DropDownButton() const { return m_button; }

    // After a confirmation changed Date().
    std::function<void(QObject* Sender)> OnChange;

protected:
    // For descendants with their own settings object, which the edit takes over.
    TcxDateEdit(QWidget* parent, TcxDateEditProperties* properties);

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUp();
    void PlaceButton();
    void TakeCalendarDay(const QDate& day);
    void ShowDate(TDateTime value);

    TcxDateEditProperties* m_properties;
    QToolButton* m_button = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    TDateTime m_date = 0;
    bool m_validating = false;
};

} // namespace platform
