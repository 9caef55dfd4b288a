// Cashboxes, cheque edits and deletions, incomes and expenses.
#include <gtest/gtest.h>

#include "ledger/cashbox_posting.h"
#include "ledger/cheque_posting.h"
#include "ledger/money_movement_posting.h"
#include "ledger/payment_posting.h"
#include "ledger_fixture.h"

namespace kalvora::ledger::testing {
namespace {

using data::eq;
using Side = MoneyMovementPosting::Side;

// Runs cashboxes, incomes, expenses and cheques through their posting classes on a test database
// and reads the rows and balances back. A cashbox balance is what its deposits and withdrawals add
// up to, so the tests post money first and then compare the balance, or the whole dump where an
// operation must be refused. Removing a record is checked from both ends: its own traces go, and
// records of other kinds stay. The cheque test has to save a payment first, since that is where
// its cheque row comes from.
class CashPostingTest : public LedgerTest {
 protected:
  CashboxPosting cashboxes{db};
};

TEST_F(CashPostingTest, CashboxAddEditAndBalances) {
  try {
    cashboxes.add({"   ", "نقد", ""});
    FAIL();
  } catch (const PostingError& e) {
    EXPECT_EQ(e.text(), "نام صندوق را وارد کنید");
  }
  const qint64 id = cashboxes.add({" اصلی ", " نقد ", ""});
  data::Cashbox c = db.selectSingle<data::Cashbox>(eq("id", id));
  EXPECT_EQ(c.name, "اصلی");
  EXPECT_EQ(c.type, std::optional<QString>("نقد"));
  EXPECT_EQ(c.description, std::nullopt);
  EXPECT_TRUE(c.isActive);

  // The box is switched off directly in the table, so that the edit can show it leaves is_active
  // as stored.
  db.execute("UPDATE cashboxes SET is_active = 0");
  cashboxes.edit(id, {"فرعی", "", "شرح"});
  c = db.selectSingle<data::Cashbox>(eq("id", id));
  EXPECT_EQ(c.name, "فرعی");
  EXPECT_EQ(c.type, std::optional<QString>("نقد"));  // a blank type keeps the stored one
  EXPECT_EQ(c.description, std::optional<QString>("شرح"));
  EXPECT_FALSE(c.isActive);
  // No box has this id yet, as the second one is added below.
  EXPECT_THROW(cashboxes.edit(id + 1, {"x", "", ""}), PostingError);

  const qint64 other = cashboxes.add({"دیگر", "", ""});
  MoneyMovementPosting incomes(db, Side::Income), expenses(db, Side::Expense);
  incomes.add({"فروش ضایعات", 1000, at(1), id, std::nullopt, std::nullopt});
  incomes.add({"سود", 500, at(1), id, std::nullopt, std::nullopt});
  expenses.add({"اجاره", 2000, at(1), id, std::nullopt, std::nullopt});
  // A type that is neither deposit nor withdraw: its 99 must stay out of the sum, 1000 + 500 −
  // 2000 = −500.
  db.execute("INSERT INTO cashbox_transactions (cashbox_id, amount, type) VALUES (?, 99, 'transfer')", {id});
  EXPECT_DOUBLE_EQ(cashboxes.balance(id), -500);
  EXPECT_DOUBLE_EQ(cashboxes.balance(other), 0);
  const auto all = cashboxes.allWithBalances();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_DOUBLE_EQ(all[0].balance, -500);
  EXPECT_DOUBLE_EQ(all[1].balance, 0);
}

TEST_F(CashPostingTest, CashboxDeleteRemovesItsTransactionsOnly) {
  const qint64 box = cashboxes.add({"صندوق", "", ""});
  const qint64 keep = cashboxes.add({"دیگر", "", ""});
  const qint64 customer = addParty(db, "مشتری");
  PaymentDraft d;
  d.partyId = customer;
  d.date = at(1);
  d.amount = 800;
  d.cashboxId = box;
  PaymentPosting(db).save(d);
  d.cashboxId = keep;
  // The draft is saved again with only the box changed and counts as a second payment: 2 × −800 =
  // −1600 for the customer.
  PaymentPosting(db).save(d);
  MoneyMovementPosting(db, Side::Expense).add({"برق", 100, at(1), box, std::nullopt, std::nullopt});

  cashboxes.remove(box);
  EXPECT_EQ(rowCount(db, "cashboxes"), 1);
  // Of three transactions, the box's 800 in and 100 out are gone and the other box's 800 is left.
  EXPECT_EQ(rowCount(db, "cashbox_transactions"), 1);
  EXPECT_EQ(rowCount(db, "payments"), 2);
  EXPECT_EQ(rowCount(db, "expenses"), 1);
  EXPECT_DOUBLE_EQ(balanceOf(db, customer), -1600);
  EXPECT_DOUBLE_EQ(cashboxes.balance(keep), 800);
}

TEST_F(CashPostingTest, IncomeAndExpenseAddAndDelete) {
  const qint64 box = cashboxes.add({"صندوق", "", ""});
  struct Case {
    Side side;
    const char* refusal;
    const char* type;
    const char* source;
    const char* notePrefix;
    double balanceAfter;
  };
  const Case cases[] = {
      {Side::Income, "مبلغ باید بیشتر از صفر باشد.", "deposit", "income", "درآمد: ", 250},
      {Side::Expense, "مبلغ هزینه باید بیشتر از صفر باشد.", "withdraw", "expense", "هزینه: ", -250},
  };
  for (const Case& c : cases) {
    MoneyMovementPosting posting(db, c.side);
    // Taken anew in each round, as the dump holds the id counters and the round before has moved
    // them.
    const QString before = dumpAll(db);
    for (double bad : {0.0, -5.0}) {
      try {
        posting.add({"عنوان", bad, at(1), box, std::nullopt, std::nullopt});
        ADD_FAILURE();
      } catch (const PostingError& e) {
        EXPECT_EQ(e.text(), QString::fromUtf8(c.refusal));
      }
    }
    // A missing box must be refused with nothing half written: the dump below would show an income
    // or expense row left without its transaction.
    EXPECT_THROW(posting.add({"عنوان", 10, at(1), box + 50, std::nullopt, std::nullopt}), PostingError);
    EXPECT_EQ(dumpAll(db), before);

    const qint64 id = posting.add({"عنوان", 250, at(1), box, std::nullopt, QStringLiteral("یادداشت")});
    const auto tx = db.selectSingle<data::CashboxTransaction>(eq("source_type", c.source) && eq("source_id", id));
    EXPECT_EQ(tx.type, c.type);
    EXPECT_EQ(tx.amount, 250);
    EXPECT_EQ(tx.date, at(1));
    // The transaction carries the title behind a prefix, while the user's own note stays on the
    // income or expense row.
    EXPECT_EQ(tx.note, std::optional<QString>(QString::fromUtf8(c.notePrefix) + "عنوان"));
    EXPECT_DOUBLE_EQ(cashboxes.balance(box), c.balanceAfter);
    const auto row = db.rawSelect(QStringLiteral("SELECT category, note FROM %1s WHERE id = ?").arg(c.source), {id});
    EXPECT_TRUE(row.front().isNull("category"));
    EXPECT_EQ(row.front().textValue("note"), "یادداشت");

    posting.remove(id);
    EXPECT_EQ(rowCount(db, QStringLiteral("%1s").arg(c.source)), 0);
    // Back to no rows and a balance of 0, which the next side's −250 counts from.
    EXPECT_EQ(rowCount(db, "cashbox_transactions"), 0);
    EXPECT_DOUBLE_EQ(cashboxes.balance(box), 0);
  }
}

TEST_F(CashPostingTest, ChequeEditOnlyWhilePendingAndDeleteLeavesPayment) {
  const qint64 customer = addParty(db, "مشتری");
  PaymentDraft d;
  d.partyId = customer;
  d.date = at(1);
  d.amount = 900;
  d.method = PaymentMethod::Cheque;
  d.cheque.dueDate = at(10);
  d.cheque.bankName = "ملی";
  d.cheque.chequeNumber = "55";
  d.note = "قسط";
  const qint64 paymentId = PaymentPosting(db).save(d);
  const qint64 chequeId = db.selectSingle<data::Cheque>(eq("payment_id", paymentId)).id;

  ChequePosting cheques(db);
  // Blank fields keep what is stored (the bank, the number 55 and the note that came with the
  // payment), and filled ones are trimmed.
  cheques.edit(chequeId, {at(20), "", " شعبه مرکزی ", "", "مالک", " "});
  data::Cheque c = db.selectSingle<data::Cheque>(eq("id", chequeId));
  EXPECT_EQ(c.dueDate, at(20));
  EXPECT_EQ(c.bankName, std::optional<QString>("ملی"));
  EXPECT_EQ(c.branchName, std::optional<QString>("شعبه مرکزی"));
  EXPECT_EQ(c.chequeNumber, std::optional<QString>("55"));
  EXPECT_EQ(c.accountOwner, std::optional<QString>("مالک"));
  EXPECT_EQ(c.note, std::optional<QString>("قسط"));
  EXPECT_EQ(c.amount, 900);

  cheques.bounce(chequeId, at(12));
  // The receipt of 900 had taken the balance to −900, and the bounce puts the 900 back.
  EXPECT_DOUBLE_EQ(balanceOf(db, customer), 0);
  const QString before = dumpAll(db);
  try {
    cheques.edit(chequeId, {at(21), "x", "", "", "", ""});
    FAIL();
  } catch (const PostingError& e) {
    EXPECT_EQ(e.text(), "فقط چک‌های \"در جریان\" قابل ویرایش هستند.");
  }
  EXPECT_EQ(dumpAll(db), before);

  // The row goes with its bounce; the receipt stays.
  cheques.remove(chequeId);
  EXPECT_EQ(rowCount(db, "cheques"), 0);
  EXPECT_EQ(rowCount(db, "payments"), 1);
  EXPECT_DOUBLE_EQ(balanceOf(db, customer), -900);
}

}  // namespace
}  // namespace kalvora::ledger::testing
