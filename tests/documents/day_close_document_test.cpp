// The printed day close: its text layer on A4 and A5, and one column on a narrow roll page where
// a wide page sets the sections side by side.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "documents/day_close_document.h"
#include "print/page_layout.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"
#include "print/pdf_tools.h"

namespace kalvora::documents {
namespace {

using print::PageFormat;

reports::DayCloseFigures sampleDay() {
  reports::DayCloseFigures f;
  f.day = QDate(2024, 3, 1);
  f.from = f.day.startOfDay();
  f.to = f.day.addDays(1).startOfDay();
  f.sales = {1, 1000, 100, 90, 990, 400};
  f.saleReturns = {1, 500, 0, 0, 500, 0};
  f.receipts = {2, 550, 300, 250, 0};
  f.payments = {1, 120, 0, 0, 120};
  f.incomeCount = 1;
  f.incomes = 700;
  f.expenseCount = 1;
  f.expenses = 150;
  f.cashboxes = {{1, "صندوق الف", 1000, 400, 150, 1250, 0, 150}, {2, "صندوق ب", 0, 950, 0, 950, 700, 0}};
  return f;
}

DayClosePrintout zPrintout() {
  return {"فروشگاه نمونه", 7, QDateTime(QDate(2024, 3, 1), QTime(21, 5)), CountedCash{"صندوق الف", 1250, 1000}};
}

TEST(DayCloseDocument, TheTextLayerCarriesTheFiguresOnA4AndA5) {
  const auto fonts = print::PdfFonts::load();
  for (const PageFormat format : {PageFormat::a4(), PageFormat::a5()}) {
    SCOPED_TRACE(format.width);
    const QByteArray pdf = print::PdfRenderer(fonts).render(dayCloseDocument(sampleDay(), zPrintout(), format));
    const QString text = print::testing::pdfTextCompact(pdf);
    for (const QString& expected :
         {QStringLiteral("فروشگاهنمونه"), QStringLiteral("گزارشZشماره۷"), QStringLiteral("۱۴۰۲/۱۲/۱۱"),
          QStringLiteral("۹۹۰ریال"), QStringLiteral("۱,۶۵۰ریال"), QStringLiteral("۲۷۰ریال"), QStringLiteral("صندوقالف"),
          QStringLiteral("۱,۲۵۰ریال"), QStringLiteral("۲,۲۰۰ریال"), QStringLiteral("۲۵۰ریالکسری")})
      EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " not in " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("گزارشX")));
  }
  DayClosePrintout x = zPrintout();
  x.zNumber.reset();
  x.counted.reset();
  const QString text =
      print::testing::pdfTextCompact(print::PdfRenderer(fonts).render(dayCloseDocument(sampleDay(), x, PageFormat::a4())));
  EXPECT_TRUE(text.contains(QStringLiteral("گزارشX")));
  EXPECT_FALSE(text.contains(QStringLiteral("شمارش")));
}

// The top of the texts "فروش" and "برگشت از فروش" (the first two section titles).
std::pair<QRectF, QRectF> firstTwoTitles(const print::DocumentLayout& layout) {
  std::optional<QRectF> sales, returns;
  for (const print::PlacedText& t : layout.pages.at(0).texts()) {
    if (t.text == QStringLiteral("فروش") && !sales) sales = t.rect;
    if (t.text == QStringLiteral("برگشت از فروش") && !returns) returns = t.rect;
  }
  EXPECT_TRUE(sales && returns);
  return {sales.value_or(QRectF()), returns.value_or(QRectF())};
}

TEST(DayCloseDocument, ANarrowPageGetsOneColumn) {
  const auto fonts = print::PdfFonts::load();
  const auto wide = firstTwoTitles(print::layoutDocument(dayCloseDocument(sampleDay(), zPrintout(), PageFormat::a4()), *fonts));
  EXPECT_NEAR(wide.first.top(), wide.second.top(), 1);
  EXPECT_GT(wide.first.left(), wide.second.right());  // the first section at the right

  const PageFormat roll = PageFormat::roll(80);
  const print::DocumentLayout layout = print::layoutDocument(dayCloseDocument(sampleDay(), zPrintout(), roll), *fonts);
  const auto narrow = firstTwoTitles(layout);
  EXPECT_GT(narrow.second.top(), narrow.first.bottom());
  if (const QString dir = qEnvironmentVariable("KALVORA_SCREENSHOT_DIR"); !dir.isEmpty()) {
    QFile file(QDir(dir).filePath("day_close_roll.pdf"));
    if (file.open(QIODevice::WriteOnly))
      file.write(print::PdfRenderer(fonts).render(dayCloseDocument(sampleDay(), zPrintout(), roll)));
  }
  if (const QString dir = qEnvironmentVariable("KALVORA_SCREENSHOT_DIR"); !dir.isEmpty()) {
    QFile file(QDir(dir).filePath("day_close_roll.pdf"));
    if (file.open(QIODevice::WriteOnly))
      file.write(print::PdfRenderer(fonts).render(dayCloseDocument(sampleDay(), zPrintout(), roll)));
  }
  ASSERT_EQ(layout.pages.size(), 1u);
  for (const print::PlacedText& t : layout.pages.at(0).texts()) {
    EXPECT_GE(t.rect.left(), print::millimetres(4) - 0.5) << t.text.toStdString();
    EXPECT_LE(t.rect.right(), roll.width - print::millimetres(4) + 0.5) << t.text.toStdString();
  }
}

}  // namespace
}  // namespace kalvora::documents
