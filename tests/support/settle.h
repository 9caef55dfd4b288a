// Runs the work already queued (posted events, zero-time timers and what they queue in turn)
// to its end, without waiting on the clock: a check that "nothing more happens" then holds
// however loaded the machine is.
#pragma once

#include <QCoreApplication>

inline void settleQueuedWork(int rounds = 8) {
  for (int i = 0; i < rounds; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}
