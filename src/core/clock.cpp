/*
 * Keeps one replaceable time source behind a mutex; overrides swap it and put the former back, so
 * nested ones must end in reverse order.
 */
#include "core/clock.h"

#include <mutex>

namespace kalvora::core {
namespace {

std::mutex& clockMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<QDateTime()>& clockSlot() {
  static std::function<QDateTime()> clock;
  return clock;
}

}  // namespace

QDateTime now() {
  std::function<QDateTime()> clock;
  {
    const std::lock_guard lock(clockMutex());
    // Copied under the lock and called outside it, so a slow clock blocks no other thread.
    clock = clockSlot();
  }
  return clock ? clock() : QDateTime::currentDateTime();
}

QDate today() { return now().date(); }

ClockOverride::ClockOverride(std::function<QDateTime()> clock) {
  const std::lock_guard lock(clockMutex());
  _previous = std::exchange(clockSlot(), std::move(clock));
}

ClockOverride::~ClockOverride() {
  const std::lock_guard lock(clockMutex());
  clockSlot() = std::move(_previous);
}

}  // namespace kalvora::core
