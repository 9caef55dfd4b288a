// The printed invoice lists: the cells of a row (amount before payment, the tax it contains, what is left), the sums row, and the headers of each kind.
#include <gtest/gtest.h>

#include <QFile>

#include "documents/invoice_list_document.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"
#include "print/pdf_tools.h"

namespace kalvora::documents {
namespace {

InvoiceListRow row(qint64 id, double total, double paid, double discount, double rate, std::optional<QString> party) {
  InvoiceListRow r;
  r.invoice.id = id;
  r.invoice.date = QDateTime(QDate(2024, 3, 20), QTime(12, 0));
  r.invoice.totalAmount = total;
  r.invoice.paidAmount = paid;
  r.invoice.discountAmount = discount;
  r.invoice.taxPercent = rate;
  r.partyName = std::move(party);
  return r;
}

TEST(InvoiceListDocument, CellsAndSums) {
  const std::vector<InvoiceListRow> rows{row(12, 0, 500000, 0, 0, std::nullopt),
                                         row(7, 44500, 10000, 2500, 9, QStringLiteral("علی"))};
  // Paid in full, its party gone, no tax: a zero tax and nothing left owed.
  EXPECT_EQ(InvoiceListDocument::rowCells(rows[0], 1),
            (QStringList{"۱", "۱۲", "۱۴۰۳/۰۱/۰۱", "-", "۵۰۰,۰۰۰ ریال", "۰ ریال", "۰ ریال", "۵۰۰,۰۰۰ ریال", "۰ ریال"}));
  EXPECT_EQ(InvoiceListDocument::rowCells(rows[1], 2),
            (QStringList{"۲", "۷", "۱۴۰۳/۰۱/۰۱", "علی", "۵۴,۵۰۰ ریال", "۲,۵۰۰ ریال", "۴,۵۰۰ ریال", "۱۰,۰۰۰ ریال",
                         "۴۴,۵۰۰ ریال"}));
  EXPECT_EQ(InvoiceListDocument::totalsCells(rows), (QStringList{"جمع", "", "", "", "۵۵۴,۵۰۰ ریال", "۲,۵۰۰ ریال",
                                                                 "۴,۵۰۰ ریال", "۵۱۰,۰۰۰ ریال", "۴۴,۵۰۰ ریال"}));
}

TEST(InvoiceListDocument, HeadersOfEachKind) {
  struct Case {
    const char* type;
    const char* title;
    const char* party;
    const char* amount;
  };
  const Case cases[] = {
      {"sale", "لیست فاکتورهای فروش", "نام خریدار", "مبلغ فاکتور"},
      {"sale_return", "لیست فاکتورهای برگشت از فروش", "نام مشتری", "مبلغ برگشت"},
      {"purchase", "لیست فاکتورهای خرید", "طرف حساب", "مبلغ فاکتور"},
      {"purchase_return", "لیست فاکتورهای برگشت از خرید", "طرف حساب", "مبلغ برگشت"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(InvoiceListDocument::title(c.type), QString::fromUtf8(c.title));
    const QStringList headers = InvoiceListDocument::headers(c.type);
    EXPECT_EQ(headers[3], QString::fromUtf8(c.party));
    EXPECT_EQ(headers[4], QString::fromUtf8(c.amount));
  }
}

// A long list flows onto a second page, headed again, with the sums after the last row.
TEST(InvoiceListDocument, PdfPagesWithTheStoreNameAndTheSumsLast) {
  std::vector<InvoiceListRow> rows;
  for (int i = 0; i < 45; ++i) rows.push_back(row(100 + i, 1033548000, 0, 0, 9, QStringLiteral("مشتری %1").arg(i)));
  const auto fonts = print::PdfFonts::load();
  const auto render = [&](print::PageFormat format) {
    return print::PdfRenderer(fonts).render(
        InvoiceListDocument::build("sale", rows, QStringLiteral(" فروشگاه نمونه "), format));
  };
  // On A5 the amounts are set smaller, never broken over two lines: the rows keep one line.
  EXPECT_EQ(print::testing::pdfPageCount(render(print::PageFormat::a5())), 2);
  const QByteArray pdf = render(print::PageFormat::a4());
  if (qEnvironmentVariableIsSet("KALVORA_KEEP_PDF")) {
    QFile f(qEnvironmentVariable("KALVORA_KEEP_PDF") + QStringLiteral("/invoice-list.pdf"));
    if (f.open(QIODevice::WriteOnly)) f.write(pdf);
  }
  ASSERT_EQ(print::testing::pdfPageCount(pdf), 2);
  const QString first = print::testing::pdfTextCompact(pdf, 1, 1);
  const QString second = print::testing::pdfTextCompact(pdf, 2, 2);
  EXPECT_TRUE(first.contains("فروشگاهنمونه")) << first.toStdString();
  EXPECT_TRUE(second.contains("ماندهفاکتور")) << second.toStdString();  // the header again
  EXPECT_TRUE(second.contains("۴۶,۵۰۹,۶۶۰,۰۰۰ریال")) << second.toStdString();  // 45 × 1,033,548,000
  EXPECT_FALSE(first.contains("۴۶,۵۰۹,۶۶۰,۰۰۰"));
}

}  // namespace
}  // namespace kalvora::documents
