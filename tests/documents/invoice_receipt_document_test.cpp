// The 80 mm receipt: its page on the roll, its text layer in Persian digits, long names wrapped, its quantities and file name.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QBuffer>
#include <QRegularExpression>

#include "documents/invoice_receipt_document.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"
#include "print/pdf_tools.h"

namespace kalvora::documents {
namespace {

using print::testing::compact;
using print::testing::pdfPageSizes;
using print::testing::runTool;

// Converts the 80 mm roll to PDF points, 72 to the inch of 25.4 mm, the unit in which the page
// widths are compared below.
constexpr double kRollPoints = 80 / 25.4 * 72;  // 226.77

// The address mixes a Persian ۷ with a Latin 12, and the phone number is all Latin digits. The
// text layer test relies on this: a store field printed without conversion would leave a Latin
// digit in the PDF.
data::StoreInfo store() {
  data::StoreInfo s;
  s.storeName = QStringLiteral("فروشگاه نمونه");
  s.address = QStringLiteral("میدان ۷ تیر، کوچه 12");
  s.mobile = QStringLiteral("0935 111 2222");
  return s;
}

// A sale whose figures can be worked out by hand. Names repeat after three items, quantities run
// 1, 2, 3, 4 and start over, and the price rises by 1,000 an item, so two lines give 1 × 25,000 +
// 2 × 26,000 = 77,000.
InvoicePrintout receipt(int lines) {
  InvoicePrintout inv;
  inv.type = QStringLiteral("sale");
  inv.title = InvoiceDocument::defaultTitle(inv.type);
  inv.number = QStringLiteral("۴۲");
  inv.date = QDateTime(QDate(2024, 3, 20), QTime(14, 35));  // 1403/01/01
  data::Party p;
  p.name = QStringLiteral("علی رضایی");
  inv.party = p;
  inv.previousBalance = 1000000;
  static const QStringList names{QStringLiteral("پنیر لیقوان"), QStringLiteral("شیر پرچرب"), QStringLiteral("نان بربری")};
  for (int i = 0; i < lines; ++i) {
    inv.lines.push_back({names[i % names.size()], QStringLiteral("عدد"), double(i % 4 + 1), 25000.0 + i * 1000});
    // The gross is a stored sum, not derived from the lines later. A test that changes a line's
    // quantity or price afterwards has to set the gross again, or the totals no longer match the
    // items.
    inv.gross += inv.lines.back().qty * inv.lines.back().unitPrice;
  }
  inv.discount = 5000;
  inv.taxPercent = 9;
  inv.paid = 20000;
  return inv;
}

// The tests share one renderer, so the fonts are loaded once for the suite. It exists only between
// SetUpTestSuite and TearDownTestSuite, so a test that lays out or renders through it must use
// TEST_F with this fixture.
class InvoiceReceiptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { renderer_ = new print::PdfRenderer(print::PdfFonts::load()); }
  static void TearDownTestSuite() { delete renderer_; }

  // The PDF, also written to KALVORA_KEEP_PDF as `keepAs` when that folder is set.
  static QByteArray keep(const QByteArray& bytes, const QString& keepAs) {
    // Keeping a copy is a side effect for looking at the result by eye. A file that cannot be
    // opened is passed over, and the bytes go back to the caller unchanged either way.
    if (qEnvironmentVariableIsSet("KALVORA_KEEP_PDF")) {
      QFile f(qEnvironmentVariable("KALVORA_KEEP_PDF") + QLatin1Char('/') + keepAs);
      if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    return bytes;
  }
  // The empty last argument means no logo. The logo test calls build itself for that reason.
  static QByteArray pdf(const InvoicePrintout& inv, const QString& keepAs) {
    return keep(renderer_->render(InvoiceReceiptDocument::build(inv, store(), {})), keepAs);
  }

  static print::PdfRenderer* renderer_;
};

print::PdfRenderer* InvoiceReceiptTest::renderer_ = nullptr;

// One page the roll's width, as long as the items: each item adds its two lines.
TEST_F(InvoiceReceiptTest, PageIsTheRollsWidthAndGrowsWithTheItems) {
  // Both receipts have the same header, party and totals, so the difference in height comes from
  // the 38 extra items alone, and dividing by 38 gives the height of one item.
  const auto shortSizes = pdfPageSizes(pdf(receipt(2), QStringLiteral("receipt-short.pdf")));
  const auto longSizes = pdfPageSizes(pdf(receipt(40), QStringLiteral("receipt-long.pdf")));
  ASSERT_EQ(shortSizes.size(), 1u);
  ASSERT_EQ(longSizes.size(), 1u);
  EXPECT_NEAR(shortSizes[0].width(), kRollPoints, 1);
  EXPECT_NEAR(longSizes[0].width(), kRollPoints, 1);
  // Two lines of about 9 points and the gap between items: well over 20 points an item.
  const double perItem = (longSizes[0].height() - shortSizes[0].height()) / 38;
  EXPECT_GT(perItem, 20);
  EXPECT_LT(perItem, 40);
  // The upper bound shows that a short receipt really ends after its totals instead of taking a
  // fixed long page.
  EXPECT_LT(shortSizes[0].height(), 400);
}

TEST_F(InvoiceReceiptTest, TextLayerHoldsNumberDateItemsAndTotalsInPersianDigits) {
  InvoicePrintout inv = receipt(2);
  inv.lines[0].qty = 2.5;
  // The quantity changed after receipt() had summed the lines, so the gross is set anew: 62,500 +
  // 52,000. The balance expected below is the earlier 1,000,000 plus the net of 99,355, which
  // makes 1,099,355 owed.
  inv.gross = 2.5 * 25000 + 2 * 26000;  // 114,500; base 109,500; tax 9,855; net 99,355
  const QByteArray bytes = pdf(inv, QStringLiteral("receipt-text.pdf"));
  const QString raw = runTool(QStringLiteral("pdftotext"), {}, bytes);
  const QString text = compact(raw);
  // The expected strings are written without spaces because they are looked up in the compacted
  // text. The raw text goes into the failure message, where it is easier to read.
  for (const QString& t : {
           QStringLiteral("فروشگاهنمونه"), QStringLiteral("فاکتورفروش"), QStringLiteral("شماره"), QStringLiteral("۴۲"),
           QStringLiteral("۱۴۰۳/۰۱/۰۱"), QStringLiteral("۱۴:۳۵"), QStringLiteral("علیرضایی"),
           QStringLiteral("پنیرلیقوان"), QStringLiteral("۲.۵عدد"), QStringLiteral("۲۵,۰۰۰"), QStringLiteral("۶۲,۵۰۰"),
           QStringLiteral("شیرپرچرب"), QStringLiteral("۲۶,۰۰۰"), QStringLiteral("۵۲,۰۰۰"),
           QStringLiteral("۱۱۴,۵۰۰ریال"), QStringLiteral("۵,۰۰۰ریال"), QStringLiteral("مالیات"), QStringLiteral("۹.۰"), QStringLiteral("۹,۸۵۵ریال"),
           QStringLiteral("جمعنهاییفاکتور"), QStringLiteral("۹۹,۳۵۵ریال"), QStringLiteral("۲۰,۰۰۰ریال"),
           QStringLiteral("۱,۰۹۹,۳۵۵ریالبدهکار"), QStringLiteral("میدان۷تیر،کوچه۱۲"),
       }) {
    EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << raw.toStdString();
  }
  // Looked up in the raw text, since the spaces that group the phone number are part of what is
  // checked.
  EXPECT_TRUE(raw.contains(QStringLiteral("۰۹۳۵ ۱۱۱ ۲۲۲۲"))) << raw.toStdString();
  // Every number in Persian digits, the store's address included.
  EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[0-9]")))) << raw.toStdString();
}

// A name wider than the roll wraps onto more lines at its own size; every word is printed and
// nothing passes the printable edge.
TEST_F(InvoiceReceiptTest, LongNameWrapsRatherThanBeingCut) {
  InvoicePrintout inv = receipt(1);
  const QString name = QStringLiteral("روغن مایع آفتابگردان خانواده بطری بزرگ همراه با درب محافظ و دسته حمل آسان");
  inv.lines[0].name = name;
  // The layout is examined before any PDF is made, because it gives the rectangle and font size of
  // each text, which the extracted text does not.
  const print::Document doc = InvoiceReceiptDocument::build(inv, store(), {});
  const print::DocumentLayout layout = renderer_->layout(doc);
  ASSERT_EQ(layout.pages.size(), 1u);
  const print::PageLayout& page = layout.pages[0];
  const double edge = print::millimetres(4);
  bool found = false;
  for (const print::PlacedText& t : page.texts()) {
    // The 0.01 point of slack absorbs floating-point rounding at the 4 mm margins. The bottom
    // check makes sure that the page grew along with the wrapped lines.
    EXPECT_GE(t.rect.left(), edge - 0.01) << t.text.toStdString();
    EXPECT_LE(t.rect.right(), page.format.width - edge + 0.01) << t.text.toStdString();
    EXPECT_LE(t.rect.bottom(), page.format.height) << t.text.toStdString();
    // The wrapped name stays one placed text holding the whole string. A shortened name would
    // never match, so `found` would stay false and fail the test.
    if (t.text != name) continue;
    found = true;
    EXPECT_DOUBLE_EQ(t.size, 9.5);
    EXPECT_GT(t.rect.height(), 2.5 * 9.5);  // three lines or more
  }
  EXPECT_TRUE(found);
  // Renders the very layout measured above, so the PDF and the rectangles describe the same
  // result.
  const QString text =
      compact(runTool(QStringLiteral("pdftotext"), {}, keep(renderer_->render(layout), QStringLiteral("receipt-wrap.pdf"))));
  // Words are looked up one at a time so that the check does not depend on where the lines break.
  for (const QString& word : name.split(QLatin1Char(' '))) EXPECT_TRUE(text.contains(word)) << word.toStdString();
}

TEST(InvoiceReceiptDocument, QuantitiesNamesAndKinds) {
  // A whole quantity prints without decimals, 125000.4 is rounded to 125,000, and a unit of blanks
  // drops out without leaving a double space before the ×.
  const struct {
    double qty;
    const char* unit;
    double price;
    const char* expected;
  } cases[] = {
      {3, "عدد", 40000, "۳ عدد × ۴۰,۰۰۰"},
      {2.5, "کیلوگرم", 125000.4, "۲.۵ کیلوگرم × ۱۲۵,۰۰۰"},
      {0.125, "  ", 1000, "۰.۱۲۵ × ۱,۰۰۰"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InvoiceReceiptDocument::quantityText({QStringLiteral("x"), QString::fromUtf8(c.unit), c.qty, c.price}),
              QString::fromUtf8(c.expected));
  }
  // The Persian number turns into Latin digits in the file name, and an empty number gets a
  // placeholder. Only the return carries its type as a prefix here.
  EXPECT_EQ(InvoiceReceiptDocument::shareName("sale", "۱۲"), "invoice_12_80mm.pdf");
  EXPECT_EQ(InvoiceReceiptDocument::shareName("sale_return", ""), "sale_return_invoice_no_number_80mm.pdf");
  EXPECT_TRUE(InvoiceReceiptDocument::offeredFor("sale"));
  EXPECT_TRUE(InvoiceReceiptDocument::offeredFor("sale_return"));
  EXPECT_FALSE(InvoiceReceiptDocument::offeredFor("purchase"));
  EXPECT_FALSE(InvoiceReceiptDocument::offeredFor("purchase_return"));
}

// A sale return takes its net off what the customer owes; a picked day prints no time.
TEST_F(InvoiceReceiptTest, SaleReturnWithoutTimeAndWithLogo) {
  InvoicePrintout inv = receipt(1);  // gross 25,000; base 20,000; tax 1,800; net 1,800
  inv.type = QStringLiteral("sale_return");
  inv.title = InvoiceDocument::defaultTitle(inv.type);
  // Midnight stands for a day without a time, so the receipt must leave out ۰۰:۰۰, which is
  // checked below.
  inv.date = QDateTime(QDate(2024, 3, 20), QTime(0, 0));
  QImage image(200, 80, QImage::Format_RGB32);
  image.fill(Qt::darkBlue);
  QByteArray logo;
  // The logo is handed over as encoded image bytes, so the picture is written as a PNG into memory
  // first.
  QBuffer buffer(&logo);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  const print::DocumentLayout layout = renderer_->layout(InvoiceReceiptDocument::build(inv, store(), logo));
  const QString text =
      compact(runTool(QStringLiteral("pdftotext"), {}, keep(renderer_->render(layout), QStringLiteral("receipt-return.pdf"))));
  EXPECT_TRUE(text.contains(QStringLiteral("برگشتازفروش")));
  EXPECT_TRUE(text.contains(QStringLiteral("مشتری:علیرضایی")));
  // The earlier balance of 1,000,000 less the net of 1,800 leaves 998,200. A sale with the same
  // figures would have added it.
  EXPECT_TRUE(text.contains(QStringLiteral("۹۹۸,۲۰۰ریالبدهکار"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("۰۰:۰۰")));
  int images = 0;
  for (const print::Shape& shape : layout.pages[0].shapes) {
    if (const auto* i = std::get_if<print::ImageShape>(&shape)) {
      ++images;
      // The logo may take at most 110 points of the width, with a little slack for rounding, and
      // has to sit in the middle of the roll.
      EXPECT_LE(i->rect.width(), 110.01);
      EXPECT_NEAR(i->rect.center().x(), layout.pages[0].format.width / 2, 0.5);
    }
  }
  // The checks in the loop pass when there is no image at all, so the count is what proves that
  // the logo was placed once.
  EXPECT_EQ(images, 1);
}

}  // namespace
}  // namespace kalvora::documents
