// MoneyMovementProvider: the shop's miscellaneous incomes or its expenses, each booked into a cashbox; notifies after every change.
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

#include "data/app_database.h"
#include "data/live_query.h"
#include "ledger/money_movement_posting.h"

namespace kalvora::state {

// One provider per side: an income deposits into its cashbox, an expense withdraws from it.
class MoneyMovementProvider : public QObject {
  Q_OBJECT
 public:
  using Side = ledger::MoneyMovementPosting::Side;

  MoneyMovementProvider(data::AppDatabase& db, Side side, QObject* parent = nullptr);

  Side side() const { return _side; }

  // Every row of the side's table in the table's order (an expense read into the same
  // columns), delivered now and after every committed change of the table; the query lives
  // as long as `context`.
  data::LiveQuery* watchAll(QObject* context, std::function<void(const std::vector<data::Income>&)> onRows);

  // Throws ledger::PostingError (an amount not above 0: "مبلغ باید بیشتر از صفر باشد." for an
  // income, "مبلغ هزینه باید بیشتر از صفر باشد." for an expense) and data::DataError when the
  // database fails; emits changed() after the commit. Returns the id.
  qint64 add(const QString& title, double amount, const QDateTime& date, qint64 cashboxId,
             const std::optional<QString>& category = std::nullopt, const std::optional<QString>& note = std::nullopt);
  // Deletes the row and its cashbox transaction; emits changed() after the commit.
  void remove(qint64 id);

 signals:
  void changed();

 private:
  std::vector<data::Income> _readAll();

  data::AppDatabase& _db;
  Side _side;
};

}  // namespace kalvora::state
