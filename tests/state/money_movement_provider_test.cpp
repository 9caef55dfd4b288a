// MoneyMovementProvider: adding and deleting an income or an expense moves its cashbox, notifies, and feeds the live list.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "ledger/cashbox_posting.h"
#include "ledger/posting_error.h"
#include "state/money_movement_provider.h"
#include "support/temp_database.h"

namespace kalvora::state {
namespace {

using data::eq;
using Side = MoneyMovementProvider::Side;

// The Side given to the constructor decides where add writes: here an income row and a deposit,
// with the expense table left empty. The movement is found again by source_type and source_id,
// since an income and an expense may share the same id number.
TEST(MoneyMovementProviderTest, IncomeAddAndDeleteMoveTheCashboxAndNotify) {
  TempDatabase temp;
  data::AppDatabase db(temp.book());
  const qint64 box = ledger::CashboxPosting(db).add({"صندوق", "", ""});
  MoneyMovementProvider incomes(db, Side::Income);
  QSignalSpy changed(&incomes, &MoneyMovementProvider::changed);

  std::vector<data::Income> listed;
  QObject context;
  incomes.watchAll(&context, [&](const std::vector<data::Income>& rows) { listed = rows; });
  EXPECT_TRUE(listed.empty());

  const QDateTime when(QDate(2024, 5, 1), QTime(9, 30));
  const qint64 id = incomes.add("فروش ضایعات", 12'000, when, box, std::nullopt, QStringLiteral("نقدی"));
  EXPECT_EQ(changed.count(), 1);
  const auto tx = db.selectSingle<data::CashboxTransaction>(eq("source_type", "income") && eq("source_id", id));
  EXPECT_EQ(tx.type, "deposit");
  EXPECT_EQ(tx.note, std::optional<QString>("درآمد: فروش ضایعات"));
  EXPECT_EQ(tx.date, when);
  EXPECT_DOUBLE_EQ(ledger::CashboxPosting(db).balance(box), 12'000);
  const data::Income row = db.selectSingle<data::Income>(eq("id", id));
  EXPECT_EQ(row.category, std::nullopt);
  EXPECT_EQ(row.note, std::optional<QString>("نقدی"));
  EXPECT_TRUE(db.select<data::Expense>().empty());

  // The watcher's rows are compared only after pending events have run, unlike the direct database
  // reads above.
  QCoreApplication::processEvents();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.front().title, "فروش ضایعات");

  try {
    incomes.add("هیچ", 0, when, box);
    FAIL();
  } catch (const ledger::PostingError& e) {
    EXPECT_EQ(e.text(), "مبلغ باید بیشتر از صفر باشد.");
  }
  // The refused zero amount left the count at 1, so a failed add sends no signal.
  EXPECT_EQ(changed.count(), 1);

  incomes.remove(id);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_DOUBLE_EQ(ledger::CashboxPosting(db).balance(box), 0);
  // The deposit row is gone, not balanced by an opposite withdrawal.
  EXPECT_TRUE(db.select<data::CashboxTransaction>().empty());
  QCoreApplication::processEvents();
  EXPECT_TRUE(listed.empty());
}

// The mirror of the income case: the same add call now writes an expense row and a withdrawal, and
// a category is given where the income left it empty.
TEST(MoneyMovementProviderTest, ExpenseWithdrawsAndItsDeletionPutsTheMoneyBack) {
  TempDatabase temp;
  data::AppDatabase db(temp.book());
  const qint64 box = ledger::CashboxPosting(db).add({"صندوق", "", ""});
  MoneyMovementProvider expenses(db, Side::Expense);
  QSignalSpy changed(&expenses, &MoneyMovementProvider::changed);
  // Expenses are delivered to the watcher as data::Income rows too, so one callback type serves
  // both sides; the direct reads below still use data::Expense.
  std::vector<data::Income> listed;
  QObject context;
  expenses.watchAll(&context, [&](const std::vector<data::Income>& rows) { listed = rows; });

  const QDateTime when(QDate(2024, 5, 2), QTime(18, 0));
  const qint64 id = expenses.add("اجاره", 5'000, when, box, QStringLiteral("ثابت"));
  EXPECT_EQ(changed.count(), 1);
  const auto tx = db.selectSingle<data::CashboxTransaction>(eq("source_type", "expense") && eq("source_id", id));
  EXPECT_EQ(tx.type, "withdraw");
  EXPECT_EQ(tx.note, std::optional<QString>("هزینه: اجاره"));
  // The box started empty, so 0 - 5,000 leaves it at -5,000: an expense may take a cashbox below
  // zero.
  EXPECT_DOUBLE_EQ(ledger::CashboxPosting(db).balance(box), -5'000);
  EXPECT_EQ(db.selectSingle<data::Expense>(eq("id", id)).category, std::optional<QString>("ثابت"));
  EXPECT_TRUE(db.select<data::Income>().empty());
  QCoreApplication::processEvents();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.front().title, "اجاره");
  EXPECT_EQ(listed.front().category, std::optional<QString>("ثابت"));

  // Zero is refused as well as a negative amount, with a text that names the expense, unlike the
  // income side's message.
  for (double bad : {0.0, -1.0}) {
    try {
      expenses.add("هیچ", bad, when, box);
      FAIL();
    } catch (const ledger::PostingError& e) {
      EXPECT_EQ(e.text(), "مبلغ هزینه باید بیشتر از صفر باشد.");
    }
  }
  // box is the only cashbox added here, so box + 1 names none. The amount of 10 is valid, which
  // leaves the cashbox as the reason for the throw.
  EXPECT_THROW(expenses.add("بی‌صندوق", 10, when, box + 1), ledger::PostingError);
  EXPECT_EQ(changed.count(), 1);
  // Still the one expense saved earlier: the three failed calls left no row behind, not even the
  // one refused for its cashbox.
  EXPECT_EQ(db.select<data::Expense>().size(), 1u);

  expenses.remove(id);
  EXPECT_EQ(changed.count(), 2);
  // The money returns: the balance goes from -5,000 back to 0 once the expense is removed.
  EXPECT_DOUBLE_EQ(ledger::CashboxPosting(db).balance(box), 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(listed.empty());
}

}  // namespace
}  // namespace kalvora::state
