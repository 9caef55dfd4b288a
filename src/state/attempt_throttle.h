// AttemptThrottle: slows down guessing of a secret: after five wrong attempts in a row every
// further attempt waits a growing delay, capped at thirty seconds; a success starts over.
// Bound to the program's settings, the count and the moment of the last wrong attempt outlive
// the program, so closing and opening it does not start the count over.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class QSettings;

namespace kalvora::state {

class AttemptThrottle {
 public:
  // Wall-clock milliseconds since the epoch: the moment of a failure must mean the same after
  // a restart, which a timer started with the program cannot give. Tests give their own.
  using Clock = std::function<qint64()>;

  static constexpr int kFreeAttempts = 5;
  static constexpr qint64 kMaxDelayMs = 30'000;

  explicit AttemptThrottle(Clock clock = {});

  void setClock(Clock clock);

  // Reads the kept count and moment from `group` of `settings` and writes every later failure
  // (and the success that clears them) back at once. `settings` must outlive this object.
  void bindSettings(QSettings& settings, const QString& group);

  // The wait imposed after `failures` wrong attempts in a row: none up to five, then 2, 4,
  // 8, 16 seconds and 30 from the ninth on.
  static qint64 delayAfter(int failures);

  // Nothing when an attempt may be made now; otherwise the Persian sentence telling the
  // seconds left, in Persian digits. A clock found earlier than the last failure (set back)
  // takes the present as that moment: the wait never exceeds the delay, and setting the clock
  // back neither ends it nor makes it last until the clock catches up.
  std::optional<QString> refusal();
  qint64 remainingMs();

  void recordFailure();
  void recordSuccess();
  int failures() const { return _failures; }

 private:
  void _store();

  Clock _clock;
  int _failures = 0;
  qint64 _lastFailureAt = 0;
  QSettings* _settings = nullptr;
  QString _group;
};

}  // namespace kalvora::state
