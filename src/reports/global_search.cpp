#include "reports/global_search.h"

#include "core/keyboard_fold.h"
#include "data/app_database.h"
#include "data/sql_functions.h"

namespace kalvora::reports {

namespace {

// An exact code first (a scanned or typed code names one product), then what matches the text
// as typed, then a code equal to the keys' text, then the rest; names that begin with the text
// before other names. ?3 is the text as the same keys type it on the Latin layout: codes are tried with it
// too, names only with the text as typed, so a Persian word keeps finding its names first.
const QString kProductsSql = QStringLiteral(
    "SELECT \"id\", \"name\", \"code\" FROM \"products\" "
    "WHERE instr(kalvora_fold(\"name\"), ?1) > 0 OR instr(kalvora_fold(\"code\"), ?1) > 0 "
    "OR instr(kalvora_fold(\"code\"), ?3) > 0 "
    "ORDER BY kalvora_fold(\"code\") IS NOT DISTINCT FROM ?1 DESC, "
    "(instr(kalvora_fold(\"name\"), ?1) > 0 OR instr(kalvora_fold(\"code\"), ?1) > 0) IS TRUE DESC, "
    "kalvora_fold(\"code\") IS NOT DISTINCT FROM ?3 DESC, "
    "instr(kalvora_fold(\"name\"), ?1) = 1 DESC, \"name\" COLLATE kalvora_persian, \"id\" LIMIT ?2");

const QString kPartiesSql = QStringLiteral(
    "SELECT \"id\", \"name\", \"code\", \"mobile\" FROM \"parties\" "
    "WHERE instr(kalvora_fold(\"name\"), ?1) > 0 OR instr(kalvora_fold(\"code\"), ?1) > 0 "
    "OR instr(kalvora_fold(\"mobile\"), ?1) > 0 OR instr(kalvora_fold(\"code\"), ?3) > 0 "
    "OR instr(kalvora_fold(\"mobile\"), ?3) > 0 "
    "ORDER BY kalvora_fold(\"code\") IS NOT DISTINCT FROM ?1 DESC, "
    "(instr(kalvora_fold(\"name\"), ?1) > 0 OR instr(kalvora_fold(\"code\"), ?1) > 0 "
    "OR instr(kalvora_fold(\"mobile\"), ?1) > 0) IS TRUE DESC, "
    "kalvora_fold(\"code\") IS NOT DISTINCT FROM ?3 DESC, "
    "instr(kalvora_fold(\"name\"), ?1) = 1 DESC, \"name\" COLLATE kalvora_persian, \"id\" LIMIT ?2");

const QString kInvoiceSql = QStringLiteral(
    "SELECT \"i\".\"id\" AS \"id\", \"i\".\"type\" AS \"type\", \"i\".\"date\" AS \"date\", \"p\".\"name\" AS \"name\" "
    "FROM \"invoices\" \"i\" LEFT JOIN \"parties\" \"p\" ON \"p\".\"id\" = \"i\".\"party_id\" WHERE \"i\".\"id\" = ?");

QString optionalText(const data::SqlRow& row, const QString& name) {
  return row.isNull(name) ? QString() : row.textValue(name);
}

// The typed text as an invoice number: digits only (either script), at most 18 of them.
std::optional<qint64> invoiceNumber(const QString& folded) {
  if (folded.isEmpty() || folded.size() > 18) return std::nullopt;
  for (const QChar c : folded)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  return folded.toLongLong();
}

}  // namespace

SearchResults globalSearch(data::AppDatabase& db, const QString& text, int perKind) {
  SearchResults out;
  const QString needle = data::foldForSearch(text.trimmed());
  if (needle.isEmpty() || perKind <= 0) return out;
  // A code scanned or typed while the keyboard was set to Persian.
  const QString keys = data::foldForSearch(core::foldPersianKeyboard(text.trimmed()));
  const data::SqlValues args{data::SqlValue(needle), data::SqlValue(qint64(perKind)), data::SqlValue(keys)};

  for (const data::SqlRow& row : db.rawSelect(kProductsSql, args)) {
    SearchHit h;
    h.kind = SearchHit::Kind::Product;
    h.id = row.intValue(QStringLiteral("id"));
    h.title = row.textValue(QStringLiteral("name"));
    h.code = optionalText(row, QStringLiteral("code"));
    out.products.push_back(h);
  }
  for (const data::SqlRow& row : db.rawSelect(kPartiesSql, args)) {
    SearchHit h;
    h.kind = SearchHit::Kind::Party;
    h.id = row.intValue(QStringLiteral("id"));
    h.title = row.textValue(QStringLiteral("name"));
    h.code = optionalText(row, QStringLiteral("code"));
    h.mobile = optionalText(row, QStringLiteral("mobile"));
    out.parties.push_back(h);
  }
  if (const std::optional<qint64> number = invoiceNumber(keys)) {
    for (const data::SqlRow& row : db.rawSelect(kInvoiceSql, {data::SqlValue(*number)})) {
      SearchHit h;
      h.kind = SearchHit::Kind::Invoice;
      h.id = row.intValue(QStringLiteral("id"));
      h.title = optionalText(row, QStringLiteral("name"));
      h.invoiceType = row.textValue(QStringLiteral("type"));
      h.date = data::fromUnixSeconds(row.intValue(QStringLiteral("date")));
      out.invoices.push_back(h);
    }
  }
  return out;
}

}  // namespace kalvora::reports
