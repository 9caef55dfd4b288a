// Product labels: the symbology a code gets, the grid's order and pages, and the bars read back by a scanner's decoder from the rasterised PDF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

#include "core/barcode.h"
#include "documents/barcode_symbol.h"
#include "documents/label_document.h"
#include "documents/pdf_output.h"
#include "print/pdf_tools.h"

namespace kalvora::documents {
namespace {

using Kind = LabelLayout::Kind;

// An empty `code` leaves the product's code unset instead of storing an empty string, which is how
// the tests ask for a product without a barcode. The default price is the 125,000 that the label
// printer test looks for.
data::Product product(const QString& name, const QString& code, double price = 125000) {
  data::Product p;
  p.name = name;
  if (!code.isEmpty()) p.code = code;
  p.sellPrice = price;
  return p;
}

// Every page of `pdf` rasterised at `dpi` and read by zbarimg: the codes found, one per symbol.
// Saves the first page's picture into KALVORA_SCREENSHOT_DIR as `name`.png when that is set.
QStringList scannedCodes(const QByteArray& pdf, int dpi, const QString& name) {
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("labels.pdf")));
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(pdf);
  // Closed before the tool starts, so that the whole PDF is on disk when pdftoppm opens it.
  file.close();
  QProcess raster;
  raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                            QStringLiteral("-png"), file.fileName(), dir.filePath(QStringLiteral("page"))});
  // False when the tool could not start or ran past two minutes. The failure is recorded here,
  // with the tool's own message, since the empty list returned would not tell the caller why.
  if (!raster.waitForFinished(120000) || raster.exitCode() != 0) {
    ADD_FAILURE() << "pdftoppm failed: " << raster.readAllStandardError().toStdString();
    return {};
  }
  QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
  // entryList gives bare file names, so the folder is put back in front for zbarimg and for the
  // copy.
  for (QString& page : pages) page = dir.filePath(page);
  const QString shots = qEnvironmentVariable("KALVORA_SCREENSHOT_DIR");
  if (!shots.isEmpty() && !pages.isEmpty()) {
    QDir().mkpath(shots);
    // QFile::copy does not overwrite, so a picture from an earlier run has to go first.
    QFile::remove(QDir(shots).filePath(name + QStringLiteral(".png")));
    QFile::copy(pages.front(), QDir(shots).filePath(name + QStringLiteral(".png")));
  }
  QProcess scan;
  // With --raw zbarimg prints the bare code without the name of its symbology, and -q silences its
  // summary, which leaves one code a line.
  scan.start(QStringLiteral("zbarimg"), QStringList{QStringLiteral("--raw"), QStringLiteral("-q")} + pages);
  scan.waitForFinished(120000);
  QStringList codes = QString::fromUtf8(scan.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Sorted because the order in which symbols are found on a page is not the order of the
  // products. The caller sorts its expected codes the same way.
  codes.sort();
  return codes;
}

TEST(BarcodeKind, FollowsTheCodeAndItsCheckDigit) {
  // The last digit decides between EAN and Code 128. For 4006381333931 the first twelve digits,
  // weighted 1 and 3 in turn, sum to 89, so the check digit is 1; ending in 2 the same code is
  // only plain text for Code 128. Blanks around a code are ignored, and a code of blanks counts as
  // none.
  const struct {
    QString code;
    std::optional<BarcodeKind> kind;
  } cases[] = {
      {QStringLiteral("4006381333931"), BarcodeKind::Ean13},
      {QStringLiteral("۴۰۰۶۳۸۱۳۳۳۹۳۱"), BarcodeKind::Ean13},  // typed in Persian digits
      {QStringLiteral(" 96385074 "), BarcodeKind::Ean8},
      {QStringLiteral("4006381333932"), BarcodeKind::Code128},  // wrong check digit
      {QStringLiteral("96385075"), BarcodeKind::Code128},
      {QStringLiteral("123456789012"), BarcodeKind::Code128},  // twelve digits: no EAN
      {QStringLiteral("AB-12/x"), BarcodeKind::Code128},
      {QString(), std::nullopt},
      {QStringLiteral("   "), std::nullopt},
      {QStringLiteral("شیر۱"), std::nullopt},  // a scanner cannot type it back
  };
  for (const auto& c : cases) EXPECT_EQ(barcodeKindOf(c.code), c.kind) << c.code.toStdString();
}

TEST(LabelDocument, SheetsFillFromTheTopRightAndTurnWhenFull) {
  std::vector<data::Product> products;
  for (int i = 0; i < 5; ++i) products.push_back(product(QStringLiteral("کالای %1").arg(i + 1), QString()));
  // Copies of a product stay together: indices 0 to 4 are the first product and 5 starts the
  // second. With 24 places on the 3 by 8 sheet, the 25th label has to open a second page.
  const auto labels = LabelDocument::entries(products, 5);  // 25 labels
  ASSERT_EQ(labels.size(), 25u);
  EXPECT_EQ(labels[4].name, QStringLiteral("کالای 1"));
  EXPECT_EQ(labels[5].name, QStringLiteral("کالای 2"));

  const LabelLayout layout{Kind::A4Grid3x8, 5, 10};
  const auto laid = pdfRenderer().layout(LabelDocument::build(labels, layout));
  ASSERT_EQ(laid.pages.size(), 2u);
  std::vector<QRectF> names;
  // The page also holds the prices, so the names are picked out by their common first word. They
  // are expected in label order, which the index checks below depend on.
  for (const auto& text : laid.pages[0].texts()) {
    if (text.text.startsWith(QStringLiteral("کالای"))) names.push_back(text.rect);
  }
  ASSERT_EQ(names.size(), 24u);
  // Right to left along a row, then the next row down; the margins are kept.
  EXPECT_GT(names[0].left(), names[1].left());
  EXPECT_GT(names[1].left(), names[2].left());
  EXPECT_GT(names[3].top(), names[2].bottom());
  // The fourth label starts the second row, so its name must be centred under the first one.
  EXPECT_NEAR(names[3].center().x(), names[0].center().x(), 0.5);
  // The first name lies wholly in the right third of the sheet and the third name wholly in the
  // left third, so the three columns do span the page.
  EXPECT_GT(names[0].left(), print::PageFormat::a4().width * 2 / 3);
  EXPECT_LT(names[2].right(), print::PageFormat::a4().width / 3);
  EXPECT_GT(names[0].top(), print::millimetres(10));
  // Index 23 is the last label of the sheet, in the bottom row, and its name has to stay clear of
  // the lowest 10 mm.
  EXPECT_LT(names[23].bottom(), print::PageFormat::a4().height - print::millimetres(10));
  EXPECT_EQ(print::testing::pdfPageCount(renderPdf(LabelDocument::build(labels, layout))), 2);
}

TEST(LabelDocument, CountsLabelsAndPagesAndRefusesAnEndlessPrintout) {
  // Pages are the labels divided by the places on a sheet, rounded up: 25 on 24 places take 2
  // pages, 40 on 40 take 1, and a label printer takes a page for each label. Exactly 10,000 labels
  // still pass, while 5,001 × 2 = 10,002 are refused, and the summary then carries the refusal's
  // wording.
  const struct {
    std::size_t products;
    int copies;
    Kind kind;
    QString summary;
  } cases[] = {
      {3, 2, Kind::A4Grid3x8, QStringLiteral("۶ برچسب در ۱ صفحه")},
      {5, 5, Kind::A4Grid3x8, QStringLiteral("۲۵ برچسب در ۲ صفحه")},
      {10, 4, Kind::A4Grid4x10, QStringLiteral("۴۰ برچسب در ۱ صفحه")},
      {2, 3, Kind::Label50x25, QStringLiteral("۶ برچسب در ۶ صفحه")},
      {10000, 1, Kind::A4Grid4x10, QStringLiteral("۱۰۰۰۰ برچسب در ۲۵۰ صفحه")},
      {5001, 2, Kind::A4Grid3x8,
       QStringLiteral("در یک بار بیش از ۱۰,۰۰۰ برچسب چاپ نمی‌شود؛ کالاهای کمتری انتخاب کنید یا تعداد را کم کنید.")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LabelDocument::summary(c.products, c.copies, LabelLayout{c.kind}).toStdString(), c.summary.toStdString());
    // Refusal depends on the number of labels alone, so the layout is not passed. The product is
    // computed as std::size_t, the type of the product count.
    EXPECT_EQ(LabelDocument::refusal(c.products, c.copies).has_value(), c.products * std::size_t(c.copies) > 10000);
  }
  // The labels themselves stop at the limit asked for (a preview's first page).
  const std::vector<data::Product> two = {product(QStringLiteral("الف"), QString()), product(QStringLiteral("ب"), QString())};
  // Without the limit there would be 40 labels. Cut at 24 they are 20 of the first product and 4
  // of the second, so the list is cut at its end and not thinned out per product.
  EXPECT_EQ(LabelDocument::entries(two, 20, 24).size(), 24u);
  EXPECT_EQ(LabelDocument::entries(two, 20, 24).back().name, QStringLiteral("ب"));
}

TEST(LabelDocument, ALabelPrinterGetsOneLabelAPageOfItsSize) {
  const auto labels = LabelDocument::entries({product(QStringLiteral("شیر"), QStringLiteral("96385074"))}, 3);
  // The std::tuple in the first element settles the type for the second, so the sizes there must
  // be convertible to double. Both are in millimetres and are turned into points for the
  // comparison.
  for (const auto& [kind, width, height] : {std::tuple{Kind::Label40x30, 40.0, 30.0}, {Kind::Label50x25, 50.0, 25.0}}) {
    const QByteArray pdf = renderPdf(LabelDocument::build(labels, LabelLayout{kind}));
    const auto sizes = print::testing::pdfPageSizes(pdf);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_NEAR(sizes[0].width(), print::millimetres(width), 0.5);
    EXPECT_NEAR(sizes[0].height(), print::millimetres(height), 0.5);
    // The name and the price are the text layer, Persian and joined.
    EXPECT_TRUE(print::testing::pdfTextCompact(pdf, 1, 1).contains(QStringLiteral("شیر")));
    EXPECT_TRUE(print::testing::pdfTextCompact(pdf, 1, 1).contains(QStringLiteral("۱۲۵,۰۰۰ریال")));
  }
}

TEST(LabelDocument, ACodeWithoutBarsLeavesOnlyTheNameAndPrice) {
  // Two ways to have no bars: no code at all, and a code in Persian letters that no symbology here
  // takes. Each product still gets its label, hence two pages.
  const auto laid = pdfRenderer().layout(LabelDocument::build(
      LabelDocument::entries({product(QStringLiteral("نان"), QString()), product(QStringLiteral("پنیر"), QStringLiteral("پنیر"))}, 1),
      LabelLayout{Kind::Label40x30}));
  ASSERT_EQ(laid.pages.size(), 2u);
  for (const auto& page : laid.pages) {
    // Bars are drawn as rectangles filled with black, so counting those shapes tells whether a
    // barcode was placed. get_if gives null for the other kinds of shape, which are passed over.
    const auto bars = std::count_if(page.shapes.begin(), page.shapes.end(), [](const print::Shape& s) {
      const auto* rect = std::get_if<print::RectShape>(&s);
      return rect && rect->fill == print::Color::black();
    });
    EXPECT_EQ(bars, 0);
  }
  // The product with a valid EAN-8 code is left out of the result, so two of the three remain for
  // the caller to report.
  EXPECT_EQ(LabelDocument::withoutBars({product(QStringLiteral("نان"), QString()), product(QStringLiteral("شیر"), QStringLiteral("96385074")),
                                        product(QStringLiteral("پنیر"), QStringLiteral("پنیر"))})
                .size(),
            2u);
}

// The codes of every symbology, on every layout, rasterised as a printer would and decoded.
TEST(LabelDocument, TheBarsScanBackToTheCodes) {
  // Only the decoder is optional. A pdftoppm that does not run makes the test fail inside
  // scannedCodes.
  if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) {
    GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  }
  const std::vector<data::Product> products = {
      product(QStringLiteral("شیر کم‌چرب یک لیتری"), QStringLiteral("6260100300019")),  // EAN-13
      product(QStringLiteral("ماست"), QStringLiteral("96385074")),                       // EAN-8
      product(QStringLiteral("دفتر ۱۰۰ برگ"), QStringLiteral("KV-1042")),               // Code 128
      product(QStringLiteral("پاک‌کن"), QStringLiteral("4006381333932")),               // Code 128 (no check)
  };
  // Guards the test data: with a wrong check digit this code would quietly become Code 128, still
  // scan back, and leave EAN-13 untested.
  ASSERT_TRUE(core::isValidEan13(QStringLiteral("6260100300019")));
  QStringList codes;
  // Each product above was given a code, so the optional can be read without a check.
  for (const auto& p : products) codes << *p.code;
  codes.sort();
  // Joined into one string so that a mismatch prints both full lists side by side.
  const std::string expected = codes.join(QLatin1Char(' ')).toStdString();
  const struct {
    LabelLayout layout;
    int dpi;
    QString shot;
  } cases[] = {
      {{Kind::A4Grid3x8, 5, 10}, 300, QStringLiteral("labels_a4_3x8")},
      {{Kind::A4Grid4x10, 0, 0}, 300, QStringLiteral("labels_a4_4x10")},
      {{Kind::Label40x30}, 203, QStringLiteral("label_40x30")},  // a thermal label printer's 8 dots a millimetre
      {{Kind::Label50x25}, 203, QStringLiteral("label_50x25")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(LabelLayout::title(c.layout.kind).toStdString());
    // One copy of each product gives four symbols in every case, together on one sheet for the
    // grids and on four pages for the label printers. All pages are scanned, so the same expected
    // list holds for both.
    const QByteArray pdf = renderPdf(LabelDocument::build(LabelDocument::entries(products, 1), c.layout));
    EXPECT_EQ(scannedCodes(pdf, c.dpi, c.shot).join(QLatin1Char(' ')).toStdString(), expected);
  }
}

}  // namespace
}  // namespace kalvora::documents
