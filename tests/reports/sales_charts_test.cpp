// The chart figures: daily sales of the last thirty days and the month's best-selling
// products, against hand-worked books posted through the ledger.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "data/app_database.h"
#include "ledger/purchase_posting.h"
#include "ledger/return_posting.h"
#include "ledger/sale_posting.h"
#include "reports/sales_charts.h"
#include "support/temp_database.h"

using namespace kalvora;
using core::JalaliDate;
using reports::DaySales;
using reports::ProductSales;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kalvora::reports {
inline void PrintTo(const DaySales& d, std::ostream* os) {
  *os << d.day.year << '/' << d.day.month << '/' << d.day.day << '=' << d.amount;
}
inline void PrintTo(const ProductSales& p, std::ostream* os) {
  *os << p.productId << ':' << p.name.toStdString() << '=' << p.amount << (p.isRest ? " (rest)" : "");
}
}  // namespace kalvora::reports

namespace {

// 1403/01/02: the day after Nowruz, so the Jalali month began yesterday while the Gregorian
// month (March) began three weeks ago.
const QDateTime kNow(QDate(2024, 3, 21), QTime(18, 0));

QDateTime at(int month, int day, int h, int m = 0, int s = 0) { return QDateTime(QDate(2024, month, day), QTime(h, m, s)); }

class SalesChartsTest : public testing::Test {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.book()};
  qint64 customer = 0, supplier = 0, cashbox = 0, tea = 0, rice = 0, oil = 0;

  void SetUp() override {
    customer = party(QStringLiteral("مشتری"), QStringLiteral("customer"));
    supplier = party(QStringLiteral("پخش"), QStringLiteral("supplier"));
    data::CashboxesCompanion c;
    c.name = QStringLiteral("صندوق");
    cashbox = db.insert(c);
    tea = product(QStringLiteral("چای"));
    rice = product(QStringLiteral("برنج"));
    oil = product(QStringLiteral("روغن"));
  }
  qint64 party(const QString& name, const QString& type) {
    data::PartiesCompanion p;
    p.name = name;
    p.type = type;
    return db.insert(p);
  }
  qint64 product(const QString& name) {
    data::ProductsCompanion p;
    p.name = name;
    p.stockQty = 100.0;
    return db.insert(p);
  }
  static ledger::InvoiceDraft draft(qint64 partyId, const QDateTime& date, qint64 productId, double qty, double price) {
    ledger::InvoiceDraft d;
    d.partyId = partyId;
    d.date = date;
    d.lines.push_back({productId, qty, price});
    return d;
  }
  qint64 sale(const QDateTime& date, qint64 productId, double qty, double price) {
    return ledger::SalePosting(db).save(draft(customer, date, productId, qty, price));
  }
};

JalaliDate jalali(int month, int day) { return core::toJalali(QDate(2024, month, day)); }

}  // namespace

TEST_F(SalesChartsTest, DaysAndProductsFollowTheSalesRule) {
  // A sale of 2,000 with 500 paid into the cashbox at the counter: the invoice stores 1,500
  // still owed, and the posting writes a receipt of 500 for the paid part. The day shows 2,000.
  ledger::InvoiceDraft paid = draft(customer, at(3, 21, 10), tea, 2, 1000);
  paid.paid = 500;
  paid.cashboxId = cashbox;
  ledger::SalePosting(db).save(paid);
  ASSERT_EQ(db.rawSelect("SELECT COUNT(*) AS n FROM payments WHERE type = 'receive'").at(0).intValue("n"), 1);
  // The first second of the Jalali month: 3,000 less 100 discount plus 10 % tax = 3,190.
  ledger::InvoiceDraft taxed = draft(customer, at(3, 20, 0), rice, 1, 3000);
  taxed.discount = 100;
  taxed.taxPercent = 10;
  ledger::SalePosting(db).save(taxed);
  sale(at(3, 19, 23, 59, 59), oil, 1, 7000);  // 1402/12/29, last second of the old Jalali month
  sale(at(2, 21, 0), tea, 1, 400);             // the first of the thirty days, at midnight
  sale(at(2, 20, 23, 59, 59), tea, 1, 9000);   // the second before it: outside
  sale(at(3, 22, 9), rice, 1, 50);             // tomorrow: not a day of the chart, but this month
  // A customer's return and a purchase on the same day are not sales.
  ledger::SaleReturnPosting(db).save(draft(customer, at(3, 21, 11), tea, 1, 1000));
  ledger::PurchasePosting(db).save(draft(supplier, at(3, 21, 12), oil, 5, 600));

  std::vector<DaySales> expected;
  for (int i = 0; i < 30; ++i) expected.push_back({core::toJalali(QDate(2024, 2, 21).addDays(i)), 0.0});
  expected[0].amount = 400;
  expected[27].amount = 7000;
  expected[28].amount = 3190;
  expected[29].amount = 2000;
  const std::vector<DaySales> days = reports::dailySales(db, kNow);
  EXPECT_EQ(days, expected);
  EXPECT_EQ(days.front().day, (JalaliDate{1402, 12, 2}));
  EXPECT_EQ(days.back().day, (JalaliDate{1403, 1, 2}));
  EXPECT_EQ(days[28].day, (JalaliDate{1403, 1, 1}));

  // Products by their lines' amounts within Farvardin 1403: the return takes nothing off, the
  // old month's oil and the purchase are left out.
  EXPECT_EQ(reports::monthTopProducts(db, kNow),
            (std::vector<ProductSales>{{rice, "برنج", 3050, false}, {tea, "چای", 2000, false}}));
  EXPECT_EQ(reports::monthTopProducts(db, kNow, 1),
            (std::vector<ProductSales>{{rice, "برنج", 3050, false}, {0, "سایر", 2000, true}}));
}

TEST_F(SalesChartsTest, DeletedProductsFallIntoTheRest) {
  sale(at(3, 21, 10), tea, 1, 1000);
  sale(at(3, 21, 11), oil, 1, 250);
  db.execute("DELETE FROM products WHERE id = ?", {data::SqlValue(oil)});
  EXPECT_EQ(reports::monthTopProducts(db, kNow),
            (std::vector<ProductSales>{{tea, "چای", 1000, false}, {0, "سایر", 250, true}}));
}

TEST_F(SalesChartsTest, EmptyBooksGiveThirtyZeroDaysAndNoProducts) {
  const std::vector<DaySales> days = reports::dailySales(db, kNow);
  ASSERT_EQ(days.size(), 30u);
  for (const DaySales& d : days) EXPECT_EQ(d.amount, 0.0);
  EXPECT_TRUE(reports::monthTopProducts(db, kNow).empty());
}

TEST_F(SalesChartsTest, FollowsTheInvoiceTablesLive) {
  reports::SalesCharts charts(db, kNow);
  ASSERT_TRUE(charts.ready());
  EXPECT_EQ(charts.days().back().amount, 0.0);
  QSignalSpy spy(&charts, &reports::SalesCharts::changed);

  sale(at(3, 21, 10), tea, 3, 1000);
  QCoreApplication::processEvents();
  EXPECT_EQ(spy.count(), 1);  // the invoice and its lines in one posting: one read
  EXPECT_EQ(charts.days().back().amount, 3000);
  ASSERT_EQ(charts.products().size(), 1u);
  EXPECT_EQ(charts.products()[0].name, "چای");

  // A new party touches no invoice table: no read.
  party(QStringLiteral("دیگری"), QStringLiteral("customer"));
  QCoreApplication::processEvents();
  EXPECT_EQ(spy.count(), 1);
}
