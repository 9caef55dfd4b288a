// Turns a document into PDF bytes: Pango shapes the text (joined, right to left, searchable), Cairo writes the pages.
#pragma once

#include <QByteArray>

#include <memory>

#include "print/document.h"
#include "print/page_layout.h"

namespace kalvora::print {

class PdfFonts;

class PdfRenderer {
 public:
  explicit PdfRenderer(std::shared_ptr<const PdfFonts> fonts);

  // Measures and paginates without painting; what tests and previews inspect.
  DocumentLayout layout(const Document& document) const;
  // The whole document as a PDF file in memory. Throws PrintError when Cairo fails.
  QByteArray render(const Document& document) const;
  // Paints pages laid out before.
  static QByteArray render(const DocumentLayout& layout);

 private:
  std::shared_ptr<const PdfFonts> _fonts;
};

}  // namespace kalvora::print
