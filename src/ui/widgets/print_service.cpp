/*
 * Prints PDF bytes by drawing them as images, or saves them to a chosen file. print() reads the
 * document for the paper size and page count, lets the user set up the printer, then hands the
 * bytes to paintPages(), which opens them again. paintPages() first plans the chosen pages, so the
 * total number of steps is known, then draws them strip by strip and reports each strip. Failures
 * to open, draw or print are thrown as PrintError.
 */
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/print_service.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QStandardPaths>

#include <poppler-qt6.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "print/pdf_files.h"
#include "print/print_error.h"

namespace kalvora::ui {

namespace {

using print::PrintError;

std::unique_ptr<Poppler::Document> openPdf(const QByteArray& pdf) {
  std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
  // A locked document still needs a password, and one without pages would break the clamping of
  // page numbers in paintPages().
  if (!document || document->isLocked() || document->numPages() <= 0) {
    throw PrintError(QStringLiteral("the document to print is no readable PDF"));
  }
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  return document;
}

// Rendered in strips, so a page never needs one huge image and progress moves within a page.
constexpr int kBandHeight = 512;

}  // namespace

void PrintService::paintPages(const QByteArray& pdf, QPrinter& printer, int fromPage, int toPage,
                              const Progress& progress) {
  const std::unique_ptr<Poppler::Document> document = openPdf(pdf);
  const int count = document->numPages();
  const int first = std::clamp(fromPage > 0 ? fromPage : 1, 1, count);
  // The lower bound is `first`, so a reversed range prints one page: with 10 pages, 5 to 3 becomes
  // 5 to 5.
  const int last = std::clamp(toPage > 0 ? toPage : count, first, count);

  printer.setFullPage(true);  // the PDF pages carry their own margins
  const double dpi = printer.resolution();
  // Images may be coarser than the printer: at 1200 dpi they are rendered at 300, and toDevice is
  // then 4.
  const double imageDpi = std::min(dpi, kMaxRenderDpi);
  const QRectF paper = printer.pageLayout().fullRectPixels(int(dpi));

  // Where each page goes: its scale to fit the paper and its size as an image.
  struct Plan {
    std::unique_ptr<Poppler::Page> page;
    double scale = 1;
    int width = 0, height = 0;
  };
  // The pages in here belong to `document`, which is declared earlier and so is destroyed after
  // them.
  std::vector<Plan> plans;
  int steps = 0;
  for (int index = first; index <= last; ++index) {
    Plan plan{std::unique_ptr<Poppler::Page>(document->page(index - 1))};
    if (plan.page) {
      const QSizeF points = plan.page->pageSizeF();
      // The 1.0 keeps small pages from being enlarged. A 595 x 842 point page on 420 x 595 point
      // paper gets a scale of about 0.706, the smaller of the two ratios.
      plan.scale = std::min({1.0, paper.width() / (points.width() * dpi / 72.0), paper.height() / (points.height() * dpi / 72.0)});
      plan.width = int(points.width() * imageDpi * plan.scale / 72.0);
      plan.height = int(points.height() * imageDpi * plan.scale / 72.0);
      // Rounds up to whole strips: a height of 1200 takes three, of 512, 512 and 176 rows.
      steps += (plan.height + kBandHeight - 1) / kBandHeight;
    }
    plans.push_back(std::move(plan));
  }

  QPainter painter;
  if (!painter.begin(&printer)) throw PrintError(QStringLiteral("the printer cannot be started"));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const double toDevice = dpi / imageDpi;  // image pixels to printer pixels
  int done = 0;
  if (progress) progress(0, steps);
  for (std::size_t i = 0; i < plans.size(); ++i) {
    if (i > 0 && !printer.newPage()) {
      painter.end();
      throw PrintError(QStringLiteral("the printer refused page %1").arg(first + int(i)));
    }
    const Plan& plan = plans[i];
    // The sheet has already been started, so a page that could not be loaded leaves a blank one
    // and later pages keep their place.
    if (!plan.page) continue;
    const double renderDpi = imageDpi * plan.scale;
    // Only a shrunken page is centred across the paper; a page at full size starts at the left
    // edge.
    const double left = plan.scale < 1.0 ? (paper.width() - plan.width * toDevice) / 2 : 0;
    for (int top = 0; top < plan.height; top += kBandHeight) {
      const int height = std::min(kBandHeight, plan.height - top);
      const QImage band = plan.page->renderToImage(renderDpi, renderDpi, 0, top, plan.width, height);
      if (band.isNull()) {
        painter.end();
        throw PrintError(QStringLiteral("page %1 cannot be drawn").arg(first + int(i)));
      }
      painter.drawImage(QRectF(left, top * toDevice, plan.width * toDevice, height * toDevice), band);
      if (progress) progress(++done, steps);
    }
  }
  if (!painter.end()) throw PrintError(QStringLiteral("the printer failed to finish"));
}

bool PrintService::print(QWidget* parent, const QByteArray& pdf) {
  // Opened before the dialog, so unreadable bytes throw before the user is asked anything.
  const std::unique_ptr<Poppler::Document> document = openPdf(pdf);
  QPrinter printer(QPrinter::HighResolution);
  const std::unique_ptr<Poppler::Page> firstPage(document->page(0));
  if (firstPage) {
    printer.setPageSize(QPageSize(firstPage->pageSizeF(), QPageSize::Point, QString(), QPageSize::FuzzyMatch));
  }
  printer.setPageMargins(QMarginsF(0, 0, 0, 0));

  QPrintDialog dialog(&printer, parent);
  dialog.setLayoutDirection(Qt::RightToLeft);
  dialog.setMinMax(1, document->numPages());
  if (dialog.exec() != QDialog::Accepted) return false;
  const bool range = printer.printRange() == QPrinter::PageRange;
  // A modal progress dialog: each step it is moved lets the window repaint between strips.
  QProgressDialog progress(QStringLiteral("در حال آماده‌سازی صفحه‌ها برای چاپ…"), QString(), 0, 1, parent);
  progress.setObjectName(QStringLiteral("printProgress"));
  progress.setWindowTitle(QStringLiteral("چاپ"));
  progress.setLayoutDirection(Qt::RightToLeft);
  progress.setWindowModality(Qt::WindowModal);
  progress.setCancelButton(nullptr);
  progress.setMinimumDuration(0);
  // Zeros stand for the whole document when the user chose no page range.
  paintPages(pdf, printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0, [&](int done, int total) {
    // A maximum of 0 would turn the bar into a busy indicator, which a total of no steps would
    // cause.
    progress.setMaximum(std::max(1, total));
    progress.setValue(done);
  });
  return true;
}

std::optional<QString> PrintService::saveAs(QWidget* parent, const QByteArray& pdf, const QString& suggestedName) {
  // A bare name is proposed in the user's Documents folder.
  QString path = pickSaveFile(parent, QStringLiteral("ذخیره PDF"), suggestedName, QStringLiteral("PDF (*.pdf)"));
  if (path.isEmpty()) return std::nullopt;
  if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QLatin1String(".pdf");
  print::writeFile(path, pdf);
  return path;
}

}  // namespace kalvora::ui
