// Pango and Cairo first: GIO's headers use a word Qt defines as a macro.
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include "print/pdf_renderer.h"

#include "print/cairo_paint.h"
#include "print/pdf_fonts.h"
#include "print/print_error.h"

namespace kalvora::print {

namespace {

// Cairo delivers the file in pieces; `closure` is the byte array they are appended to, which must
// therefore outlive the surface.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), qsizetype(length));
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Refusing null here lets layout() dereference the fonts unchecked.
PdfRenderer::PdfRenderer(std::shared_ptr<const PdfFonts> fonts) : _fonts(std::move(fonts)) {
  if (!_fonts) throw PrintError(QStringLiteral("PDF fonts are not loaded"));
}

DocumentLayout PdfRenderer::layout(const Document& document) const {
  return layoutDocument(document, *_fonts);
}

QByteArray PdfRenderer::render(const Document& document) const { return render(layout(document)); }

// Needs no renderer instance, because the text shapes already carry their shaped Pango layouts.
QByteArray PdfRenderer::render(const DocumentLayout& layout) {
  if (layout.pages.empty()) throw PrintError(QStringLiteral("the document has no pages"));
  QByteArray bytes;
  const PageFormat first = layout.pages.front().format;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(appendBytes, &bytes, first.width, first.height);
  if (!layout.title.isEmpty()) {
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, layout.title.toUtf8().constData());
  }
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Kalvora");
  cairo_t* cr = cairo_create(surface);
  for (const PageLayout& page : layout.pages) {
    // Pages may differ in size, and Cairo applies a new size only if it is set before anything is
    // drawn on the page.
    cairo_pdf_surface_set_size(surface, page.format.width, page.format.height);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    paintShapes(cr, page);
    cairo_show_page(cr);
  }
  // Read before the context is destroyed; a Cairo context keeps its first error, so one check
  // covers all pages.
  const cairo_status_t drawing = cairo_status(cr);
  cairo_destroy(cr);
  // Finishing writes the rest of the file through appendBytes, so `bytes` is complete only after
  // this, and a failure here shows in the surface's status.
  cairo_surface_finish(surface);
  const cairo_status_t finishing = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  // A drawing error comes first, as it is the earlier cause.
  const cairo_status_t status = drawing != CAIRO_STATUS_SUCCESS ? drawing : finishing;
  if (status != CAIRO_STATUS_SUCCESS) {
    throw PrintError(QStringLiteral("PDF cannot be written: %1")
                         .arg(QString::fromUtf8(cairo_status_to_string(status))));
  }
  return bytes;
}

}  // namespace kalvora::print
