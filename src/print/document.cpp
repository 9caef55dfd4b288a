/*
 * Ready-made widgets built from the basic ones: an empty container serving as a gap, and a table
 * filled from plain strings.
 */
#include "print/document.h"

namespace kalvora::print {

Widget space(double height, double width) {
  return Container{.width = width, .height = height};
}

Table textTable(const TextTableOptions& options) {
  // A column without an entry in `alignments` falls back to Start.
  const auto alignmentOf = [&](int column) {
    const auto it = options.alignments.find(column);
    return it == options.alignments.end() ? HAlign::Start : it->second;
  };

  Table table;
  table.columns = options.columns;
  table.border = options.border;
  table.cellPadding = options.cellPadding;
  table.cellAlignment = options.cellAlignment;
  table.rows.reserve(options.rows.size() + 1);

  if (!options.headers.isEmpty()) {
    TableRow header{.background = options.headerBackground};
    header.cells.reserve(options.headers.size());
    for (int c = 0; c < options.headers.size(); ++c) {
      // `headerAlignment`, when set, overrides every column; otherwise a heading lines up with the
      // cells below it.
      header.cells.emplace_back(Text{options.headers[c], options.headerStyle,
                                     options.headerAlignment.value_or(alignmentOf(c))});
    }
    table.rows.push_back(std::move(header));
    // Counts the row just pushed, so the header has to go in before any data row.
    table.headerRows = 1;
  }
  for (const QStringList& row : options.rows) {
    TableRow cells;
    cells.cells.reserve(row.size());
    // Cells follow the row's own length: two strings under three headers give two cells, with no
    // padding.
    for (int c = 0; c < row.size(); ++c) {
      Text cell{row[c], options.cellStyle, alignmentOf(c)};
      if (options.leftToRightColumns.contains(c)) cell.direction = Direction::LeftToRight;
      cells.cells.emplace_back(std::move(cell));
    }
    table.rows.push_back(std::move(cells));
  }
  return table;
}

}  // namespace kalvora::print
