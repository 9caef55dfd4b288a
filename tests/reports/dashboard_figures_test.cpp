// Dashboard figures: the aggregate rules, their texts and their following the database.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "data/app_database.h"
#include "reports/dashboard_figures.h"
#include "support/temp_database.h"

using kalvora::data::AppDatabase;
using kalvora::reports::DashboardFigures;
namespace data = kalvora::data;

namespace {

const QDateTime kNow(QDate(2024, 3, 15), QTime(10, 30));

class DashboardFiguresTest : public testing::Test {
 protected:
  TempDatabase tmp;
  AppDatabase db{tmp.book()};

  // `total` is what the invoice stores: what was left owed after `paid`.
  void invoice(const QString& type, const QDateTime& date, double total, double paid = 0) {
    data::InvoicesCompanion c;
    c.partyId = qint64(1);
    c.type = type;
    c.date = date;
    c.totalAmount = total;
    c.paidAmount = paid;
    db.insert(c);
  }
  void party(const QString& type, bool active) {
    data::PartiesCompanion c;
    c.name = QStringLiteral("طرف");
    c.type = type;
    c.isActive = active;
    db.insert(c);
  }
  void product(double stock) {
    data::ProductsCompanion c;
    c.name = QStringLiteral("کالا");
    c.stockQty = stock;
    db.insert(c);
  }
  static void settle() { QCoreApplication::processEvents(); }
};

}  // namespace

TEST_F(DashboardFiguresTest, EmptyBooksShowZeros) {
  DashboardFigures f(db, kNow);
  EXPECT_EQ(DashboardFigures::salesText(f.todaySales()), "۰ ریال");
  EXPECT_EQ(DashboardFigures::invoicesText(f.monthInvoices()), "۰ مورد");
  EXPECT_EQ(DashboardFigures::customersText(f.activeCustomers()), "۰ نفر");
  EXPECT_EQ(DashboardFigures::stockText(f.totalStock()), "۰ قلم");
}

// "Now" is 25 Esfand 1402; the Jalali month began on 20 February.
TEST_F(DashboardFiguresTest, EachFigureFollowsItsRule) {
  invoice("sale", QDateTime(QDate(2024, 3, 15), QTime(0, 0)), 1000);      // today, at midnight
  invoice("sale", QDateTime(QDate(2024, 3, 15), QTime(23, 59)), 250.5);   // later today
  invoice("sale", QDateTime(QDate(2024, 3, 15), QTime(9, 0)), 0, 600);    // paid in full at the counter
  invoice("sale", QDateTime(QDate(2024, 3, 15), QTime(9, 30)), 300, 200); // partly paid: 500
  invoice("sale", QDateTime(QDate(2024, 6, 1), QTime(9, 0)), 4000);       // dated in the future: counted
  invoice("sale", QDateTime(QDate(2024, 3, 14), QTime(23, 59)), 7000);    // yesterday: month only
  invoice("purchase", QDateTime(QDate(2024, 3, 15), QTime(11, 0)), 900, 100);  // not a sale
  invoice("sale_return", QDateTime(QDate(2024, 3, 2), QTime(8, 0)), 50);
  invoice("sale", QDateTime(QDate(2024, 2, 20), QTime(0, 0)), 800);       // 1 Esfand: this month
  invoice("sale", QDateTime(QDate(2024, 2, 19), QTime(23, 59)), 800);     // 30 Bahman: last month, nothing
  party("customer", true);
  party("customer", true);
  party("customer", false);
  party("both", true);
  party("supplier", true);
  product(10.5);
  product(2.25);
  product(0);

  DashboardFigures f(db, kNow);
  EXPECT_DOUBLE_EQ(*f.todaySales(), 1000 + 250.5 + 600 + 500 + 4000);
  EXPECT_EQ(*f.monthInvoices(), 9);
  EXPECT_EQ(*f.activeCustomers(), 2);
  EXPECT_DOUBLE_EQ(*f.totalStock(), 12.75);
  EXPECT_EQ(DashboardFigures::salesText(f.todaySales()), "۶,۳۵۱ ریال");
  EXPECT_EQ(DashboardFigures::stockText(f.totalStock()), "۱۲ قلم");
}

TEST_F(DashboardFiguresTest, TextsBeforeResultsAndAtTheEdges) {
  struct Case {
    QString got, want;
  } cases[] = {
      {DashboardFigures::salesText(std::nullopt), "..."},
      {DashboardFigures::customersText(std::nullopt), "..."},
      {DashboardFigures::stockText(std::nullopt), "..."},
      {DashboardFigures::invoicesText(std::nullopt), "..."},
      {DashboardFigures::stockText(-3.5), "-۳ قلم"},   // toward zero, not down
      {DashboardFigures::stockText(-0.5), "۰ قلم"},
      {DashboardFigures::stockText(12345.99), "۱۲۳۴۵ قلم"},  // no grouping
      {DashboardFigures::invoicesText(1200), "۱۲۰۰ مورد"},
      {DashboardFigures::customersText(7), "۷ نفر"},
      {DashboardFigures::salesText(-1500), "-۱,۵۰۰ ریال"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(DashboardFiguresTest, FiguresFollowCommittedWritesOnly) {
  DashboardFigures f(db, kNow);
  int deliveries = 0;
  QObject::connect(&f, &DashboardFigures::changed, [&] { ++deliveries; });

  db.transaction([&] {
    invoice("sale", kNow, 300);
    data::ProductsCompanion p;
    p.name = QStringLiteral("برنج");
    p.stockQty = 4.0;
    db.insert(p);
  });
  settle();
  EXPECT_DOUBLE_EQ(*f.todaySales(), 300);
  EXPECT_EQ(*f.monthInvoices(), 1);
  EXPECT_DOUBLE_EQ(*f.totalStock(), 4.0);
  EXPECT_GT(deliveries, 0);

  // A rolled-back posting changes nothing.
  EXPECT_ANY_THROW(db.transaction([&] {
    invoice("sale", kNow, 999);
    throw std::runtime_error("posting refused");
  }));
  settle();
  EXPECT_DOUBLE_EQ(*f.todaySales(), 300);

  // Deactivating a customer lowers the count at once; a purchase leaves today's sales alone.
  party("customer", true);
  settle();
  EXPECT_EQ(*f.activeCustomers(), 1);
  data::PartiesCompanion off;
  off.isActive = false;
  db.update(data::eq("type", "customer"), off);
  invoice("purchase", kNow, 5000);
  settle();
  EXPECT_EQ(*f.activeCustomers(), 0);
  EXPECT_DOUBLE_EQ(*f.todaySales(), 300);
  EXPECT_EQ(*f.monthInvoices(), 2);
}

TEST_F(DashboardFiguresTest, BoundariesAreFixedWhenCreated) {
  // Created just before midnight, still open the next day: yesterday's midnight stays the start.
  DashboardFigures f(db, QDateTime(QDate(2024, 3, 31), QTime(23, 59)));
  EXPECT_EQ(f.todayStart(), QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
  EXPECT_EQ(f.monthStart(), QDateTime(QDate(2024, 3, 20), QTime(0, 0)));  // 1 Farvardin 1403
  invoice("sale", QDateTime(QDate(2024, 3, 31), QTime(22, 0)), 100);
  invoice("sale", QDateTime(QDate(2024, 4, 1), QTime(0, 5)), 40);
  settle();
  EXPECT_DOUBLE_EQ(*f.todaySales(), 140);
  EXPECT_EQ(*f.monthInvoices(), 2);
}
