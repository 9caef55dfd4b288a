/*
 * Writes cashbox rows and reads their balances from a temporary table of running totals instead of
 * summing the movements. Names are checked before a transaction opens, so a blank one touches
 * nothing. Both balance readers must refresh the totals before they query them, and a box with no
 * totals row counts as 0.
 */
#include "ledger/cashbox_posting.h"

#include "ledger/posting_support.h"

namespace kalvora::ledger {

using data::eq;
using namespace detail;

namespace {

QString checkedName(const QString& name) {
  const QString n = name.trimmed();
  if (n.isEmpty()) throw PostingError(QStringLiteral("نام صندوق را وارد کنید"));
  return n;
}

// Balances come from the connection's running cashbox totals (deposits minus withdrawals of
// all dates), so they cost the same with five years of movements as with one.
QString balancesSql() {
  return QStringLiteral("SELECT \"cashbox_id\", \"balance\" FROM \"temp\".\"%1\"")
      .arg(QLatin1String(data::AppDatabase::kCashboxTotals));
}

}  // namespace

qint64 CashboxPosting::add(const CashboxDraft& draft) {
  data::CashboxesCompanion c;
  c.name = checkedName(draft.name);
  // A blank text leaves the field unset instead of storing an empty string.
  if (auto v = trimmedOrNull(draft.type)) c.type = v;
  if (auto v = trimmedOrNull(draft.description)) c.description = v;
  qint64 id = 0;
  _db.transaction([&] { id = _db.insert(c); });
  return id;
}

void CashboxPosting::edit(qint64 cashboxId, const CashboxDraft& draft) {
  const QString name = checkedName(draft.name);
  _db.transaction([&] {
    // The row is read inside the transaction and written back whole, so the columns not assigned
    // here keep their current values.
    std::optional<data::Cashbox> row = _db.selectSingleOrNull<data::Cashbox>(eq("id", cashboxId));
    if (!row) throw PostingError(QStringLiteral("صندوق یافت نشد."), PostingError::Kind::Failed);
    row->name = name;
    if (auto v = trimmedOrNull(draft.type)) row->type = v;
    if (auto v = trimmedOrNull(draft.description)) row->description = v;
    _db.replace(*row);
  });
}

void CashboxPosting::remove(qint64 cashboxId) {
  // One transaction covers both deletions, so a failure cannot leave the box standing without its
  // movements.
  _db.transaction([&] {
    _db.remove<data::CashboxTransaction>(eq("cashbox_id", cashboxId));
    _db.remove<data::Cashbox>(eq("id", cashboxId));
  });
}

double CashboxPosting::balance(qint64 cashboxId) {
  _db.freshCashboxTotals();
  const auto rows = _db.rawSelect(balancesSql() + QStringLiteral(" WHERE \"cashbox_id\" = ?"), {cashboxId});
  return rows.empty() ? 0.0 : rows.front().doubleValue("balance");
}

std::vector<CashboxWithBalance> CashboxPosting::allWithBalances() {
  QHash<qint64, double> balances;
  // Must come before the query below, which reads the totals table as it stands.
  _db.freshCashboxTotals();
  for (const data::SqlRow& r : _db.rawSelect(balancesSql()))
    balances.insert(r.intValue("cashbox_id"), r.doubleValue("balance"));
  std::vector<CashboxWithBalance> out;
  for (data::Cashbox& c : _db.select<data::Cashbox>()) {
    // Looked up before the row is moved into the result; 0 stands for a box that has no totals
    // row.
    const double b = balances.value(c.id, 0.0);
    out.push_back({std::move(c), b});
  }
  return out;
}

}  // namespace kalvora::ledger
