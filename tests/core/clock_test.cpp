// The program's clock: a test's clock replaces the system's while it lives and nests, and the
// one it replaced comes back.
#include <gtest/gtest.h>

#include "core/clock.h"

namespace kalvora::core {
namespace {

TEST(ClockTest, AnOverrideHoldsWhileItLivesAndGivesTheOldClockBack) {
  const QDateTime before = now();
  const QDateTime eve(QDate(2025, 3, 20), QTime(23, 59, 59));
  {
    const ClockOverride outer([eve] { return eve; });
    EXPECT_EQ(now(), eve);
    EXPECT_EQ(today(), QDate(2025, 3, 20));
    {
      const ClockOverride inner([eve] { return eve.addSecs(1); });
      EXPECT_EQ(today(), QDate(2025, 3, 21));
    }
    EXPECT_EQ(now(), eve);
  }
  // The test program's own clock (or the system's) is back.
  EXPECT_NE(today(), QDate(2025, 3, 20));
  EXPECT_GE(now(), before);
}

// With no clock set (an empty override stands for the program, where no test sets one) now()
// is the system's time.
TEST(ClockTest, WithoutAClockOfItsOwnTheProgramReadsTheSystemClock) {
  const ClockOverride none({});
  const QDateTime before = QDateTime::currentDateTime();
  const QDateTime read = now();
  EXPECT_GE(read, before);
  EXPECT_LE(read, QDateTime::currentDateTime());
}

}  // namespace
}  // namespace kalvora::core
