// The printed products and parties lists: their cells, 30 rows a page with positions counting on, the totals row, and the PDF pages.
#include <gtest/gtest.h>

#include <QFile>

#include "documents/party_list_document.h"
#include "documents/product_list_document.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"
#include "print/pdf_tools.h"

namespace kalvora::documents {
namespace {

using data::Party;
using data::Product;
using print::PageFormat;

// The i-th product is predictable, so the tests can work out totals by hand. Odd i get the code
// 100 + i and even i have none; the first has no buying price and no stock, and the others cost
// 1000 with 2 in stock. The selling price of 1500.5 keeps a half in the sums, which brings
// rounding into the expected totals. A changed value here changes the sums written out in the
// tests below.
std::vector<Product> products(int n) {
  std::vector<Product> out;
  for (int i = 0; i < n; ++i) {
    Product p;
    p.name = QStringLiteral("جنس %1").arg(i + 1);
    p.code = i % 2 ? std::optional<QString>(QString::number(100 + i)) : std::nullopt;
    p.buyPrice = i == 0 ? 0 : 1000;
    p.sellPrice = 1500.5;
    p.stockQty = i == 0 ? 0 : 2;
    out.push_back(p);
  }
  return out;
}

// The texts of a document's table rows, page set by page set, in reading order.
std::vector<std::vector<QStringList>> tableTexts(const print::Document& document) {
  // Copies the strings out, so a caller may pass a temporary document. The table must be the first
  // widget of each set's body, and each cell a plain text; std::get throws std::bad_variant_access
  // on another kind.
  std::vector<std::vector<QStringList>> sets;
  for (const print::PageSet& set : document.pages) {
    const auto& flow = std::get<print::FlowPages>(set);
    const auto& table = std::get<print::Table>(flow.body.front().node);
    std::vector<QStringList> rows;
    for (const print::TableRow& row : table.rows) {
      QStringList cells;
      // Cells are stored from the left of the page, the last column first. Prepending turns them
      // around, so index 0 is the position column at the right.
      for (const print::Widget& cell : row.cells) cells.prepend(std::get<print::Text>(cell.node).text);
      rows.push_back(cells);
    }
    sets.push_back(rows);
  }
  return sets;
}

TEST(ProductListDocument, CellsFollowThePriceRule) {
  Product p;
  p.name = "پنیر";
  p.code = QStringLiteral("A12");
  p.unit = "کیلوگرم";
  p.buyPrice = 0;
  p.sellPrice = 250000;
  p.stockQty = 2.5;
  // The position comes from the caller, not from the product. Digits inside the code turn Persian
  // while its letter stays, and a buying price of 0 becomes a dash. The quantity 2.5 is shown
  // rounded as 3, but the total uses the unrounded value: 2.5 × 250,000 = 625,000.
  EXPECT_EQ(ProductListDocument::rowCells(p, 31),
            (QStringList{"۳۱", "A۱۲", "پنیر", "کیلوگرم", "-", "۲۵۰,۰۰۰ ریال", "۳", "۶۲۵,۰۰۰ ریال"}));
  // An optional that holds a null string, unlike the nullopt that products() gives: both have to
  // end as a dash.
  p.code = QString();
  p.sellPrice = 0;
  const QStringList cells = ProductListDocument::rowCells(p, 1);
  EXPECT_EQ(cells[1], "-");
  EXPECT_EQ(cells[7], "۰ ریال");  // a zero total is written, not dashed
}

TEST(ProductListDocument, ThirtyRowsAPageAndTheTotalsAfterTheLast) {
  // 31 is the smallest count that spills over a page of 30. The size checks are ASSERTs because
  // the lines after them index into the sets.
  const auto sets = tableTexts(ProductListDocument::build(products(31), PageFormat::a4()));
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].size(), 31u);  // header + 30
  ASSERT_EQ(sets[1].size(), 3u);   // header, row 31, totals
  EXPECT_EQ(sets[1][0], ProductListDocument::headers());
  EXPECT_EQ(sets[1][1][0], "۳۱");
  // Sums of the 31 products: buying 30 × 1000 = 30,000; selling 31 × 1500.5 = 46,515.5, rounded to
  // 46,516; stock 30 × 2 = 60; value 30 × 2 × 1500.5 = 90,030. The first product adds only its
  // selling price.
  EXPECT_EQ(sets[1][2], (QStringList{"", "", "جمع کل", "", "۳۰,۰۰۰ ریال", "۴۶,۵۱۶ ریال", "۶۰", "۹۰,۰۳۰ ریال"}));
}

TEST(ProductListDocument, PdfPagesOnA4AndA5) {
  const auto fonts = print::PdfFonts::load();
  for (const PageFormat format : {PageFormat::a4(), PageFormat::a5()}) {
    const QByteArray pdf = print::PdfRenderer(fonts).render(ProductListDocument::build(products(31), format));
    // Set the variable to an existing directory to keep the PDFs for a look. The width is in
    // points, so the names end in 595 for A4 and 419 for A5. A file that can't be opened is
    // skipped without failing the test.
    if (qEnvironmentVariableIsSet("KALVORA_KEEP_PDF")) {
      QFile f(qEnvironmentVariable("KALVORA_KEEP_PDF") + QStringLiteral("/products-%1.pdf").arg(int(format.width)));
      if (f.open(QIODevice::WriteOnly)) f.write(pdf);
    }
    ASSERT_EQ(print::testing::pdfPageCount(pdf), 2);
    EXPECT_NEAR(print::testing::pdfPageSizes(pdf).front().width(), format.width, 0.5);
    EXPECT_TRUE(print::testing::pdfFonts(pdf).contains("Vazirmatn"));
    // The second page alone has to carry the title, the totals and product 31. Compact text has no
    // spaces, so the expected words are joined; the 31 stays in Latin digits because a name is
    // printed as stored.
    const QString page2 = print::testing::pdfTextCompact(pdf, 2, 2);
    EXPECT_TRUE(page2.contains("لیست")) << page2.toStdString();
    EXPECT_TRUE(page2.contains("جمعکل"));
    EXPECT_TRUE(page2.contains("جنس31")) << page2.toStdString();
  }
}

TEST(PartyListDocument, CellsAndTotals) {
  // Between them the two parties cover a known type and an unknown one, a code left unset, a
  // mobile holding a null string, and an opening balance on each side.
  std::vector<Party> parties(2);
  parties[0].name = "علی";
  parties[0].type = "both";
  parties[0].mobile = QStringLiteral("0912");
  parties[0].openingDebit = 1500;
  parties[1].name = "رضا";
  parties[1].type = "other";
  parties[1].code = QStringLiteral("7");
  parties[1].mobile = QString();
  parties[1].openingCredit = 20.5;
  const auto sets = tableTexts(PartyListDocument::build(parties, PageFormat::a5()));
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0][1], (QStringList{"۱", "-", "علی", QStringLiteral("مشتری / تأمین\u200cکننده"), "۰۹۱۲", "۱,۵۰۰ ریال", "-"}));
  // An unknown type is printed as it is stored. The credit of 20.5 rounds up to 21, and the side
  // without a balance gets a dash.
  EXPECT_EQ(sets[0][2], (QStringList{"۲", "۷", "رضا", "other", "-", "-", "۲۱ ریال"}));
  EXPECT_EQ(sets[0][3], (QStringList{"", "", "جمع کل", "", "", "۱,۵۰۰ ریال", "۲۱ ریال"}));

  const QByteArray pdf = print::PdfRenderer(print::PdfFonts::load()).render(PartyListDocument::build(parties, PageFormat::a4()));
  EXPECT_EQ(print::testing::pdfPageCount(pdf), 1);
  EXPECT_TRUE(print::testing::pdfTextCompact(pdf).contains("طرفحساب"));
}

// On A5 the amount columns are narrow: a 10-digit amount is set smaller, never cut with a
// hyphen that reads as a minus; a mobile written in groups keeps them in order.
TEST(ListDocuments, LongAmountsStayWholeAndMobilesReadLeftToRight) {
  std::vector<Party> parties(1);
  parties[0].name = "علی";
  parties[0].type = "customer";
  parties[0].code = QStringLiteral("12 34");
  parties[0].mobile = QStringLiteral("0912 000 1111");
  parties[0].openingDebit = 1033548000;
  // Kept in a named variable because the table and cells below are references into it.
  const print::Document document = PartyListDocument::build(parties, PageFormat::a5());
  const auto& table = std::get<print::Table>(std::get<print::FlowPages>(document.pages.front()).body.front().node);
  const auto& cells = table.rows.at(1).cells;  // laid out from the left: the last column first
  // Seven columns stored from the left put reading column n at index 6 - n: the mobile (4) at 2,
  // the code (1) at 5, the name (2) at 4. The name has no direction of its own.
  EXPECT_EQ(std::get<print::Text>(cells[2].node).direction, print::Direction::LeftToRight);  // mobile
  EXPECT_EQ(std::get<print::Text>(cells[5].node).direction, print::Direction::LeftToRight);  // code
  EXPECT_EQ(std::get<print::Text>(cells[4].node).direction, std::nullopt);                    // name

  const auto fonts = print::PdfFonts::load();
  // The raw text is searched here, not the compact one, since the spaces between the mobile's
  // groups are part of what is checked.
  const QString partiesText = print::testing::runTool(QStringLiteral("pdftotext"), {}, print::PdfRenderer(fonts).render(document));
  EXPECT_TRUE(partiesText.contains(QStringLiteral("۰۹۱۲ ۰۰۰ ۱۱۱۱"))) << partiesText.toStdString();

  // With 2 in stock the second product's value is 2 × 1,043,300,000 = 2,086,600,000. The selling
  // total adds the first product's 1500.5 and rounds 1,043,301,500.5 up to 1,043,301,501.
  std::vector<Product> catalogue = products(2);
  catalogue[1].buyPrice = 1033548000;
  catalogue[1].sellPrice = 1043300000;
  const QString text = print::testing::runTool(
      QStringLiteral("pdftotext"), {}, print::PdfRenderer(fonts).render(ProductListDocument::build(catalogue, PageFormat::a5())));
  for (const QString amount : {QStringLiteral("۱,۰۳۳,۵۴۸,۰۰۰"), QStringLiteral("۲,۰۸۶,۶۰۰,۰۰۰"),
                               QStringLiteral("۱,۰۴۳,۳۰۱,۵۰۱")}) {
    EXPECT_TRUE(print::testing::compact(text).contains(amount)) << amount.toStdString() << "\n" << text.toStdString();
  }
  // Looks for U+2010 and the soft hyphen U+00AD. The dash in empty cells is an ordinary "-" and
  // doesn't trip this.
  EXPECT_FALSE(text.contains(QChar(0x2010)) || text.contains(QChar(0x00AD))) << text.toStdString();
}

// Twelve-digit amounts and long names on both page sizes: every amount is read back whole.
TEST(ListDocuments, TwelveDigitAmountsAndLongNamesOnA4AndA5) {
  std::vector<Product> catalogue = products(3);
  catalogue[0].name = QStringLiteral("شیر پاستوریزه کم‌چرب بطری یک و نیم لیتری با درب پیچی و برچسب حرارتی ویژه");
  catalogue[0].buyPrice = 123456789012;
  catalogue[0].sellPrice = 987654321098;
  // products() gives the first item no stock; with 1 its row total is the selling price again, so
  // the value column has to fit twelve digits too.
  catalogue[0].stockQty = 1;
  const auto fonts = print::PdfFonts::load();
  for (const PageFormat format : {PageFormat::a4(), PageFormat::a5()}) {
    SCOPED_TRACE(format.width);
    const QByteArray pdf = print::PdfRenderer(fonts).render(ProductListDocument::build(catalogue, format));
    // The "-long-" in the name keeps these files from overwriting those of the 31-product test in
    // the same directory.
    if (qEnvironmentVariableIsSet("KALVORA_KEEP_PDF")) {
      QFile f(qEnvironmentVariable("KALVORA_KEEP_PDF") + QStringLiteral("/products-long-%1.pdf").arg(int(format.width)));
      if (f.open(QIODevice::WriteOnly)) f.write(pdf);
    }
    const QString text = print::testing::compact(print::testing::runTool(QStringLiteral("pdftotext"), {}, pdf));
    for (const QString amount : {QStringLiteral("۱۲۳,۴۵۶,۷۸۹,۰۱۲"), QStringLiteral("۹۸۷,۶۵۴,۳۲۱,۰۹۸")})
      EXPECT_TRUE(text.contains(amount)) << amount.toStdString() << "\n" << text.toStdString();
  }
}

}  // namespace
}  // namespace kalvora::documents
