// The PDF of any document, on the documents' fonts: the two embedded faces are extracted and
// registered once and shared by every printout, whichever screen asks for it.
#pragma once

#include <QByteArray>

#include <memory>

#include "print/document.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"

namespace kalvora::documents {

// The fonts every printout is set in, loaded on first use and kept. A font map serves one
// thread, so each thread that prints gets its own (the window's thread, in practice the only
// one). Throws print::PrintError when the faces cannot be loaded; the next call tries again.
std::shared_ptr<const print::PdfFonts> documentFonts();

// A renderer on documentFonts().
print::PdfRenderer pdfRenderer();

// `document` as a PDF file in memory. Throws print::PrintError.
QByteArray renderPdf(const print::Document& document);

}  // namespace kalvora::documents
