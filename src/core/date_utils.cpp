/*
 * Joins the zero-padded pieces of the converted Jalali date and swaps in Persian digits last.
 */
#include "core/date_utils.h"

#include "core/jalali_calendar.h"
#include "core/number_utils.h"

namespace kalvora::core {

QString formatJalali(const QDateTime& dateTime) {
  const JalaliDate date = toJalali(dateTime);
  // Also catches dates outside Jalali years 1178 to 1633, which would otherwise print as
  // "۰۰۰۰/۰۰/۰۰".
  if (!date.isValid()) return QString();
  const DateTextPieces pieces = dateTextPieces(date);
  return toPersianDigits(pieces.year + QLatin1Char('/') + pieces.month + QLatin1Char('/') +
                         pieces.day);
}

}  // namespace kalvora::core
