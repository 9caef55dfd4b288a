// ChequePosting: a cheque's life — editing a pending cheque, clearing, bouncing or cancelling it,
// taking such a change back, and deleting a cheque row.
#pragma once

#include <QDateTime>
#include <optional>

#include "data/app_database.h"
#include "ledger/drafts.h"
#include "ledger/posting_error.h"

namespace kalvora::ledger {

enum class ChequeStatus { Pending, Cleared, Bounced, Canceled };

// "pending", "cleared", "bounced", "canceled".
QString chequeStatusText(ChequeStatus status);

// What a cheque in `status` adds to its party's balance on top of its payment: a bounced or
// cancelled cheque puts back the debt it had settled (+amount for a received cheque, −amount
// for a given one); pending and cleared add nothing.
double chequeBalanceEffect(const QString& direction, const QString& status, double amount);

// The cashbox movement of a cleared cheque: "deposit" for a received cheque, "withdraw" for a
// given one.
QString chequeMovementType(const QString& direction);

class ChequePosting {
 public:
  explicit ChequePosting(data::AppDatabase& db) : _db(db) {}

  // Only a cheque that is pending now may be edited. Writes the due date and every non-blank
  // text (trimmed); a blank field keeps the stored value. The payment, its amount and the
  // party's balance stay as they are.
  void edit(qint64 chequeId, const ChequeEdit& edit);
  // Deletes the cheque row whatever its status. The effect of a status change goes with it
  // (the cashbox movement of a cleared cheque, the balance of a bounced or cancelled one);
  // the payment and its own effect stay.
  void remove(qint64 chequeId);

  // Each refuses a cheque that is not pending. One transaction writes the status and
  // "cleared_date" = `when` (whole seconds).
  // Cleared: with a cashbox, the cheque's money goes into it (received) or out of it (given)
  // as a movement of the cheque's payment, and "cashbox_id" names the box. The party's balance
  // does not move: the payment already moved it.
  void clear(qint64 chequeId, std::optional<qint64> cashboxId, const QDateTime& when);
  // Bounced or cancelled: the party's balance moves by chequeBalanceEffect.
  void bounce(qint64 chequeId, const QDateTime& when);
  void cancel(qint64 chequeId, const QDateTime& when);
  // Back to pending, only for a manager (`by` is the signed-in user): undoes exactly what the
  // change did and clears "cashbox_id" and "cleared_date".
  void reopen(qint64 chequeId, const std::optional<data::User>& by);

 private:
  void setStatus(qint64 chequeId, ChequeStatus status, std::optional<qint64> cashboxId, const QDateTime& when);

  data::AppDatabase& _db;
};

namespace detail {
// Undoes the effect of the cheque's stored status (nothing for a pending one), inside the
// caller's transaction: the payment postings call it before they delete cheque rows.
void undoChequeStatus(data::AppDatabase& db, const data::Cheque& cheque);
// The balance change undoing the statuses of the cheques of a payment (for the limit check).
double chequeStatusUndoChange(data::AppDatabase& db, qint64 paymentId);
}  // namespace detail

}  // namespace kalvora::ledger
