#include "state/attempt_throttle.h"

#include <QDateTime>
#include <QSettings>

#include "core/number_utils.h"

namespace kalvora::state {

namespace {

qint64 wallClockMs() { return QDateTime::currentMSecsSinceEpoch(); }

const QString kFailuresKey = QStringLiteral("failures");
const QString kLastFailureKey = QStringLiteral("last_failure_ms");

}  // namespace

AttemptThrottle::AttemptThrottle(Clock clock) { setClock(std::move(clock)); }

void AttemptThrottle::setClock(Clock clock) { _clock = clock ? std::move(clock) : Clock(wallClockMs); }

void AttemptThrottle::bindSettings(QSettings& settings, const QString& group) {
  _settings = &settings;
  _group = group;
  bool countOk = false;
  bool momentOk = false;
  const int failures = settings.value(_group + QLatin1Char('/') + kFailuresKey).toInt(&countOk);
  const qint64 at = settings.value(_group + QLatin1Char('/') + kLastFailureKey).toLongLong(&momentOk);
  // An unreadable entry counts as the most a guesser could have earned, not as none.
  if (!settings.contains(_group + QLatin1Char('/') + kFailuresKey)) {
    _failures = 0;
    _lastFailureAt = 0;
  } else if (!countOk || !momentOk || failures < 0) {
    _failures = kFreeAttempts + 4;
    _lastFailureAt = _clock();
  } else {
    _failures = failures;
    _lastFailureAt = at;
  }
}

qint64 AttemptThrottle::delayAfter(int failures) {
  if (failures < kFreeAttempts) return 0;
  // 2, 4, 8, 16 seconds, then the cap (which also keeps the shift small).
  const int doublings = failures - kFreeAttempts + 1;
  return doublings >= 5 ? kMaxDelayMs : qint64(1000) << doublings;
}

qint64 AttemptThrottle::remainingMs() {
  const qint64 delay = delayAfter(_failures);
  if (delay == 0) return 0;
  const qint64 now = _clock();
  if (now < _lastFailureAt) {
    // The clock was set back: the wait starts again from now, once, and no longer.
    _lastFailureAt = now;
    _store();
  }
  return qBound<qint64>(0, _lastFailureAt + delay - now, delay);
}

std::optional<QString> AttemptThrottle::refusal() {
  const qint64 left = remainingMs();
  if (left <= 0) return std::nullopt;
  const qint64 seconds = (left + 999) / 1000;
  return QStringLiteral("تلاش‌های نادرست زیاد بود؛ %1 ثانیه دیگر دوباره تلاش کنید.")
      .arg(core::toPersianDigits(QString::number(seconds)));
}

void AttemptThrottle::recordFailure() {
  // The count stops growing at the cap's step: the wait is the same from there on.
  _failures = qMin(_failures + 1, 1000);
  _lastFailureAt = _clock();
  _store();
}

void AttemptThrottle::recordSuccess() {
  const bool had = _failures != 0;
  _failures = 0;
  _lastFailureAt = 0;
  if (had) _store();
}

void AttemptThrottle::_store() {
  if (!_settings) return;
  if (_failures == 0) {
    _settings->remove(_group);
  } else {
    _settings->setValue(_group + QLatin1Char('/') + kFailuresKey, _failures);
    _settings->setValue(_group + QLatin1Char('/') + kLastFailureKey, _lastFailureAt);
  }
  // Written out now: a program killed right after a wrong attempt still remembers it.
  _settings->sync();
}

}  // namespace kalvora::state
