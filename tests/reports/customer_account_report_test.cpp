// The customer's account: the statement's running balance, its agreement with the stored balance
// on seeded random books, and the money views counting a sale's own receipt once.
#include <gtest/gtest.h>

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

bool near(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a) + std::abs(b)); }

// On seeded random books: for every party, a statement that runs to today closes on the stored
// balance, and cutting the range anywhere, the closing of one part is the opening of the next.
TEST(AccountStatementProperty, ClosesOnTheStoredBalanceForEveryParty) {
  for (const bool explainable : {false, true}) {
    TempDatabase temp;
    data::AppDatabase db(temp.path());
    db.execute("PRAGMA synchronous = OFF");
    const unsigned seed = LedgerDriver::seedFromEnvironment(explainable ? 4242u : 77u);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with KALVORA_LEDGER_SEED=" + std::to_string(seed) + ")");
    LedgerDriver driver(db, seed, explainable, false);
    driver.seedBooks();
    for (int i = 0; i < 1200; ++i) driver.step();

    const QDate today = QDate::currentDate();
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

}  // namespace
}  // namespace kalvora::reports
