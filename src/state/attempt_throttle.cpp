#include "state/attempt_throttle.h"

#include <QElapsedTimer>

#include "core/number_utils.h"

namespace kalvora::state {

namespace {

qint64 monotonicMs() {
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return timer.elapsed();
}

}  // namespace

AttemptThrottle::AttemptThrottle(Clock clock) { setClock(std::move(clock)); }

void AttemptThrottle::setClock(Clock clock) { _clock = clock ? std::move(clock) : Clock(monotonicMs); }

qint64 AttemptThrottle::delayAfter(int failures) {
  if (failures < kFreeAttempts) return 0;
  // 2, 4, 8, 16 seconds, then the cap (which also keeps the shift small).
  const int doublings = failures - kFreeAttempts + 1;
  return doublings >= 5 ? kMaxDelayMs : qint64(1000) << doublings;
}

qint64 AttemptThrottle::remainingMs() const {
  const qint64 delay = delayAfter(_failures);
  if (delay == 0) return 0;
  return qMax<qint64>(0, _lastFailureAt + delay - _clock());
}

std::optional<QString> AttemptThrottle::refusal() const {
  const qint64 left = remainingMs();
  if (left <= 0) return std::nullopt;
  const qint64 seconds = (left + 999) / 1000;
  return QStringLiteral("تلاش‌های نادرست زیاد بود؛ %1 ثانیه دیگر دوباره تلاش کنید.")
      .arg(core::toPersianDigits(QString::number(seconds)));
}

void AttemptThrottle::recordFailure() {
  ++_failures;
  _lastFailureAt = _clock();
}

void AttemptThrottle::recordSuccess() {
  _failures = 0;
  _lastFailureAt = 0;
}

}  // namespace kalvora::state
