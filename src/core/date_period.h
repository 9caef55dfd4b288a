// The period filter of the document lists: today, this week from Monday, this (Gregorian)
// month, or a picked range of days, as a half-open range of local times.
#pragma once

#include <QDate>
#include <QDateTime>

namespace kalvora::core {

enum class PeriodKind { Today, Week, Month, Custom };

struct Period {
  QDateTime from;  // inclusive, 00:00 local of the first day
  QDateTime to;    // exclusive, 00:00 local of the day after the last
};

// The range of `kind` as seen at `now`. For Custom, an unset day counts as today; a "from"
// after the "to" gives an empty range (from == to).
Period periodRange(PeriodKind kind, const QDateTime& now, const QDate& customFrom = {}, const QDate& customTo = {});

}  // namespace kalvora::core
