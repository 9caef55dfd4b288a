/*
 * Moves a cheque between pending and its three final states, and keeps the cashbox and the party's
 * balance in step with the status. The public changes go through setStatus, which tests what it
 * can first and then reads the cheque again inside the transaction. Clearing may write a cashbox
 * movement, while bouncing and cancelling move the balance. Reopening and deleting both rely on
 * undoChequeStatus, which finds those effects again from the stored status, box, payment and
 * amount, so what is written and what is searched for must stay in agreement.
 */
#include "ledger/cheque_posting.h"

#include "core/number_utils.h"
#include "ledger/posting_support.h"

namespace kalvora::ledger {

using data::eq;
using namespace detail;

QString chequeStatusText(ChequeStatus status) {
  switch (status) {
    case ChequeStatus::Cleared: return QStringLiteral("cleared");
    case ChequeStatus::Bounced: return QStringLiteral("bounced");
    case ChequeStatus::Canceled: return QStringLiteral("canceled");
    case ChequeStatus::Pending: break;
  }
  return QStringLiteral("pending");
}

// For an amount of 300, a bounced received cheque gives +300 and a bounced given one −300. Any
// direction other than "out" is treated as received.
double chequeBalanceEffect(const QString& direction, const QString& status, double amount) {
  if (status != QLatin1String("bounced") && status != QLatin1String("canceled")) return 0.0;
  // The opposite of what its payment did: a receipt lowered the balance, a payment raised it.
  return direction == QLatin1String("out") ? -amount : amount;
}

QString chequeMovementType(const QString& direction) {
  return direction == QLatin1String("out") ? QStringLiteral("withdraw") : QStringLiteral("deposit");
}

namespace {

data::Cheque requireCheque(data::AppDatabase& db, qint64 chequeId) {
  std::optional<data::Cheque> cheque = db.selectSingleOrNull<data::Cheque>(eq("id", chequeId));
  if (!cheque) throw PostingError(QStringLiteral("چک یافت نشد."), PostingError::Kind::Failed);
  return *cheque;
}

bool isPending(const data::Cheque& c) { return c.status == QLatin1String("pending"); }

QString movementNote(const data::Cheque& c) {
  QString note = c.direction == QLatin1String("out") ? QStringLiteral("پرداخت چک") : QStringLiteral("وصول چک");
  // A missing or blank number leaves the note with its opening words alone.
  if (c.chequeNumber && !c.chequeNumber->trimmed().isEmpty())
    note += QStringLiteral(" شماره ") + core::toPersianDigits(c.chequeNumber->trimmed());
  return note;
}

// The movement a cleared cheque wrote: its payment's, in its box, its direction and amount. A
// payment settled by cheque has no movement of its own, so at most one matches; the lowest id
// is taken should odd books hold more.
std::optional<data::CashboxTransaction> clearedMovement(data::AppDatabase& db, const data::Cheque& c) {
  // Clearing writes a movement only with both a box and a payment, so when either is absent there
  // is nothing to look for.
  if (!c.cashboxId || !c.paymentId) return std::nullopt;
  // These conditions mirror the fields setStatus fills when it inserts the movement. The amounts
  // can be compared exactly because the movement's was copied from the cheque, and editing a
  // cheque does not change its amount.
  const auto rows = db.select<data::CashboxTransaction>(
      eq("source_type", "payment") && eq("source_id", *c.paymentId) && eq("cashbox_id", *c.cashboxId) &&
          eq("type", chequeMovementType(c.direction)) && eq("amount", c.amount),
      {data::asc("id")}, 1);
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

}  // namespace

namespace detail {

// The two steps exclude each other: a cleared cheque has a balance effect of 0, so either a
// movement is deleted or the balance is moved. The passed cheque must still carry the status being
// undone.
void undoChequeStatus(data::AppDatabase& db, const data::Cheque& cheque) {
  if (cheque.status == QLatin1String("cleared")) {
    if (auto movement = clearedMovement(db, cheque)) db.remove<data::CashboxTransaction>(eq("id", movement->id));
  }
  const double effect = chequeBalanceEffect(cheque.direction, cheque.status, cheque.amount);
  // A party deleted since keeps nothing to undo.
  if (effect != 0.0) moveBalanceIfExists(db, cheque.partyId, -effect);
}

// A bounced received cheque of 300 contributes −300, while pending and cleared ones contribute 0.
// Nothing is written; the sum only tells the caller how far the balance would move.
double chequeStatusUndoChange(data::AppDatabase& db, qint64 paymentId) {
  double change = 0.0;
  for (const data::Cheque& c : db.select<data::Cheque>(eq("payment_id", paymentId)))
    change -= chequeBalanceEffect(c.direction, c.status, c.amount);
  return change;
}

}  // namespace detail

void ChequePosting::edit(qint64 chequeId, const ChequeEdit& edit) {
  checkDate(edit.dueDate);
  std::optional<data::Cheque> cheque = _db.selectSingleOrNull<data::Cheque>(eq("id", chequeId));
  if (!cheque) throw PostingError(QStringLiteral("چک یافت نشد."));
  if (!isPending(*cheque))
    throw PostingError(QStringLiteral("فقط چک‌های \"در جریان\" قابل ویرایش هستند."));

  data::ChequesCompanion c;
  c.dueDate = edit.dueDate;
  if (auto v = trimmedOrNull(edit.bankName)) c.bankName = v;
  if (auto v = trimmedOrNull(edit.branchName)) c.branchName = v;
  if (auto v = trimmedOrNull(edit.chequeNumber)) c.chequeNumber = v;
  if (auto v = trimmedOrNull(edit.accountOwner)) c.accountOwner = v;
  if (auto v = trimmedOrNull(edit.note)) c.note = v;
  _db.transaction([&] { _db.update(eq("id", chequeId), c); });
}

void ChequePosting::remove(qint64 chequeId) {
  // The limit check uses the negated effect because deletion takes it back. For an id that is not
  // stored, the check and the undo are both skipped and the deletion matches no row.
  if (auto stored = _db.selectSingleOrNull<data::Cheque>(eq("id", chequeId)))
    checkBalanceAfter(_db, stored->partyId, -chequeBalanceEffect(stored->direction, stored->status, stored->amount));
  _db.transaction([&] {
    // Read again here so that the undo follows the status the row has now, not the one seen by the
    // check above.
    if (auto stored = _db.selectSingleOrNull<data::Cheque>(eq("id", chequeId))) undoChequeStatus(_db, *stored);
    _db.remove<data::Cheque>(eq("id", chequeId));
  });
}

void ChequePosting::clear(qint64 chequeId, std::optional<qint64> cashboxId, const QDateTime& when) {
  setStatus(chequeId, ChequeStatus::Cleared, cashboxId, when);
}

void ChequePosting::bounce(qint64 chequeId, const QDateTime& when) {
  setStatus(chequeId, ChequeStatus::Bounced, std::nullopt, when);
}

void ChequePosting::cancel(qint64 chequeId, const QDateTime& when) {
  setStatus(chequeId, ChequeStatus::Canceled, std::nullopt, when);
}

void ChequePosting::setStatus(qint64 chequeId, ChequeStatus status, std::optional<qint64> cashboxId,
                              const QDateTime& when) {
  checkDate(when);
  const data::Cheque stored = requireCheque(_db, chequeId);
  if (!isPending(stored))
    throw PostingError(QStringLiteral("فقط وضعیت چک‌های \"در جریان\" تغییر می‌کند."));
  const QString statusText = chequeStatusText(status);
  const double effect = chequeBalanceEffect(stored.direction, statusText, stored.amount);
  // Clearing has an effect of 0 and skips the limit check, since it leaves the balance alone.
  if (effect != 0.0) checkBalanceAfter(_db, stored.partyId, effect);
  // The movement is the payment's: without one there is nothing for the box to name.
  if (cashboxId && !stored.paymentId)
    throw PostingError(stored.direction == QLatin1String("out")
                           ? QStringLiteral("این چک سند پرداخت ندارد و از صندوق برداشت نمی‌شود.")
                           : QStringLiteral("این چک سند دریافت ندارد و به صندوق واریز نمی‌شود."));

  // Rebuilt from whole seconds, dropping the milliseconds, and used for both the movement and the
  // cheque so that their dates agree.
  const QDateTime moment = QDateTime::fromSecsSinceEpoch(when.toSecsSinceEpoch());
  _db.transaction([&] {
    // Read again inside the transaction: the check above may be stale by now.
    const data::Cheque cheque = requireCheque(_db, chequeId);
    if (!isPending(cheque))
      throw PostingError(QStringLiteral("فقط وضعیت چک‌های \"در جریان\" تغییر می‌کند."), PostingError::Kind::Failed);
    if (cashboxId) {
      // Throws before the insertion if the box is not there, which also abandons the status
      // change.
      requireCashbox(_db, *cashboxId);
      data::CashboxTransactionsCompanion tx;
      tx.cashboxId = *cashboxId;
      tx.date = moment;
      tx.amount = cheque.amount;
      tx.type = chequeMovementType(cheque.direction);
      // Together with the payment's id, box, type and amount, this is how clearedMovement finds
      // the row later. A change to what is written here needs the same change there, or reopening
      // would leave the money in the box.
      tx.sourceType = std::optional<QString>(QStringLiteral("payment"));
      tx.sourceId = std::optional<qint64>(*cheque.paymentId);
      tx.note = std::optional<QString>(movementNote(cheque));
      _db.insert(tx);
    }
    if (effect != 0.0) moveBalance(_db, cheque.partyId, effect);
    data::ChequesCompanion c;
    c.status = statusText;
    c.clearedDate = std::optional<QDateTime>(moment);
    // Bouncing and cancelling pass no box, so the cheque names none and a later undo looks for no
    // movement.
    c.cashboxId = cashboxId;
    _db.update(eq("id", chequeId), c);
  });
}

// The role is tested before the cheque is read, so another user gets the same refusal whatever the
// id. Bounced, cancelled and cleared cheques can all be reopened.
void ChequePosting::reopen(qint64 chequeId, const std::optional<data::User>& by) {
  if (!by || by->role != QLatin1String("manager"))
    throw PostingError(QStringLiteral("فقط مدیر می‌تواند چک را به وضعیت \"در جریان\" برگرداند."));
  const data::Cheque stored = requireCheque(_db, chequeId);
  if (isPending(stored)) throw PostingError(QStringLiteral("این چک هم‌اکنون \"در جریان\" است."));
  checkBalanceAfter(_db, stored.partyId, -chequeBalanceEffect(stored.direction, stored.status, stored.amount));
  _db.transaction([&] {
    const data::Cheque cheque = requireCheque(_db, chequeId);
    if (isPending(cheque))
      throw PostingError(QStringLiteral("این چک هم‌اکنون \"در جریان\" است."), PostingError::Kind::Failed);
    // Works from the copy just read, which still holds the old status and box that the update
    // below wipes out.
    undoChequeStatus(_db, cheque);
    data::ChequesCompanion c;
    c.status = chequeStatusText(ChequeStatus::Pending);
    // An empty optional is assigned on purpose: it stores null, whereas an unassigned field would
    // leave the old date in place.
    c.clearedDate = std::optional<QDateTime>();
    c.cashboxId = std::optional<qint64>();
    _db.update(eq("id", chequeId), c);
  });
}

}  // namespace kalvora::ledger
