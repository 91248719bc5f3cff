#pragma once
// Completion of a typed day, or day and month, to a full date: the date edit
// lets the user type "5" or "5.8" and get the nearest fitting date.
#include "platform/DateTime.h"
#include <QString>

namespace orn7_ShortDate {

using platform::TDateTime;

// A day alone takes the nearest month, a day and month the nearest year, such
// that the date is today or, with future, later (without future, earlier).
// Two date separators make a full date read by the regional short format.
// Compares with the computer's clock date. Raises platform::EConvertError when
// the text cannot be read in any way.
TDateTime ParseShortDate(const QString& text, bool future);
// The same with a given clock date, so that a caller can fix "today".
TDateTime ParseShortDate(const QString& text, bool future, TDateTime today);

} // namespace orn7_ShortDate
