// IncomeProvider: the shop's miscellaneous incomes, each booked into a cashbox; notifies after every change.
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

#include "data/app_database.h"
#include "data/live_query.h"

namespace kalvora::state {

class IncomeProvider : public QObject {
  Q_OBJECT
 public:
  explicit IncomeProvider(data::AppDatabase& db, QObject* parent = nullptr);

  // Every income in the table's order, delivered now and after every committed change of the
  // table; the query lives as long as `context`.
  data::LiveQuery* watchAllIncomes(QObject* context, std::function<void(const std::vector<data::Income>&)> onRows);

  // Throws ledger::PostingError ("مبلغ باید بیشتر از صفر باشد." for an amount not above 0) and
  // data::DataError when the database fails; emits changed() after the commit. Returns the id.
  qint64 addIncome(const QString& title, double amount, const QDateTime& date, qint64 cashboxId,
                   const std::optional<QString>& category = std::nullopt,
                   const std::optional<QString>& note = std::nullopt);
  // Deletes the income and its cashbox transaction; emits changed() after the commit.
  void deleteIncome(qint64 id);

 signals:
  void changed();

 private:
  data::AppDatabase& _db;
};

}  // namespace kalvora::state
