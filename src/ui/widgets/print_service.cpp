#include "ui/widgets/print_service.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include <poppler-qt6.h>

#include <algorithm>
#include <memory>

#include "print/pdf_files.h"
#include "print/print_error.h"

namespace kalvora::ui {

namespace {

using print::PrintError;

std::unique_ptr<Poppler::Document> openPdf(const QByteArray& pdf) {
  std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
  if (!document || document->isLocked() || document->numPages() <= 0) {
    throw PrintError(QStringLiteral("the document to print is no readable PDF"));
  }
  document->setRenderHint(Poppler::Document::Antialiasing);
  document->setRenderHint(Poppler::Document::TextAntialiasing);
  return document;
}

// Rendered in strips so a page at a printer's 600 or 1200 dpi never needs one huge image.
constexpr int kBandHeight = 1024;

}  // namespace

void PrintService::paintPages(const QByteArray& pdf, QPrinter& printer, int fromPage, int toPage) {
  const std::unique_ptr<Poppler::Document> document = openPdf(pdf);
  const int count = document->numPages();
  const int first = std::clamp(fromPage > 0 ? fromPage : 1, 1, count);
  const int last = std::clamp(toPage > 0 ? toPage : count, first, count);

  printer.setFullPage(true);  // the PDF pages carry their own margins
  QPainter painter;
  if (!painter.begin(&printer)) throw PrintError(QStringLiteral("the printer cannot be started"));
  const double dpi = printer.resolution();
  for (int index = first; index <= last; ++index) {
    if (index > first && !printer.newPage()) {
      painter.end();
      throw PrintError(QStringLiteral("the printer refused page %1").arg(index));
    }
    const std::unique_ptr<Poppler::Page> page(document->page(index - 1));
    if (!page) continue;
    const QSizeF points = page->pageSizeF();
    const QRectF paper = printer.pageLayout().fullRectPixels(int(dpi));
    const double natural = dpi / 72.0;
    const double scale = std::min({1.0, paper.width() / (points.width() * natural),
                                   paper.height() / (points.height() * natural)});
    const double renderDpi = dpi * scale;
    const int width = int(points.width() * renderDpi / 72.0);
    const int height = int(points.height() * renderDpi / 72.0);
    const int left = int((paper.width() - width) / 2 * (scale < 1.0));
    for (int top = 0; top < height; top += kBandHeight) {
      const QImage band =
          page->renderToImage(renderDpi, renderDpi, 0, top, width, std::min(kBandHeight, height - top));
      if (band.isNull()) {
        painter.end();
        throw PrintError(QStringLiteral("page %1 cannot be drawn").arg(index));
      }
      painter.drawImage(QPoint(left, top), band);
    }
  }
  if (!painter.end()) throw PrintError(QStringLiteral("the printer failed to finish"));
}

bool PrintService::print(QWidget* parent, const QByteArray& pdf) {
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
  paintPages(pdf, printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
  return true;
}

std::optional<QString> PrintService::saveAs(QWidget* parent, const QByteArray& pdf, const QString& suggestedName) {
  QString proposal = suggestedName;
  if (QFileInfo(suggestedName).isRelative()) {
    proposal = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(suggestedName);
  }
  QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("ذخیره PDF"), proposal,
                                              QStringLiteral("PDF (*.pdf)"));
  if (path.isEmpty()) return std::nullopt;
  if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QLatin1String(".pdf");
  print::writeFile(path, pdf);
  return path;
}

}  // namespace kalvora::ui
