// ListPrinting: what a list prints — the preview's table and the document, both made from the
// rows the list shows — configured once per list; the list screen runs the rest (reading the
// rows, the preview, print or save on A4 or A5, the copy in the reports folder, the messages).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "data/sql_row.h"
#include "print/document.h"

namespace kalvora::ui {

class PrintService;

// The printable form of the rows a list shows.
struct ListPrintable {
  QStringList headers;  // reading order
  std::vector<QStringList> rows;
  QStringList totals;
  // The pages on A4 or A5.
  std::function<print::Document(print::PageFormat)> document;
};

struct ListPrinting {
  PrintService* printer = nullptr;
  QString previewTitle;
  // Told when the list shows no row.
  QString nothingToPrint;
  // The PDF is offered as `filePrefix` + ".pdf" and copied as `filePrefix` + "_" + stamp + ".pdf".
  QString filePrefix;
  // The preview's columns: a width in pixels, or minus a flex share in tenths.
  std::vector<int> fixedWidths;
  int alignedRightColumn = -1;
  int boldColumn = -1;
  // false: the printout follows the kind chip and the period but not the search text.
  bool followsSearch = true;
  // The printable form of `rows` (never empty). Throws data::DataError.
  std::function<ListPrintable(const std::vector<data::SqlRow>& rows)> prepare;
};

// The printable form of the rows a list shows, each row made into an `Entry` by `entryOf`:
// `rowCells(entry, position)` (position counting from 1) makes the preview's rows,
// `totals(entries)` its totals row and `build(entries, format)` the pages, which keep the entries.
template <class Entry, class EntryOf, class RowCells, class Totals, class Build>
ListPrintable listPrintable(const std::vector<data::SqlRow>& rows, EntryOf entryOf, QStringList headers,
                            RowCells rowCells, Totals totals, Build build) {
  auto entries = std::make_shared<std::vector<Entry>>();
  entries->reserve(rows.size());
  for (const data::SqlRow& row : rows) entries->push_back(entryOf(row));
  ListPrintable printable;
  printable.headers = std::move(headers);
  printable.rows.reserve(entries->size());
  for (std::size_t i = 0; i < entries->size(); ++i) printable.rows.push_back(rowCells((*entries)[i], int(i) + 1));
  printable.totals = totals(*entries);
  printable.document = [entries, build](print::PageFormat format) { return build(*entries, format); };
  return printable;
}

}  // namespace kalvora::ui
