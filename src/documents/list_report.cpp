/*
 * Turns a list given in reading order into right-to-left table pages. Headers, columns, cells and
 * column indexes are all mirrored, because the table is laid out from the left. The rows are then
 * cut into slices, each becoming its own section with the title on top, and the totals join the
 * last slice.
 */
#include "documents/list_report.h"

#include <algorithm>
#include <cmath>

#include "core/number_utils.h"

namespace kalvora::documents {

using namespace kalvora::print;

namespace {

constexpr double kMargin = 24;
constexpr Color kHeaderBackground = Color::grey(0.9);
constexpr Color kTotalsBackground = Color::grey(0.95);

template <class T>
std::vector<T> reversed(std::vector<T> items) {
  std::reverse(items.begin(), items.end());
  return items;
}

QStringList reversed(QStringList items) {
  std::reverse(items.begin(), items.end());
  return items;
}

}  // namespace

QString persianWhole(double value) {
  // Adding 0.0 turns a negative zero into plain zero, so -0.3 prints as zero without a minus sign.
  // NaN and infinity print as zero too.
  const double whole = std::round(value) + 0.0;
  return core::toPersianDigits(QString::number(std::isfinite(whole) ? whole : 0.0, 'f', 0));
}

Document ListReport::build(PageFormat format) const {
  const int count = int(headers.size());
  // The table is laid out from the left: the reading order is reversed once here.
  const double shrink = (format.width - 2 * kMargin) / (PageFormat::a4().width - 2 * kMargin);
  // On A5 the factor is about 0.68: a fixed width of 60 becomes about 41, while 32 would become 22
  // and is held at 30.
  std::vector<TableColumn> widths;
  for (const TableColumn& c : columns) {
    // A narrow page narrows the fixed columns, but never below a short header word.
    widths.push_back(c.kind == TableColumn::Kind::Fixed ? TableColumn::fixed(std::max(c.value * shrink, 30.0)) : c);
  }
  TextTableOptions options;
  options.headers = reversed(headers);
  options.columns = reversed(widths);
  options.headerStyle = {8, FontWeight::Bold};
  options.cellStyle = {8};
  options.headerBackground = kHeaderBackground;
  options.cellPadding = EdgeInsets::symmetric(3, 1);
  for (int c = 0; c < count; ++c) {
    options.alignments[count - 1 - c] = c == alignedRightColumn ? HAlign::Right : HAlign::Center;
  }
  for (int c : leftToRightColumns) options.leftToRightColumns.insert(count - 1 - c);

  Document document;
  document.title = title;
  // A value of 0 or less would keep the loop below from advancing.
  const int perPage = std::max(1, rowsPerPage);
  const std::size_t total = rows.size();
  std::size_t start = 0;
  // Runs once even without rows, so an empty list still prints its title, headers and any totals.
  do {
    const std::size_t end = std::min(total, start + std::size_t(perPage));
    options.rows.clear();
    for (std::size_t i = start; i < end; ++i) options.rows.push_back(reversed(rows[i]));
    Table table = textTable(options);
    // With 60 rows at 30 a page the totals land on the second page, not on a third of their own.
    if (end == total && !totals.isEmpty()) {
      TableRow row{.background = kTotalsBackground};
      const QStringList cells = reversed(totals);
      for (int c = 0; c < cells.size(); ++c) {
        row.cells.emplace_back(Text{cells[c], {8, FontWeight::Bold}, options.alignments[c]});
      }
      table.rows.push_back(std::move(row));
    }
    FlowPages pages;
    pages.format = format;
    pages.margins = EdgeInsets::all(kMargin);
    pages.direction = Direction::RightToLeft;
    pages.pageHeader = Column{{Text{title, {14, FontWeight::Bold}, HAlign::Center}, space(12)}};
    pages.body.emplace_back(std::move(table));
    document.add(std::move(pages));
    start = end;
  } while (start < total);
  return document;
}

}  // namespace kalvora::documents
