// ProductCsv: the products file exchanged with spreadsheet programs, written from and read into the catalogue.
#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

#include "data/app_database.h"
#include "state/csv_exchange.h"

namespace kalvora::state {

class ProductCsv {
 public:
  // Header "کد", "نام کالا", "واحد", "قیمت خرید", "قیمت فروش", "موجودی"; one row per product:
  // code (empty when absent), name, unit, prices truncated and stock rounded to whole numbers.
  static std::vector<QStringList> exportRows(const std::vector<data::Product>& products);
  // Every product, in the table's order: what an export writes.
  static std::vector<data::Product> exported(data::AppDatabase& db);
  // The file: every row of "products" in table order, as writeCsv gives it.
  static QByteArray exportFile(data::AppDatabase& db);

  // Adds the rows of a file as the catalogue takes them: the header names each column, a row
  // without a name or repeating the name or code of a product already there (or of an earlier
  // row) is ignored; codes are stored, and compared, with Latin digits. Rows are inserted in
  // file order in one transaction (importCsvRows): a broken file adds nothing; a row that fails
  // keeps the rows before it. Throws CsvImportError for a file without data rows or without a
  // name column (nothing added), core::CsvError for a broken file and data::DataError when the
  // database fails.
  static CsvImportResult importRows(data::AppDatabase& db, CsvRows& rows, const CsvProgress& progress = {});
  // The same from rows parsed before, and from a file read as it is imported.
  static CsvImportResult importRows(data::AppDatabase& db, const std::vector<QStringList>& rows,
                                    const CsvProgress& progress = {});
  static CsvImportResult importFile(data::AppDatabase& db, QIODevice& file, const CsvProgress& progress = {});

  // " کالا اضافه شد. " in the summary.
  static QString summary(const CsvImportResult& result);
};

}  // namespace kalvora::state
