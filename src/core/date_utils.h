// The Jalali date text shown and printed everywhere: "yyyy/mm/dd" in Persian digits.
#pragma once

#include <QDateTime>
#include <QString>

namespace kalvora::core {

// The Jalali date of the local calendar date, "۱۴۰۳/۰۱/۰۱"; the time of day is dropped.
// Empty for an invalid date-time.
QString formatJalali(const QDateTime& dateTime);

}  // namespace kalvora::core
