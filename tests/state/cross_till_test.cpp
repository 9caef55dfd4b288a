// Two tills on one server book: what one posts reaches the other's screens by itself within a
// second — the invoice forms' catalogue of products and parties, the dashboard's figures and a
// list's rows. The file has one till, so this runs on the server engine only.
#include <gtest/gtest.h>

#include <QTest>

#include "ledger/sale_posting.h"
#include "reports/dashboard_figures.h"
#include "state/invoice_catalogue.h"
#include "support/temp_database.h"

namespace kalvora::state {
namespace {

TEST(CrossTillTest, APostingAtOneTillReachesTheOtherTillsScreensWithinASecond) {
  if (!TempDatabase::onServer()) GTEST_SKIP() << "several tills share a server book only";
  TempDatabase temp;
  const QString book = temp.book();
  data::AppDatabase counter(book);  // the till that sells
  data::AppDatabase office(book);   // the back office, with its screens open
  const QDateTime now = QDateTime::currentDateTime();

  InvoiceCatalogue catalogue(office);
  reports::DashboardFigures dashboard(office, now);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard.todaySales().has_value(); }, 1000));
  EXPECT_EQ(*dashboard.todaySales(), 0.0);

  data::ProductsCompanion p;
  p.name = QStringLiteral("خودکار");
  p.sellPrice = 1500.0;
  p.stockQty = 10.0;
  const qint64 pen = counter.insert(p);
  data::PartiesCompanion c;
  c.name = QStringLiteral("مشتری تازه");
  c.type = QStringLiteral("customer");
  const qint64 customer = counter.insert(c);
  ASSERT_TRUE(QTest::qWaitFor([&] { return catalogue.product(pen) && catalogue.party(customer); }, 1000));

  ledger::InvoiceDraft sale;
  sale.partyId = customer;
  sale.date = now;
  sale.lines = {{pen, 2, 1500}};
  ledger::SalePosting(counter).save(sale);
  ASSERT_TRUE(QTest::qWaitFor([&] { return catalogue.product(pen)->stockQty == 8.0; }, 1000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard.todaySales() == 3000.0; }, 1000));
  EXPECT_EQ(dashboard.monthInvoices(), 1);
}

}  // namespace
}  // namespace kalvora::state
