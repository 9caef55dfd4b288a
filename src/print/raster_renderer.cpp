// Pango and Cairo first: GIO's headers use a word Qt defines as a macro.
#include <pango/pangocairo.h>

#include "print/raster_renderer.h"

#include <cmath>

#include "print/cairo_paint.h"
#include "print/print_error.h"

namespace kalvora::print {

QImage renderPageImage(const PageLayout& page, const QRectF& area, int widthDots) {
  if (widthDots <= 0 || area.width() <= 0 || area.height() <= 0) {
    throw PrintError(QStringLiteral("the picture has no size"));
  }
  const double scale = widthDots / area.width();
  const int heightDots = std::max(1, int(std::ceil(area.height() * scale - 1e-6)));
  QImage image(widthDots, heightDots, QImage::Format_RGB32);
  image.fill(Qt::white);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      image.bits(), CAIRO_FORMAT_RGB24, image.width(), image.height(), int(image.bytesPerLine()));
  // Outlines as they are, placed where the layout measured them: hinting would move glyphs
  // away from the places the PDF gives them.
  cairo_t* cr = cairo_create(surface);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, -area.x(), -area.y());
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  paintShapes(cr, page);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw PrintError(QStringLiteral("the picture cannot be painted: %1")
                         .arg(QString::fromUtf8(cairo_status_to_string(status))));
  }
  return image.convertToFormat(QImage::Format_Grayscale8);
}

}  // namespace kalvora::print
