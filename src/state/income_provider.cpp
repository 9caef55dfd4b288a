/*
 * Passes income changes to ledger::MoneyMovementPosting on its income side and signals changed()
 * afterwards, while watchers read the incomes table directly.
 */
#include "state/income_provider.h"

#include "ledger/money_movement_posting.h"

namespace kalvora::state {

IncomeProvider::IncomeProvider(data::AppDatabase& db, QObject* parent) : QObject(parent), _db(db) {}

data::LiveQuery* IncomeProvider::watchAllIncomes(QObject* context,
                                                 std::function<void(const std::vector<data::Income>&)> onRows) {
  // The callback is moved into the query and gets the full table on each run, not just the changed
  // rows.
  return _db.watch({QStringLiteral("incomes")}, [this, onRows = std::move(onRows)] { onRows(_db.select<data::Income>()); },
                   context);
}

qint64 IncomeProvider::addIncome(const QString& title, double amount, const QDateTime& date, qint64 cashboxId,
                                 const std::optional<QString>& category, const std::optional<QString>& note) {
  // A throw here leaves before the emit below, so no change is announced for a failed posting.
  const qint64 id = ledger::MoneyMovementPosting(_db, ledger::MoneyMovementPosting::Side::Income)
                        .add({title, amount, date, cashboxId, category, note});
  emit changed();
  return id;
}

void IncomeProvider::deleteIncome(qint64 id) {
  ledger::MoneyMovementPosting(_db, ledger::MoneyMovementPosting::Side::Income).remove(id);
  emit changed();
}

}  // namespace kalvora::state
