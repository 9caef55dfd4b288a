// IncomeProvider: adding and deleting an income moves its cashbox, notifies, and feeds the live list.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "ledger/cashbox_posting.h"
#include "ledger/posting_error.h"
#include "state/income_provider.h"
#include "support/temp_database.h"

namespace kalvora::state {
namespace {

using data::eq;

// Follows one income of 12,000 through its own row, the cashbox movement tied to it by source_type
// and source_id, the box's balance, the changed signal and the watched list, then deletes it and
// expects each of them to follow.
TEST(IncomeProviderTest, AddAndDeleteMoveTheCashboxAndNotify) {
  TempDatabase temp;
  data::AppDatabase db(temp.path());
  const qint64 box = ledger::CashboxPosting(db).add({"صندوق", "", ""});
  IncomeProvider incomes(db);
  QSignalSpy changed(&incomes, &IncomeProvider::changed);

  std::vector<data::Income> listed;
  QObject context;
  incomes.watchAllIncomes(&context, [&](const std::vector<data::Income>& rows) { listed = rows; });
  EXPECT_TRUE(listed.empty());

  const QDateTime when(QDate(2024, 5, 1), QTime(9, 30));
  const qint64 id = incomes.addIncome("فروش ضایعات", 12'000, when, box, std::nullopt, QStringLiteral("نقدی"));
  EXPECT_EQ(changed.count(), 1);
  const auto tx = db.selectSingle<data::CashboxTransaction>(eq("source_type", "income") && eq("source_id", id));
  EXPECT_EQ(tx.type, "deposit");
  EXPECT_EQ(tx.note, std::optional<QString>("درآمد: فروش ضایعات"));
  EXPECT_EQ(tx.date, when);
  EXPECT_DOUBLE_EQ(ledger::CashboxPosting(db).balance(box), 12'000);
  const data::Income row = db.selectSingle<data::Income>(eq("id", id));
  EXPECT_EQ(row.category, std::nullopt);
  EXPECT_EQ(row.note, std::optional<QString>("نقدی"));

  // Pending events must run before the watched rows are compared; the database checks above read
  // directly and need no event loop.
  QCoreApplication::processEvents();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.front().title, "فروش ضایعات");

  // FAIL is reached only if the zero amount is accepted without throwing.
  try {
    incomes.addIncome("هیچ", 0, when, box);
    FAIL();
  } catch (const ledger::PostingError& e) {
    EXPECT_EQ(e.text(), "مبلغ باید بیشتر از صفر باشد.");
  }
  // Still 1 from the first add: a refused income notifies nobody.
  EXPECT_EQ(changed.count(), 1);

  incomes.deleteIncome(id);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_DOUBLE_EQ(ledger::CashboxPosting(db).balance(box), 0);
  // Deleting takes the deposit row itself away; the balance is not brought to zero by an opposite
  // withdrawal.
  EXPECT_TRUE(db.select<data::CashboxTransaction>().empty());
  QCoreApplication::processEvents();
  EXPECT_TRUE(listed.empty());
}

}  // namespace
}  // namespace kalvora::state
