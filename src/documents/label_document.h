// LabelDocument: shelf and product labels — name, sale price and the code's barcode — on A4 sheets of a grid of labels or one label a page for a label printer.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "data/records.h"
#include "print/document.h"

namespace kalvora::documents {

// Where the labels go: a grid on A4 sheets, or one label a page of the label's own size.
struct LabelLayout {
  enum class Kind { A4Grid3x8, A4Grid4x10, Label40x30, Label50x25 };
  Kind kind = Kind::A4Grid3x8;
  // Paper left blank at the sheet's edges (A4 only): the left and right edges, the top and
  // bottom edges, in millimetres; the labels share what remains.
  double sideMarginMm = 0;
  double topMarginMm = 0;

  static constexpr double kMaxMarginMm = 40;

  bool isSheet() const { return kind == Kind::A4Grid3x8 || kind == Kind::A4Grid4x10; }
  int columns() const;
  int rows() const;
  int perPage() const { return columns() * rows(); }
  // The page the labels are set on: A4, or the label itself.
  print::PageFormat pageFormat() const;
  // One label's size in points.
  double labelWidth() const;
  double labelHeight() const;

  // "۲۴ برچسب (۳ ستون، ۸ ردیف) روی برگه A4", "برچسب‌زن، ۴۰ × ۳۰ میلی‌متر", ...
  static QString title(Kind kind);
  static std::vector<Kind> all();
  friend bool operator==(const LabelLayout&, const LabelLayout&) = default;
};

// One label's values; a product printed `copies` times gives that many equal labels.
struct LabelEntry {
  QString name;
  QString price;  // the money text, Persian digits
  QString code;   // the product's code as stored; empty: no barcode

  static LabelEntry of(const data::Product& product);
};

class LabelDocument {
 public:
  // One printout holds at most this many labels (250 to 420 A4 sheets): a selection of the
  // whole catalogue times a large count would otherwise build millions of labels.
  static constexpr std::size_t kMaxLabels = 10000;

  // Every product `copies` times, in the given order; the first `limit` of them at most.
  static std::vector<LabelEntry> entries(const std::vector<data::Product>& products, int copies,
                                         std::size_t limit = kMaxLabels);
  // The Persian refusal when `products` products `copies` times are more than kMaxLabels.
  static std::optional<QString> refusal(std::size_t products, int copies);

  // Of `products`, those whose code cannot be drawn as bars (none, or letters a scanner
  // cannot type); their labels carry only the name and the price.
  static std::vector<data::Product> withoutBars(const std::vector<data::Product>& products);

  // "برچسب این کالاها بدون بارکد چاپ می‌شود، ...: " and the names (five at most), when some
  // of `products` have no code that can be drawn as bars; empty when all have one.
  static QString withoutBarsNote(const std::vector<data::Product>& products);

  // How many pages `labels` labels take.
  static int pageCount(std::size_t labels, const LabelLayout& layout);
  // "۲۵ برچسب در ۲ صفحه" for `products` products `copies` times, or the refusal.
  static QString summary(std::size_t products, int copies, const LabelLayout& layout);

  // The pages: on a sheet the labels fill the grid from its top right corner, right to left
  // and then down, a new sheet when one is full; on a label printer one label a page. Each
  // label: the name (bold, centred, as many lines as the label has room for), the price and,
  // when the code can be drawn, its bars with the digits under them. Nothing to print gives
  // no pages.
  static print::Document build(const std::vector<LabelEntry>& labels, const LabelLayout& layout);

  // The content of one label `width` × `height` points (the page's margins not included).
  static print::Widget label(const LabelEntry& entry, double width, double height);
};

}  // namespace kalvora::documents
