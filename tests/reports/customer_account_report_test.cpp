// The customer's account: the statement's running balance, its agreement with the stored balance
// on seeded random books, and the money views counting a sale's own receipt once.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "ledger/cheque_posting.h"
#include "ledger/invoice_math.h"
#include "ledger/payment_posting.h"
#include "ledger/purchase_posting.h"
#include "ledger/sale_posting.h"
#include "ledger_driver.h"
#include "reports/customer_account_report.h"

namespace kalvora::reports {
namespace {

using namespace ledger;
using namespace ledger::testing;

DateRange days(int from, int to) { return {at(from).date(), at(to).date()}; }

class AccountReportTest : public LedgerTest {
 protected:
  qint64 customer = addParty(db, "مشتری");
  qint64 box = addCashbox(db, "صندوق");
  qint64 pen = addProduct(db, "خودکار", 100, 200, 500);
  qint64 book = addProduct(db, "کتاب", 100, 300, 900);
  SalePosting sales{db};
};

TEST_F(AccountReportTest, OneUnpaidSale) {
  sales.save(invoice(customer, {{pen, 2, 500}}));  // on day 0
  const StatementResult s = accountStatement(db, customer, days(0, 0));
  EXPECT_EQ(s.opening, 0);
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(s.rows[0].description, "فاکتور فروش شماره 1");
  EXPECT_EQ(s.rows[0].debit, 1000);
  EXPECT_EQ(s.rows[0].credit, 0);
  EXPECT_EQ(s.rows[0].balance, 1000);
  EXPECT_EQ(s.closing, 1000);
  // A range before the first document: no rows, opening equals closing.
  const StatementResult before = accountStatement(db, customer, {at(-5).date(), at(-1).date()});
  EXPECT_TRUE(before.rows.empty());
  EXPECT_EQ(before.opening, 0);
  EXPECT_EQ(before.closing, 0);
}

TEST_F(AccountReportTest, ASalesOwnReceiptCountsOnceInTheStatementAndTheReceipts) {
  InvoiceDraft d = invoice(customer, {{pen, 2, 500}}, 0, 0, 400);
  d.cashboxId = box;
  const qint64 paidSale = sales.save(d);
  PaymentDraft r;
  r.partyId = customer;
  r.date = at(1);
  r.amount = 250;
  r.cashboxId = box;
  PaymentPosting(db).save(r);
  InvoiceDraft later = invoice(customer, {{book, 1, 900}});
  later.date = at(3);
  sales.save(later);

  const StatementResult s = accountStatement(db, customer, days(0, 1));
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0].description, "فاکتور فروش شماره " + QString::number(paidSale));
  EXPECT_EQ(s.rows[0].debit, 1000);
  EXPECT_EQ(s.rows[0].credit, 400);
  EXPECT_EQ(s.rows[0].balance, 600);
  EXPECT_EQ(s.rows[1].description, "دریافت از طرف حساب");
  EXPECT_EQ(s.rows[1].balance, 350);
  EXPECT_EQ(s.opening, 0);
  EXPECT_EQ(s.closing, 350);
  EXPECT_EQ(accountStatement(db, customer, days(0, 3)).closing, partyBalance(party(db, customer)));

  const std::vector<MoneyRow> receipts = accountReceipts(db, customer, days(0, 3));
  ASSERT_EQ(receipts.size(), 2u);
  EXPECT_EQ(receipts[0].description, "دریافت در فاکتور شماره " + QString::number(paidSale));
  EXPECT_EQ(receipts[0].amount, 400);
  EXPECT_EQ(receipts[1].amount, 250);
}

TEST_F(AccountReportTest, InvoicesPaymentsAndLines) {
  InvoiceDraft s = invoice(customer, {{pen, 1, 500}, {book, 2, 900}}, 100, 10, 300);
  const qint64 saleId = sales.save(s);
  InvoiceDraft p = invoice(customer, {{pen, 3, 200}}, 0, 0, 150);
  p.date = at(0, 9);
  const qint64 purchaseId = PurchasePosting(db).save(p);
  db.execute("DELETE FROM products WHERE id = ?", {book});  // its lines drop out of the details

  const auto invoices = accountInvoices(db, customer, days(0, 0));
  ASSERT_EQ(invoices.size(), 2u);
  EXPECT_EQ(invoices[0].number, purchaseId);  // 09:00 before 10:00
  EXPECT_EQ(invoices[0].typeLabel, "خرید");
  EXPECT_EQ(invoices[0].signedRemaining, -450);
  EXPECT_EQ(invoices[0].word, "بستانکار");
  // (2,300 − 100) × 1.1 = 2,420, of which 300 paid.
  EXPECT_DOUBLE_EQ(invoices[1].amount, 2420);
  EXPECT_DOUBLE_EQ(invoices[1].tax, 220);
  EXPECT_DOUBLE_EQ(invoices[1].remaining, 2120);
  EXPECT_EQ(invoices[1].word, "بدهکار");
  const InvoiceSummaryTotals t = invoiceSummaryTotals(invoices);
  EXPECT_DOUBLE_EQ(t.paid, 450);
  EXPECT_DOUBLE_EQ(t.signedRemaining, 2120 - 450);

  const auto payments = accountPayments(db, customer, days(0, 0));
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(payments[0].description, "پرداخت در فاکتور خرید شماره " + QString::number(purchaseId));
  EXPECT_EQ(accountReceipts(db, customer, days(0, 0)).size(), 1u);  // the sale's paid amount only

  const auto lines = accountInvoiceLines(db, customer, days(0, 0));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].number, purchaseId);
  EXPECT_EQ(lines[1].number, saleId);
  EXPECT_EQ(lines[1].productName, "خودکار");
}

TEST_F(AccountReportTest, SameMomentOrdersByDescription) {
  PaymentDraft r;
  r.partyId = customer;
  r.amount = 10;
  r.cashboxId = box;
  r.date = at(0);
  r.note = "ب";
  PaymentPosting(db).save(r);
  r.note = "الف";
  PaymentPosting(db).save(r);
  const auto s = accountStatement(db, customer, days(0, 0));
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0].description, "الف");
  EXPECT_EQ(s.rows[1].description, "ب");
}

// A cheque's bounce or cancellation owes the debt again on the day it happened; taking it back
// (a manager's undo) leaves the cheque pending as if it had never moved.
TEST_F(AccountReportTest, BouncedAndCancelledChequesAreRowsOnTheirDay) {
  auto byCheque = [&](PaymentType type, int day, int hour, double amount, const QString& number) {
    PaymentDraft d;
    d.type = type;
    d.partyId = customer;
    d.date = at(day, hour);
    d.amount = amount;
    d.method = PaymentMethod::Cheque;
    d.cheque.dueDate = at(30);
    d.cheque.chequeNumber = number;
    const qint64 paymentId = PaymentPosting(db).save(d);
    return db.selectSingle<data::Cheque>(data::eq("payment_id", paymentId)).id;
  };
  sales.save(invoice(customer, {{pen, 2, 500}}));                  // day 0: 1,000 owed
  const qint64 a = byCheque(PaymentType::Receive, 1, 10, 600, "111");  // day 1: 400
  const qint64 b = byCheque(PaymentType::Receive, 2, 10, 300, "222");  // day 2: 100
  const qint64 d = byCheque(PaymentType::Pay, 2, 12, 150, "444");      // day 2: 250
  ChequePosting cheques(db);
  cheques.bounce(a, at(3));      // day 3: 850
  cheques.cancel(b, at(4));      // day 4: 1,150
  cheques.cancel(d, at(4, 12));  // day 4: 1,000
  const qint64 c = byCheque(PaymentType::Receive, 5, 10, 200, "333");  // day 5: 800
  cheques.bounce(c, at(6));                                            // day 6: 1,000 ...
  data::User manager;
  manager.role = QStringLiteral("manager");
  cheques.reopen(c, manager);  // ... taken back: 800
  ASSERT_EQ(partyBalance(party(db, customer)), 800);

  const StatementResult all = accountStatement(db, customer, days(0, 6));
  struct Row {
    QString description;
    double debit, credit, balance;
  };
  const std::vector<Row> expected{
      {"فاکتور فروش شماره 1", 1000, 0, 1000},   {"دریافت از طرف حساب", 0, 600, 400},
      {"دریافت از طرف حساب", 0, 300, 100},      {"پرداخت به طرف حساب", 150, 0, 250},
      {"برگشت چک دریافتی شماره 111", 600, 0, 850}, {"ابطال چک دریافتی شماره 222", 300, 0, 1150},
      {"ابطال چک پرداختی شماره 444", 0, 150, 1000}, {"دریافت از طرف حساب", 0, 200, 800},
  };
  EXPECT_EQ(all.opening, 0);
  ASSERT_EQ(all.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(all.rows[i].description, expected[i].description);
    EXPECT_EQ(all.rows[i].debit, expected[i].debit);
    EXPECT_EQ(all.rows[i].credit, expected[i].credit);
    EXPECT_EQ(all.rows[i].balance, expected[i].balance);
  }
  EXPECT_EQ(all.closing, 800);

  // Every other window opens on the balance its eve really had.
  struct Window {
    int from, to;
    double opening, closing;
    std::size_t rows;
  };
  const Window windows[] = {
      {2, 2, 400, 250, 2}, {3, 3, 250, 850, 1}, {4, 6, 850, 800, 3}, {5, 9, 1000, 800, 1}, {7, 9, 800, 800, 0},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(std::to_string(w.from) + ".." + std::to_string(w.to));
    const StatementResult s = accountStatement(db, customer, days(w.from, w.to));
    EXPECT_EQ(s.opening, w.opening);
    EXPECT_EQ(s.closing, w.closing);
    EXPECT_EQ(s.rows.size(), w.rows);
  }
}

// A sale of 1,000 paid 400 into the box, edited to pay nothing, then deleted: the box, the
// receipts and the statement follow at every step.
TEST_F(AccountReportTest, ASaleEditedToNoCashboxThenDeletedLeavesNoMoneyBehind) {
  auto boxHolds = [&] {
    return db.rawSelect("SELECT TOTAL(CASE type WHEN 'deposit' THEN amount ELSE -amount END) AS s FROM cashbox_transactions")
        .front()
        .doubleValue("s");
  };
  InvoiceDraft d = invoice(customer, {{pen, 2, 500}}, 0, 0, 400);
  d.cashboxId = box;
  const qint64 id = sales.save(d);  // day 0
  PaymentDraft later;
  later.partyId = customer;
  later.date = at(2);
  later.amount = 100;
  later.cashboxId = box;
  PaymentPosting(db).save(later);  // day 2: an ordinary receipt of 100

  StatementResult s = accountStatement(db, customer, days(0, 2));
  EXPECT_EQ(s.opening, 0);
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0].balance, 600);
  EXPECT_EQ(s.closing, 500);
  EXPECT_EQ(boxHolds(), 500);

  d.paid = 0;
  d.cashboxId.reset();
  sales.edit(id, d);
  EXPECT_EQ(boxHolds(), 100);
  EXPECT_EQ(rowCount(db, "payments"), 1);
  s = accountStatement(db, customer, days(0, 2));
  EXPECT_EQ(s.opening, 0);
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0].balance, 1000);
  EXPECT_EQ(s.rows[1].balance, 900);
  EXPECT_EQ(s.closing, 900);

  sales.remove(id);
  EXPECT_EQ(boxHolds(), 100);
  EXPECT_EQ(rowCount(db, "payments"), 1);
  s = accountStatement(db, customer, days(0, 2));
  EXPECT_EQ(s.opening, 0);
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(s.rows[0].balance, -100);
  EXPECT_EQ(s.closing, -100);
  EXPECT_EQ(accountStatement(db, customer, days(1, 2)).opening, 0);
}

// Older books kept the receipt (and deposit) of a deleted sale. It never moved the balance, so
// the statement shows it as a plain line and every opening stays true.
TEST_F(AccountReportTest, AReceiptLeftByADeletedSaleMovesNoBalance) {
  InvoiceDraft d = invoice(customer, {{pen, 2, 500}}, 0, 0, 400);
  d.cashboxId = box;
  const qint64 id = sales.save(d);  // day 0: 600 owed, a receipt of 400
  // The deletion as older versions did it: the sale's total off the balance, the receipt kept.
  db.execute("DELETE FROM invoice_items WHERE invoice_id = ?", {id});
  db.execute("DELETE FROM invoices WHERE id = ?", {id});
  db.execute("UPDATE parties SET opening_debit = 0, opening_credit = 0 WHERE id = ?", {customer});
  PaymentDraft r;
  r.partyId = customer;
  r.date = at(2);
  r.amount = 100;
  PaymentPosting(db).save(r);  // day 2: −100

  const StatementResult s = accountStatement(db, customer, days(0, 2));
  EXPECT_EQ(s.opening, 0);
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0].description, saleSettlementNote(id));
  EXPECT_EQ(s.rows[0].debit, 0);
  EXPECT_EQ(s.rows[0].credit, 0);
  EXPECT_EQ(s.rows[0].balance, 0);
  EXPECT_EQ(s.rows[1].balance, -100);
  EXPECT_EQ(s.closing, -100);
  EXPECT_EQ(accountStatement(db, customer, days(1, 1)).opening, 0);
  EXPECT_EQ(accountStatement(db, customer, days(0, 0)).closing, 0);
}

bool near(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a) + std::abs(b)); }

// On seeded random books: for every party, a statement that runs to today closes on the stored
// balance, and cutting the range anywhere, the closing of one part is the opening of the next.
TEST(AccountStatementProperty, ClosesOnTheStoredBalanceForEveryParty) {
  for (const bool explainable : {false, true}) {
    TempDatabase temp;
    data::AppDatabase db(temp.book());
    skipDiskSync(db);
    const unsigned seed = LedgerDriver::seedFromEnvironment(explainable ? 4242u : 77u);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with KALVORA_LEDGER_SEED=" + std::to_string(seed) + ")");
    LedgerDriver driver(db, seed, explainable, false);
    driver.seedBooks();
    for (int i = 0; i < 1200; ++i) driver.step();

    const QDate today = core::today();
    const QDate first = at(0).date();
    int rows = 0;
    for (const data::Party& p : db.select<data::Party>()) {
      const StatementResult all = accountStatement(db, p.id, {first.addDays(-1), today});
      ASSERT_TRUE(near(all.closing, partyBalance(p))) << "party " << p.id << ": " << all.closing << " vs " << partyBalance(p);
      rows += int(all.rows.size());
      double running = all.opening;
      for (const StatementRow& r : all.rows) running += r.debit - r.credit;
      ASSERT_TRUE(near(running, all.closing)) << "party " << p.id << ": debit − credit does not make the balance";
      for (const int cut : {5, 17, 30}) {
        const StatementResult head = accountStatement(db, p.id, {first.addDays(-1), first.addDays(cut - 1)});
        const StatementResult tail = accountStatement(db, p.id, {first.addDays(cut), today});
        ASSERT_TRUE(near(head.closing, tail.opening)) << "party " << p.id << " cut at day " << cut;
        ASSERT_EQ(head.rows.size() + tail.rows.size(), all.rows.size());
      }
    }
    EXPECT_GT(rows, 200);
  }
}

// The balance a party had at the start of `day`, worked out from the rows alone: the seeded
// opening, then every invoice, every receipt or payment but a sale's own receipt, and every
// bounced or cancelled cheque, dated before that day.
double balanceBefore(data::AppDatabase& db, const Openings& openings, qint64 partyId, const QDate& day) {
  const qint64 cut = day.startOfDay().toSecsSinceEpoch();
  const QString settlementPrefix = QStringLiteral("دریافت بابت فاکتور فروش شماره ");
  double b = openings.balance.value(partyId);
  for (const data::Invoice& i : db.select<data::Invoice>(data::eq("party_id", partyId)))
    if (i.date.toSecsSinceEpoch() < cut) b += balanceSign(i.type) * i.totalAmount;
  for (const data::Payment& p : db.select<data::Payment>(data::eq("party_id", partyId))) {
    const bool receive = p.type == QLatin1String("receive");
    if (p.date.toSecsSinceEpoch() >= cut || (receive && p.note && p.note->startsWith(settlementPrefix))) continue;
    b += receive ? -p.amount : p.amount;
  }
  for (const data::Cheque& c : db.select<data::Cheque>(data::eq("party_id", partyId)))
    if (c.clearedDate && c.clearedDate->toSecsSinceEpoch() < cut) b += chequeBalanceEffect(c.direction, c.status, c.amount);
  return b;
}

// On seeded random books, at several points of the run: for every party and every cut day, the
// statement opens on the balance the postings dated before that day make, each row moves the
// running balance by its debit − credit (or not at all), and the window closes on the balance
// of the day after it.
TEST(AccountStatementProperty, OpensOnTheBalanceThePostingsMakeAtEveryCut) {
  for (const bool explainable : {false, true}) {
    TempDatabase temp;
    data::AppDatabase db(temp.book());
    skipDiskSync(db);
    const unsigned seed = LedgerDriver::seedFromEnvironment(explainable ? 9001u : 515u);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with KALVORA_LEDGER_SEED=" + std::to_string(seed) + ")");
    LedgerDriver driver(db, seed, explainable, false);
    driver.seedBooks();
    int windows = 0, rows = 0;
    for (int round = 1; round <= 4; ++round) {
      for (int i = 0; i < 400; ++i) {
        const LedgerDriver::Step st = driver.step();
        ASSERT_FALSE(st.mustRefuse && !st.refused) << "round " << round << " step " << i << ": " << st.what;
      }
      for (auto it = driver.openings().residue.begin(); it != driver.openings().residue.end(); ++it)
        ASSERT_EQ(it.value(), 0) << "party " << it.key() << " moved without a row to explain it";
      for (const data::Party& p : db.select<data::Party>()) {
        for (int from = -1; from <= 92; from += 3) {
          const DateRange range{at(from).date(), at(from + 2).date()};
          const StatementResult s = accountStatement(db, p.id, range);
          const std::string where = "party " + std::to_string(p.id) + " round " + std::to_string(round) + " from day " +
                                    std::to_string(from);
          const double opening = balanceBefore(db, driver.openings(), p.id, range.from);
          ASSERT_TRUE(near(s.opening, opening)) << where << ": opens on " << s.opening << ", the postings make " << opening;
          double running = s.opening;
          for (const StatementRow& r : s.rows) {
            const bool plain = r.debit == 0 && r.credit == 0;
            ASSERT_TRUE(plain || near(r.balance, running + r.debit - r.credit)) << where << ": " << r.description.toStdString();
            running = r.balance;
          }
          const double closing = balanceBefore(db, driver.openings(), p.id, range.to.addDays(1));
          ASSERT_TRUE(near(s.closing, closing)) << where << ": closes on " << s.closing << ", the postings make " << closing;
          ++windows;
          rows += int(s.rows.size());
        }
        ASSERT_TRUE(near(balanceBefore(db, driver.openings(), p.id, at(400).date()), partyBalance(p))) << "party " << p.id;
      }
    }
    EXPECT_GT(windows, 1000);
    EXPECT_GT(rows, 500);
  }
}

}  // namespace
}  // namespace kalvora::reports
