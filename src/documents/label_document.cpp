/*
 * Lays out product labels, either as a grid on A4 sheets or one a page for a label printer.
 * Products first become a flat list of entries, one per copy and capped at a limit; build() then
 * cuts that list into pages and has label() draw each entry. LabelLayout supplies the page, the
 * grid and the size of one label, so label() works purely from the width and height it is handed.
 * refusal() and summary() need just the counts, and the cap is applied in entries(), not in
 * build().
 */
#include "documents/label_document.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

#include "core/number_utils.h"
#include "documents/barcode_symbol.h"

namespace kalvora::documents {

using namespace kalvora::print;

namespace {

// The X dimension GS1 calls nominal for EAN (0.33 mm); a narrow label gets thinner bars.
constexpr double kNominalModule = millimetres(0.33);
constexpr double kLineFactor = 1.6;  // a line of Vazirmatn is about this many times its size

// The name cut to about what `lines` lines of `width` points hold at `size`, ending in "…".
QString fitted(const QString& name, double width, double size, int lines) {
  // Takes a character as half the font size wide and rounds down per line: 100 points at size 10
  // hold 20 characters, so two lines hold 40. A longer name keeps 39 characters and the ellipsis
  // takes the last place. At least 4 characters are allowed however narrow the label.
  const int room = std::max(4, int(width / (size * 0.5)) * lines);
  const QString text = name.simplified();
  return text.size() <= room ? text : text.left(room - 1).trimmed() + QChar(0x2026);
}

}  // namespace

// A Kind not named in the switch counts as one column; rows() and pageFormat() likewise fall back
// to one row and A4. A new Kind therefore needs a look at all three, at title() and all(), and at
// isSheet() if it is a grid.
int LabelLayout::columns() const {
  switch (kind) {
    case Kind::A4Grid3x8: return 3;
    case Kind::A4Grid4x10: return 4;
    default: return 1;
  }
}

int LabelLayout::rows() const {
  switch (kind) {
    case Kind::A4Grid3x8: return 8;
    case Kind::A4Grid4x10: return 10;
    default: return 1;
  }
}

PageFormat LabelLayout::pageFormat() const {
  switch (kind) {
    case Kind::Label40x30: return {millimetres(40), millimetres(30)};
    case Kind::Label50x25: return {millimetres(50), millimetres(25)};
    default: return PageFormat::a4();
  }
}

// The margin is held between 0 and 40 mm and taken off both sides before the columns share the
// rest: 6 mm on the 3-column sheet gives (210 - 12) / 3 = 66 mm. Outside the A4 grids the margin
// fields are ignored.
double LabelLayout::labelWidth() const {
  const double side = isSheet() ? millimetres(std::clamp(sideMarginMm, 0.0, kMaxMarginMm)) : 0;
  return (pageFormat().width - 2 * side) / columns();
}

double LabelLayout::labelHeight() const {
  const double top = isSheet() ? millimetres(std::clamp(topMarginMm, 0.0, kMaxMarginMm)) : 0;
  return (pageFormat().height - 2 * top) / rows();
}

QString LabelLayout::title(Kind kind) {
  switch (kind) {
    // "A4" last: a Persian digit right after Latin letters would join their left-to-right run.
    case Kind::A4Grid3x8: return QStringLiteral("۲۴ برچسب (۳ ستون، ۸ ردیف) روی برگه A4");
    case Kind::A4Grid4x10: return QStringLiteral("۴۰ برچسب (۴ ستون، ۱۰ ردیف) روی برگه A4");
    case Kind::Label40x30: return QStringLiteral("برچسب‌زن، ۴۰ × ۳۰ میلی‌متر");
    case Kind::Label50x25: return QStringLiteral("برچسب‌زن، ۵۰ × ۲۵ میلی‌متر");
  }
  return {};
}

std::vector<LabelLayout::Kind> LabelLayout::all() {
  return {Kind::A4Grid3x8, Kind::A4Grid4x10, Kind::Label40x30, Kind::Label50x25};
}

// A missing code becomes an empty string, and spaces around a code are dropped before it reaches
// the barcode.
LabelEntry LabelEntry::of(const data::Product& product) {
  return {product.name, core::formatRial(product.sellPrice), product.code.value_or(QString()).trimmed()};
}

std::vector<LabelEntry> LabelDocument::entries(const std::vector<data::Product>& products, int copies,
                                               std::size_t limit) {
  std::vector<LabelEntry> out;
  // A negative count is taken as 0 here, since converting it straight to std::size_t would give a
  // huge number.
  out.reserve(std::min(limit, products.size() * std::size_t(std::max(0, copies))));
  for (const data::Product& product : products) {
    for (int i = 0; i < copies; ++i) {
      // The limit can fall in the middle of a product: 3 products, 2 copies and a limit of 5 leave
      // the third product with one label.
      if (out.size() >= limit) return out;
      out.push_back(LabelEntry::of(product));
    }
  }
  return out;
}

std::optional<QString> LabelDocument::refusal(std::size_t products, int copies) {
  // Exactly kMaxLabels still passes: 400 products 25 times are 10,000 and print, 26 times are
  // 10,400 and are refused.
  if (products * std::size_t(std::max(0, copies)) <= kMaxLabels) return std::nullopt;
  return QStringLiteral("در یک بار بیش از ") + core::formatNumberWithSeparator(double(kMaxLabels)) +
         QStringLiteral(" برچسب چاپ نمی‌شود؛ کالاهای کمتری انتخاب کنید یا تعداد را کم کنید.");
}

std::vector<data::Product> LabelDocument::withoutBars(const std::vector<data::Product>& products) {
  std::vector<data::Product> out;
  for (const data::Product& p : products) {
    if (!barcodeKindOf(p.code.value_or(QString()))) out.push_back(p);
  }
  return out;
}

Widget LabelDocument::label(const LabelEntry& entry, double width, double height) {
  // The padding is 6% of the shorter side, kept between 3 and 8 points: a 40 × 30 mm label (about
  // 113 × 85 points) gets 5.1 and keeps about 103 × 75 inside.
  const double pad = std::clamp(std::min(width, height) * 0.06, 3.0, 8.0);
  const double innerWidth = width - 2 * pad;
  const double innerHeight = height - 2 * pad;
  const std::optional<BarcodeSymbol> symbol = BarcodeSymbol::of(entry.code);
  // Without bars the name may be larger, as it shares the label with the price alone. The 40 × 30
  // mm label, about 75 points high inside, gets two lines at 7.5 points with bars or at 12
  // without.
  const double nameSize = symbol ? (innerHeight >= 90 ? 9 : 7.5) : (innerHeight >= 70 ? 12 : 10);
  const int nameLines = innerHeight >= 70 ? 2 : 1;
  const double nameHeight = nameLines * nameSize * kLineFactor;
  const double priceSize = nameSize + 1;

  Column column{.mainAlignment = MainAlign::Center, .crossAlignment = CrossAlign::Center};
  // The box has the full height of its lines even when the name is short, so the price below does
  // not move with the length of the name.
  column.children.emplace_back(Container{
      .width = innerWidth,
      .height = nameHeight,
      .verticalAlignment = VAlign::Middle,
      .child = Text{fitted(entry.name, innerWidth, nameSize, nameLines), {nameSize, FontWeight::Bold}, HAlign::Center}});
  column.children.emplace_back(Text{entry.price, {priceSize, FontWeight::Bold}, HAlign::Center});
  if (symbol) {
    // The bars keep the nominal width of about 0.94 points until the symbol would outgrow the
    // label; on a 40 × 30 mm label that happens above 110 modules.
    const double module = std::min(kNominalModule, innerWidth / symbol->modules);
    const double digitSize = std::clamp(module * 8, 5.0, 8.0);
    double descent = 0;
    // Descents are counted in modules, so the deepest one is found first and turned into points in
    // the sum below.
    for (const BarcodeSymbol::Bar& bar : symbol->bars) descent = std::max(descent, bar.descent);
    const double used = nameHeight + priceSize * kLineFactor + digitSize * kLineFactor + descent * module + 2;
    // The bars get the height that the name, price, digits, descent and the 2-point gap leave, and
    // at least 10 points. At nominal width a 40 × 30 mm label leaves about 75 - 52 = 23 points,
    // less the descent.
    const double barHeight = std::max(innerHeight - used, 10.0);
    column.children.emplace_back(space(2));
    column.children.emplace_back(symbol->widget(module, barHeight, digitSize));
  }
  return Container{.padding = EdgeInsets::all(pad), .width = width, .height = height, .child = std::move(column)};
}

QString LabelDocument::withoutBarsNote(const std::vector<data::Product>& products) {
  const std::vector<data::Product> missing = withoutBars(products);
  if (missing.empty()) return {};
  QStringList names;
  for (std::size_t i = 0; i < missing.size() && i < 5; ++i) names << missing[i].name;
  if (missing.size() > 5) names << QStringLiteral("…");
  return QStringLiteral("برچسب این کالاها بدون بارکد چاپ می‌شود، چون کدی ندارند که بارکد شود: ") +
         names.join(QStringLiteral("، "));
}

int LabelDocument::pageCount(std::size_t labels, const LabelLayout& layout) {
  // Rounds up: 25 labels on sheets of 24 give (25 + 23) / 24 = 2 pages, and no labels give 0.
  const std::size_t perPage = std::size_t(std::max(1, layout.perPage()));
  return int((labels + perPage - 1) / perPage);
}

QString LabelDocument::summary(std::size_t products, int copies, const LabelLayout& layout) {
  if (const auto refused = refusal(products, copies)) return *refused;
  const std::size_t labels = products * std::size_t(std::max(0, copies));
  return core::toPersianDigits(QString::number(labels)) + QStringLiteral(" برچسب در ") +
         core::toPersianDigits(QString::number(pageCount(labels, layout))) + QStringLiteral(" صفحه");
}

Document LabelDocument::build(const std::vector<LabelEntry>& labels, const LabelLayout& layout) {
  Document document;
  document.title = QStringLiteral("برچسب کالا");
  const double width = layout.labelWidth();
  const double height = layout.labelHeight();
  if (!layout.isSheet()) {
    for (const LabelEntry& entry : labels) {
      document.add(FixedPage{.format = layout.pageFormat(), .margins = {}, .content = label(entry, width, height)});
    }
    return document;
  }
  // These must be the same limits as in labelWidth() and labelHeight(); otherwise the grid and the
  // margins would no longer add up to the page.
  const double side = millimetres(std::clamp(layout.sideMarginMm, 0.0, LabelLayout::kMaxMarginMm));
  const double top = millimetres(std::clamp(layout.topMarginMm, 0.0, LabelLayout::kMaxMarginMm));
  const std::size_t perPage = std::size_t(layout.perPage());
  const std::size_t perRow = std::size_t(layout.columns());
  // 50 labels on sheets of 24 start sheets at 0, 24 and 48, the last holding two. An empty list
  // never enters the loop and gives no pages.
  for (std::size_t first = 0; first < labels.size(); first += perPage) {
    Column sheet;
    const std::size_t end = std::min(labels.size(), first + perPage);
    for (std::size_t rowStart = first; rowStart < end; rowStart += perRow) {
      Row row;
      for (std::size_t i = rowStart; i < std::min(end, rowStart + perRow); ++i) {
        row.children.push_back(label(labels[i], width, height));
      }
      sheet.children.emplace_back(std::move(row));
    }
    document.add(FixedPage{.format = PageFormat::a4(), .margins = {side, top, side, top}, .content = std::move(sheet)});
  }
  return document;
}

}  // namespace kalvora::documents
