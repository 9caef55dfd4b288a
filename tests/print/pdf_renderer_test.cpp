/*
 * Renders documents to PDF bytes and reads them back with the helpers from pdf_tools: page count,
 * page sizes, fonts and text. A sample of 3000 rows is laid out and rendered once, and the first
 * tests compare that PDF with its layout or with expected text. The later ones render small
 * documents of their own with the shared renderer. When KALVORA_KEEP_PDF names a folder, the
 * sample and the invoice are also saved there.
 */
#include "print/pdf_renderer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include "print/pdf_fonts.h"
#include "print/pdf_tools.h"
#include "print/print_error.h"

namespace kalvora::print {
namespace {

using testing::pdfFonts;
using testing::pdfPageCount;
using testing::pdfPageSizes;
using testing::pdfTextCompact;

// The three shared objects are built in order, as the layout comes from the renderer and the PDF
// from the layout. Tests must leave them unchanged, because later tests read the same ones.
class PdfRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    renderer_ = new PdfRenderer(PdfFonts::load());
    // The big sample is shared: it is the expensive part of this suite.
    layout_ = new DocumentLayout(renderer_->layout(testing::sampleTableDocument(3000)));
    // The PDF is made from the kept layout and not from a second one, so its page count can be
    // compared with that layout.
    pdf_ = new QByteArray(PdfRenderer::render(*layout_));
    if (qEnvironmentVariableIsSet("KALVORA_KEEP_PDF")) {
      QFile out(qEnvironmentVariable("KALVORA_KEEP_PDF") + QStringLiteral("/sample_table.pdf"));
      // Saving is an extra: if the file cannot be opened it is skipped and the tests run as usual.
      if (out.open(QIODevice::WriteOnly)) out.write(*pdf_);
    }
  }
  static void TearDownTestSuite() {
    delete pdf_;
    delete layout_;
    delete renderer_;
  }

  static QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(33, 150, 243));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }

  static PdfRenderer* renderer_;
  static DocumentLayout* layout_;
  static QByteArray* pdf_;
};

PdfRenderer* PdfRendererTest::renderer_ = nullptr;
DocumentLayout* PdfRendererTest::layout_ = nullptr;
QByteArray* PdfRendererTest::pdf_ = nullptr;

TEST_F(PdfRendererTest, LongTableFlowsOverA4PagesOfTheRightSize) {
  const int pages = pdfPageCount(*pdf_);
  EXPECT_EQ(pages, int(layout_->pages.size()));
  EXPECT_GT(pages, 50);
  const auto sizes = pdfPageSizes(*pdf_);
  ASSERT_EQ(int(sizes.size()), pages);
  for (const QSizeF& size : sizes) {
    // A4 is 210 by 297 millimetres, which at 72 points to 25.4 millimetres gives 595.28 by 841.89.
    EXPECT_NEAR(size.width(), 595.28, 0.01);
    EXPECT_NEAR(size.height(), 841.89, 0.01);
  }
}

TEST_F(PdfRendererTest, EmbedsBothFacesAndNoOtherFont) {
  const QStringList lines = pdfFonts(*pdf_).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
  ASSERT_FALSE(lines.isEmpty());
  bool regular = false, bold = false;
  for (const QString& line : lines) {
    // The columns are padded with spaces, which simplified() reduces to one. A type such as "CID
    // TrueType" holds a space itself, so the columns after it have no fixed number and are
    // searched for by value.
    const QStringList columns = line.simplified().split(QLatin1Char(' '));
    ASSERT_GE(columns.size(), 5) << line.toStdString();
    const QString name = columns[0];
    EXPECT_TRUE(name.contains(QLatin1String("+Vazirmatn-"))) << "not an embedded subset: " << line.toStdString();
    // Columns after the name and type: ... emb sub uni object ID; "emb" is the first yes/no.
    const int emb = int(columns.indexOf(QStringLiteral("yes")));
    EXPECT_NE(emb, -1) << "not embedded: " << line.toStdString();
    // A face may be listed on any line, so the findings are gathered over the loop and checked
    // after it.
    regular |= name.endsWith(QLatin1String("Vazirmatn-Regular"));
    bold |= name.endsWith(QLatin1String("Vazirmatn-Bold"));
  }
  EXPECT_TRUE(regular);
  EXPECT_TRUE(bold);
}

TEST_F(PdfRendererTest, TextLayerHoldsThePersianLettersOfEveryPage) {
  const int pages = int(layout_->pages.size());
  struct Case {
    int page;
    QStringList words;
  };
  // Pages count from 1 here. Page 2 must show the column heading again, and the last page the
  // number of the last row, 3000. In the footer text one arg() call fills both %1 places, as the
  // last page's number is also the total.
  const Case cases[] = {
      {1, {QStringLiteral("لیست"), QStringLiteral("پنیرلیقوان"), QStringLiteral("ردیف"),
           testing::compact(QStringLiteral("قیمت فروش"))}},
      {2, {QStringLiteral("ردیف"), QStringLiteral("نانبربری"), QStringLiteral("ریال")}},
      {pages, {QStringLiteral("گرامی"), QStringLiteral("سپاسگزاریم"), testing::persianDigits("3000"),
               testing::compact(testing::persianDigits(QStringLiteral("صفحه %1 از %1").arg(pages)))}},
  };
  for (const Case& c : cases) {
    // The words are compared in compact form, so product names stand joined up and longer phrases
    // go through testing::compact first.
    const QString text = pdfTextCompact(*pdf_, c.page, c.page);
    for (const QString& word : c.words) {
      EXPECT_TRUE(text.contains(word)) << "page " << c.page << " lacks " << word.toStdString();
    }
  }
}

TEST_F(PdfRendererTest, A5PagesAndMixedPageSetsKeepTheirOwnSizes) {
  Document document = testing::sampleTableDocument(40, PageFormat::a5());
  document.add(FixedPage{.format = PageFormat::a4(), .content = Text{QStringLiteral("پایان")}});
  const QByteArray pdf = renderer_->render(document);
  const auto sizes = pdfPageSizes(pdf);
  // At least two A5 pages must come before the A4 one, so the sample has really flowed on to
  // another page.
  ASSERT_GE(sizes.size(), 3u);
  // The loop stops before the last page, which is the A4 one. A5 is 148 by 210 millimetres, or
  // 419.53 by 595.28 points, so the A5 height equals the A4 width.
  for (size_t i = 0; i + 1 < sizes.size(); ++i) {
    EXPECT_NEAR(sizes[i].width(), 419.53, 0.01);
    EXPECT_NEAR(sizes[i].height(), 595.28, 0.01);
  }
  EXPECT_NEAR(sizes.back().width(), 595.28, 0.01);
  EXPECT_NEAR(sizes.back().height(), 841.89, 0.01);
  EXPECT_TRUE(pdfTextCompact(pdf, int(sizes.size()), int(sizes.size())).contains(QStringLiteral("پایان")));
}

TEST_F(PdfRendererTest, RollPageKeepsItsWidthAndTheLengthItsContentNeeds) {
  const QByteArray pdf = renderer_->render(testing::sampleTableDocument(60, PageFormat::roll(80)));
  const auto sizes = pdfPageSizes(pdf);
  // A roll of 60 rows must stay one page. It is 80 millimetres wide, or 226.77 points, and longer
  // than 60 * 8 = 480 points.
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_NEAR(sizes[0].width(), 226.77, 0.01);
  EXPECT_GT(sizes[0].height(), 60 * 8);
  const QString text = pdfTextCompact(pdf);
  EXPECT_TRUE(text.contains(testing::persianDigits(QStringLiteral("1059"))));
  EXPECT_TRUE(text.contains(QStringLiteral("سپاسگزاریم")));
}

TEST_F(PdfRendererTest, InvoiceLikePageWithBoxesPicturesAndTurnedText) {
  const QByteArray logo = png(60, 40);
  // No angle is given for the turned label, so it takes the default one. Its letters must still be
  // found in the text layer below.
  Box buyer{.radius = 8,
            .padding = EdgeInsets::symmetric(6, 4),
            .child = Row{.children = {Container{.width = 25, .alignment = HAlign::Center,
                                                .child = RotatedText{QStringLiteral("خریدار"), {9, FontWeight::Bold}}},
                                      Expanded{.child = Column{.children = {
                                                   Text{QStringLiteral("نام: مشتری گرامی"), {10, FontWeight::Bold}},
                                                   Text{QStringLiteral("آدرس: تبریز، خیابان امام"), {9}}}}}},
                         .crossAlignment = CrossAlign::Center}};
  FlowPages set{.format = PageFormat::a5(), .margins = EdgeInsets::all(16)};
  // The second picture's bytes are not an image, and the rest of the row must be rendered without
  // it. The table follows the box in the same flow, and all of it has to fit on a single A5 page.
  set.body = {
      Row{.children = {Picture{logo, 80, 80}, Picture{QByteArray("not a picture")},
                       Text{QStringLiteral("فاکتور فروش"), {9, FontWeight::Bold}},
                       Text{QStringLiteral("تاریخ: ۱۴۰۳/۰۱/۱۵"), {10}}},
          .mainAlignment = MainAlign::SpaceBetween},
      space(4), buyer, space(2),
      textTable({.headers = {QStringLiteral("جمع (ریال)"), QStringLiteral("کالا"), QStringLiteral("ردیف")},
                 .rows = {{QStringLiteral("۲۴۰٬۰۰۰ ریال"), QStringLiteral("پنیر لیقوان"), QStringLiteral("۱")}},
                 .alignments = {{1, HAlign::Right}, {0, HAlign::Center}, {2, HAlign::Center}}}),
  };
  const QByteArray pdf = renderer_->render(Document{}.add(std::move(set)));
  if (qEnvironmentVariableIsSet("KALVORA_KEEP_PDF")) {
    QFile out(qEnvironmentVariable("KALVORA_KEEP_PDF") + QStringLiteral("/invoice_like.pdf"));
    if (out.open(QIODevice::WriteOnly)) out.write(pdf);
  }
  EXPECT_EQ(pdfPageCount(pdf), 1);
  const QString text = pdfTextCompact(pdf);
  for (const char* word : {"خریدار", "مشتریگرامی", "فاکتورفروش", "پنیرلیقوان", "تبریز"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
  }
}

TEST_F(PdfRendererTest, EmptyDocumentIsRefused) {
  // A document without pages is refused when it is rendered, while a renderer without fonts is
  // refused as soon as it is constructed.
  EXPECT_THROW(renderer_->render(Document{}), PrintError);
  EXPECT_THROW(PdfRenderer(nullptr), PrintError);
}

}  // namespace
}  // namespace kalvora::print
