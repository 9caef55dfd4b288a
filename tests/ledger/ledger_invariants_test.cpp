// A long seeded sequence of every kind of operation, refused ones mixed in, with the books' invariants checked after each step.
#include <gtest/gtest.h>

#include <map>

#include "ledger_driver.h"

namespace kalvora::ledger::testing {
namespace {

class LedgerInvariantsTest : public LedgerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LedgerInvariantsTest, InvariantsHoldAfterEveryStep) {
  const bool explainable = GetParam();
  // Durability is the crash test's subject; here the sequence should run quickly.
  skipDiskSync(db);
  const unsigned seed = LedgerDriver::seedFromEnvironment(explainable ? 20240301u : 13u);
  SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with KALVORA_LEDGER_SEED=" + std::to_string(seed) + ")");
  LedgerDriver driver(db, seed, explainable, true);
  driver.seedBooks();

  std::map<std::string, std::pair<int, int>> seen;  // operation -> (done, refused)
  for (int i = 0; i < 2500; ++i) {
    const LedgerDriver::Step s = driver.step();
    if (s.what.empty()) continue;
    auto& [done, refused] = seen[s.what];
    (s.refused ? refused : done)++;
    ASSERT_FALSE(s.mustRefuse && !s.refused) << "step " << i << ": " << s.what << " was not refused";
    ASSERT_FALSE(s.dumpDiffers) << "step " << i << ": refused " << s.what << " (" << s.error << ") changed the books";
    ASSERT_TRUE(s.error.rfind("database:", 0) != 0) << "step " << i << ": " << s.what << ": " << s.error;
    const std::vector<std::string> broken = brokenInvariants(db, driver.openings());
    ASSERT_TRUE(broken.empty()) << "step " << i << " (" << s.what << "): " << broken.front();
  }
  // The sequence really exercised the books: every kind of change happened at least once.
  for (const char* what : {"save sale", "edit sale", "delete sale", "save sale return", "edit sale_return",
                           "delete sale_return", "save purchase", "edit purchase", "delete purchase",
                           "save purchase return", "edit purchase_return", "delete purchase_return", "save payment",
                           "edit payment", "delete payment", "edit cheque", "delete cheque",
                           "clear cheque", "clear cheque into a box", "bounce cheque", "cancel cheque",
                           "reopen cheque", "reopen cheque as clerk", "add incomes",
                           "delete incomes", "add expenses", "delete expenses", "add cashbox", "edit cashbox",
                           "delete cashbox", "sale beyond stock", "sale saved twice"})
    EXPECT_GT(seen[what].first + seen[what].second, 0) << what;
  EXPECT_GT(seen["save sale"].first, 20);
  EXPECT_GT(seen["edit sale"].first, 5);
  EXPECT_GT(seen["edit payment"].first, 5);
  // Changes that took effect, and the undos that had something to undo.
  for (const char* what : {"clear cheque into a box", "bounce cheque", "cancel cheque", "reopen cheque"})
    EXPECT_GT(seen[what].first, 3) << what;
}

INSTANTIATE_TEST_SUITE_P(Ledger, LedgerInvariantsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "RowsExplainEveryBalance" : "WithSettlementResidue"; });

// The books after a run of one seed.
QString booksAfter(unsigned seed, int steps) {
  TempDatabase temp;
  data::AppDatabase db(temp.book());
  skipDiskSync(db);
  LedgerDriver driver(db, seed, false, false);
  driver.seedBooks();
  for (int i = 0; i < steps; ++i) driver.step();
  return dumpAll(db);
}

TEST(LedgerDriverTest, OneSeedReplaysTheSameRun) {
  const QString first = booksAfter(7, 400);
  EXPECT_EQ(booksAfter(7, 400), first);
  EXPECT_NE(booksAfter(8, 400), first);  // and the seed is what decides it
}

}  // namespace
}  // namespace kalvora::ledger::testing
