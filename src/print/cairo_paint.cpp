// Pango and Cairo first: GIO's headers use a word Qt defines as a macro.
#include <pango/pangocairo.h>

#include "print/cairo_paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kalvora::print {

namespace {

void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundedRect(cairo_t* cr, const QRectF& r, double radius) {
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  if (radius <= 0) {
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    return;
  }
  constexpr double quarter = std::numbers::pi / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.right() - radius, r.top() + radius, radius, -quarter, 0);
  cairo_arc(cr, r.right() - radius, r.bottom() - radius, radius, 0, quarter);
  cairo_arc(cr, r.left() + radius, r.bottom() - radius, radius, quarter, 2 * quarter);
  cairo_arc(cr, r.left() + radius, r.top() + radius, radius, 2 * quarter, 3 * quarter);
  cairo_close_path(cr);
}

// Pango draws the zero-width non-joiner and joiner (U+200C, U+200D) as "no glyph", and Cairo then
// has nothing to hang their text on: the half-space fell out of the text layer, "علی‌اکبر" was
// found as "علیاکبر" and searches for the word failed. The font's own glyphs for them are blank
// and have no width, so drawing those changes nothing on the page but names the character. Each
// sits a hair inside the letter after it: a reader that finds a zero-width glyph exactly on a
// letter's edge may take it for the start of another line.
void drawJoinControls(PangoLayout* layout) {
  const char* text = pango_layout_get_text(layout);
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run(iter);
    if (!run) continue;
    PangoGlyphString* glyphs = run->glyphs;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      PangoGlyphInfo& info = glyphs->glyphs[i];
      if (info.glyph != PANGO_GLYPH_EMPTY) continue;
      const gunichar c = g_utf8_get_char(text + run->item->offset + glyphs->log_clusters[i]);
      if (c != 0x200C && c != 0x200D) continue;
      hb_font_t* font = pango_font_get_hb_font(run->item->analysis.font);
      hb_codepoint_t glyph = 0;
      if (!font || !hb_font_get_nominal_glyph(font, c, &glyph) || glyph == 0) continue;
      PangoFontDescription* description = pango_font_describe_with_absolute_size(run->item->analysis.font);
      const int em = pango_font_description_get_size(description);
      pango_font_description_free(description);
      const bool rightToLeft = run->item->analysis.level % 2 == 1;
      info.glyph = glyph;
      info.geometry.x_offset += (rightToLeft ? -1 : 1) * std::max(1, em / 200);
    }
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
}

void paint(cairo_t* cr, const TextShape& t) {
  setColor(cr, t.color);
  drawJoinControls(t.layout.get());
  if (t.degrees == 0) {
    cairo_move_to(cr, t.rect.x(), t.rect.y());
    pango_cairo_show_layout(cr, t.layout.get());
    return;
  }
  cairo_save(cr);
  const QPointF centre = t.rect.center();
  cairo_translate(cr, centre.x(), centre.y());
  cairo_rotate(cr, t.degrees * std::numbers::pi / 180);
  cairo_move_to(cr, -t.rect.width() / 2, -t.rect.height() / 2);
  pango_cairo_show_layout(cr, t.layout.get());
  cairo_restore(cr);
}

void paint(cairo_t* cr, const RectShape& r) {
  roundedRect(cr, r.rect, r.radius);
  if (r.fill) {
    setColor(cr, *r.fill);
    if (r.stroke) cairo_fill_preserve(cr);
    else cairo_fill(cr);
  }
  if (r.stroke) {
    setColor(cr, *r.stroke);
    cairo_set_line_width(cr, r.strokeWidth);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
}

void paint(cairo_t* cr, const LineShape& l) {
  setColor(cr, l.color);
  cairo_set_line_width(cr, l.width);
  cairo_move_to(cr, l.from.x(), l.from.y());
  cairo_line_to(cr, l.to.x(), l.to.y());
  cairo_stroke(cr);
}

void paint(cairo_t* cr, const ImageShape& i) {
  const int w = cairo_image_surface_get_width(i.surface.get());
  const int h = cairo_image_surface_get_height(i.surface.get());
  if (w <= 0 || h <= 0 || i.rect.isEmpty()) return;
  cairo_save(cr);
  cairo_translate(cr, i.rect.x(), i.rect.y());
  cairo_scale(cr, i.rect.width() / w, i.rect.height() / h);
  cairo_set_source_surface(cr, i.surface.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

void paintShapes(cairo_t* cr, const PageLayout& page) {
  for (const Shape& shape : page.shapes) {
    std::visit([&](const auto& s) { paint(cr, s); }, shape);
  }
}

}  // namespace kalvora::print
