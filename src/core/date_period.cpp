#include "core/date_period.h"

namespace kalvora::core {

namespace {
// The start of a day: 00:00 local, or the first moment of that day where a clock change skips midnight.
QDateTime startOf(const QDate& day) { return day.startOfDay(); }
}  // namespace

Period periodRange(PeriodKind kind, const QDateTime& now, const QDate& customFrom, const QDate& customTo) {
  const QDate today = now.date();
  switch (kind) {
    case PeriodKind::Today:
      return {startOf(today), startOf(today.addDays(1))};
    case PeriodKind::Week:
      return {startOf(today.addDays(1 - today.dayOfWeek())), startOf(today.addDays(1))};
    case PeriodKind::Month: {
      const QDate first(today.year(), today.month(), 1);
      return {startOf(first), startOf(first.addMonths(1))};
    }
    case PeriodKind::Custom: {
      const QDate from = customFrom.isValid() ? customFrom : today;
      const QDate to = customTo.isValid() ? customTo : today;
      if (from > to) return {startOf(from), startOf(from)};
      return {startOf(from), startOf(to.addDays(1))};
    }
  }
  return {};
}

}  // namespace kalvora::core
