// The printed money lists: columns in reading order from the right, the totals row, and the
// A4 PDF's text layer with the store, the title, the period and the rows.
#include <gtest/gtest.h>

#include "documents/money_list_documents.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"
#include "print/pdf_tools.h"

namespace kalvora::documents {
namespace {

using print::testing::pdfPageCount;
using print::testing::pdfTextCompact;

state::PaymentEntry receipt(qint64 id, int day, double amount, std::optional<QString> party, std::optional<QString> note) {
  state::PaymentEntry e;
  e.payment.id = id;
  e.payment.date = QDateTime(QDate(2025, 3, day), QTime(10, 0));
  e.payment.amount = amount;
  e.payment.type = QStringLiteral("receive");
  e.payment.note = note;
  e.partyName = party;
  return e;
}

QStringList rowTexts(const print::TableRow& row) {
  QStringList texts;
  for (const print::Widget& cell : row.cells) texts << std::get<print::Text>(cell.node).text;
  return texts;
}

TEST(MoneyListDocumentsTest, ReceiptsListReadsFromTheRightWithTheTotalsLastAndAPdfTextLayer) {
  const std::vector<state::PaymentEntry> entries = {receipt(12, 12, 1500, QStringLiteral("علی"), QStringLiteral("بیعانه")),
                                                    receipt(7, 10, 499.5, std::nullopt, std::nullopt)};
  const core::Period period{QDateTime(QDate(2025, 3, 10), QTime(0, 0)), QDateTime(QDate(2025, 3, 13), QTime(0, 0))};
  const print::Document document =
      PaymentListDocument::build("receive", entries, QStringLiteral("فروشگاه نمونه"), period, print::PageFormat::a4());

  ASSERT_EQ(document.pages.size(), 1u);
  const auto& flow = std::get<print::FlowPages>(document.pages.front());
  const auto& table = std::get<print::Table>(flow.body.back().node);
  ASSERT_EQ(table.rows.size(), 4u);  // header, two documents, totals
  EXPECT_EQ(table.headerRows, 1);
  // Laid out from the left, so the first column of the reading order comes last.
  EXPECT_EQ(rowTexts(table.rows[0]),
            (QStringList{"توضیحات", "مبلغ دریافتی", "طرف حساب", "تاریخ", "شماره سند"}));
  EXPECT_EQ(rowTexts(table.rows[1]), (QStringList{"بیعانه", "۱,۵۰۰ ریال", "علی", "۱۴۰۳/۱۲/۲۲", "۱۲"}));
  EXPECT_EQ(rowTexts(table.rows[2]), (QStringList{"", "۵۰۰ ریال", "-", "۱۴۰۳/۱۲/۲۰", "۷"}));
  EXPECT_EQ(rowTexts(table.rows[3]), (QStringList{"", "۲,۰۰۰ ریال", "", "", "جمع"}));

  const QByteArray pdf = print::PdfRenderer(print::PdfFonts::load()).render(document);
  EXPECT_EQ(pdfPageCount(pdf), 1);
  const QString text = pdfTextCompact(pdf);
  for (const char* expected :
       {"فروشگاهنمونه", "بازهتاریخ", "لیستدریافتی‌ها", "۱۴۰۳/۱۲/۲۰", "۱۴۰۳/۱۲/۲۲", "بیعانه", "علی", "جمع"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

}  // namespace
}  // namespace kalvora::documents
