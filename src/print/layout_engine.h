// Measures widgets into positioned shapes: the part of the page layout that knows nothing of pages.
#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "print/document.h"
#include "print/page_layout.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;

namespace kalvora::print::detail {

// A measured widget: its size and its shapes, relative to its own top-left corner.
struct Laid {
  double width = 0;
  double height = 0;
  std::vector<Shape> shapes;

  // Moves `child`'s shapes into this one, offset by (x, y).
  void place(Laid&& child, double x, double y);
  void place(const Laid& child, double x, double y);
};

// What a parent offers a child: at most `maxWidth`; with `tight`, exactly that width. A parent
// of fixed height offers `fillHeight` to children that can grow (boxes, containers, columns).
struct Constraint {
  double maxWidth = 0;
  bool tight = false;
  std::optional<double> fillHeight;
};

// A table measured row by row, so that flowing pages can cut it between rows.
struct LaidTable {
  std::vector<double> edges;  // column edges from the left, columns + 1 values
  std::vector<Laid> rows;     // cell contents of each row, the row's height included
  std::vector<std::optional<Color>> backgrounds;
  int headerRows = 0;
  TableBorder border;

  double width() const { return edges.empty() ? 0 : edges.back() - edges.front(); }
  int dataRows() const { return int(rows.size()) - headerRows; }
  double headerHeight() const;
};

class LayoutEngine {
 public:
  explicit LayoutEngine(const PdfFonts& fonts);
  ~LayoutEngine();
  LayoutEngine(const LayoutEngine&) = delete;
  LayoutEngine& operator=(const LayoutEngine&) = delete;

  Laid layout(const Widget& widget, const Constraint& constraint, Direction direction);
  LaidTable layoutTable(const Table& table, double width, Direction direction);

  // The header rows and then `count` data rows from `first`, with backgrounds and borders.
  // Data rows are moved out of `table`; header rows are copied so every page can have them.
  static Laid tableSlice(LaidTable& table, int first, int count);

 private:
  Laid text(const Text& text, const Constraint& constraint, Direction direction);
  Laid rotated(const RotatedText& text, const Constraint& constraint, Direction direction);
  Laid picture(const Picture& picture, const Constraint& constraint);
  Laid container(const Container& box, const Constraint& constraint, Direction direction);
  Laid box(const Box& box, const Constraint& constraint, Direction direction);
  Laid row(const Row& row, const Constraint& constraint, Direction direction);
  Laid column(const Column& column, const Constraint& constraint, Direction direction);

  PangoFontDescription* font(const TextStyle& style);

  const PdfFonts& _fonts;
  PangoContext* _ltr = nullptr;
  PangoContext* _rtl = nullptr;
  std::map<std::pair<double, FontWeight>, PangoFontDescription*> _fontCache;
};

// Left, Centre or Right once the reading direction is known.
HAlign resolve(HAlign align, Direction direction);
// Offset of a child of `inner` size within `outer` space for a resolved alignment.
double alignOffset(HAlign resolved, double outer, double inner);

}  // namespace kalvora::print::detail
