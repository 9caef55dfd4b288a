// PaymentPosting: payment and receipt documents with their cashbox movement or cheque, and the party balance.
#pragma once

#include <QString>
#include <optional>

#include "data/app_database.h"
#include "ledger/drafts.h"
#include "ledger/posting_error.h"

namespace kalvora::ledger {

class PaymentPosting {
 public:
  explicit PaymentPosting(data::AppDatabase& db) : _db(db) {}

  // Checks: a receipt's note that only a sale posting writes, the 15-digit limit, a party, an amount above 0, a cheque due date not before the
  // document date, the party's balance staying within 15 digits (also checked by edits and
  // deletions). One transaction writes the payment, moves the party's balance (a receipt
  // lowers it, a payment raises it) and writes either the cashbox movement (a cashbox chosen,
  // method not cheque) or a pending cheque (method cheque). Returns the new id.
  qint64 save(const PaymentDraft& draft);
  // Refused for a sale's own receipt (settlementReceiptRefusal); the same checks, then refused
  // when a cheque of the document is no longer pending. One
  // transaction undoes the stored document on its party, deletes its cashbox movements and
  // cheques, rewrites the payment row on the same id and applies the draft.
  void edit(qint64 paymentId, const PaymentDraft& draft);
  // Refused for a sale's own receipt. Undoes the document on its party (which must exist),
  // deletes its cashbox movements, its cheques whatever their status, and the payment row.
  void remove(qint64 paymentId);

  // Why edit() refuses the stored document whatever the draft says: a sale's own receipt, or
  // a cheque of it that is no longer pending. Why remove() refuses it: a sale's own receipt.
  // Nothing when it may, or when there is no such document. The operations keep these
  // themselves; a form asks first to show the sentence before the user types.
  std::optional<QString> editRefusal(qint64 paymentId);
  std::optional<QString> removeRefusal(qint64 paymentId);

 private:
  data::AppDatabase& _db;
};

// "pay" or "receive".
QString paymentTypeText(PaymentType type);
// A stored type read back: "receive" is a receipt, anything else a payment.
PaymentType paymentTypeOf(const QString& stored);
// The effect of a document on its party's balance: −amount for a receipt, +amount for a payment.
double paymentBalanceChange(PaymentType type, double amount);

}  // namespace kalvora::ledger
