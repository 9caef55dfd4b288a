// The program's clock: every "now" the program reads (a new document's date, the day a close or
// a report covers, the period filters, backup stamps) comes from here, so a test can set the
// moment once and the program and the test agree on it.
#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

namespace kalvora::core {

// The current local time: the system clock, or the clock a test has set.
QDateTime now();
// The current local date: now().date().
QDate today();

// While it lives, now() reads `clock` instead of the system clock; the one it replaced comes
// back when it goes. Meant for tests; set it before threads that read the time start.
class ClockOverride {
 public:
  explicit ClockOverride(std::function<QDateTime()> clock);
  ~ClockOverride();
  ClockOverride(const ClockOverride&) = delete;
  ClockOverride& operator=(const ClockOverride&) = delete;

 private:
  std::function<QDateTime()> _previous;
};

}  // namespace kalvora::core
