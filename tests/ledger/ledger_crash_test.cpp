// Crash safety: a child process posting at full speed is killed with SIGKILL at random moments; the file must stay sound.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <new>
#include <random>

#include "ledger_driver.h"

namespace kalvora::ledger::testing {
namespace {

// The child only touches its own connection and SQLite: no event loop, no gtest, no exit
// handlers. It tells the parent through the pipe once it is posting, and marks in memory shared
// with the parent while a posting is under way.
[[noreturn]] void postUntilKilled(const QString& path, unsigned seed, int readyFd, std::atomic<int>* posting) {
  {
    data::AppDatabase childDb(path);
    LedgerDriver driver(childDb, seed, true, false);
    childDb.open();
    const char ready = 1;
    if (write(readyFd, &ready, 1) != 1) _exit(3);
    for (;;) {
      posting->store(1);
      driver.step();
      posting->store(0);
    }
  }
}

TEST(LedgerCrashTest, BooksSurviveKillsAtRandomMoments) {
  TempDatabase temp;
  Openings openings;
  {
    data::AppDatabase db(temp.path());
    LedgerDriver seeder(db, 1, true, false);
    seeder.seedBooks();
    openings = seeder.openings();
  }
  const int wanted = qEnvironmentVariableIntValue("KALVORA_CRASH_KILLS") > 0
                         ? qEnvironmentVariableIntValue("KALVORA_CRASH_KILLS")
                         : 120;
  std::mt19937 rng(77);
  QElapsedTimer clock;
  clock.start();
  int kills = 0;
  // Kills that landed in the middle of a posting (its transaction open, or its commit on the
  // way to the disk), which the next opening must leave wholly out.
  int midPosting = 0;
  static_assert(std::atomic<int>::is_always_lock_free);
  void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* posting = new (shared) std::atomic<int>(0);
  int posted = 0;
  // A loaded machine lets a child post less before its kill: the rounds go on (up to eight
  // times as many) until the children have posted enough for the kills to mean something.
  for (int round = 0; round < wanted || (posted <= 50 && round < 8 * wanted); ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipeFds[0]);
      postUntilKilled(temp.path(), 1000u + unsigned(round), pipeFds[1], posting);
    }
    close(pipeFds[1]);
    char ready = 0;
    const bool started = read(pipeFds[0], &ready, 1) == 1;
    close(pipeFds[0]);
    // Let it post for a random while (a few operations), then kill it wherever it is.
    usleep(std::uniform_int_distribution<int>(0, 60'000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << "the child did not start posting";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round << " status " << status;
    ++kills;
    if (posting->exchange(0) != 0) ++midPosting;

    data::AppDatabase db(temp.path());
    const auto check = db.rawSelect("PRAGMA integrity_check");
    ASSERT_EQ(check.size(), 1u);
    ASSERT_EQ(check.front().values().front(), data::SqlValue("ok")) << "round " << round;
    const std::vector<std::string> broken = brokenInvariants(db, openings);
    ASSERT_TRUE(broken.empty()) << "round " << round << ": " << broken.front();
    posted = rowCount(db, "invoices") + rowCount(db, "payments") + rowCount(db, "incomes");
  }
  EXPECT_GE(kills, 100);
  EXPECT_GT(posted, 50) << "the children hardly posted";
  RecordProperty("posted", posted);
  EXPECT_GT(midPosting, 0) << "no kill landed inside a posting";
  RecordProperty("kills", kills);
  RecordProperty("midPosting", midPosting);
  munmap(shared, sizeof(std::atomic<int>));
  RecordProperty("seconds", int(clock.elapsed() / 1000));
}

}  // namespace
}  // namespace kalvora::ledger::testing
