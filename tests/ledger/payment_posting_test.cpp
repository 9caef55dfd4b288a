// Payments and receipts: balance rule, cashbox movement or cheque, editing, deleting and loading for the editor.
#include <gtest/gtest.h>

#include <functional>

#include "ledger/cashbox_posting.h"
#include "ledger/ledger_reads.h"
#include "ledger/payment_posting.h"
#include "ledger/sale_posting.h"
#include "ledger_fixture.h"

namespace kalvora::ledger::testing {
namespace {

using data::eq;

// Posts payments and receipts against two parties and one cashbox, then reads the party balances,
// box balance and dependent rows back. A payment raises a party's balance (debit minus credit) and
// a receipt lowers it; the money side is either a cashbox movement or a pending cheque. Edits undo
// the old document before applying the new one, and deletes take its dependents along. Refusals
// are checked by comparing full dumps from before and after. Each test starts with the first party
// at −300 and the second at zero.
class PaymentPostingTest : public LedgerTest {
 protected:
  void SetUp() override {
    first = addParty(db, "الف", 0, 300);
    second = addParty(db, "ب");
    box = addCashbox(db, "صندوق");
  }
  // The cheque fields are filled for every method, so cash and card drafts also show that they are
  // ignored there. The padded note and bank name let the tests see that stored text is trimmed.
  PaymentDraft draft(PaymentType type, double amount, PaymentMethod method = PaymentMethod::Cash) {
    PaymentDraft d;
    d.type = type;
    d.partyId = first;
    d.date = at(2);
    d.amount = amount;
    d.method = method;
    d.note = " بابت ";
    if (method != PaymentMethod::Cheque) d.cashboxId = box;
    d.cheque.dueDate = at(30);
    d.cheque.bankName = " ملت ";
    d.cheque.chequeNumber = "123";
    return d;
  }
  qint64 first = 0, second = 0, box = 0;
  PaymentPosting payments{db};
  CashboxPosting cashboxes{db};
};

TEST_F(PaymentPostingTest, BalanceRuleAndCashboxMovement) {
  const qint64 pay = payments.save(draft(PaymentType::Pay, 1000));
  // −300 + 1000 = 700. The balance is kept net on one side, so the old credit of 300 drops to zero
  // instead of standing beside the debit.
  EXPECT_EQ(party(db, first).openingDebit, 700);
  EXPECT_EQ(party(db, first).openingCredit, 0);
  EXPECT_DOUBLE_EQ(cashboxes.balance(box), -1000);
  const auto tx = db.selectSingle<data::CashboxTransaction>(eq("source_id", pay));
  EXPECT_EQ(tx.type, "withdraw");
  EXPECT_EQ(tx.note, std::optional<QString>("بابت"));

  payments.save(draft(PaymentType::Receive, 700, PaymentMethod::Pos));
  EXPECT_EQ(party(db, first).openingDebit, 0);
  EXPECT_EQ(party(db, first).openingCredit, 0);
  // A card receipt moves the box just as cash does: −1000 + 700. The box may stand below zero.
  EXPECT_DOUBLE_EQ(cashboxes.balance(box), -300);
  EXPECT_EQ(nextPaymentNumber(db), 3);

  PaymentDraft noBox = draft(PaymentType::Receive, 50);
  // Without a box the payment is still posted, but it writes no movement, so the count below stays
  // at the two earlier ones.
  noBox.cashboxId.reset();
  payments.save(noBox);
  EXPECT_EQ(rowCount(db, "cashbox_transactions"), 2);
  EXPECT_EQ(rowCount(db, "cheques"), 0);
}

TEST_F(PaymentPostingTest, ChequeReceiptWritesPendingChequeAndNoMovement) {
  PaymentDraft d = draft(PaymentType::Receive, 5000, PaymentMethod::Cheque);
  d.cashboxId = box;  // ignored with the cheque method
  // No such invoice exists. Saving keeps the number on the cheque anyway, and loading then finds
  // no invoice for it.
  d.invoiceId = 12;
  const qint64 id = payments.save(d);
  EXPECT_EQ(rowCount(db, "cashbox_transactions"), 0);
  const auto c = db.selectSingle<data::Cheque>(eq("payment_id", id));
  EXPECT_EQ(c.direction, "in");
  EXPECT_EQ(c.status, "pending");
  EXPECT_EQ(c.amount, 5000);
  EXPECT_EQ(c.bankName, std::optional<QString>("ملت"));
  EXPECT_EQ(c.branchName, std::nullopt);
  EXPECT_EQ(c.invoiceId, std::optional<qint64>(12));
  EXPECT_EQ(c.issueDate, at(2));
  EXPECT_EQ(c.dueDate, at(30));
  // The party is credited at once, 300 + 5000, although the cheque is still pending and no box has
  // moved.
  EXPECT_EQ(party(db, first).openingCredit, 5300);

  const StoredPayment s = loadPayment(db, id);
  EXPECT_EQ(s.method, PaymentMethod::Cheque);
  ASSERT_TRUE(s.pendingCheque);
  EXPECT_EQ(s.pendingCheque->id, c.id);
  EXPECT_FALSE(s.chequeInvoice);  // invoice 12 does not exist
}

TEST_F(PaymentPostingTest, RefusalsInOrder) {
  const QString before = dumpAll(db);
  // Two faults in one draft, no party and a zero amount: getting the party's message shows that it
  // is checked first.
  PaymentDraft noParty = draft(PaymentType::Pay, 0);
  noParty.partyId.reset();
  PaymentDraft early = draft(PaymentType::Pay, 10, PaymentMethod::Cheque);
  // One second before the document's date is already too early; the equal date at the end of this
  // test is accepted.
  early.cheque.dueDate = early.date.addSecs(-1);
  PaymentDraft lostBox = draft(PaymentType::Pay, 10);
  lostBox.cashboxId = 99;
  PaymentDraft lostParty = draft(PaymentType::Pay, 10);
  lostParty.partyId = 99;
  const std::pair<PaymentDraft, QString> cases[] = {
      {noParty, "لطفاً طرف حساب را انتخاب کنید."},
      {draft(PaymentType::Pay, 0), "مبلغ باید بزرگ‌تر از صفر باشد."},
      {early, "تاریخ سررسید چک نمی‌تواند قبل از تاریخ سند باشد."},
      {draft(PaymentType::Pay, 1e15), "مبلغ، تعداد یا قیمت واردشده بیش از ۱۵ رقم است و پذیرفته نمی‌شود."},
      {lostBox, "صندوق انتخاب‌شده یافت نشد."},
      {lostParty, "طرف حساب یافت نشد."},
  };
  for (const auto& [d, text] : cases) {
    try {
      payments.save(d);
      ADD_FAILURE() << text.toStdString();
    } catch (const PostingError& e) {
      EXPECT_EQ(e.text(), text);
    }
    EXPECT_EQ(dumpAll(db), before);
  }
  PaymentDraft sameDay = draft(PaymentType::Pay, 10, PaymentMethod::Cheque);
  sameDay.cheque.dueDate = sameDay.date;
  EXPECT_NO_THROW(payments.save(sameDay));
}

TEST_F(PaymentPostingTest, EditMovesBothBalancesAndReplacesDependents) {
  PaymentDraft d = draft(PaymentType::Receive, 500, PaymentMethod::Cheque);
  const qint64 id = payments.save(d);  // first: credit 800
  PaymentDraft e = draft(PaymentType::Pay, 200);
  payments.edit(id, e);
  // From −800, taking back the receipt of 500 gives −300, and the payment of 200 leaves −100.
  EXPECT_DOUBLE_EQ(balanceOf(db, first), -300 + 200);  // +700 in total
  EXPECT_EQ(rowCount(db, "cheques"), 0);
  EXPECT_DOUBLE_EQ(cashboxes.balance(box), -200);

  e.partyId = second;
  e.type = PaymentType::Receive;
  payments.edit(id, e);
  // Moving the document gives the first party its 200 back (−100 − 200 = −300) and charges the
  // receipt to the second alone.
  EXPECT_DOUBLE_EQ(balanceOf(db, first), -300);
  EXPECT_DOUBLE_EQ(balanceOf(db, second), -200);
  // The old withdrawal is replaced, not offset: had it stayed beside the new deposit, the box
  // would read 0 and hold two movements.
  EXPECT_DOUBLE_EQ(cashboxes.balance(box), 200);
  EXPECT_EQ(rowCount(db, "cashbox_transactions"), 1);
  const data::Payment p = db.selectSingle<data::Payment>(eq("id", id));
  EXPECT_EQ(p.partyId, second);
  EXPECT_EQ(p.type, "receive");

  const StoredPayment s = loadPayment(db, id);
  EXPECT_EQ(s.method, PaymentMethod::Cash);
  ASSERT_TRUE(s.cashbox);
  EXPECT_EQ(s.cashbox->id, box);
  ASSERT_TRUE(s.party);
  EXPECT_EQ(s.party->id, second);
}

TEST_F(PaymentPostingTest, DocumentWithSettledChequeCannotBeEditedButCanBeDeleted) {
  const qint64 id = payments.save(draft(PaymentType::Receive, 500, PaymentMethod::Cheque));
  // Sets the status directly, past the cheque operations, so no box movement goes with it.
  db.execute("UPDATE cheques SET status = 'cleared'");
  // What the form reads before the user types is the refusal the edit keeps.
  EXPECT_EQ(payments.editRefusal(id), std::optional<QString>("این سند دارای چک وصول‌شده/برگشتی است و قابل ویرایش نیست."));
  EXPECT_EQ(payments.removeRefusal(id), std::nullopt);
  const QString before = dumpAll(db);
  try {
    payments.edit(id, draft(PaymentType::Receive, 400));
    FAIL();
  } catch (const PostingError& e) {
    EXPECT_EQ(e.text(), "این سند دارای چک وصول‌شده/برگشتی است و قابل ویرایش نیست.");
  }
  EXPECT_EQ(dumpAll(db), before);
  // The method is worked out from the dependents: a cheque counts only while pending, so this
  // document reads as cash.
  EXPECT_EQ(loadPayment(db, id).method, PaymentMethod::Cash);  // no pending cheque

  payments.remove(id);
  // Neither count can be negative, so a sum of zero means both tables are empty.
  EXPECT_EQ(rowCount(db, "cheques") + rowCount(db, "payments"), 0);
  EXPECT_DOUBLE_EQ(balanceOf(db, first), -300);
}

TEST_F(PaymentPostingTest, DeleteRemovesMovementAndNeedsTheParty) {
  const qint64 id = payments.save(draft(PaymentType::Receive, 500));
  EXPECT_DOUBLE_EQ(cashboxes.balance(box), 500);
  payments.remove(id);
  EXPECT_DOUBLE_EQ(cashboxes.balance(box), 0);
  EXPECT_DOUBLE_EQ(balanceOf(db, first), -300);

  const qint64 orphan = payments.save(draft(PaymentType::Receive, 500));
  // Takes the party row away directly, leaving a payment whose effect on the balance can no longer
  // be given back.
  db.remove<data::Party>(eq("id", first));
  const QString before = dumpAll(db);
  EXPECT_THROW(payments.remove(orphan), PostingError);
  // An id that was never stored is refused too, not passed over silently.
  EXPECT_THROW(payments.remove(orphan + 10), PostingError);
  EXPECT_EQ(dumpAll(db), before);
}

// A sale's own receipt never moved the balance: the payment operations cannot change or remove
// it apart from its sale (nor one left behind by a sale deleted in older books), and no other
// receipt may carry its note.
TEST_F(PaymentPostingTest, ASalesOwnReceiptIsChangedOnlyWithItsSale) {
  const qint64 pen = addProduct(db, "خودکار", 10, 100, 500);
  InvoiceDraft sale = invoice(second, {{pen, 2, 500}}, 0, 0, 400);
  sale.cashboxId = box;
  const qint64 saleId = SalePosting(db).save(sale);
  // The receipt written by the sale is recognised by its note alone, which is why the note is what
  // the rules below protect.
  const qint64 own = db.selectSingle<data::Payment>(eq("note", saleSettlementNote(saleId))).id;
  // What an older book holds after deleting sale 7: its receipt and deposit stayed.
  data::PaymentsCompanion left;
  left.partyId = second;
  left.type = QStringLiteral("receive");
  left.date = at(1);
  left.amount = 300.0;
  // Carries the note of an edited sale, the other wording that marks a settlement. The row is
  // inserted directly because saving it as a receipt would be refused.
  left.note = std::optional<QString>(saleSettlementEditNote(7));
  const qint64 leftBehind = db.insert(left);
  const qint64 ordinary = payments.save(draft(PaymentType::Receive, 200));

  PaymentDraft mimic = draft(PaymentType::Receive, 100);
  mimic.partyId = second;
  mimic.note = saleSettlementNote(saleId);
  const QString ownText = QStringLiteral("این سند، دریافت بابت فاکتور فروش شماره ۱ است و از این فهرست ویرایش یا حذف نمی‌شود؛ "
                                         "مبلغ دریافتی را در همان فاکتور تغییر دهید.");
  EXPECT_EQ(payments.editRefusal(own), std::optional<QString>(ownText));
  EXPECT_EQ(payments.removeRefusal(own), std::optional<QString>(ownText));
  EXPECT_TRUE(payments.editRefusal(leftBehind).has_value());
  EXPECT_TRUE(payments.removeRefusal(leftBehind).has_value());
  EXPECT_EQ(payments.editRefusal(ordinary), std::nullopt);
  EXPECT_EQ(payments.removeRefusal(ordinary), std::nullopt);
  // For an unknown id there is no refusal to report here, although removing such an id throws.
  EXPECT_EQ(payments.editRefusal(ordinary + 100), std::nullopt);
  struct Case {
    const char* what;
    std::function<void()> run;
    QString text;  // empty: any refusal
  };
  const std::vector<Case> cases{
      {"edit the sale's receipt", [&] { payments.edit(own, draft(PaymentType::Receive, 100)); }, ownText},
      {"delete the sale's receipt", [&] { payments.remove(own); }, ownText},
      {"edit a deleted sale's receipt", [&] { payments.edit(leftBehind, draft(PaymentType::Receive, 100)); }, {}},
      {"delete a deleted sale's receipt", [&] { payments.remove(leftBehind); }, {}},
      {"a new receipt with the sale's note", [&] { payments.save(mimic); }, {}},
      {"a new receipt with a deleted sale's note",
       [&] {
         PaymentDraft d = mimic;
         // There is no sale 99 and the note is padded with spaces: the wording is enough for a
         // refusal, and spaces around it do not hide it.
         d.note = " " + saleSettlementNote(99) + " ";
         payments.save(d);
       },
       {}},
      {"an ordinary receipt edited to the sale's note", [&] { payments.edit(ordinary, mimic); }, {}},
  };
  // All cases share one set of books. That works because each must leave the dump unchanged, so
  // the next starts from the same state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString before = dumpAll(db);
    try {
      c.run();
      ADD_FAILURE() << "not refused";
    } catch (const PostingError& e) {
      if (!c.text.isEmpty()) EXPECT_EQ(e.text(), c.text);
    }
    EXPECT_EQ(dumpAll(db), before);
  }
  // A payment (not a receipt) may say anything, and an ordinary receipt stays editable.
  PaymentDraft pay = mimic;
  // Only the type differs from the refused draft, so the note is reserved for receipts alone.
  pay.type = PaymentType::Pay;
  EXPECT_NO_THROW(payments.save(pay));
  // The ordinary receipt was the target of the last refused edit, and it can still be edited and
  // then deleted.
  EXPECT_NO_THROW(payments.edit(ordinary, draft(PaymentType::Receive, 250)));
  EXPECT_NO_THROW(payments.remove(ordinary));
}

}  // namespace
}  // namespace kalvora::ledger::testing
