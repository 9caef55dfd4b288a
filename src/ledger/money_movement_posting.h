// MoneyMovementPosting: incomes and expenses, each booked into a cashbox by exactly one transaction.
#pragma once

#include "data/app_database.h"
#include "ledger/drafts.h"
#include "ledger/posting_error.h"

namespace kalvora::ledger {

class MoneyMovementPosting {
 public:
  enum class Side { Income, Expense };

  MoneyMovementPosting(data::AppDatabase& db, Side side) : _db(db), _side(side) {}

  // Refuses an amount not above 0 ("مبلغ باید بیشتر از صفر باشد." for an income, "مبلغ هزینه
  // باید بیشتر از صفر باشد." for an expense) and one beyond 15 digits. One transaction inserts
  // the row and its cashbox transaction (an income deposits, an expense withdraws; note
  // "درآمد: " or "هزینه: " + title). The cashbox must exist. Returns the new id.
  qint64 add(const MoneyMovementDraft& draft);
  // Deletes the row's cashbox transactions, then the row.
  void remove(qint64 id);

 private:
  data::AppDatabase& _db;
  Side _side;
};

}  // namespace kalvora::ledger
