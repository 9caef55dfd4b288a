// Pango first: GIO's headers use a word Qt defines as a macro.
#include <pango/pangocairo.h>

#include "print/layout_engine.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "print/pdf_fonts.h"

namespace kalvora::print::detail {

namespace {

// Moves a shape from its child's coordinates to the parent's. Line shapes move by both end points;
// the other alternatives of Shape go through their `rect`, so a new alternative must have a `rect`
// or get its own branch here.
void offset(Shape& shape, double dx, double dy) {
  std::visit(
      [&](auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, LineShape>) {
          s.from += QPointF(dx, dy);
          s.to += QPointF(dx, dy);
        } else {
          s.rect.translate(dx, dy);
        }
      },
      shape);
}

double toPoints(int pangoUnits) { return double(pangoUnits) / PANGO_SCALE; }
// Rounding down keeps the width given to Pango from exceeding the room in points; the loss is
// below 1/1024 point, well inside the 0.01 tolerance used when lines are measured. A negative
// width would mean "do not wrap" to Pango, so text() clamps to 0 first.
int toPango(double points) { return int(std::floor(points * PANGO_SCALE)); }

// Expects an alignment that has been through resolve(): Start and End have no case here and would
// come out as left.
PangoAlignment pangoAlignment(HAlign resolved) {
  switch (resolved) {
    case HAlign::Center: return PANGO_ALIGN_CENTER;
    case HAlign::Right: return PANGO_ALIGN_RIGHT;
    default: return PANGO_ALIGN_LEFT;
  }
}

// Takes over the reference returned by pango_layout_new. Copies of a shape share the layout
// through the pointer, which is what lets a table header be placed on several pages without
// shaping its text again.
std::shared_ptr<PangoLayout> adopt(PangoLayout* layout) {
  return {layout, [](PangoLayout* l) { g_object_unref(l); }};
}

// Qt's premultiplied ARGB32 and Cairo's ARGB32 are the same native-endian words.
std::shared_ptr<cairo_surface_t> surfaceOf(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, argb.width(), argb.height());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // Cairo returns an error surface rather than null, and that object has to be released too. The
    // empty pointer tells picture() to add no shape.
    cairo_surface_destroy(surface);
    return {};
  }
  // Cairo requires the flush before its pixels are touched directly and the mark_dirty after, or
  // it may go on using stale contents.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const qsizetype rowBytes = qsizetype(argb.width()) * 4;
  // Copied row by row because the two images may pad their rows differently; just width * 4 bytes
  // of a row are pixels.
  for (int y = 0; y < argb.height(); ++y) {
    std::memcpy(data + qsizetype(y) * stride, argb.constScanLine(y), size_t(rowBytes));
  }
  cairo_surface_mark_dirty(surface);
  return {surface, [](cairo_surface_t* s) { cairo_surface_destroy(s); }};
}

// Returns a reference the caller must release. The base direction belongs to the context, which is
// why the engine keeps one context for each direction and picks between them per paragraph.
PangoContext* newContext(PangoFontMap* map, PangoDirection direction) {
  PangoContext* context = pango_font_map_create_context(map);
  pango_context_set_base_dir(context, direction);
  // Vector output: no hinting, no rounding, so measured and printed widths agree.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  return context;
}

}  // namespace

// Appends the child's shapes, shifted so that the child's own origin lands at (x, y). The child
// loses its shapes but keeps its width and height, and tableSlice() reads a row's height after
// this call.
void Laid::place(Laid&& child, double x, double y) {
  shapes.reserve(shapes.size() + child.shapes.size());
  for (Shape& shape : child.shapes) {
    offset(shape, x, y);
    shapes.push_back(std::move(shape));
  }
  child.shapes.clear();
}

// The copying form leaves the child intact for another placement; tableSlice() needs it for header
// rows, which appear in more than one slice.
void Laid::place(const Laid& child, double x, double y) {
  for (const Shape& shape : child.shapes) {
    shapes.push_back(shape);
    offset(shapes.back(), x, y);
  }
}

double LaidTable::headerHeight() const {
  double height = 0;
  for (int r = 0; r < headerRows && r < int(rows.size()); ++r) height += rows[r].height;
  return height;
}

// Start becomes Right in right-to-left content and Left otherwise, End the reverse; the other
// values pass through. It has to run before alignOffset() and pangoAlignment(), which do not know
// the direction.
HAlign resolve(HAlign align, Direction direction) {
  const bool rtl = direction == Direction::RightToLeft;
  switch (align) {
    case HAlign::Start: return rtl ? HAlign::Right : HAlign::Left;
    case HAlign::End: return rtl ? HAlign::Left : HAlign::Right;
    default: return align;
  }
}

// Distance from the left edge of the outer width to the child. For a child 60 wide in 100, Center
// gives 20 and Right 40. A child wider than its room gets 0, so it overflows to the right whatever
// the alignment.
double alignOffset(HAlign resolved, double outer, double inner) {
  const double spare = std::max(0.0, outer - inner);
  switch (resolved) {
    case HAlign::Center: return spare / 2;
    case HAlign::Right: return spare;
    default: return 0;
  }
}

namespace {
double verticalOffset(VAlign align, double outer, double inner) {
  const double spare = std::max(0.0, outer - inner);
  switch (align) {
    case VAlign::Middle: return spare / 2;
    case VAlign::Bottom: return spare;
    default: return 0;
  }
}
}  // namespace

LayoutEngine::LayoutEngine(const PdfFonts& fonts)
    : _fonts(fonts),
      _ltr(newContext(fonts.fontMap(), PANGO_DIRECTION_LTR)),
      _rtl(newContext(fonts.fontMap(), PANGO_DIRECTION_RTL)) {}

// The cache owns its descriptions and the engine its two contexts. Layouts already handed out stay
// valid, since Pango copies the description set on a layout and a layout holds its own reference
// to the context.
LayoutEngine::~LayoutEngine() {
  for (auto& [key, description] : _fontCache) pango_font_description_free(description);
  g_object_unref(_ltr);
  g_object_unref(_rtl);
}

// Returns a description owned by the cache, so callers must not free it. Colour is left out of the
// key because it travels with the shape and does not affect measuring.
PangoFontDescription* LayoutEngine::font(const TextStyle& style) {
  const auto key = std::make_pair(style.size, style.weight);
  auto it = _fontCache.find(key);
  if (it != _fontCache.end()) return it->second;
  PangoFontDescription* description = pango_font_description_new();
  const QByteArray family = _fonts.family().toUtf8();
  pango_font_description_set_family(description, family.constData());
  pango_font_description_set_weight(
      description, style.weight == FontWeight::Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // An absolute size makes one layout unit one point, with no scaling by a screen resolution.
  // Sizes under 1 are raised to 1.
  pango_font_description_set_absolute_size(description, std::max(1.0, style.size) * PANGO_SCALE);
  return _fontCache.emplace(key, description).first->second;
}

// Lays out a widget with its top left corner at (0, 0); the parent then shifts the result with
// place(). Constraints go down and sizes come back up: `maxWidth` is the room, `tight` asks the
// widget to take that width, and `fillHeight` is a height to reach. Container, Box and Column act
// on `fillHeight`; the other layouts ignore it.
Laid LayoutEngine::layout(const Widget& widget, const Constraint& constraint, Direction direction) {
  return std::visit(
      [&](const auto& node) -> Laid {
        using N = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<N, Text>) return text(node, constraint, direction);
        else if constexpr (std::is_same_v<N, RotatedText>) return rotated(node, constraint, direction);
        else if constexpr (std::is_same_v<N, Picture>) return picture(node, constraint);
        else if constexpr (std::is_same_v<N, Container>) return container(node, constraint, direction);
        else if constexpr (std::is_same_v<N, Box>) return box(node, constraint, direction);
        else if constexpr (std::is_same_v<N, Directional>) {
          return node.child ? layout(*node.child, constraint, node.direction) : Laid{};
        } else if constexpr (std::is_same_v<N, Expanded>) {
          // Reached when an Expanded is not laid out by a Row's flex pass. Its `flex` has no
          // effect here and the child simply takes the parent's constraint.
          return node.child ? layout(*node.child, constraint, direction) : Laid{};
        } else if constexpr (std::is_same_v<N, Row>) return row(node, constraint, direction);
        else if constexpr (std::is_same_v<N, Column>) return column(node, constraint, direction);
        else {
          // A table nested in another widget comes out as a single slice holding its whole length;
          // it is not cut between rows on this path.
          LaidTable table = layoutTable(node, constraint.maxWidth, direction);
          return tableSlice(table, 0, table.dataRows());
        }
      },
      widget.node);
}

namespace {

// The text as Pango is given it: Arabic presentation forms (a lam-alef ligature code, a final
// heh-with-hamza) spelt out as the letters they stand for, which the font joins back into the same
// shapes (its character map no longer reaches those codes, see withoutPresentationFormCodes).
QByteArray shapedText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // The upper range stops at U+FEFE to leave out U+FEFF, the byte order mark. As an example,
    // U+FEFB (lam-alef) becomes U+0644 U+0627. Surrogate halves lie outside both ranges and pass
    // through unchanged, so characters beyond 16 bits survive the loop.
    const bool presentationForm = (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFE);
    const QString letters = presentationForm ? c.decomposition() : QString();
    if (letters.isEmpty()) out += c;
    else out += letters;
  }
  return out.toUtf8();
}

// The widest line of a laid-out paragraph; wider than the layout's width when a word overflows.
double widestLine(PangoLayout* layout) {
  int widest = 0;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    PangoRectangle logical;
    pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(l->data), nullptr, &logical);
    widest = std::max(widest, logical.width);
  }
  return toPoints(widest);
}

// The smallest a shrunk text gets, as a share of its size; below it long words may break.
constexpr double kSmallestShare = 0.4;

}  // namespace

// Measures the paragraph, settles its width, then shrinks the type if a word still overflows. With
// a tight constraint the width is the room itself. Otherwise it is the natural width, unless that
// is too wide: text 140 wide in a room of 100 wraps and reports 100, even if its wrapped lines are
// shorter.
Laid LayoutEngine::text(const Text& text, const Constraint& constraint, Direction direction) {
  // A paragraph may read in its own direction (a mobile number with spaces reads left to right
  // inside a right-to-left table); its alignment still follows the direction around it.
  const Direction own = text.direction.value_or(direction);
  PangoLayout* layout = pango_layout_new(own == Direction::RightToLeft ? _rtl : _ltr);
  pango_layout_set_auto_dir(layout, FALSE);  // our own alignment rules, not the first letter's
  const QByteArray utf8 = shapedText(text.text);
  pango_layout_set_text(layout, utf8.constData(), int(utf8.size()));
  // Lines break between words only, and never with a hyphen: a cut number reads as another
  // number, and a hyphen at its end as a minus.
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  pango_layout_set_alignment(layout, pangoAlignment(resolve(text.align, direction)));

  TextStyle style = text.style;
  // The font has to be set before the measuring below, which would otherwise use the context's
  // default font.
  pango_layout_set_font_description(layout, font(style));
  const double maxWidth = std::max(0.0, constraint.maxWidth);
  double width = 0;
  int w = 0, h = 0;
  if (constraint.tight) {
    pango_layout_set_width(layout, toPango(maxWidth));
    width = maxWidth;
  } else {
    pango_layout_get_size(layout, &w, &h);
    width = toPoints(w);
    if (width > maxWidth) {
      pango_layout_set_width(layout, toPango(maxWidth));
      width = maxWidth;
    } else if (text.text.contains(QLatin1Char('\n'))) {
      pango_layout_set_width(layout, w);  // lines of several widths align within the widest
    }
  }
  // A word wider than the room (a long amount in a narrow column) makes the whole text smaller
  // until it fits, in quarter points; only past a floor may a word break.
  const double smallest = std::max(1.0, text.style.size * kSmallestShare);
  // Each pass scales the size by width / widest and rounds down to a quarter point: at size 10, a
  // line of 42 in a width of 30 gives 7.14, so 7.0. Measuring again is needed because smaller type
  // can wrap differently. The ratio is below 1, so the size falls on every pass until the text
  // fits or `smallest` is reached, and the loop ends even for a width of 0.
  for (double widest = widestLine(layout); widest > width + 0.01 && style.size > smallest;
       widest = widestLine(layout)) {
    style.size = std::max(smallest, std::floor(style.size * width / widest * 4) / 4);
    pango_layout_set_font_description(layout, font(style));
  }
  if (widestLine(layout) > width + 0.01) pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  // Shrinking and the change of wrap mode both alter the number of lines, so the height is read
  // only now.
  pango_layout_get_size(layout, &w, &h);

  Laid laid{width, toPoints(h), {}};
  // The shape keeps the string as the caller gave it, not the spelt-out form handed to Pango,
  // together with the size after shrinking.
  laid.shapes.emplace_back(TextShape{adopt(layout), QRectF(0, 0, width, laid.height), 0, style.color, text.text,
                                     style.size, style.weight});
  return laid;
}

// The constraint is ignored: the text is neither wrapped nor shrunk, so a long line may exceed the
// room its parent has.
Laid LayoutEngine::rotated(const RotatedText& text, const Constraint&, Direction direction) {
  PangoLayout* layout = pango_layout_new(direction == Direction::RightToLeft ? _rtl : _ltr);
  pango_layout_set_auto_dir(layout, FALSE);
  pango_layout_set_font_description(layout, font(text.style));
  const QByteArray utf8 = shapedText(text.text);
  pango_layout_set_text(layout, utf8.constData(), int(utf8.size()));
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  const double width = toPoints(w), height = toPoints(h);
  const double radians = text.degrees * std::numbers::pi / 180;
  const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
  Laid laid{width * c + height * s, width * s + height * c, {}};
  // The rectangle is stored before turning, with its centre on the centre of the box, so turning
  // it there fills the box. In the same example it starts at (-44, 44); a negative x is normal
  // here.
  const QRectF unturned((laid.width - width) / 2, (laid.height - height) / 2, width, height);
  laid.shapes.emplace_back(TextShape{adopt(layout), unturned, text.degrees, text.style.color,
                                     text.text, text.style.size, text.style.weight});
  return laid;
}

Laid LayoutEngine::picture(const Picture& picture, const Constraint& constraint) {
  QImage image;
  if (picture.bytes.isEmpty() || !image.loadFromData(picture.bytes) || image.isNull()) return {};
  const double pw = image.width(), ph = image.height();
  double w = picture.width.value_or(0), h = picture.height.value_or(0);
  if (picture.width && !picture.height) h = w * ph / pw;
  if (!picture.width && picture.height) w = h * pw / ph;
  if (!picture.width && !picture.height) w = pw, h = ph;
  // Too wide a picture is reduced in both directions: a 200 by 80 box in a room of 150 becomes 150
  // by 60. The height must be scaled first, while `w` still holds the old width. Height itself is
  // not limited.
  if (w > constraint.maxWidth && w > 0) {
    h *= constraint.maxWidth / w;
    w = constraint.maxWidth;
  }
  Laid laid{w, h, {}};
  // Scaled to fit the box, keeping its shape, centred.
  const double scale = std::min(w / pw, h / ph);
  const QRectF drawn((w - pw * scale) / 2, (h - ph * scale) / 2, pw * scale, ph * scale);
  if (auto surface = surfaceOf(image)) laid.shapes.emplace_back(ImageShape{std::move(surface), drawn});
  return laid;
}

Laid LayoutEngine::container(const Container& box, const Constraint& constraint, Direction direction) {
  const EdgeInsets& pad = box.padding;
  const double outerWidth = box.width ? std::min(*box.width, constraint.maxWidth) : constraint.maxWidth;
  // The container's own height takes precedence over the one its parent asks for.
  const std::optional<double> outerFill = box.height ? box.height : constraint.fillHeight;
  Laid child;
  if (box.child) {
    // The child must fill the inner width only when there is no `alignment` and the container's
    // width is set by itself or its parent. With an alignment it keeps its natural size, otherwise
    // there would be no spare room to place it in.
    Constraint inner{std::max(0.0, outerWidth - pad.horizontal()),
                     !box.alignment && (constraint.tight || box.width.has_value()), std::nullopt};
    if (outerFill && !box.alignment) inner.fillHeight = std::max(0.0, *outerFill - pad.vertical());
    child = layout(*box.child, inner, direction);
  }
  Laid laid;
  laid.width = box.width || constraint.tight ? outerWidth : child.width + pad.horizontal();
  // An explicit height is final, so a taller child spills out below. The parent's `fillHeight` is
  // a minimum instead, and the container grows past it when the child needs more.
  laid.height = box.height ? *box.height
                           : std::max(child.height + pad.vertical(), constraint.fillHeight.value_or(0));
  // Added ahead of the child's shapes, so the background comes before the content in the list.
  if (box.background) {
    laid.shapes.emplace_back(RectShape{QRectF(0, 0, laid.width, laid.height), 0, box.background, {}, 0});
  }
  const double innerWidth = laid.width - pad.horizontal();
  const double x = pad.left + alignOffset(resolve(box.alignment.value_or(HAlign::Start), direction),
                                          innerWidth, child.width);
  const double y = pad.top + verticalOffset(box.verticalAlignment, laid.height - pad.vertical(), child.height);
  laid.place(std::move(child), x, y);
  return laid;
}

Laid LayoutEngine::box(const Box& box, const Constraint& constraint, Direction direction) {
  const double border = std::max(0.0, box.borderWidth);
  // The border takes up room on both sides in addition to the padding. With a border of 2 and
  // padding of 4 all round, a child 50 wide makes a box 62 wide, and the child starts at 6.
  const double padX = box.padding.horizontal() + 2 * border;
  const double padY = box.padding.vertical() + 2 * border;
  Laid child;
  if (box.child) {
    Constraint inner{std::max(0.0, constraint.maxWidth - padX), constraint.tight, std::nullopt};
    if (constraint.fillHeight) inner.fillHeight = std::max(0.0, *constraint.fillHeight - padY);
    child = layout(*box.child, inner, direction);
  }
  Laid laid;
  laid.width = constraint.tight ? constraint.maxWidth : child.width + padX;
  laid.height = std::max(child.height + padY, constraint.fillHeight.value_or(0));
  // The border is stroked on a path inset by half its width, so it stays inside the box.
  const QRectF outline(border / 2, border / 2, laid.width - border, laid.height - border);
  laid.shapes.emplace_back(RectShape{outline, box.radius, box.background,
                                     border > 0 ? std::optional(box.borderColor) : std::nullopt, border});
  laid.place(std::move(child), border + box.padding.left, border + box.padding.top);
  return laid;
}

// Works in two passes: children with a natural size first, then the flexible ones from what is
// left. With 300 of room, three children, spacing 10 and one natural child 80 wide, 200 remains;
// flex factors 1 and 3 receive 50 and 150.
Laid LayoutEngine::row(const Row& row, const Constraint& constraint, Direction direction) {
  const size_t n = row.children.size();
  // An empty row has to leave here, because `n - 1` is unsigned and would wrap round below.
  if (n == 0) return Laid{constraint.tight ? constraint.maxWidth : 0, 0, {}};
  std::vector<Laid> laid(n);
  double flexTotal = 0;
  double remaining = constraint.maxWidth - row.spacing * double(n - 1);
  for (size_t i = 0; i < n; ++i) {
    if (const auto* e = std::get_if<Expanded>(&row.children[i].node)) {
      flexTotal += std::max(0.0, e->flex);
      continue;
    }
    // Children are served in order, so when room runs out it is the later ones that are squeezed,
    // down to a width of 0.
    laid[i] = layout(row.children[i], {std::max(0.0, remaining), false, std::nullopt}, direction);
    remaining -= laid[i].width;
  }
  const double spare = std::max(0.0, remaining);
  for (size_t i = 0; i < n; ++i) {
    const auto* e = std::get_if<Expanded>(&row.children[i].node);
    if (!e) continue;
    const double width = flexTotal > 0 ? spare * std::max(0.0, e->flex) / flexTotal : 0;
    laid[i] = e->child ? layout(*e->child, {width, true, std::nullopt}, direction) : Laid{width, 0, {}};
    // The share is kept even if the child came out narrower, as a picture can; otherwise the
    // following children would move up.
    laid[i].width = width;
  }

  double used = row.spacing * double(n - 1), height = 0;
  for (const Laid& child : laid) {
    used += child.width;
    height = std::max(height, child.height);
  }
  // The row's height is known only after the first layout, so shorter children are laid out again
  // at the same width with that height to reach. Kinds that ignore `fillHeight`, such as Text,
  // stay short and sit at the top.
  if (row.crossAlignment == CrossAlign::Stretch) {
    for (size_t i = 0; i < n; ++i) {
      if (laid[i].height >= height) continue;
      const Widget& child = row.children[i];
      const auto* e = std::get_if<Expanded>(&child.node);
      const Widget* target = e ? (e->child ? &*e->child : nullptr) : &child;
      if (!target) continue;
      const double width = laid[i].width;
      laid[i] = layout(*target, {width, true, height}, direction);
      laid[i].width = width;
    }
  }

  Laid out;
  // Any flexible share or a tight constraint makes the row span the room; otherwise it hugs its
  // children, and `mainAlignment` has no free width to distribute.
  out.width = flexTotal > 0 || constraint.tight ? std::max(constraint.maxWidth, 0.0) : used;
  out.height = height;
  const double free = std::max(0.0, out.width - used);
  double lead = 0, gap = row.spacing;
  switch (row.mainAlignment) {
    case MainAlign::Start: break;
    case MainAlign::End: lead = free; break;
    case MainAlign::Center: lead = free / 2; break;
    case MainAlign::SpaceBetween: gap += n > 1 ? free / double(n - 1) : 0; break;
    // With 60 free and three children, SpaceAround puts 10 before the first and adds 20 to each
    // gap, while SpaceEvenly uses 15 in all four places.
    case MainAlign::SpaceAround: lead = free / double(n) / 2; gap += free / double(n); break;
    case MainAlign::SpaceEvenly: lead = free / double(n + 1); gap += free / double(n + 1); break;
  }
  const bool rtl = direction == Direction::RightToLeft;
  double cursor = lead;  // distance from the start edge
  for (size_t i = 0; i < n; ++i) {
    // The cursor counts from the start edge, so right-to-left content is mirrored: in a row 300
    // wide, a first child 80 wide lands at x = 220.
    const double x = rtl ? out.width - cursor - laid[i].width : cursor;
    double y = 0;
    if (row.crossAlignment == CrossAlign::Center) y = (height - laid[i].height) / 2;
    if (row.crossAlignment == CrossAlign::End) y = height - laid[i].height;
    cursor += laid[i].width + gap;
    out.place(std::move(laid[i]), x, y);
  }
  return out;
}

Laid LayoutEngine::column(const Column& column, const Constraint& constraint, Direction direction) {
  const size_t n = column.children.size();
  const bool stretch = column.crossAlignment == CrossAlign::Stretch;
  std::vector<Laid> laid(n);
  double width = constraint.tight ? constraint.maxWidth : 0;
  double used = n > 1 ? column.spacing * double(n - 1) : 0;
  for (size_t i = 0; i < n; ++i) {
    // Stretch passes the whole width down as tight, so a stretched column with text in it becomes
    // as wide as its room. The height to fill is not passed on, since it belongs to the column and
    // not to one child.
    laid[i] = layout(column.children[i], {constraint.maxWidth, stretch, std::nullopt}, direction);
    width = std::max(width, laid[i].width);
    used += laid[i].height;
  }
  Laid out;
  out.width = width;
  // `fillHeight` is a minimum, so `free` cannot be negative; it is 0 when no parent asks for a
  // height, and `mainAlignment` then changes nothing.
  out.height = std::max(used, constraint.fillHeight.value_or(0));
  const double free = out.height - used;
  double y = 0, gap = column.spacing;
  switch (column.mainAlignment) {
    case MainAlign::Start: break;
    case MainAlign::End: y = free; break;
    case MainAlign::Center: y = free / 2; break;
    case MainAlign::SpaceBetween: gap += n > 1 ? free / double(n - 1) : 0; break;
    // The count is raised to 1 to avoid dividing by zero in an empty column.
    case MainAlign::SpaceAround: y = free / double(std::max<size_t>(n, 1)) / 2; gap += free / double(std::max<size_t>(n, 1)); break;
    case MainAlign::SpaceEvenly: y = free / double(n + 1); gap += free / double(n + 1); break;
  }
  for (size_t i = 0; i < n; ++i) {
    HAlign align = HAlign::Start;
    if (column.crossAlignment == CrossAlign::Center) align = HAlign::Center;
    if (column.crossAlignment == CrossAlign::End) align = HAlign::End;
    const double x = alignOffset(resolve(align, direction), width, laid[i].width);
    const double h = laid[i].height;
    out.place(std::move(laid[i]), x, y);
    y += h + gap;
  }
  return out;
}

// Sets the column edges once for the whole table, then lays out each row as a separate Laid
// starting at y = 0. Borders and backgrounds are left to tableSlice(), because they depend on
// which rows share a page.
LaidTable LayoutEngine::layoutTable(const Table& table, double width, Direction direction) {
  size_t columns = table.columns.size();
  if (columns == 0) {
    for (const TableRow& row : table.rows) columns = std::max(columns, row.cells.size());
  }
  std::vector<TableColumn> widths = table.columns;
  widths.resize(columns, TableColumn::flex(1));

  double fixed = 0, flex = 0;
  for (const TableColumn& c : widths) {
    if (c.kind == TableColumn::Kind::Fixed) fixed += std::max(0.0, c.value);
    else flex += std::max(0.0, c.value);
  }
  // Fixed columns wider than the room shrink together rather than run off the page.
  const double shrink = fixed > width && fixed > 0 ? width / fixed : 1;
  const double spare = std::max(0.0, width - fixed * shrink);

  LaidTable out;
  // Keeps the count within the rows that exist, which tableSlice() relies on when it indexes
  // header rows without a check.
  out.headerRows = std::clamp(table.headerRows, 0, int(table.rows.size()));
  out.border = table.border;
  out.edges.reserve(columns + 1);
  out.edges.push_back(0);
  // Edges are running sums from the left: a fixed 100 and flex 1 and 3 in a width of 500 give 0,
  // 100, 200, 500. Column c lies between edges c and c + 1.
  for (const TableColumn& c : widths) {
    const double w = c.kind == TableColumn::Kind::Fixed ? std::max(0.0, c.value) * shrink
                     : flex > 0                          ? spare * std::max(0.0, c.value) / flex
                                                         : 0;
    out.edges.push_back(out.edges.back() + w);
  }

  const EdgeInsets& pad = table.cellPadding;
  out.rows.reserve(table.rows.size());
  out.backgrounds.reserve(table.rows.size());
  std::vector<Laid> cells(columns);
  for (const TableRow& row : table.rows) {
    double height = 0;
    // Cells beyond the last column are dropped, and a short row leaves its remaining columns
    // blank. Both loops stop at `count`, so leftovers from the previous row in the shared `cells`
    // are not read.
    const size_t count = std::min(columns, row.cells.size());
    for (size_t c = 0; c < count; ++c) {
      const double inner = std::max(0.0, out.edges[c + 1] - out.edges[c] - pad.horizontal());
      cells[c] = layout(row.cells[c], {inner, true, std::nullopt}, direction);
      height = std::max(height, cells[c].height);
    }
    // The row takes the height of its tallest cell plus padding, and this has to be known before
    // shorter cells can be aligned vertically.
    Laid laid{out.width(), height + pad.vertical(), {}};
    for (size_t c = 0; c < count; ++c) {
      const double y = pad.top + verticalOffset(table.cellAlignment, height, cells[c].height);
      laid.place(std::move(cells[c]), out.edges[c] + pad.left, y);
    }
    out.rows.push_back(std::move(laid));
    out.backgrounds.push_back(row.background);
  }
  return out;
}

// Builds one page's part of the table: the header rows, then `count` data rows from `first`, which
// counts from the first row after the headers. The range is not checked, so the caller must keep
// it within the data rows. Data rows are moved out, so a given row can be drawn in one slice only;
// a second request would give an empty band of the same height.
Laid LayoutEngine::tableSlice(LaidTable& table, int first, int count) {
  Laid out;
  out.width = table.width();
  std::vector<double> rowEdges{0};
  const auto add = [&](int index, bool copy) {
    Laid& row = table.rows[size_t(index)];
    const double top = rowEdges.back();
    if (const auto& fill = table.backgrounds[size_t(index)]) {
      out.shapes.emplace_back(RectShape{QRectF(0, top, out.width, row.height), 0, fill, {}, 0});
    }
    if (copy) out.place(row, 0, top);
    else out.place(std::move(row), 0, top);
    rowEdges.push_back(top + row.height);
  };
  for (int r = 0; r < table.headerRows; ++r) add(r, true);
  for (int r = first; r < first + count; ++r) add(table.headerRows + r, false);
  out.height = rowEdges.back();

  const TableBorder& b = table.border;
  if (b.width <= 0 || out.height <= 0) return out;
  const auto line = [&](double x1, double y1, double x2, double y2) {
    out.shapes.emplace_back(LineShape{{x1, y1}, {x2, y2}, b.color, b.width});
  };
  // Inner edges only: three rows give four edges, and lines are drawn at the second and third.
  // Writing `i + 1 < size` avoids subtracting from an unsigned size. The lines follow the cells in
  // the shape list, so row backgrounds come before them.
  for (size_t i = 1; i + 1 < rowEdges.size() && b.horizontalInside; ++i) {
    line(0, rowEdges[i], out.width, rowEdges[i]);
  }
  for (size_t i = 1; i + 1 < table.edges.size() && b.verticalInside; ++i) {
    line(table.edges[i], 0, table.edges[i], out.height);
  }
  if (b.outside) {
    out.shapes.emplace_back(RectShape{QRectF(0, 0, out.width, out.height), 0, {}, b.color, b.width});
  }
  return out;
}

}  // namespace kalvora::print::detail
