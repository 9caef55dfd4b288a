// A roll document as the receipt printer's picture: the strip the printer prints across the roll,
// laid out and painted by the same engine as the PDF, rasterised at the printer's own dots.
#pragma once

#include <QImage>

#include "devices/escpos.h"
#include "devices/receipt_printer_settings.h"
#include "print/document.h"

namespace kalvora::print {
class PdfFonts;
}

namespace kalvora::devices {

// The first page's printable strip (`paper.printableMm` wide, centred on the page), `paper.dots`
// wide and as long as the page, in grey. Throws print::PrintError.
QImage rollImage(const print::Document& document, const print::PdfFonts& fonts, const RollPaper& paper);

// The same as the printer's dots: darker than middle grey prints.
inline escpos::Raster rollPicture(const print::Document& document, const print::PdfFonts& fonts, const RollPaper& paper) {
  return escpos::rasterOf(rollImage(document, fonts, paper));
}

}  // namespace kalvora::devices
