/*
 * Converts parties to CSV rows and back. Export loads the whole table, puts a header before it and
 * hands the rows to the CSV writer. Every import, from parsed rows or from a file, ends in the
 * same importRows: the header is matched to column positions first, then each row is checked and
 * inserted. Only the name and kind columns are required.
 */
#include "state/party_csv.h"

#include <exception>

#include "core/csv.h"
#include "state/party_provider.h"

namespace kalvora::state {

using data::Party;

// Each label in this header is also one that importRows looks for, so an exported file can be read
// back; a label changed here must be added there too. The round trip is not exact: an opening
// debit of 1500.75 is written as 1500.
std::vector<QStringList> PartyCsv::exportRows(const std::vector<Party>& parties) {
  std::vector<QStringList> rows;
  rows.reserve(parties.size() + 1);
  rows.push_back({QStringLiteral("کد"), QStringLiteral("نام طرف حساب"), QStringLiteral("نوع"), QStringLiteral("موبایل"),
                  QStringLiteral("بدهکار"), QStringLiteral("بستانکار"), QStringLiteral("آدرس")});
  for (const Party& p : parties) {
    rows.push_back({p.code.value_or(QString()), p.name, PartyProvider::kindLabel(p.type), p.mobile.value_or(QString()),
                    csvWholeTruncated(p.openingDebit), csvWholeTruncated(p.openingCredit),
                    p.address.value_or(QString())});
  }
  return rows;
}

std::vector<Party> PartyCsv::exported(data::AppDatabase& db) { return db.select<Party>(); }

QByteArray PartyCsv::exportFile(data::AppDatabase& db) { return core::writeCsv(exportRows(exported(db))); }

// Lower-casing is for the English words, so "Supplier" matches. The Persian word for supplier is
// accepted with and without the hamza on its alef. The cell is not trimmed here, and anything
// unknown gives nothing, which makes the import skip the row.
std::optional<QString> PartyCsv::kindOf(const QString& cell) {
  const QString k = cell.toLower();
  if (k == QStringLiteral("مشتری") || k == QStringLiteral("customer")) return QStringLiteral("customer");
  if (k == QStringLiteral("تامین\u200cکننده") || k == QStringLiteral("تأمین\u200cکننده") ||
      k == QStringLiteral("تامین‌کننده") || k == QStringLiteral("تأمین‌کننده") || k == QStringLiteral("supplier"))
    return QStringLiteral("supplier");
  if (k == QStringLiteral("هر دو") || k == QStringLiteral("both") || k == QStringLiteral("مشتری / تأمین\u200cکننده"))
    return QStringLiteral("both");
  return std::nullopt;
}

CsvImportResult PartyCsv::importRows(data::AppDatabase& db, CsvRows& rows, const CsvProgress& progress) {
  // The file has no columns for phone, national code and note, so they are stored as NULL. The
  // other values are bound in the order of this column list.
  static const QString insertSql = QStringLiteral(
      "INSERT INTO \"parties\" (\"name\", \"type\", \"code\", \"mobile\", \"address\", \"opening_debit\", "
      "\"opening_credit\", \"phone\", \"national_code\", \"note\") VALUES (?, ?, ?, ?, ?, ?, ?, NULL, NULL, NULL)");
  // An empty cell is stored as NULL, the counterpart of the export, which writes a missing code,
  // mobile or address as an empty cell.
  const auto textOrNull = [](const QString& text) { return text.isEmpty() ? data::SqlValue() : data::SqlValue(text); };
  // Declared outside the lambdas because the header step sets them and the row step, which
  // captures them by reference, reads them after the header step has returned.
  int codeCol = -1, nameCol = -1, kindCol = -1, mobileCol = -1, debitCol = -1, creditCol = -1, addressCol = -1;
  return importCsvRows(db, rows, progress, [&](const QStringList& header) -> CsvRowImport {
    codeCol = findColumn(header, {QStringLiteral("code"), QStringLiteral("کد")});
    nameCol = findColumn(header, {QStringLiteral("name"), QStringLiteral("نام"), QStringLiteral("نام طرف حساب"),
                                  QStringLiteral("نام مشتری")});
    kindCol = findColumn(header, {QStringLiteral("type"), QStringLiteral("نوع")});
    mobileCol = findColumn(header, {QStringLiteral("mobile"), QStringLiteral("موبایل"), QStringLiteral("تلفن همراه")});
    debitCol = findColumn(header, {QStringLiteral("openingdebit"), QStringLiteral("debit"), QStringLiteral("بدهکار"),
                                   QStringLiteral("بدهکار اولیه"), QStringLiteral("بدهکار اول دوره")});
    creditCol = findColumn(header, {QStringLiteral("openingcredit"), QStringLiteral("credit"),
                                    QStringLiteral("بستانکار"), QStringLiteral("بستانکار اولیه"),
                                    QStringLiteral("بستانکار اول دوره")});
    addressCol = findColumn(header, {QStringLiteral("address"), QStringLiteral("آدرس"), QStringLiteral("نشانی"),
                                     QStringLiteral("آدرس مشتری")});
    if (nameCol < 0 || kindCol < 0) {
      // Comes before the general message, so that a refusal it throws is the one the user sees.
      refuseOtherSeparators(header);
      throw CsvImportError(QStringLiteral("فایل CSV باید حداقل ستون\u200cهای name/نام و type/نوع را داشته باشد."));
    }
    return [&](const QStringList& row) {
      const QString name = cellAt(row, nameCol);
      const std::optional<QString> kind = kindOf(cellAt(row, kindCol));
      // Decided before anything is written: a row without a name or with an unknown kind returns
      // false and does not stop the import.
      if (name.isEmpty() || !kind) return false;
      db.execute(insertSql, {name, *kind, textOrNull(latinDigits(cellAt(row, codeCol))),
                             textOrNull(latinDigits(cellAt(row, mobileCol))), textOrNull(cellAt(row, addressCol)),
                             cleanCsvNumber(cellAt(row, debitCol)), cleanCsvNumber(cellAt(row, creditCol))});
      return true;
    };
  });
}

CsvImportResult PartyCsv::importRows(data::AppDatabase& db, const std::vector<QStringList>& rows,
                                     const CsvProgress& progress) {
  // The temporary CsvRows lives until the end of this full expression, and so through the whole
  // import.
  return importRows(db, *CsvRows::of(rows), progress);
}

CsvImportResult PartyCsv::importFile(data::AppDatabase& db, QIODevice& file, const CsvProgress& progress) {
  return importRows(db, *CsvRows::of(file), progress);
}

QString PartyCsv::summary(const CsvImportResult& result) {
  return importSummary(result, QStringLiteral(" طرف حساب اضافه شد. "));
}

}  // namespace kalvora::state
