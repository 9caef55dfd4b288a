// A laid-out page painted as a grey picture at a printer's own dots: the text is rasterised at
// the dots it prints on (no picture drawn larger and scaled down), with the same painter as the PDF.
#pragma once

#include <QImage>
#include <QRectF>

#include "print/page_layout.h"

namespace kalvora::print {

// The part `area` of `page` (in points) as a picture `widthDots` wide, scaled so `area`'s width
// fills it; as many rows as the area's height takes at that scale. White where nothing is
// painted; 8-bit grey. Throws PrintError when Cairo fails.
QImage renderPageImage(const PageLayout& page, const QRectF& area, int widthDots);

}  // namespace kalvora::print
