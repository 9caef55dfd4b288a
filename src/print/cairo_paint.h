// Paints a laid-out page's shapes with Cairo: the one painter behind the PDF and the receipt
// printer's picture, so both show the same page.
#pragma once

#include "print/page_layout.h"

typedef struct _cairo cairo_t;

namespace kalvora::print {

// In points from the page's top-left corner, onto whatever surface and transform `cr` holds.
void paintShapes(cairo_t* cr, const PageLayout& page);

}  // namespace kalvora::print
