// The product sales report: sale lines only, buyers, order and totals.
#include <gtest/gtest.h>

#include "ledger/return_posting.h"
#include "ledger/sale_posting.h"
#include "ledger_fixture.h"
#include "reports/product_sales_report.h"

namespace kalvora::reports {
namespace {

using namespace ledger;
using namespace ledger::testing;

TEST(ProductSalesReport, SaleLinesOnlyWithBuyersOrderAndTotals) {
  TempDatabase temp;
  data::AppDatabase db(temp.book());
  const qint64 ali = addParty(db, "علی"), sara = addParty(db, "سارا");
  const qint64 pen = addProduct(db, "خودکار", 100, 200, 500), book = addProduct(db, "کتاب", 100, 300, 900);
  SalePosting sales(db);
  // Saved first but dated day 5, after the day 1 sale below, so the expected row order can only
  // come from the dates and not from the ids. The pen is on two lines at different prices, which
  // must stay two rows, and the book line must stay out of the pen's figures.
  InvoiceDraft late = invoice(ali, {{pen, 2.5, 400}, {book, 1, 900}, {pen, 1, 450}});
  late.date = at(5);
  const qint64 lateId = sales.save(late);
  InvoiceDraft early = invoice(sara, {{pen, 3, 500}});
  early.date = at(1);
  const qint64 earlyId = sales.save(early);
  InvoiceDraft back = invoice(ali, {{pen, 1, 500}});
  back.date = at(6);
  SaleReturnPosting(db).save(back);  // returns are not counted
  // The sale outlives its buyer: its row must still be listed, with "-" in place of the name.
  db.execute("DELETE FROM parties WHERE id = ?", {sara});

  const std::vector<ProductSaleRow> rows = productSales(db, pen);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].invoiceNumber, earlyId);
  EXPECT_EQ(rows[0].buyerName, "-");
  EXPECT_EQ(rows[1].invoiceNumber, lateId);
  EXPECT_EQ(rows[1].qty, 2.5);
  EXPECT_EQ(rows[2].invoiceNumber, lateId);  // two lines of one invoice, in saving order
  EXPECT_EQ(rows[2].unitPrice, 450);
  EXPECT_EQ(rows[1].buyerName, "علی");
  const ProductSalesTotals t = productSalesTotals(rows);
  // 3 + 2.5 + 1. The returned pen would make this 5.5 if taken off, or 7.5 if counted as a sale.
  EXPECT_EQ(t.qty, 6.5);
  EXPECT_EQ(t.amount, 1500 + 1000 + 450);
  // No product has this id: the result is an empty list, not an error.
  EXPECT_TRUE(productSales(db, 9999).empty());
}

}  // namespace
}  // namespace kalvora::reports
