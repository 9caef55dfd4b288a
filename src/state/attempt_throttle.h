// AttemptThrottle: slows down guessing of a secret: after five wrong attempts in a row every
// further attempt waits a growing delay, capped at thirty seconds; a success starts over.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace kalvora::state {

class AttemptThrottle {
 public:
  // Milliseconds on a clock that never goes back; tests give their own.
  using Clock = std::function<qint64()>;

  static constexpr int kFreeAttempts = 5;
  static constexpr qint64 kMaxDelayMs = 30'000;

  explicit AttemptThrottle(Clock clock = {});

  void setClock(Clock clock);

  // The wait imposed after `failures` wrong attempts in a row: none up to five, then 2, 4,
  // 8, 16 seconds and 30 from the ninth on.
  static qint64 delayAfter(int failures);

  // Nothing when an attempt may be made now; otherwise the Persian sentence telling the
  // seconds left, in Persian digits.
  std::optional<QString> refusal() const;
  qint64 remainingMs() const;

  void recordFailure();
  void recordSuccess();
  int failures() const { return _failures; }

 private:
  Clock _clock;
  int _failures = 0;
  qint64 _lastFailureAt = 0;
};

}  // namespace kalvora::state
