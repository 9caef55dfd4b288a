// A cheque's life: cleared into a box or not, bounced, cancelled, back to pending, and the undo
// of each when the cheque, or its payment, is deleted.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "ledger/cashbox_posting.h"
#include "ledger/cheque_posting.h"
#include "ledger/payment_posting.h"
#include "ledger_fixture.h"

namespace kalvora::ledger::testing {
namespace {

using data::eq;

// Takes a cheque through its changes of status and back, and checks that party balance, cashbox
// and rows agree. The fixture's chequeOf saves a payment by cheque and keeps its id and draft in
// paymentId and lastDraft, which the tests use to find the transaction, retry an edit or delete
// the payment. Saving the payment moves the party's balance; clearing then moves only the box,
// while bouncing or cancelling takes the balance back. The loops delete the payment at the end of
// a round, so the next one starts from the opening balances.
data::User userWithRole(const QString& role) {
  data::User u;
  u.username = "u";
  u.role = role;
  return u;
}

// Drops the id counters from a dump, from their heading up to the next equals sign. Clearing into
// a box uses up a transaction id that reopening does not give back, so the plain dumps would
// differ though the books agree.
QString withoutSequences(QString dump) {
  return dump.remove(QRegularExpression(QStringLiteral("== id counters\n[^=]*")));
}
QString booksWithoutSequences(data::AppDatabase& db) { return withoutSequences(dumpAll(db)); }

class ChequeLifeTest : public LedgerTest {
 protected:
  void SetUp() override {
    customer = addParty(db, "مشتری", 2000, 0);  // owes 2000
    supplier = addParty(db, "تأمین‌کننده", 0, 5000);  // is owed 5000
    box = addCashbox(db, "صندوق");
    // Read after the parties and the box exist and before anything is posted, as brokenInvariants
    // measures the later books against these figures.
    openings = readOpenings(db);
  }
  // A receipt (incoming cheque) from the customer or a payment (outgoing) to the supplier.
  qint64 chequeOf(PaymentType type, double amount) {
    PaymentDraft d;
    d.type = type;
    d.partyId = type == PaymentType::Receive ? customer : supplier;
    d.date = at(1);
    d.amount = amount;
    d.method = PaymentMethod::Cheque;
    d.cheque.dueDate = at(20);
    d.cheque.chequeNumber = "7788";
    // A member and not a local, because the cash transaction of a cleared cheque is filed under
    // the payment's id.
    paymentId = payments.save(d);
    lastDraft = d;
    return db.selectSingle<data::Cheque>(eq("payment_id", paymentId)).id;
  }
  data::Cheque cheque(qint64 id) { return db.selectSingle<data::Cheque>(eq("id", id)); }

  qint64 customer = 0, supplier = 0, box = 0, paymentId = 0;
  PaymentDraft lastDraft;
  Openings openings;
  PaymentPosting payments{db};
  CashboxPosting cashboxes{db};
  ChequePosting cheques{db};
  const std::optional<data::User> manager = userWithRole("manager");
};

TEST_F(ChequeLifeTest, ClearedIntoABoxMovesTheBoxNotTheBalanceAndReopenTakesItBack) {
  // One case per direction: a received cheque is deposited, a given one withdrawn.
  const struct {
    PaymentType type;
    const char* movement;
    double boxAfter;
  } cases[] = {{PaymentType::Receive, "deposit", 800}, {PaymentType::Pay, "withdraw", -800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.movement);
    const qint64 id = chequeOf(c.type, 800);
    const qint64 party = c.type == PaymentType::Receive ? customer : supplier;
    const double balanceBefore = balanceOf(db, party);
    const QString booksBefore = dumpAll(db);  // the used ids stay used, the rest returns

    cheques.clear(id, box, at(25, 9));
    const data::Cheque cleared = cheque(id);
    EXPECT_EQ(cleared.status, "cleared");
    EXPECT_EQ(cleared.cashboxId, std::optional<qint64>(box));
    EXPECT_EQ(cleared.clearedDate, std::optional<QDateTime>(at(25, 9)));
    // The debt moved when the payment was saved, 2000 − 800 = 1200 for the customer, so clearing
    // must not move it a second time.
    EXPECT_DOUBLE_EQ(balanceOf(db, party), balanceBefore);
    EXPECT_DOUBLE_EQ(cashboxes.balance(box), c.boxAfter);
    const auto tx = db.selectSingle<data::CashboxTransaction>(eq("source_type", "payment") && eq("source_id", paymentId));
    EXPECT_EQ(tx.type, c.movement);
    EXPECT_EQ(tx.amount, 800);
    EXPECT_EQ(tx.date, at(25, 9));
    EXPECT_TRUE(brokenInvariants(db, openings).empty());

    cheques.reopen(id, manager);
    EXPECT_EQ(booksWithoutSequences(db), withoutSequences(booksBefore));  // exactly undone
    EXPECT_EQ(cheque(id).status, "pending");
    EXPECT_EQ(rowCount(db, "cashbox_transactions"), 0);
    EXPECT_DOUBLE_EQ(cashboxes.balance(box), 0);
    payments.remove(paymentId);
  }
}

TEST_F(ChequeLifeTest, BouncedOrCancelledOwesTheDebtAgain) {
  // Customer 2000 − a received 800 = 1200; bounced, 2000 again. Supplier −5000 + a given 800
  // = −4200; bounced, −5000 again.
  const struct {
    PaymentType type;
    bool bounce;
    double afterPayment, afterChange;
  } cases[] = {{PaymentType::Receive, true, 1200, 2000},
               {PaymentType::Receive, false, 1200, 2000},
               {PaymentType::Pay, true, -4200, -5000},
               {PaymentType::Pay, false, -4200, -5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type == PaymentType::Receive ? "in " : "out ") + (c.bounce ? "bounced" : "cancelled"));
    const qint64 party = c.type == PaymentType::Receive ? customer : supplier;
    const qint64 id = chequeOf(c.type, 800);
    EXPECT_DOUBLE_EQ(balanceOf(db, party), c.afterPayment);
    if (c.bounce) cheques.bounce(id, at(21));
    else cheques.cancel(id, at(21));
    EXPECT_EQ(cheque(id).status, c.bounce ? "bounced" : "canceled");
    EXPECT_EQ(cheque(id).cashboxId, std::nullopt);
    EXPECT_DOUBLE_EQ(balanceOf(db, party), c.afterChange);
    EXPECT_EQ(rowCount(db, "cashbox_transactions"), 0);

    cheques.reopen(id, manager);
    // Reopening counts the payment again: 2000 back to 1200, or −5000 back to −4200.
    EXPECT_DOUBLE_EQ(balanceOf(db, party), c.afterPayment);
    EXPECT_EQ(cheque(id).clearedDate, std::nullopt);
    // The next round expects 1200 or −4200 again, which holds only if this payment's 800 is taken
    // out first.
    payments.remove(paymentId);
  }
}

TEST_F(ChequeLifeTest, OnlyAPendingChequeChangesAndOnlyAManagerReopens) {
  const qint64 id = chequeOf(PaymentType::Receive, 500);
  cheques.bounce(id, at(21));
  const QString before = dumpAll(db);
  // Turns the refusal's text into a value. An operation that goes through gives "accepted", which
  // matches none of the expected texts, and an exception of another type escapes and fails the
  // test.
  const auto refusal = [&](const std::function<void()>& op) -> QString {
    try {
      op();
    } catch (const PostingError& e) {
      return e.text();
    }
    return "accepted";
  };
  const QString notPending = "فقط وضعیت چک‌های \"در جریان\" تغییر می‌کند.";
  const QString managerOnly = "فقط مدیر می‌تواند چک را به وضعیت \"در جریان\" برگرداند.";
  EXPECT_EQ(refusal([&] { cheques.clear(id, box, at(22)); }), notPending);
  EXPECT_EQ(refusal([&] { cheques.cancel(id, at(22)); }), notPending);
  EXPECT_EQ(refusal([&] { cheques.bounce(id, at(22)); }), notPending);
  EXPECT_EQ(refusal([&] { cheques.reopen(id, userWithRole("user")); }), managerOnly);
  EXPECT_EQ(refusal([&] { cheques.reopen(id, std::nullopt); }), managerOnly);
  // The draft is the very one saved before, so the reason for the refusal is the state of its
  // cheque and not a changed field.
  EXPECT_EQ(refusal([&] { payments.edit(paymentId, lastDraft); }),
            "این سند دارای چک وصول‌شده/برگشتی است و قابل ویرایش نیست.");
  EXPECT_EQ(dumpAll(db), before);

  cheques.reopen(id, manager);
  EXPECT_EQ(refusal([&] { cheques.reopen(id, manager); }), "این چک هم‌اکنون \"در جریان\" است.");
  // The cheque is pending again, so this refusal is about the box, and the status must not have
  // changed on the way.
  EXPECT_EQ(refusal([&] { cheques.clear(id, 98765, at(22)); }), "صندوق انتخاب‌شده یافت نشد.");
  EXPECT_EQ(cheque(id).status, "pending");
}

TEST_F(ChequeLifeTest, DeletingTheChequeOrItsPaymentUndoesTheChange) {
  // Each way of deleting, after each change: the books return to what the payment alone (or
  // nothing) says, and the invariants hold.
  enum Change { Cleared, Bounced, Cancelled };
  enum Deletion { ChequeRow, Payment };
  // Three changes times two ways of deleting: six rounds on the same books, so a trace left by one
  // would spoil the next.
  for (Change change : {Cleared, Bounced, Cancelled})
    for (Deletion deletion : {ChequeRow, Payment}) {
      SCOPED_TRACE(std::to_string(change) + "/" + std::to_string(deletion));
      const qint64 id = chequeOf(PaymentType::Receive, 600);
      if (change == Cleared) cheques.clear(id, box, at(22));
      else if (change == Bounced) cheques.bounce(id, at(22));
      else cheques.cancel(id, at(22));
      if (deletion == ChequeRow) {
        cheques.remove(id);
        // 2000 − 600 = 1400 after each change: a cleared cheque had left the balance at 1400, a
        // bounced or cancelled one at 2000, and deleting that one takes the 600 off again.
        EXPECT_DOUBLE_EQ(balanceOf(db, customer), 1400);  // the receipt alone
        payments.remove(paymentId);
      } else {
        payments.remove(paymentId);
      }
      EXPECT_DOUBLE_EQ(balanceOf(db, customer), 2000);
      EXPECT_DOUBLE_EQ(cashboxes.balance(box), 0);
      // Counts cannot be negative, so a sum of 0 means each table is empty.
      EXPECT_EQ(rowCount(db, "cheques") + rowCount(db, "cashbox_transactions") + rowCount(db, "payments"), 0);
      const auto broken = brokenInvariants(db, openings);
      // front() on an empty list would be undefined, but gtest evaluates the message only when the
      // check fails.
      EXPECT_TRUE(broken.empty()) << broken.front();
    }
}

TEST_F(ChequeLifeTest, ClearedWithoutABoxMovesNothing) {
  const qint64 id = chequeOf(PaymentType::Pay, 300);
  const double before = balanceOf(db, supplier);
  cheques.clear(id, std::nullopt, at(22));
  EXPECT_EQ(cheque(id).status, "cleared");
  EXPECT_EQ(cheque(id).cashboxId, std::nullopt);
  EXPECT_EQ(rowCount(db, "cashbox_transactions"), 0);
  // The supplier stays at −5000 + 300 = −4700.
  EXPECT_DOUBLE_EQ(balanceOf(db, supplier), before);
  cheques.reopen(id, manager);
  EXPECT_EQ(cheque(id).status, "pending");
  EXPECT_EQ(cheque(id).clearedDate, std::nullopt);
}

}  // namespace
}  // namespace kalvora::ledger::testing
