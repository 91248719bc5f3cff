#pragma once
// The library's date edit: the platform date edit (platform/forms/DateEdit.h)
// with one more setting, DateInFuture. With it on, the user may type a day
// alone, or a day and a month, and the edit completes the entry, when the
// user confirms it, to the nearest such date that is not before the
// computer's clock date (not the program's reference date, so
// "/Systemdatum=" has no say): on 07.06.2019 "5" becomes 05.07.2019 and "5.3"
// becomes 05.03.2020. Trailing separators and blanks are dropped first
// ("5.3. "). A full date ("05.03.2018") stays as written, even in the past.
// Texts with other characters ("heute", "5-3", "5 3") go to the platform's
// validation unchanged. A short entry that cannot be completed ("0", "32")
// is refused with the conversion error's message, and the text stays for
// correction. With DateInFuture off the edit is the platform's date edit.
//
// The settings class is registered at start-up under "kel-DateEdit" with the
// description "Erweiterte DatumEdit" in the platform's registry of edit kinds.
#include "platform/forms/DateEdit.h"

#include <QString>

namespace cxkelDBDateEdit {

// The name and description of the registration.
inline const QString kRegistrierung = QStringLiteral("kel-DateEdit|Erweiterte DatumEdit");

// Drops trailing blanks and date separators from text (written back); true
// when the rest is not empty and holds nothing but digits 0-9 and date separators.
bool IsShortDateText(QString& text);

// Registers the settings class in the registry of edit kinds; Finalize removes it.
void Initialize();
void Finalize();

} // namespace cxkelDBDateEdit

class TkelcxDateEditProperties : public platform::TcxDateEditProperties {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TkelcxDateEditProperties(QObject* parent = nullptr);

    // Off unless set; kept by a form description only when on.
    bool DateInFuture() const { return m_dateInFuture; }
    void SetDateInFuture(bool on) { m_dateInFuture = on; }

    const QMetaObject* GetContainerClass() const override;
    void ValidateDisplayValue(QString& displayValue, QString& errorText, bool& error,
                              platform::TcxDateEdit* edit) override;

private:
    bool m_dateInFuture = false;
};

class TkelcxDateEdit : public platform::TcxDateEdit {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TkelcxDateEdit(QWidget* parent = nullptr);

    const QMetaObject* GetPropertiesClass() const override;
    // The settings object, with its own type.
    TkelcxDateEditProperties* Properties() const;
};
