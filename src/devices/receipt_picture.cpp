/*
 * Lays the document out, cuts the printable strip from its first page and paints that strip at the
 * printer's width in dots; later pages are not drawn.
 */
#include "devices/receipt_picture.h"

#include "print/page_layout.h"
#include "print/print_error.h"
#include "print/raster_renderer.h"

namespace kalvora::devices {

QImage rollImage(const print::Document& document, const print::PdfFonts& fonts, const RollPaper& paper) {
  const print::DocumentLayout layout = print::layoutDocument(document, fonts);
  if (layout.pages.empty()) throw print::PrintError(QStringLiteral("the document has no pages"));
  const print::PageLayout& page = layout.pages.front();
  const double strip = print::millimetres(paper.printableMm);
  // On a page 80 mm wide with a 72 mm strip, the area starts 4 mm in and leaves 4 mm on the right.
  const QRectF area((page.format.width - strip) / 2, 0, strip, page.format.height);
  return print::renderPageImage(page, area, paper.dots);
}

}  // namespace kalvora::devices
