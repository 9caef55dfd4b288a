// ExpenseProvider: an expense withdraws from its cashbox, its deletion puts the money back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "ledger/cashbox_posting.h"
#include "ledger/posting_error.h"
#include "state/expense_provider.h"
#include "support/temp_database.h"

namespace kalvora::state {
namespace {

using data::eq;

// Follows one expense through its whole life: adding it writes the expense and a matching cashbox
// withdrawal, and deleting it restores the balance. Each success emits changed once, while refused
// expenses emit nothing and leave no row. The watched list catches up when the event loop runs, so
// events are processed before it is checked.
TEST(ExpenseProviderTest, AddAndDeleteMoveTheCashboxAndNotify) {
  TempDatabase temp;
  data::AppDatabase db(temp.path());
  const qint64 box = ledger::CashboxPosting(db).add({"صندوق", "", ""});
  ExpenseProvider expenses(db);
  QSignalSpy changed(&expenses, &ExpenseProvider::changed);
  std::vector<data::Expense> listed;
  QObject context;
  expenses.watchAllExpenses(&context, [&](const std::vector<data::Expense>& rows) { listed = rows; });

  const QDateTime when(QDate(2024, 5, 2), QTime(18, 0));
  const qint64 id = expenses.addExpense("اجاره", 5'000, when, box, QStringLiteral("ثابت"));
  EXPECT_EQ(changed.count(), 1);
  // The withdrawal is found by its source type and the expense's id, which tie it to the expense.
  const auto tx = db.selectSingle<data::CashboxTransaction>(eq("source_type", "expense") && eq("source_id", id));
  EXPECT_EQ(tx.type, "withdraw");
  EXPECT_EQ(tx.note, std::optional<QString>("هزینه: اجاره"));
  // The box started empty, so the balance goes to -5,000: an expense may overdraw its cashbox.
  EXPECT_DOUBLE_EQ(ledger::CashboxPosting(db).balance(box), -5'000);
  EXPECT_EQ(db.selectSingle<data::Expense>(eq("id", id)).category, std::optional<QString>("ثابت"));
  QCoreApplication::processEvents();
  ASSERT_EQ(listed.size(), 1u);

  for (double bad : {0.0, -1.0}) {
    try {
      expenses.addExpense("هیچ", bad, when, box);
      FAIL();
    } catch (const ledger::PostingError& e) {
      EXPECT_EQ(e.text(), "مبلغ هزینه باید بیشتر از صفر باشد.");
    }
  }
  // Only one cashbox was made, so box + 1 names none.
  EXPECT_THROW(expenses.addExpense("بی‌صندوق", 10, when, box + 1), ledger::PostingError);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(db.select<data::Expense>().size(), 1u);

  expenses.deleteExpense(id);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_DOUBLE_EQ(ledger::CashboxPosting(db).balance(box), 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(listed.empty());
}

}  // namespace
}  // namespace kalvora::state
