/*
 * Turns products into CSV rows and CSV rows into new products. Export selects the table, formats
 * each product as text and hands the rows to the CSV writer. Import has one working method, to
 * which the other entry points pass their rows: it gives importCsvRows a function that reads the
 * header, and that function returns another one that takes or ignores a single row. The two share
 * the column positions and a set of stored codes.
 */
#include "state/product_csv.h"

#include <QSet>

#include <exception>

#include "core/csv.h"

namespace kalvora::state {

using data::Product;

std::vector<QStringList> ProductCsv::exportRows(const std::vector<Product>& products) {
  std::vector<QStringList> rows;
  rows.reserve(products.size() + 1);
  // Import looks for these same titles, so an exported file can be read back; a title changed here
  // must also be known to findColumn below.
  rows.push_back({QStringLiteral("کد"), QStringLiteral("نام کالا"), QStringLiteral("واحد"), QStringLiteral("قیمت خرید"),
                  QStringLiteral("قیمت فروش"), QStringLiteral("موجودی")});
  for (const Product& p : products) {
    // Fractions do not survive the export: a price of 12.9 is written as 12, a stock of 2.7 as 3.
    rows.push_back({p.code.value_or(QString()), p.name, p.unit, csvWholeTruncated(p.buyPrice),
                    csvWholeTruncated(p.sellPrice), csvWholeRounded(p.stockQty)});
  }
  return rows;
}

std::vector<Product> ProductCsv::exported(data::AppDatabase& db) { return db.select<Product>(); }

QByteArray ProductCsv::exportFile(data::AppDatabase& db) { return core::writeCsv(exportRows(exported(db))); }

CsvImportResult ProductCsv::importRows(data::AppDatabase& db, CsvRows& rows, const CsvProgress& progress) {
  // Columns not named here take the defaults of the table.
  static const QString insertSql = QStringLiteral(
      "INSERT INTO \"products\" (\"name\", \"code\", \"unit\", \"buy_price\", \"sell_price\", \"stock_qty\") "
      "VALUES (?, ?, ?, ?, ?, ?)");
  // Both columns are indexed, so the duplicate test asks the table row by row and keeps nothing
  // in memory that grows with the file.
  static const QString existsSql = QStringLiteral(
      "SELECT 1 FROM \"products\" WHERE \"name\" = ?1 OR (?2 <> '' AND \"code\" = ?2) LIMIT 1");

  // Declared outside the header function because the row function still uses them after that one
  // has returned. Both hold references to these locals, so neither may be kept past the end of
  // importRows.
  int codeCol = -1, nameCol = -1, unitCol = -1, buyCol = -1, sellCol = -1, stockCol = -1;
  // Codes stored before with Persian digits would escape that test; they are few, so held here.
  QSet<QString> otherDigitCodes;
  return importCsvRows(db, rows, progress, [&](const QStringList& header) -> CsvRowImport {
    codeCol = findColumn(header, {QStringLiteral("code"), QStringLiteral("کد")});
    nameCol = findColumn(header, {QStringLiteral("name"), QStringLiteral("نام"), QStringLiteral("نام کالا")});
    unitCol = findColumn(header, {QStringLiteral("unit"), QStringLiteral("واحد")});
    buyCol = findColumn(header,
                        {QStringLiteral("buyprice"), QStringLiteral("قیمت خرید"), QStringLiteral("قیمت\u200cخرید")});
    sellCol = findColumn(
        header, {QStringLiteral("sellprice"), QStringLiteral("قیمت فروش"), QStringLiteral("قیمت\u200cفروش")});
    stockCol = findColumn(header, {QStringLiteral("stock"), QStringLiteral("stockqty"), QStringLiteral("موجودی")});
    // The name is the one required column. The separator check goes first, so the general message
    // appears only when that check returns.
    if (nameCol < 0) {
      refuseOtherSeparators(header);
      throw CsvImportError(QStringLiteral("فایل CSV باید حداقل ستون نام/نام کالا را داشته باشد."));
    }
    // Runs before the first insert. Later inserts store Latin codes, which the SQL test finds, so
    // the set needs no update. A stored "۱۲" goes in as "12" and then stops a row with code 12,
    // which the SQL comparison would let through.
    for (const data::SqlRow& row : db.rawSelect(QStringLiteral("SELECT \"code\" FROM \"products\" WHERE \"code\" <> ''"))) {
      const QString code = row.textValue(QStringLiteral("code"));
      const QString latin = latinDigits(code);
      if (latin != code) otherDigitCodes.insert(latin);
    }
    return [&](const QStringList& row) {
      const QString name = cellAt(row, nameCol);
      const QString code = latinDigits(cellAt(row, codeCol));
      if (name.isEmpty() || otherDigitCodes.contains(code)) return false;
      // Asked before every insert, so the second of two equal rows in one file finds the first and
      // is ignored. An empty code matches nothing, which lets any number of products go without
      // one.
      if (!db.rawSelect(existsSql, {name, code}).empty()) return false;
      const QString unit = cellAt(row, unitCol);
      // An empty code is passed as a default SqlValue, not as empty text, and an empty unit
      // becomes "عدد".
      db.execute(insertSql, {name, code.isEmpty() ? data::SqlValue() : data::SqlValue(code),
                             unit.isEmpty() ? QStringLiteral("عدد") : unit, cleanCsvNumber(cellAt(row, buyCol)),
                             cleanCsvNumber(cellAt(row, sellCol)), cleanCsvNumber(cellAt(row, stockCol))});
      return true;
    };
  });
}

CsvImportResult ProductCsv::importRows(data::AppDatabase& db, const std::vector<QStringList>& rows,
                                       const CsvProgress& progress) {
  // The row reader is a temporary of this statement and lasts until the import has returned.
  return importRows(db, *CsvRows::of(rows), progress);
}

CsvImportResult ProductCsv::importFile(data::AppDatabase& db, QIODevice& file, const CsvProgress& progress) {
  return importRows(db, *CsvRows::of(file), progress);
}

QString ProductCsv::summary(const CsvImportResult& result) {
  return importSummary(result, QStringLiteral(" کالا اضافه شد. "));
}

}  // namespace kalvora::state
