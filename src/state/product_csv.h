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
  // The file: every row of "products" in table order, as writeCsv gives it.
  static QByteArray exportFile(data::AppDatabase& db);

  // Adds the rows of a parsed file as the catalogue takes them: the header names each
  // column, a row without a name or repeating the name or code of a product already there
  // (or of an earlier row) is ignored. Rows are inserted in file order in one transaction,
  // committed also when a row fails, so rows before a failure stay; the failure is then
  // rethrown. Throws CsvImportError for fewer than two rows or no name column (nothing added)
  // and data::DataError when the database fails.
  static CsvImportResult importRows(data::AppDatabase& db, const std::vector<QStringList>& rows,
                                    const CsvProgress& progress = {});

  // " کالا اضافه شد. " in the summary.
  static QString summary(const CsvImportResult& result);
};

}  // namespace kalvora::state
