/*
 * Adds date completion to the platform date edit. Initialize and Finalize add and remove the
 * settings class by its meta-object. The edit and its settings name each other's meta-object so
 * the platform can pair them. The settings' validation rewrites a short entry into a full date
 * before the platform's own validation runs.
 */
#include "controls/edit/cxkelDBDateEdit.h"

#include "lib/orn7_ShortDate.h"
#include "platform/FormatSettings.h"
#include "platform/forms/EditRepository.h"

namespace cxkelDBDateEdit {

bool IsShortDateText(QString& text)
{
    // The separator comes from the platform's format settings. With "." the text "5.3. " is cut to
    // "5.3", and a text of only separators and blanks ends empty and is refused.
    const QChar separator = platform::formatSettings().DateSeparator;
    while (!text.isEmpty() && (text.back() == QLatin1Char(' ') || text.back() == separator))
        text.chop(1);
    if (text.isEmpty())
        return false;
    // Only trailing characters were dropped, so with "." as separator "5-3" and "5 3" fail here
    // while "05.03.2018" passes.
    for (const QChar c : text)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != separator)
            return false;
    return true;
}

void Initialize()
{
    platform::RegisterEditProperties(&TkelcxDateEditProperties::staticMetaObject, kRegistrierung);
}

void Finalize()
{
    platform::UnregisterEditProperties(&TkelcxDateEditProperties::staticMetaObject);
}

} // namespace cxkelDBDateEdit

TkelcxDateEditProperties::TkelcxDateEditProperties(QObject* parent)
    : platform::TcxDateEditProperties(parent)
{
}

const QMetaObject* TkelcxDateEditProperties::GetContainerClass() const
{
    return &TkelcxDateEdit::staticMetaObject;
}

void TkelcxDateEditProperties::ValidateDisplayValue(QString& displayValue, QString& errorText, bool& error,
                                                    platform::TcxDateEdit* edit)
{
    // A copy, so a text refused as short reaches the platform with its trailing blanks and
    // separators; DateInFuture is tested first, so with it off nothing is trimmed.
    QString text = displayValue;
    // An entry that cannot be completed raises the conversion error, which
    // refuses the text with its message.
    if (m_dateInFuture && cxkelDBDateEdit::IsShortDateText(text))
        displayValue = platform::DateToStr(orn7_ShortDate::ParseShortDate(text, true));
    platform::TcxDateEditProperties::ValidateDisplayValue(displayValue, errorText, error, edit);
}

TkelcxDateEdit::TkelcxDateEdit(QWidget* parent)
    : platform::TcxDateEdit(parent, new TkelcxDateEditProperties)
{
}

const QMetaObject* TkelcxDateEdit::GetPropertiesClass() const
{
    return &TkelcxDateEditProperties::staticMetaObject;
}

TkelcxDateEditProperties* TkelcxDateEdit::Properties() const
{
    return static_cast<TkelcxDateEditProperties*>(platform::TcxDateEdit::Properties());
}
