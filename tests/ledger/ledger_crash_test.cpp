// Crash safety: a child process posting at full speed is killed with SIGKILL at random moments; the file must stay sound.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <random>

#include "ledger_driver.h"

namespace kalvora::ledger::testing {
namespace {

// The child only touches its own connection and SQLite: no event loop, no gtest, no exit
// handlers. It tells the parent through the pipe once it is posting.
[[noreturn]] void postUntilKilled(const QString& path, unsigned seed, int readyFd) {
  {
    data::AppDatabase childDb(path);
    LedgerDriver driver(childDb, seed, true, false);
    childDb.open();
    const char ready = 1;
    if (write(readyFd, &ready, 1) != 1) _exit(3);
    for (;;) driver.step();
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
  int midTransaction = 0;  // kills that left a hot journal for the next opening to roll back
  int posted = 0;
  // A loaded machine lets a child post less before its kill: the rounds go on (up to four
  // times as many) until the children have posted enough for the kills to mean something.
  for (int round = 0; round < wanted || (posted <= 50 && round < 4 * wanted); ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipeFds[0]);
      postUntilKilled(temp.path(), 1000u + unsigned(round), pipeFds[1]);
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
    if (QFile::exists(temp.path() + QStringLiteral("-journal"))) ++midTransaction;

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
  EXPECT_GT(midTransaction, 0) << "no kill landed inside a transaction";
  RecordProperty("kills", kills);
  RecordProperty("midTransaction", midTransaction);
  RecordProperty("seconds", int(clock.elapsed() / 1000));
}

}  // namespace
}  // namespace kalvora::ledger::testing
