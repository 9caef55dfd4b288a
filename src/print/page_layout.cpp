/*
 * Measures a document's widgets with one shared layout engine and places the results at page
 * coordinates. A fixed page yields exactly one page, while a flowing set is stacked downward by a
 * cursor that opens a new page when the next block or table row would cross the bottom limit. The
 * header and the footer's height are measured before the first page opens, because the start and
 * the limit of the body derive from them. Footers are painted last, since their builder is given
 * the total page count.
 */
#include "print/page_layout.h"

#include "print/layout_engine.h"

#include <limits>

namespace kalvora::print {

using detail::Laid;
using detail::LaidTable;
using detail::LayoutEngine;

std::vector<PlacedText> PageLayout::texts() const {
  std::vector<PlacedText> out;
  for (const Shape& shape : shapes) {
    if (const auto* t = std::get_if<TextShape>(&shape)) {
      out.push_back({t->text, t->rect, t->size, t->weight, t->degrees});
    }
  }
  return out;
}

namespace {

PageLayout fixedPage(const FixedPage& page, LayoutEngine& engine) {
  const EdgeInsets& m = page.margins;
  const double width = std::max(0.0, page.format.width - m.horizontal());
  const double height = std::max(0.0, page.format.height - m.vertical());
  // A column spans the page height so its main alignment can reach the bottom margin; other
  // content keeps its own height. A roll has no height to span.
  const bool column = std::holds_alternative<Column>(page.content.node) && !page.format.isRoll();
  Laid content = engine.layout(page.content, {width, true, column ? std::optional(height) : std::nullopt},
                               page.direction);
  PageFormat format = page.format;
  // The roll's length follows its content: margins of 10 above and 10 below content 200 high give
  // a page 220 high.
  if (format.isRoll()) format.height = m.vertical() + content.height;
  Laid sheet;
  sheet.place(std::move(content), m.left, m.top);
  return {format, std::move(sheet.shapes), {}};
}

// Stacks the body of a flowing page set onto pages, cutting top-level tables between rows.
class Flow {
 public:
  Flow(const FlowPages& set, LayoutEngine& engine) : _set(set), _engine(engine) {
    const EdgeInsets& m = set.margins;
    _width = std::max(0.0, set.format.width - m.horizontal());
    const double height = std::max(0.0, set.format.height - m.vertical());
    if (set.pageHeader) _header = engine.layout(*set.pageHeader, {_width, true, std::nullopt}, set.direction);
    if (set.pageFooter) {
      // Footers are assumed to keep one height whatever numbers they show.
      _footer = engine.layout(set.pageFooter(1, 1), {_width, true, std::nullopt}, set.direction).height +
                set.footerGap;
    }
    // Example: on a page 800 high with margins of 40, a header of 30 and a footer with gap of 20,
    // the body runs from 70 to 740.
    _top = m.top + _header.height;
    // A roll never turns a page: its one page ends where the content does.
    _bottom = set.format.isRoll() ? std::numeric_limits<double>::infinity() : m.top + height - _footer;
  }

  std::vector<PageLayout> run() {
    newPage();
    for (size_t i = 0; i < _set.body.size(); ++i) {
      const Widget& widget = _set.body[i];
      if (const auto* table = std::get_if<Table>(&widget.node)) flowTable(*table, int(i));
      else flowBlock(widget);
    }
    // Must come before addFooters(), which measures up from the page height. With the cursor at
    // 300, a footer with gap of 20 and a bottom margin of 10, the page is 330 high and the footer
    // ends at 320.
    if (_set.format.isRoll()) _pages.back().format.height = _y + _footer + _set.margins.bottom;
    addFooters();
    // Empties the member, so a Flow is good for one run.
    return std::move(_pages);
  }

 private:
  void newPage() {
    PageLayout page{_set.format, {}, {}};
    _pages.push_back(std::move(page));
    Laid sheet;
    // Copies the header rather than moving it, because the next page needs it again.
    sheet.place(_header, _set.margins.left, _set.margins.top);
    _pages.back().shapes = std::move(sheet.shapes);
    _y = _top;
  }

  // Guards the page turns made for lack of room: content too tall even for a fresh page is placed
  // there anyway instead of turning pages forever.
  bool pageIsEmpty() const { return _y <= _top; }

  void put(Laid&& laid) {
    Laid sheet;
    const double height = laid.height;
    sheet.place(std::move(laid), _set.margins.left, _y);
    auto& shapes = _pages.back().shapes;
    shapes.insert(shapes.end(), std::make_move_iterator(sheet.shapes.begin()),
                  std::make_move_iterator(sheet.shapes.end()));
    _y += height;
  }

  void flowBlock(const Widget& widget) {
    Laid laid = _engine.layout(widget, {_width, true, std::nullopt}, _set.direction);
    if (_y + laid.height > _bottom && !pageIsEmpty()) newPage();
    put(std::move(laid));
  }

  void flowTable(const Table& table, int bodyIndex) {
    LaidTable laid = _engine.layoutTable(table, _width, _set.direction);
    const int rows = laid.dataRows();
    const double header = laid.headerHeight();
    if (rows == 0) {
      if (_y + header > _bottom && !pageIsEmpty()) newPage();
      put(LayoutEngine::tableSlice(laid, 0, 0));
      return;
    }
    int next = 0;
    while (next < rows) {
      double used = header;
      int end = next;
      // The repeated header counts against the space first. With 100 left, a header of 20 and rows
      // of 30, two rows fit (80) and the third (110) waits.
      while (end < rows && _y + used + laid.rows[size_t(laid.headerRows + end)].height <= _bottom) {
        used += laid.rows[size_t(laid.headerRows + end)].height;
        ++end;
      }
      // No row fits: on a used page, turn and try the same row again; on an empty one, force it.
      if (end == next) {
        if (!pageIsEmpty()) {
          newPage();
          continue;
        }
        end = next + 1;  // a row taller than a whole page still has to go somewhere
      }
      _pages.back().tableRuns.push_back({bodyIndex, next, end - next});
      put(LayoutEngine::tableSlice(laid, next, end - next));
      next = end;
      // Turns only while rows remain, so whatever follows the table continues right below its last
      // row.
      if (next < rows) newPage();
    }
  }

  void addFooters() {
    if (!_set.pageFooter) return;
    const int count = int(_pages.size());
    for (int p = 0; p < count; ++p) {
      const double bottom = _pages[size_t(p)].format.height - _set.margins.bottom;
      Laid footer = _engine.layout(_set.pageFooter(p + 1, count), {_width, true, std::nullopt}, _set.direction);
      Laid sheet;
      // Anchored by its lower edge, so a footer taller than the one measured for pages 1 of 1
      // grows upward, not into the margin.
      const double top = bottom - footer.height;
      sheet.place(std::move(footer), _set.margins.left, top);
      auto& shapes = _pages[size_t(p)].shapes;
      shapes.insert(shapes.end(), std::make_move_iterator(sheet.shapes.begin()),
                    std::make_move_iterator(sheet.shapes.end()));
    }
  }

  const FlowPages& _set;
  LayoutEngine& _engine;
  double _width = 0;
  double _top = 0;
  double _bottom = 0;
  double _footer = 0;  // the footer's height and its gap
  double _y = 0;
  Laid _header;
  std::vector<PageLayout> _pages;
};

}  // namespace

DocumentLayout layoutDocument(const Document& document, const PdfFonts& fonts) {
  LayoutEngine engine(fonts);
  DocumentLayout out{document.title, {}};
  for (const PageSet& set : document.pages) {
    if (const auto* fixed = std::get_if<FixedPage>(&set)) {
      out.pages.push_back(fixedPage(*fixed, engine));
    } else {
      // run() returns its vector by value, so the pages outlive the temporary Flow.
      for (PageLayout& page : Flow(std::get<FlowPages>(set), engine).run()) {
        out.pages.push_back(std::move(page));
      }
    }
  }
  return out;
}

}  // namespace kalvora::print
