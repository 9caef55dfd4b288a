/*
 * Books and deletes the rows of one side, incomes or expenses, through a ledger posting made for
 * each call, and reads either side back as data::Income. The side chosen at construction decides
 * the table and the posting's rules.
 */
#include "state/money_movement_provider.h"

namespace kalvora::state {

MoneyMovementProvider::MoneyMovementProvider(data::AppDatabase& db, Side side, QObject* parent)
    : QObject(parent), _db(db), _side(side) {}

std::vector<data::Income> MoneyMovementProvider::_readAll() {
  if (_side == Side::Income) return _db.select<data::Income>();
  std::vector<data::Income> rows;
  // Copied by position, so the order must follow the fields of data::Income.
  for (const data::Expense& e : _db.select<data::Expense>())
    rows.push_back({e.id, e.date, e.title, e.category, e.amount, e.cashboxId, e.note});
  return rows;
}

data::LiveQuery* MoneyMovementProvider::watchAll(QObject* context,
                                                 std::function<void(const std::vector<data::Income>&)> onRows) {
  const QString table = _side == Side::Income ? QStringLiteral("incomes") : QStringLiteral("expenses");
  // The callback captures `this`, so the provider must live as long as the query, whose life
  // follows `context`.
  return _db.watch({table}, [this, onRows = std::move(onRows)] { onRows(_readAll()); }, context);
}

qint64 MoneyMovementProvider::add(const QString& title, double amount, const QDateTime& date, qint64 cashboxId,
                                  const std::optional<QString>& category, const std::optional<QString>& note) {
  const qint64 id = ledger::MoneyMovementPosting(_db, _side).add({title, amount, date, cashboxId, category, note});
  // Reached only when the posting did not throw, so a refused entry notifies nobody.
  emit changed();
  return id;
}

void MoneyMovementProvider::remove(qint64 id) {
  ledger::MoneyMovementPosting(_db, _side).remove(id);
  emit changed();
}

}  // namespace kalvora::state
