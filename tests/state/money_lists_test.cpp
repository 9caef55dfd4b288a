// The money list sources: cashbox balances from one grouped pass agree with the ledger's rule
// (an unknown movement type counts for neither side), and a cashbox's movements name the party
// of the payment they came from and total each side.
#include <gtest/gtest.h>

#include "data/app_database.h"
#include "ledger/cashbox_posting.h"
#include "ledger/payment_posting.h"
#include "state/money_lists.h"
#include "support/temp_database.h"

namespace kalvora::state {
namespace {

class MoneyListsTest : public ::testing::Test {
 protected:
  qint64 box(const QString& name) { return ledger::CashboxPosting(db).add({name, {}, {}}); }
  void move(qint64 cashbox, double amount, const QString& type, const QDateTime& date = {}) {
    data::CashboxTransactionsCompanion t;
    t.cashboxId = cashbox;
    if (date.isValid()) t.date = date;
    t.amount = amount;
    t.type = type;
    db.insert(t);
  }
  TempDatabase temp;
  data::AppDatabase db{temp.book()};
};

TEST_F(MoneyListsTest, CashboxBalancesFollowTheBalanceRule) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, const char*>> moves;
    double balance;
  };
  const std::vector<Case> cases = {
      {"empty", {}, 0},
      {"deposit and withdraw", {{1000, "deposit"}, {300, "withdraw"}}, 700},
      {"below zero", {{1000, "deposit"}, {500, "deposit"}, {2000, "withdraw"}}, -500},
      {"unknown type", {{1000, "deposit"}, {400, "transfer"}}, 1000},
  };
  for (const Case& c : cases) {
    const qint64 id = box(QString::fromUtf8(c.name));
    for (const auto& [amount, type] : c.moves) move(id, amount, QString::fromLatin1(type));
  }
  const auto source = cashboxListSource(db);
  const auto rows = source->all({});
  ASSERT_EQ(rows.size(), cases.size());
  const auto ledgerBalances = ledger::CashboxPosting(db).allWithBalances();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const CashboxEntry e = cashboxEntryOf(rows[i]);
    EXPECT_EQ(e.cashbox.name, QString::fromUtf8(cases[i].name));
    EXPECT_EQ(e.balance, cases[i].balance) << cases[i].name;
    EXPECT_EQ(e.balance, ledgerBalances[i].balance) << cases[i].name;
  }
}

TEST_F(MoneyListsTest, MovementsNameThePartyOfTheirPaymentAndTotalEachSide) {
  const qint64 till = box("صندوق");
  data::PartiesCompanion p;
  p.name = QStringLiteral("علی");
  p.type = QStringLiteral("customer");
  const qint64 ali = db.insert(p);
  ledger::PaymentDraft receipt;
  receipt.type = ledger::PaymentType::Receive;
  receipt.partyId = ali;
  receipt.date = QDateTime(QDate(2025, 3, 12), QTime(9, 0));
  receipt.amount = 1000;
  receipt.cashboxId = till;
  ledger::PaymentPosting(db).save(receipt);
  move(till, 250, "withdraw");
  move(till, 40, "transfer");

  const auto source = cashboxMovementListSource(db, till);
  std::vector<QString> labels;
  for (const auto& row : source->all({})) labels.push_back(cashboxMovementLabel(cashboxMovementEntryOf(row)));
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<QString>{"برداشت", "برداشت", "واریزی از طرف علی"}));
  const auto totals = source->totals({});
  EXPECT_EQ(totals->doubleValue("sum_deposit"), 1000);
  EXPECT_EQ(totals->doubleValue("sum_withdraw"), 250);
}

// The period's figures cover the rows shown; the balance beside them covers every date, and
// another box's movements touch neither.
TEST_F(MoneyListsTest, MovementTotalsOfAPeriodStandBesideTheBoxsBalance) {
  const qint64 till = box("صندوق");
  const qint64 other = box("بانک");
  const QDateTime march10(QDate(2025, 3, 10), QTime(9, 0)), march12(QDate(2025, 3, 12), QTime(9, 0));
  move(till, 5000, "deposit", march10);
  move(till, 1200, "withdraw", march10);
  move(till, 800, "deposit", march12);
  move(till, 2000, "withdraw", march12);
  move(till, 70, "transfer", march12);
  move(other, 9000, "deposit", march12);

  ListFilter only12;
  only12.fromSeconds = QDateTime(QDate(2025, 3, 12), QTime(0, 0)).toSecsSinceEpoch();
  only12.toSeconds = QDateTime(QDate(2025, 3, 13), QTime(0, 0)).toSecsSinceEpoch();
  ListFilter nothing;
  nothing.fromSeconds = QDateTime(QDate(2025, 4, 1), QTime(0, 0)).toSecsSinceEpoch();
  nothing.toSeconds = QDateTime(QDate(2025, 4, 2), QTime(0, 0)).toSecsSinceEpoch();
  const struct {
    const char* name;
    ListFilter filter;
    CashboxMovementTotals expected;
  } cases[] = {
      {"all dates", {}, {5800, 3200, 2600, 2600}},
      {"one day", only12, {800, 2000, -1200, 2600}},
      {"a day without movements", nothing, {0, 0, 0, 2600}},
  };
  const auto source = cashboxMovementListSource(db, till);
  for (const auto& c : cases) {
    // Counting first, as the list does, reads the totals in the same pass.
    source->count(c.filter);
    EXPECT_EQ(cashboxMovementTotalsOf(*source->totals(c.filter)), c.expected) << c.name;
    EXPECT_EQ(cashboxMovementTotalsOf(*source->totals(c.filter)), c.expected) << c.name << ", read alone";
  }

  // A new movement on another day moves the balance at once, not the day's figures.
  move(till, 100, "deposit", march10);
  EXPECT_EQ(cashboxMovementTotalsOf(*source->totals(only12)), (CashboxMovementTotals{800, 2000, -1200, 2700}));
}

}  // namespace
}  // namespace kalvora::state
