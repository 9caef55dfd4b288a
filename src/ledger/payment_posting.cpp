/*
 * Posts payments and receipts, keeping the payment row, the party's balance and the cashbox
 * movement or cheque in step. Checks run before the transaction, so a refused draft writes
 * nothing. An edit reverses the stored document completely and then applies the draft like a new
 * one, while a deletion stops after the reversal and drops the row. Rules that depend on stored
 * rows are partly repeated inside the transaction, where a throw abandons the whole operation.
 */
#include "ledger/payment_posting.h"

#include "ledger/cheque_posting.h"
#include "ledger/posting_support.h"
#include "ledger/sale_posting.h"

namespace kalvora::ledger {

using data::eq;
using namespace detail;

QString paymentTypeText(PaymentType type) {
  return type == PaymentType::Receive ? QStringLiteral("receive") : QStringLiteral("pay");
}

PaymentType paymentTypeOf(const QString& stored) {
  return stored == QLatin1String("receive") ? PaymentType::Receive : PaymentType::Pay;
}

// A receipt of 500 gives −500, a payment of 500 gives +500. Undoing a document negates this value,
// so posting and reversal stay symmetric.
double paymentBalanceChange(PaymentType type, double amount) {
  return type == PaymentType::Receive ? -amount : amount;
}

namespace {

// A sale's own receipt is the sale's: changed or removed only with it.
void refuseSettlementReceipt(data::AppDatabase& db, const data::Payment& stored) {
  if (const std::optional<QString> refusal = settlementReceiptRefusal(db, stored)) throw PostingError(*refusal);
}

// A cheque that cleared or bounced has moved the money on: its document stays as it is.
std::optional<QString> movedChequeRefusal(data::AppDatabase& db, qint64 paymentId) {
  // One cheque with a status other than pending is enough to block the edit, even when others are
  // still pending.
  for (const data::Cheque& c : db.select<data::Cheque>(eq("payment_id", paymentId)))
    if (c.status != QLatin1String("pending"))
      return QStringLiteral("این سند دارای چک وصول‌شده/برگشتی است و قابل ویرایش نیست.");
  return std::nullopt;
}

// Must pass before the later steps run: they dereference draft.partyId without testing it again.
void checkDraft(const PaymentDraft& draft) {
  if (const std::optional<QString> refusal = settlementNoteRefusal(draft)) throw PostingError(*refusal);
  checkDraftNumber(draft.amount);
  checkDate(draft.date);
  if (!draft.partyId) throw PostingError(QStringLiteral("لطفاً طرف حساب را انتخاب کنید."));
  // checkDraftNumber has already refused negatives and non-finite values, so this is left to catch
  // zero.
  if (!(draft.amount > 0)) throw PostingError(QStringLiteral("مبلغ باید بزرگ‌تر از صفر باشد."));
  if (draft.method == PaymentMethod::Cheque) {
    checkDate(draft.cheque.dueDate);
    // A due date equal to the document date is accepted; only an earlier one is refused.
    if (draft.cheque.dueDate < draft.date)
      throw PostingError(QStringLiteral("تاریخ سررسید چک نمی‌تواند قبل از تاریخ سند باشد."));
  }
}

// The cashbox movement or the cheque of a document.
void writeDependent(data::AppDatabase& db, qint64 paymentId, const PaymentDraft& draft) {
  const std::optional<QString> note = trimmedOrNull(draft.note);
  if (draft.method != PaymentMethod::Cheque) {
    // With neither cheque nor cashbox the document moves just the party's balance and leaves no
    // dependent row.
    if (!draft.cashboxId) return;
    // Throws inside the caller's transaction, so the payment row and balance change made before it
    // are undone as well.
    requireCashbox(db, *draft.cashboxId);
    data::CashboxTransactionsCompanion tx;
    tx.cashboxId = *draft.cashboxId;
    tx.date = draft.date;
    tx.amount = draft.amount;
    // The cashbox runs opposite to the party's balance: a receipt deposits money while lowering
    // what the party owes.
    tx.type = draft.type == PaymentType::Receive ? QStringLiteral("deposit") : QStringLiteral("withdraw");
    tx.sourceType = std::optional<QString>(QStringLiteral("payment"));
    tx.sourceId = std::optional<qint64>(paymentId);
    tx.note = note;
    db.insert(tx);
    return;
  }
  data::ChequesCompanion c;
  c.partyId = *draft.partyId;
  if (draft.invoiceId) c.invoiceId = std::optional<qint64>(*draft.invoiceId);
  c.direction = draft.type == PaymentType::Receive ? QStringLiteral("in") : QStringLiteral("out");
  c.amount = draft.amount;
  c.issueDate = draft.date;
  c.dueDate = draft.cheque.dueDate;
  if (auto v = trimmedOrNull(draft.cheque.bankName)) c.bankName = v;
  if (auto v = trimmedOrNull(draft.cheque.branchName)) c.branchName = v;
  if (auto v = trimmedOrNull(draft.cheque.chequeNumber)) c.chequeNumber = v;
  if (auto v = trimmedOrNull(draft.cheque.accountOwner)) c.accountOwner = v;
  // Ties the cheque to its document; edit and deletion find it again by this id.
  c.paymentId = std::optional<qint64>(paymentId);
  if (note) c.note = note;
  db.insert(c);
}

// The status effects must be undone before the removal below, since the loop finds the cheques
// through the rows it deletes.
void deleteDependents(data::AppDatabase& db, qint64 paymentId) {
  // A cheque cleared, bounced or cancelled takes its status's effect with it.
  for (const data::Cheque& c : db.select<data::Cheque>(eq("payment_id", paymentId))) undoChequeStatus(db, c);
  db.remove<data::CashboxTransaction>(eq("source_type", "payment") && eq("source_id", paymentId));
  db.remove<data::Cheque>(eq("payment_id", paymentId));
}

// The party balances replacing a stored document by a draft (or by nothing, for a deletion)
// would leave, refused past the 15-digit limit before any write.
void checkReplacementFits(data::AppDatabase& db, const std::optional<data::Payment>& stored,
                          const PaymentDraft* draft) {
  // Holds one entry per party, at most two: the stored document's and, when it differs, the
  // draft's.
  std::vector<std::pair<qint64, double>> changes;
  if (stored)
    changes.push_back({stored->partyId, -paymentBalanceChange(paymentTypeOf(stored->type), stored->amount) +
                                            chequeStatusUndoChange(db, stored->id)});
  if (draft) {
    const double change = paymentBalanceChange(draft->type, draft->amount);
    // For the same party the two effects are netted, so just the final balance is tested.
    // Replacing a receipt of 500 with one of 700 checks +500 − 700 = −200, not a passing +500 that
    // might break the limit alone.
    if (!changes.empty() && changes.front().first == *draft->partyId) changes.front().second += change;
    else changes.push_back({*draft->partyId, change});
  }
  for (const auto& [partyId, change] : changes) checkBalanceAfter(db, partyId, change);
}

// Used inside transactions, where a document that has vanished must abort the work; hence
// Kind::Failed.
data::Payment requirePayment(data::AppDatabase& db, qint64 paymentId) {
  std::optional<data::Payment> p = db.selectSingleOrNull<data::Payment>(eq("id", paymentId));
  if (!p) throw PostingError(QStringLiteral("سند یافت نشد."), PostingError::Kind::Failed);
  return *p;
}

}  // namespace

std::optional<QString> PaymentPosting::removeRefusal(qint64 paymentId) {
  const std::optional<data::Payment> stored = _db.selectSingleOrNull<data::Payment>(eq("id", paymentId));
  // An unknown id yields no refusal; edit and remove report it themselves through requirePayment.
  if (!stored) return std::nullopt;
  return settlementReceiptRefusal(_db, *stored);
}

std::optional<QString> PaymentPosting::editRefusal(qint64 paymentId) {
  // The receipt rule comes first, so its sentence wins when both reasons apply.
  if (std::optional<QString> refusal = removeRefusal(paymentId)) return refusal;
  return movedChequeRefusal(_db, paymentId);
}

qint64 PaymentPosting::save(const PaymentDraft& draft) {
  checkDraft(draft);
  // No stored document is passed, so the draft's own effect is the whole change tested.
  checkReplacementFits(_db, std::nullopt, &draft);
  qint64 id = 0;
  _db.transaction([&] {
    data::PaymentsCompanion p;
    p.partyId = *draft.partyId;
    p.date = draft.date;
    p.amount = draft.amount;
    p.type = paymentTypeText(draft.type);
    p.note = trimmedOrNull(draft.note);
    // The id is needed by writeDependent, which stores it in the cashbox transaction or cheque.
    id = _db.insert(p);
    moveBalance(_db, *draft.partyId, paymentBalanceChange(draft.type, draft.amount));
    writeDependent(_db, id, draft);
  });
  return id;
}

void PaymentPosting::edit(qint64 paymentId, const PaymentDraft& draft) {
  // A missing document is let through here and in the fit check below; requirePayment then throws
  // in the transaction.
  if (std::optional<data::Payment> stored = _db.selectSingleOrNull<data::Payment>(eq("id", paymentId)))
    refuseSettlementReceipt(_db, *stored);
  checkDraft(draft);
  if (const std::optional<QString> refusal = movedChequeRefusal(_db, paymentId)) throw PostingError(*refusal);
  if (std::optional<data::Payment> stored = _db.selectSingleOrNull<data::Payment>(eq("id", paymentId)))
    checkReplacementFits(_db, stored, &draft);

  _db.transaction([&] {
    // Read afresh so the reversal uses the party, type and amount stored at this moment, not those
    // seen by the earlier checks.
    const data::Payment stored = requirePayment(_db, paymentId);
    // Again inside the transaction: a sale saved meanwhile cannot slip by.
    refuseSettlementReceipt(_db, stored);
    moveBalance(_db, stored.partyId, -paymentBalanceChange(paymentTypeOf(stored.type), stored.amount));
    deleteDependents(_db, paymentId);
    data::PaymentsCompanion p;
    p.partyId = *draft.partyId;
    p.date = draft.date;
    p.amount = draft.amount;
    p.type = paymentTypeText(draft.type);
    p.note = trimmedOrNull(draft.note);
    _db.update(eq("id", paymentId), p);
    // Reads the party again after the reversal above, so with an unchanged party the new effect
    // builds on the already restored balance.
    moveBalance(_db, *draft.partyId, paymentBalanceChange(draft.type, draft.amount));
    writeDependent(_db, paymentId, draft);
  });
}

void PaymentPosting::remove(qint64 paymentId) {
  if (std::optional<data::Payment> stored = _db.selectSingleOrNull<data::Payment>(eq("id", paymentId))) {
    refuseSettlementReceipt(_db, *stored);
    // Deleting also moves the balance: removing a payment of 500 lowers it by 500, which may push
    // a large credit past the limit.
    checkReplacementFits(_db, stored, nullptr);
  }
  _db.transaction([&] {
    const data::Payment stored = requirePayment(_db, paymentId);
    refuseSettlementReceipt(_db, stored);
    moveBalance(_db, stored.partyId, -paymentBalanceChange(paymentTypeOf(stored.type), stored.amount));
    deleteDependents(_db, paymentId);
    // Goes last, once the balance and dependent rows that rely on the stored document have been
    // dealt with.
    _db.remove<data::Payment>(eq("id", paymentId));
  });
}

}  // namespace kalvora::ledger
