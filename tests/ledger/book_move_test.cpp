// Books moved between the file and a server book keep the ledger's invariants and every row:
// a seeded run of postings, edits and deletions in a file, copied to a server book, posted on
// there, and saved back as a file. Runs where a test server is given (the server engine's run).
#include <gtest/gtest.h>

#include "data/book_transfer.h"
#include "ledger_driver.h"
#include "support/pg_test_database.h"

namespace kalvora::ledger::testing {
namespace {

TEST(BookMoveTest, AMovedBookKeepsTheInvariantsAndEveryRowBothWays) {
  if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
  const unsigned seed = LedgerDriver::seedFromEnvironment(77);
  SCOPED_TRACE("KALVORA_LEDGER_SEED=" + std::to_string(seed));
  TempDatabase temp;
  Openings openings;
  QString fileBooks;
  {
    data::AppDatabase file(temp.path());
    LedgerDriver driver(file, seed, true, false);
    driver.seedBooks();
    for (int i = 0; i < 300; ++i) driver.step();
    openings = driver.openings();
    fileBooks = dumpAll(file);
  }

  PgTestDatabase server;
  data::copyFileToServer(temp.path(), server.connection());
  {
    data::AppDatabase onServer(server.location());
    const std::vector<std::string> broken = brokenInvariants(onServer, openings);
    EXPECT_TRUE(broken.empty()) << broken.front();
    // The server book goes on where the file stopped: the same postings keep the invariants.
    LedgerDriver driver(onServer, seed + 1, true, false);
    driver.setOpenings(openings);
    for (int i = 0; i < 100; ++i) driver.step();
    const std::vector<std::string> after = brokenInvariants(onServer, driver.openings());
    EXPECT_TRUE(after.empty()) << after.front();
  }

  const QString back = temp.dir() + QStringLiteral("/back.sqlite");
  data::saveServerAsFile(server.connection(), back);
  EXPECT_TRUE(data::compareBooks(back, server.connection()).empty());
  data::AppDatabase saved(back);
  const std::vector<std::string> broken = brokenInvariants(saved, openings);
  EXPECT_NE(dumpAll(saved), fileBooks);  // the server's postings came back with it
  EXPECT_TRUE(broken.empty()) << broken.front();
}

}  // namespace
}  // namespace kalvora::ledger::testing
