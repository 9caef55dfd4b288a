// PartyCsv: the parties file exchanged with spreadsheet programs, written from and read into the parties table.
#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <vector>

#include "data/app_database.h"
#include "state/csv_exchange.h"

namespace kalvora::state {

class PartyCsv {
 public:
  // Header "کد", "نام طرف حساب", "نوع", "موبایل", "بدهکار", "بستانکار", "آدرس"; one row per
  // party with the kind's label and the balances truncated to whole numbers.
  static std::vector<QStringList> exportRows(const std::vector<data::Party>& parties);
  // Every party, in the table's order: what an export writes.
  static std::vector<data::Party> exported(data::AppDatabase& db);
  // The file: every row of "parties" in table order, as writeCsv gives it.
  static QByteArray exportFile(data::AppDatabase& db);

  // The stored kind of a kind cell (labels and English words, any letter case), or nothing.
  static std::optional<QString> kindOf(const QString& cell);

  // Adds every row that has a name and a known kind, in file order, with no duplicate test;
  // codes and mobiles are stored with Latin digits. One transaction (importCsvRows): a broken
  // file adds nothing; a row that fails keeps the rows before it. Throws CsvImportError for a
  // file without data rows or a header without both a name and a kind column, core::CsvError
  // for a broken file and data::DataError when the database fails.
  static CsvImportResult importRows(data::AppDatabase& db, CsvRows& rows, const CsvProgress& progress = {});
  // The same from rows parsed before, and from a file read as it is imported.
  static CsvImportResult importRows(data::AppDatabase& db, const std::vector<QStringList>& rows,
                                    const CsvProgress& progress = {});
  static CsvImportResult importFile(data::AppDatabase& db, QIODevice& file, const CsvProgress& progress = {});

  // " طرف حساب اضافه شد. " in the summary.
  static QString summary(const CsvImportResult& result);
};

}  // namespace kalvora::state
