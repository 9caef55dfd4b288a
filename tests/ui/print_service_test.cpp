#include "ui/widgets/print_service.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <poppler-qt6.h>

#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"
#include "print/pdf_tools.h"
#include "print/print_error.h"

namespace kalvora::ui {
namespace {

class PrintServiceTest : public ::testing::Test {
 protected:
  static QByteArray sample(int rows, print::PageFormat format) {
    return print::PdfRenderer(print::PdfFonts::load()).render(print::testing::sampleTableDocument(rows, format));
  }

  // Prints onto a PDF "printer" with A4 paper and returns what it wrote.
  QByteArray printed(const QByteArray& pdf, int from = 0, int to = 0) {
    const QString path = dir_.filePath(QStringLiteral("printed-%1.pdf").arg(++count_));
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
    PrintService::paintPages(pdf, printer, from, to);
    if (qEnvironmentVariableIsSet("KALVORA_KEEP_PDF")) {
      QFile::copy(path, qEnvironmentVariable("KALVORA_KEEP_PDF") + QStringLiteral("/printed-%1.pdf").arg(count_));
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Share of dark pixels on a page of `pdf`, drawn small.
  static double ink(const QByteArray& pdf, int page) {
    const auto document = Poppler::Document::loadFromData(pdf);
    const std::unique_ptr<Poppler::Page> p(document->page(page));
    const QImage image = p->renderToImage(72, 72).convertToFormat(QImage::Format_Grayscale8);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
    }
    return double(dark) / (image.width() * image.height());
  }

  QTemporaryDir dir_;
  int count_ = 0;
};

TEST_F(PrintServiceTest, EveryPageOfTheDocumentReachesThePrinterWithItsInk) {
  const QByteArray pdf = sample(120, print::PageFormat::a4());
  const int pages = print::testing::pdfPageCount(pdf);
  ASSERT_GE(pages, 3);
  const QByteArray out = printed(pdf);
  EXPECT_EQ(print::testing::pdfPageCount(out), pages);
  for (int page = 0; page < pages; ++page) EXPECT_GT(ink(out, page), 0.01) << "page " << page + 1;
  // The same drawing, not just something: a raster at printer resolution, seen small, is a
  // little lighter than the vector original, never far off.
  EXPECT_NEAR(ink(out, 0) / ink(pdf, 0), 1.0, 0.4);
}

TEST_F(PrintServiceTest, PageRangesAndSmallerPagesPrint) {
  const QByteArray a4 = sample(120, print::PageFormat::a4());
  EXPECT_EQ(print::testing::pdfPageCount(printed(a4, 2, 3)), 2);
  EXPECT_EQ(print::testing::pdfPageCount(printed(a4, 3, 99)), print::testing::pdfPageCount(a4) - 2);

  const QByteArray a5 = sample(10, print::PageFormat::a5());
  const QByteArray out = printed(a5);
  EXPECT_EQ(print::testing::pdfPageCount(out), 1);
  EXPECT_GT(ink(out, 0), 0.005);
}

// A printer of 1200 dpi (Qt's high resolution) gets pages drawn at 300 dpi: a job of a few
// megabytes instead of tens, text still sharp; progress moves strip by strip to the end.
TEST_F(PrintServiceTest, HighResolutionPrintersGetPagesAtThreeHundredDpiWithProgress) {
  const QByteArray pdf = sample(120, print::PageFormat::a4());
  const int pages = print::testing::pdfPageCount(pdf);
  const QString path = dir_.filePath(QStringLiteral("high.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setPageSize(QPageSize(QPageSize::A4));
  ASSERT_EQ(printer.resolution(), 1200);
  std::vector<std::pair<int, int>> steps;
  PrintService::paintPages(pdf, printer, 0, 0, [&](int done, int total) { steps.emplace_back(done, total); });

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray out = file.readAll();
  EXPECT_EQ(print::testing::pdfPageCount(out), pages);
  EXPECT_LT(out.size(), 1.5 * 1024 * 1024 * pages) << out.size();
  // pdfimages -list: "page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio".
  const QStringList lines = print::testing::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list")}, out)
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                .mid(2);
  ASSERT_GE(lines.size(), pages);
  for (const QString& line : lines) {
    const QStringList f = line.simplified().split(QLatin1Char(' '));
    ASSERT_GE(f.size(), 14) << line.toStdString();
    EXPECT_NEAR(f[12].toDouble(), 300, 2) << line.toStdString();
    EXPECT_NEAR(f[13].toDouble(), 300, 2) << line.toStdString();
  }
  ASSERT_GT(steps.size(), size_t(pages));
  EXPECT_EQ(steps.front().first, 0);
  EXPECT_EQ(steps.back().first, steps.back().second);
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i].first, steps[i - 1].first + 1);
  // The same drawing as the original, seen small.
  EXPECT_NEAR(ink(out, 0) / ink(pdf, 0), 1.0, 0.4);
}

TEST_F(PrintServiceTest, BytesThatAreNoPdfAreRefusedBeforePrinting) {
  const QString path = dir_.filePath(QStringLiteral("never.pdf"));
  for (const QByteArray& junk : {QByteArray(), QByteArray("%PDF-1.5 broken")}) {
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    EXPECT_THROW(PrintService::paintPages(junk, printer), print::PrintError);
  }
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace kalvora::ui
