/*
 * Turns a product code into bars and digits measured in modules, and those into a widget of boxes.
 * The kind is chosen and the bars are encoded from the same scannableCode() text, so both see the
 * same characters. of() lets libzint lay the symbol out in memory, then copies its rectangles and
 * strings into lists sorted from left to right. widget() relies on that order, because it walks
 * each list once with a running position.
 */
#include "documents/barcode_symbol.h"

#include <zint.h>

#include <algorithm>
#include <memory>

#include "core/barcode.h"
#include "core/number_utils.h"

namespace kalvora::documents {

using namespace kalvora::print;

namespace {

// True for an empty text as well, so barcodeKindOf() tests for that separately.
bool printableAscii(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
}

// At scale 0.5 libzint's vector units are modules.
constexpr float kModuleScale = 0.5f;

}  // namespace

QString scannableCode(const QString& code) { return core::toEnglishDigits(code.trimmed()); }

std::optional<BarcodeKind> barcodeKindOf(const QString& code) {
  const QString text = scannableCode(code);
  if (text.isEmpty() || !printableAscii(text)) return std::nullopt;
  // The EAN tests come first because Code 128 would take those digits too. 1234567890128 ends in
  // its check digit and becomes EAN-13; 1234567890127 does not and falls through to Code 128.
  if (core::isValidEan13(text)) return BarcodeKind::Ean13;
  if (core::isValidEan8(text)) return BarcodeKind::Ean8;
  return BarcodeKind::Code128;
}

std::optional<BarcodeSymbol> BarcodeSymbol::of(const QString& code) {
  const std::optional<BarcodeKind> kind = barcodeKindOf(code);
  if (!kind) return std::nullopt;
  const QByteArray data = scannableCode(code).toLatin1();
  // The deleter frees the symbol on the early returns below as well.
  const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
  if (!symbol) return std::nullopt;
  // EAN with its check digit given (libzint verifies it); Code 128 picks its own code sets.
  symbol->symbology = *kind == BarcodeKind::Code128 ? BARCODE_CODE128 : BARCODE_EANX_CHK;
  symbol->scale = kModuleScale;
  symbol->output_options |= BARCODE_QUIET_ZONES;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
  // Results below ZINT_ERROR are warnings, and the symbol is still usable after them.
  if (ZBarcode_Encode(symbol.get(), bytes, int(data.size())) >= ZINT_ERROR) return std::nullopt;
  if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) return std::nullopt;

  BarcodeSymbol out;
  out.kind = *kind;
  out.code = QString::fromLatin1(data);
  out.modules = symbol->vector->width;
  // The shortest bar sets the common height, and what a bar has beyond it becomes its descent:
  // heights of 50 and 55 give 0 and 5. Zero here means no bar has been seen yet.
  double shortest = 0;
  for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
    if (shortest == 0 || r->height < shortest) shortest = r->height;
  }
  for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
    out.bars.push_back({r->x, r->width, r->height - shortest});
  }
  std::sort(out.bars.begin(), out.bars.end(), [](const Bar& a, const Bar& b) { return a.x < b.x; });
  // Each alignment is turned into a left edge: x 50 with width 20 gives 40 when centred and 30
  // when it ends at x.
  for (const zint_vector_string* s = symbol->vector->strings; s; s = s->next) {
    // halign: 0 centred on x, 1 starting at x, 2 ending at x.
    const double left = s->halign == 1 ? s->x : s->halign == 2 ? s->x - s->width : s->x - s->width / 2;
    out.digits.push_back({QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length), left, s->width});
  }
  std::sort(out.digits.begin(), out.digits.end(), [](const Digits& a, const Digits& b) { return a.left < b.left; });
  return out;
}

Widget BarcodeSymbol::widget(double moduleWidth, double barHeight, double digitSize) const {
  // Boxes of the document model are drawn as filled rectangles: the bars stay vectors in the
  // PDF and print crisp at any printer resolution.
  Row strip{.crossAlignment = CrossAlign::Start};
  double x = 0;
  for (const Bar& bar : bars) {
    // A gap becomes an empty box. After a bar at 10 that is 2 wide, x is 12, so a next bar at 13
    // gets a spacer of one module.
    if (bar.x > x) strip.children.emplace_back(Container{.width = (bar.x - x) * moduleWidth, .height = 0.0});
    strip.children.emplace_back(Container{.width = bar.width * moduleWidth,
                                         .height = barHeight + bar.descent * moduleWidth,
                                         .background = Color::black()});
    x = bar.x + bar.width;
  }
  // Keeps the right quiet zone as part of the row.
  if (modules > x) strip.children.emplace_back(Container{.width = (modules - x) * moduleWidth, .height = 0.0});

  Row line;
  x = 0;
  for (const Digits& d : digits) {
    // A text that starts before the last one ended loses the overlap: with x at 20, one at 18 that
    // is 10 wide starts at 20 and gets 8.
    const double left = std::max(d.left, x);
    if (left > x) line.children.emplace_back(Container{.width = (left - x) * moduleWidth, .height = 0.0});
    const double width = std::max(0.0, d.left + d.width - left);
    line.children.emplace_back(Container{.width = width * moduleWidth,
                                         .alignment = HAlign::Center,
                                         .child = Text{d.text, {digitSize}, HAlign::Center}});
    x = left + width;
  }
  Column column{.crossAlignment = CrossAlign::Start};
  column.children.emplace_back(std::move(strip));
  if (!line.children.empty()) column.children.emplace_back(std::move(line));
  return Container{.width = modules * moduleWidth,
                   .child = Directional{Direction::LeftToRight, std::move(column)}};
}

}  // namespace kalvora::documents
