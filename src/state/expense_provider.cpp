/*
 * Passes expense changes to ledger::MoneyMovementPosting on its expense side and signals changed()
 * afterwards, while watchers read the expenses table directly.
 */
#include "state/expense_provider.h"

#include "ledger/money_movement_posting.h"

namespace kalvora::state {

ExpenseProvider::ExpenseProvider(data::AppDatabase& db, QObject* parent) : QObject(parent), _db(db) {}

data::LiveQuery* ExpenseProvider::watchAllExpenses(QObject* context,
                                                 std::function<void(const std::vector<data::Expense>&)> onRows) {
  // Each notification reads the whole table again, so onRows gets a full list to replace its old
  // one.
  return _db.watch({QStringLiteral("expenses")}, [this, onRows = std::move(onRows)] { onRows(_db.select<data::Expense>()); },
                   context);
}

qint64 ExpenseProvider::addExpense(const QString& title, double amount, const QDateTime& date, qint64 cashboxId,
                                 const std::optional<QString>& category, const std::optional<QString>& note) {
  // If the posting throws, the emit below is skipped and listeners hear nothing.
  const qint64 id = ledger::MoneyMovementPosting(_db, ledger::MoneyMovementPosting::Side::Expense)
                        .add({title, amount, date, cashboxId, category, note});
  emit changed();
  return id;
}

void ExpenseProvider::deleteExpense(qint64 id) {
  ledger::MoneyMovementPosting(_db, ledger::MoneyMovementPosting::Side::Expense).remove(id);
  emit changed();
}

}  // namespace kalvora::state
