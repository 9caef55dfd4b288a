// ChequePosting: changing the details of a pending cheque and deleting a cheque row.
#pragma once

#include "data/app_database.h"
#include "ledger/drafts.h"
#include "ledger/posting_error.h"

namespace kalvora::ledger {

class ChequePosting {
 public:
  explicit ChequePosting(data::AppDatabase& db) : _db(db) {}

  // Only a cheque that is pending now may be edited. Writes the due date and every non-blank
  // text (trimmed); a blank field keeps the stored value. The payment, its amount and the
  // party's balance stay as they are.
  void edit(qint64 chequeId, const ChequeEdit& edit);
  // Deletes the cheque row whatever its status; its payment and the party's balance stay.
  void remove(qint64 chequeId);

 private:
  data::AppDatabase& _db;
};

}  // namespace kalvora::ledger
