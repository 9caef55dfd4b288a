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
  // The file: every row of "parties" in table order, as writeCsv gives it.
  static QByteArray exportFile(data::AppDatabase& db);

  // The stored kind of a kind cell (labels and English words, any letter case), or nothing.
  static std::optional<QString> kindOf(const QString& cell);

  // Adds every row that has a name and a known kind, in file order, with no duplicate test.
  // One transaction, committed also when a row fails (rows before it stay; the failure is
  // rethrown). Throws CsvImportError for fewer than two rows or a header without both a name
  // and a kind column, and data::DataError when the database fails.
  static CsvImportResult importRows(data::AppDatabase& db, const std::vector<QStringList>& rows,
                                    const CsvProgress& progress = {});

  // " طرف حساب اضافه شد. " in the summary.
  static QString summary(const CsvImportResult& result);
};

}  // namespace kalvora::state
