#include "documents/pdf_output.h"

namespace kalvora::documents {

std::shared_ptr<const print::PdfFonts> documentFonts() {
  thread_local std::shared_ptr<const print::PdfFonts> fonts;
  if (!fonts) fonts = print::PdfFonts::load();  // a failure throws and leaves it empty
  return fonts;
}

print::PdfRenderer pdfRenderer() { return print::PdfRenderer(documentFonts()); }

QByteArray renderPdf(const print::Document& document) { return pdfRenderer().render(document); }

}  // namespace kalvora::documents
