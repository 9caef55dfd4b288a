#include "state/product_csv.h"

#include <QSet>

#include <exception>

#include "core/csv.h"

namespace kalvora::state {

using data::Product;

std::vector<QStringList> ProductCsv::exportRows(const std::vector<Product>& products) {
  std::vector<QStringList> rows;
  rows.reserve(products.size() + 1);
  rows.push_back({QStringLiteral("کد"), QStringLiteral("نام کالا"), QStringLiteral("واحد"), QStringLiteral("قیمت خرید"),
                  QStringLiteral("قیمت فروش"), QStringLiteral("موجودی")});
  for (const Product& p : products) {
    rows.push_back({p.code.value_or(QString()), p.name, p.unit, csvWholeTruncated(p.buyPrice),
                    csvWholeTruncated(p.sellPrice), csvWholeRounded(p.stockQty)});
  }
  return rows;
}

QByteArray ProductCsv::exportFile(data::AppDatabase& db) { return core::writeCsv(exportRows(db.select<Product>())); }

CsvImportResult ProductCsv::importRows(data::AppDatabase& db, const std::vector<QStringList>& rows,
                                       const CsvProgress& progress) {
  if (rows.size() < 2) throw CsvImportError(QStringLiteral("فایل CSV خالی است."));
  const QStringList& header = rows.front();
  const int codeCol = findColumn(header, {QStringLiteral("code"), QStringLiteral("کد")});
  const int nameCol = findColumn(header, {QStringLiteral("name"), QStringLiteral("نام"), QStringLiteral("نام کالا")});
  const int unitCol = findColumn(header, {QStringLiteral("unit"), QStringLiteral("واحد")});
  const int buyCol = findColumn(
      header, {QStringLiteral("buyprice"), QStringLiteral("قیمت خرید"), QStringLiteral("قیمت\u200cخرید")});
  const int sellCol = findColumn(
      header, {QStringLiteral("sellprice"), QStringLiteral("قیمت فروش"), QStringLiteral("قیمت\u200cفروش")});
  const int stockCol =
      findColumn(header, {QStringLiteral("stock"), QStringLiteral("stockqty"), QStringLiteral("موجودی")});
  if (nameCol < 0) throw CsvImportError(QStringLiteral("فایل CSV باید حداقل ستون نام/نام کالا را داشته باشد."));

  // The duplicate test runs against the names and codes held in memory, kept up to date with
  // every row added, which is what a query per row would find.
  QSet<QString> names, codes;
  for (const data::SqlRow& row : db.rawSelect(QStringLiteral("SELECT \"name\", \"code\" FROM \"products\""))) {
    const data::SqlValue name = row.value(QStringLiteral("name"));
    const data::SqlValue code = row.value(QStringLiteral("code"));
    if (const auto* n = std::get_if<QString>(&name.variant())) names.insert(*n);
    if (const auto* c = std::get_if<QString>(&code.variant())) codes.insert(*c);
  }

  static const QString insertSql = QStringLiteral(
      "INSERT INTO \"products\" (\"name\", \"code\", \"unit\", \"buy_price\", \"sell_price\", \"stock_qty\") "
      "VALUES (?, ?, ?, ?, ?, ?)");
  return importDataRows(db, rows, progress, [&](const QStringList& row) {
    const QString name = cellAt(row, nameCol);
    const QString code = cellAt(row, codeCol);
    if (name.isEmpty() || names.contains(name) || (!code.isEmpty() && codes.contains(code))) return false;
    const QString unit = cellAt(row, unitCol);
    db.execute(insertSql, {name, code.isEmpty() ? data::SqlValue() : data::SqlValue(code),
                           unit.isEmpty() ? QStringLiteral("عدد") : unit, cleanCsvNumber(cellAt(row, buyCol)),
                           cleanCsvNumber(cellAt(row, sellCol)), cleanCsvNumber(cellAt(row, stockCol))});
    names.insert(name);
    if (!code.isEmpty()) codes.insert(code);
    return true;
  });
}

QString ProductCsv::summary(const CsvImportResult& result) {
  return importSummary(result, QStringLiteral(" کالا اضافه شد. "));
}

}  // namespace kalvora::state
