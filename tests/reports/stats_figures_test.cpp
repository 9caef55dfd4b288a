// The statistics: period and all-time figures against hand-worked books, a sale's own receipt counted once.
#include <gtest/gtest.h>

#include "ledger/payment_posting.h"
#include "ledger/purchase_posting.h"
#include "ledger/return_posting.h"
#include "ledger/sale_posting.h"
#include "ledger_fixture.h"
#include "reports/dashboard_figures.h"
#include "reports/sales_charts.h"
#include "reports/stats_figures.h"
#include "support/scoped_time_zone.h"

namespace kalvora::reports {
namespace {

using namespace ledger;
using namespace ledger::testing;

QDateTime on(int month, int day, int hour = 10) { return QDateTime(QDate(2026, month, day), QTime(hour, 0)); }

class StatsFiguresTest : public LedgerTest {
 protected:
  qint64 party(const QString& name, const QString& type, double debit = 0, double credit = 0) {
    const qint64 id = addParty(db, name, debit, credit);
    db.execute("UPDATE parties SET type = ? WHERE id = ?", {type, id});
    return id;
  }
  qint64 pay(PaymentType type, qint64 partyId, const QDateTime& date, double amount) {
    PaymentDraft d;
    d.type = type;
    d.partyId = partyId;
    d.date = date;
    d.amount = amount;
    d.cashboxId = box;
    return PaymentPosting(db).save(d);
  }
  InvoiceDraft sale(qint64 partyId, const QDateTime& date, double qty, double price, double paid) {
    InvoiceDraft d = invoice(partyId, {{pen, qty, price}}, 0, 0, paid);
    d.date = date;
    d.cashboxId = box;
    return d;
  }
  qint64 box = addCashbox(db, "صندوق");
  qint64 pen = addProduct(db, "خودکار", 10, 200, 500);
  qint64 ink = addProduct(db, "جوهر", 0, 100, 150);
};

TEST(StatsFigures, EmptyBooksGiveZeroEverywhere) {
  TempDatabase temp;
  data::AppDatabase db(temp.book());
  const StatsFigures f = readStatsFigures(db, on(3, 15, 12));
  for (const PeriodStats& p : {f.today, f.lastSevenDays, f.thisMonth}) EXPECT_EQ(p, PeriodStats{});
  EXPECT_EQ(f.totalSales + f.stockValue + f.customersDebt + f.suppliersDebt, 0);
}

TEST_F(StatsFiguresTest, HandWorkedBooks) {
  const qint64 customer = party("مشتری", "customer");
  const qint64 supplier = party("تأمین‌کننده", "supplier");
  party("هر دو", "both", 0, 500);          // owed by the store: supplier debt
  party("تأمین‌کننده دوم", "supplier", 300);  // a supplier owing the store adds to neither debt
  party("مشتری بستانکار", "customer", 0, 100);
  const qint64 gone = party("رفته", "customer");
  SalePosting sales(db);

  // Today: a sale of 1,000 with 400 paid into the cashbox (its own receipt of 400 is written too).
  sales.save(sale(customer, on(3, 15), 2, 500, 400));
  // Five days ago a sale of 2,000 unpaid, edited to 3,000 with 1,000 paid into the cashbox.
  const qint64 edited = sales.save(sale(customer, on(3, 10), 1, 2000, 0));
  sales.edit(edited, sale(customer, on(3, 10), 1, 3000, 1000));
  // Last month (30 Bahman; the Jalali month began on 20 February): in the total only.
  sales.save(sale(customer, on(2, 19), 1, 700, 0));
  // A sale return today, 100 paid back: no period figure moves.
  InvoiceDraft back = invoice(customer, {{pen, 1, 500}}, 0, 0, 100);
  back.date = on(3, 15);
  SaleReturnPosting(db).save(back);
  // A purchase today with 300 paid.
  InvoiceDraft buy = invoice(supplier, {{ink, 10, 100}}, 0, 0, 300);
  buy.date = on(3, 15);
  PurchasePosting(db).save(buy);

  pay(PaymentType::Receive, customer, on(3, 14), 250);  // an ordinary receipt: yesterday
  pay(PaymentType::Receive, supplier, on(3, 15), 90);   // from a supplier: counts nowhere
  pay(PaymentType::Pay, supplier, on(3, 12), 150);      // for purchases
  pay(PaymentType::Pay, customer, on(3, 15), 60);       // other payments
  pay(PaymentType::Pay, gone, on(3, 1), 80);            // other payments, its party deleted
  db.execute("DELETE FROM parties WHERE id = ?", {gone});
  pay(PaymentType::Pay, supplier, on(3, 16), 5000);     // tomorrow: in no period

  const StatsFigures f = readStatsFigures(db, on(3, 15, 12));
  EXPECT_EQ(f.today, (PeriodStats{1000, 400, 300, 60}));
  EXPECT_EQ(f.lastSevenDays, (PeriodStats{4000, 400 + 1000 + 250, 300 + 150, 60}));
  EXPECT_EQ(f.thisMonth, (PeriodStats{4000, 1650, 450, 60 + 80}));
  EXPECT_EQ(f.totalSales, 1000 + 3000 + 700);
  // Pens: 10 − 2 − 1 − 1 + 1 = 7 at 200; ink: 10 at 100.
  EXPECT_EQ(f.stockValue, 7 * 200 + 10 * 100);
  // The customer: 600 + 2,000 + 700 − 400 − 250 + 60 (the sales' own receipts never moved it).
  EXPECT_EQ(f.customersDebt, 2710);
  // The supplier −700 + 150 − 90 + 5,000 = 4,360 owes the store; the "both" party is owed 500.
  EXPECT_EQ(f.suppliersDebt, 500);
}

// A sale paid at the counter stores 0 as its total; every screen counts it at its full amount.
TEST_F(StatsFiguresTest, TheDashboardTheChartAndTheStatisticsCountTodaysSalesAlike) {
  const qint64 customer = party("مشتری", "customer");
  SalePosting sales(db);
  sales.save(sale(customer, on(3, 15, 9), 2, 500, 1000));  // paid in full
  sales.save(sale(customer, on(3, 15, 10), 1, 500, 200));  // partly paid
  sales.save(sale(customer, on(3, 15, 11), 1, 300, 0));    // on account
  InvoiceDraft back = invoice(customer, {{pen, 1, 500}}, 0, 0, 500);
  back.date = on(3, 15, 12);
  SaleReturnPosting(db).save(back);  // a return is no sale anywhere

  const QDateTime now = on(3, 15, 18);
  const double expected = 1000 + 500 + 300;
  EXPECT_EQ(readStatsFigures(db, now).today.sales, expected);
  EXPECT_EQ(dailySales(db, now, 1).at(0).amount, expected);
  DashboardFigures dashboard(db, now);
  ASSERT_TRUE(dashboard.todaySales());
  EXPECT_EQ(*dashboard.todaySales(), expected);
}

TEST_F(StatsFiguresTest, PeriodBoundaries) {
  const qint64 customer = party("مشتری", "customer");
  SalePosting sales(db);
  struct Case {
    QDateTime date;
    bool today, week, month;
  };
  // "Now" is 3 April, 14 Farvardin 1405: the Jalali month began on 21 March, before the week.
  const std::vector<Case> cases{
      {on(4, 3, 0), true, true, true},    {on(4, 3, 23), true, true, true},    {on(4, 2, 23), false, true, true},
      {on(3, 28, 0), false, true, true},  {on(3, 27, 23), false, false, true}, {on(3, 21, 0), false, false, true},
      {on(3, 20, 23), false, false, false}, {on(4, 4, 0), false, false, false},
  };
  for (const Case& c : cases) {
    db.execute("DELETE FROM invoices");
    db.execute("DELETE FROM invoice_items");
    db.execute("DELETE FROM payments");
    sales.save(sale(customer, c.date, 1, 100, 0));
    const StatsFigures f = readStatsFigures(db, on(4, 3, 15));
    SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(f.today.sales, c.today ? 100 : 0);
    EXPECT_EQ(f.lastSevenDays.sales, c.week ? 100 : 0);
    EXPECT_EQ(f.thisMonth.sales, c.month ? 100 : 0);
    EXPECT_EQ(f.totalSales, 100);
  }
}

// Days are local midnight to local midnight, also on the days a clock change makes 23 or 25
// hours long (Berlin: 29 March 2026 has 23 hours, 25 October 2026 has 25).
TEST_F(StatsFiguresTest, PeriodsStartAtLocalMidnightsAcrossAClockChange) {
  ScopedTimeZone berlin("Europe/Berlin");
  const qint64 customer = party("مشتری", "customer");
  SalePosting sales(db);
  auto local = [](int month, int day, int hour, int minute) { return QDateTime(QDate(2026, month, day), QTime(hour, minute)); };
  struct Case {
    QDateTime sale, now;
    bool today, week, month;
  };
  const std::vector<Case> cases{
      // The 25-hour day: its last half hour is still today (24 hours from midnight end at 23:00).
      {local(10, 25, 23, 30), local(10, 25, 15, 0), true, true, true},
      // The day after it: the week starts at midnight six days back, not 144 hours back (01:00).
      // (The Jalali month, Aban, began on 23 October: both sales are in the month before.)
      {local(10, 20, 0, 30), local(10, 26, 12, 0), false, true, false},
      {local(10, 19, 23, 30), local(10, 26, 12, 0), false, false, false},
      // The 23-hour day: half past midnight of the next day is tomorrow, in no period.
      {local(3, 30, 0, 30), local(3, 29, 12, 0), false, false, false},
      {local(3, 29, 23, 30), local(3, 29, 12, 0), true, true, true},
  };
  for (const Case& c : cases) {
    db.execute("DELETE FROM invoices");
    db.execute("DELETE FROM invoice_items");
    db.execute("DELETE FROM payments");
    sales.save(sale(customer, c.sale, 1, 100, 0));
    const StatsFigures f = readStatsFigures(db, c.now);
    SCOPED_TRACE(c.sale.toString(Qt::ISODate).toStdString() + " seen at " + c.now.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(f.today.sales, c.today ? 100 : 0);
    EXPECT_EQ(f.lastSevenDays.sales, c.week ? 100 : 0);
    EXPECT_EQ(f.thisMonth.sales, c.month ? 100 : 0);
  }
}

}  // namespace
}  // namespace kalvora::reports
