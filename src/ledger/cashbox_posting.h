// CashboxPosting: adding, editing and deleting cashboxes, and reading their balances.
#pragma once

#include <QHash>
#include <vector>

#include "data/app_database.h"
#include "ledger/drafts.h"
#include "ledger/posting_error.h"

namespace kalvora::ledger {

struct CashboxWithBalance {
  data::Cashbox cashbox;
  double balance = 0.0;
};

class CashboxPosting {
 public:
  explicit CashboxPosting(data::AppDatabase& db) : _db(db) {}

  // Refuses a blank name ("نام صندوق را وارد کنید"); type and description are stored only when
  // not blank. Returns the new id.
  qint64 add(const CashboxDraft& draft);
  // Same id and active flag, the new name; type and description replaced only when not blank.
  void edit(qint64 cashboxId, const CashboxDraft& draft);
  // Deletes the cashbox's transactions, then the cashbox; the payments, cheques, incomes and
  // expenses those transactions came from are not touched.
  void remove(qint64 cashboxId);

  // Deposits minus withdrawals of one cashbox, all dates.
  double balance(qint64 cashboxId);
  // Every cashbox (table order) with its balance, in one pass over the transactions.
  std::vector<CashboxWithBalance> allWithBalances();

 private:
  data::AppDatabase& _db;
};

}  // namespace kalvora::ledger
