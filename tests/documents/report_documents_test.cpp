// The reports' printed forms: the row limit of the product sales report and the invoices' totals row.
#include <gtest/gtest.h>

#include "documents/report_documents.h"
#include "print/print_error.h"

namespace kalvora::documents {
namespace {

// Checks report output on rows built in memory. Product sales are accepted at 3000 rows, and one
// more brings a PrintError whose text carries the count. The invoices table is built twice from
// the same sale and return, since screen and print differ in columns and in where the totals label
// stands.
TEST(ReportDocuments, ProductSalesRefuseMoreThan3000Rows) {
  std::vector<reports::ProductSaleRow> rows(3000, reports::ProductSaleRow{QDateTime(QDate(2025, 5, 1), QTime(10, 0)), 1,
                                                                          QStringLiteral("علی"), 1, 100, 100});
  EXPECT_NO_THROW(productSalesDocument(rows, QString(), std::nullopt));
  rows.push_back(rows.back());
  try {
    productSalesDocument(rows, QString(), std::nullopt);
    FAIL() << "3001 rows were accepted";
  } catch (const print::PrintError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("تعداد ردیف‌های این گزارش (۳۰۰۱) برای ساخت یک PDF زیاد است.\n"
                                          "لطفاً بازه‌ی زمانی یا فیلتر گزارش را محدودتر کنید."));
  }
}

TEST(ReportDocuments, InvoicesTotalsRowOnScreenAndInPrint) {
  reports::InvoiceSummaryRow sale{QDateTime(QDate(2025, 5, 1), QTime(10, 0)), 7, "فروش", "بدهکار", 1100, 50, 100, 300, 800, 800};
  reports::InvoiceSummaryRow back{QDateTime(QDate(2025, 5, 2), QTime(10, 0)), 8, "برگشت از فروش", "بستانکار", 200, 0, 0, 0, 200, -200};
  const ReportTable screen = accountInvoicesTable({sale, back}, TableUse::Screen);
  EXPECT_EQ(screen.headers.size(), 10);
  EXPECT_EQ(screen.rows[1].at(0), "۲");
  // The last cell adds the signed amounts, 800 − 200 = 600 owed, and not the unsigned 800 and 200
  // beside them.
  EXPECT_EQ(screen.totals, (QStringList{"-", "-", "-", "-", "جمع", "-", "۵۰ ریال", "۱۰۰ ریال", "۳۰۰ ریال", "۶۰۰ ریال بدهکار"}));
  const ReportTable print = accountInvoicesTable({sale, back}, TableUse::Print);
  EXPECT_EQ(print.headers.size(), 9);
  // One column fewer than on screen, with the label in the first cell; the sums are the same.
  EXPECT_EQ(print.totals, (QStringList{"جمع", "", "", "", "-", "۵۰ ریال", "۱۰۰ ریال", "۳۰۰ ریال", "۶۰۰ ریال بدهکار"}));
}

}  // namespace
}  // namespace kalvora::documents
