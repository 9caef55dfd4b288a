// ExpenseProvider: the shop's expenses, each paid out of a cashbox; notifies after every change.
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

#include "data/app_database.h"
#include "data/live_query.h"

namespace kalvora::state {

class ExpenseProvider : public QObject {
  Q_OBJECT
 public:
  explicit ExpenseProvider(data::AppDatabase& db, QObject* parent = nullptr);

  // Every expense in the table's order, delivered now and after every committed change of the
  // table; the query lives as long as `context`.
  data::LiveQuery* watchAllExpenses(QObject* context, std::function<void(const std::vector<data::Expense>&)> onRows);

  // Throws ledger::PostingError ("مبلغ هزینه باید بیشتر از صفر باشد." for an amount not above 0) and
  // data::DataError when the database fails; emits changed() after the commit. Returns the id.
  qint64 addExpense(const QString& title, double amount, const QDateTime& date, qint64 cashboxId,
                   const std::optional<QString>& category = std::nullopt,
                   const std::optional<QString>& note = std::nullopt);
  // Deletes the expense and its cashbox transaction; emits changed() after the commit.
  void deleteExpense(qint64 id);

 signals:
  void changed();

 private:
  data::AppDatabase& _db;
};

}  // namespace kalvora::state
