// A document measured and cut into pages: what goes where on each page, ready to paint or inspect.
#pragma once

#include <QRectF>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

#include "print/document.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _cairo_surface cairo_surface_t;

namespace kalvora::print {

class PdfFonts;

// Shaped text at its place. `rect` is the unturned box of the text; when `degrees` is not
// zero the text is turned about the centre of that box.
struct TextShape {
  std::shared_ptr<PangoLayout> layout;
  QRectF rect;
  double degrees = 0;
  Color color;
  // For inspection: what the text says and how it is set.
  QString text;
  double size = 0;
  FontWeight weight = FontWeight::Regular;
};

struct RectShape {
  QRectF rect;
  double radius = 0;
  std::optional<Color> fill;
  std::optional<Color> stroke;
  double strokeWidth = 0;
};

struct LineShape {
  QPointF from, to;
  Color color;
  double width = 0;
};

struct ImageShape {
  std::shared_ptr<cairo_surface_t> surface;
  QRectF rect;
};

using Shape = std::variant<TextShape, RectShape, LineShape, ImageShape>;

// Where the rows of one flowing table landed on a page: `firstRow` counts the table's rows
// after its header rows, from 0.
struct TableRun {
  int bodyIndex = 0;
  int firstRow = 0;
  int rowCount = 0;
};

struct PlacedText {
  QString text;
  QRectF rect;
  double size = 0;
  FontWeight weight = FontWeight::Regular;
  double degrees = 0;
};

struct PageLayout {
  PageFormat format;
  std::vector<Shape> shapes;  // in painting order, in points from the top-left corner
  std::vector<TableRun> tableRuns;

  // Every text of the page in painting order.
  std::vector<PlacedText> texts() const;
};

struct DocumentLayout {
  QString title;
  std::vector<PageLayout> pages;
};

// Measures every widget with the given fonts and cuts flowing content into pages.
DocumentLayout layoutDocument(const Document& document, const PdfFonts& fonts);

}  // namespace kalvora::print
