// ListReport: a printed list of rows cut into pages of a fixed number of rows, each page under the list's title; what the product and party lists print.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "print/document.h"

namespace kalvora::documents {

// Everything is given in reading order: the first column is the rightmost on the page.
struct ListReport {
  QString title;
  QStringList headers;
  std::vector<print::TableColumn> columns;  // fixed widths are for A4 and shrink with the page
  std::vector<QStringList> rows;
  QStringList totals;  // empty: no totals row
  int alignedRightColumn = -1;  // every other column is centred
  std::vector<int> leftToRightColumns;  // codes and phone numbers, whose groups read left to right
  int rowsPerPage = 30;

  // Pages of `rowsPerPage` rows, margins 24 points, right to left; the title (14 points bold)
  // and 12 points of space on top of every page, the header (8 points bold) and cells (8
  // points) below; the totals row (bold) after the last row. A page whose rows do not fit (long
  // names on A5) continues on a page of its own rather than losing them.
  print::Document build(print::PageFormat format) const;
};

// Whole number, rounded half away from zero, in Persian digits, without grouping.
QString persianWhole(double value);

}  // namespace kalvora::documents
