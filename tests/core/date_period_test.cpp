/*
 * Checks the range of days periodRange gives for a kind of period, a moment taken as now and a
 * pair of custom days. A range is half open, from the first day's local start to the start of the
 * day after the last. The moment is a fixed argument, so the results do not hang on the day the
 * tests run.
 */
#include <gtest/gtest.h>

#include "core/date_period.h"

using kalvora::core::PeriodKind;
using kalvora::core::periodRange;

namespace {

struct PeriodCase {
  const char* what;
  PeriodKind kind;
  QDate today;
  QDate customFrom, customTo;
  QDate firstDay;      // first day inside
  QDate dayAfterLast;  // the exclusive end
};

TEST(DatePeriodTest, RangesAtTheirBoundaries) {
  // A week stops after today, a month runs to its end: Saturday 2 January 2027 gives 28 December
  // up to 3 January, but 15 December gives the whole month up to 1 January.
  const PeriodCase cases[] = {
      {"today", PeriodKind::Today, QDate(2026, 12, 15), {}, {}, QDate(2026, 12, 15), QDate(2026, 12, 16)},
      {"week on a Monday is that day", PeriodKind::Week, QDate(2026, 12, 14), {}, {}, QDate(2026, 12, 14),
       QDate(2026, 12, 15)},
      {"week on a Sunday reaches back to Monday", PeriodKind::Week, QDate(2026, 12, 20), {}, {}, QDate(2026, 12, 14),
       QDate(2026, 12, 21)},
      {"week across a month", PeriodKind::Week, QDate(2027, 1, 2), {}, {}, QDate(2026, 12, 28), QDate(2027, 1, 3)},
      {"month is the Gregorian month", PeriodKind::Month, QDate(2026, 12, 15), {}, {}, QDate(2026, 12, 1),
       QDate(2027, 1, 1)},
      {"month on its first day", PeriodKind::Month, QDate(2027, 2, 1), {}, {}, QDate(2027, 2, 1), QDate(2027, 3, 1)},
      {"custom across a month", PeriodKind::Custom, QDate(2026, 12, 15), QDate(2026, 11, 25), QDate(2026, 12, 3),
       QDate(2026, 11, 25), QDate(2026, 12, 4)},
      {"custom unset is today", PeriodKind::Custom, QDate(2026, 12, 15), {}, {}, QDate(2026, 12, 15),
       QDate(2026, 12, 16)},
  };
  for (const PeriodCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Half past three in the afternoon shows that the time of day is dropped.
    const auto p = periodRange(c.kind, QDateTime(c.today, QTime(15, 30)), c.customFrom, c.customTo);
    EXPECT_EQ(p.from, c.firstDay.startOfDay());
    EXPECT_EQ(p.to, c.dayAfterLast.startOfDay());
  }
}

// Days in the wrong order give an empty range, not one that ends before it starts.
TEST(DatePeriodTest, CustomFromAfterToIsEmpty) {
  const auto p = periodRange(PeriodKind::Custom, QDateTime(QDate(2026, 12, 15), QTime(9, 0)), QDate(2026, 12, 10),
                             QDate(2026, 12, 1));
  EXPECT_EQ(p.from, p.to);
}

}  // namespace
