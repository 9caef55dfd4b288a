/*
 * Each function sets up a ledger posting over the caller's database for that one call and forwards
 * to it, so nothing is remembered between calls. A refusal asked for beforehand only informs the
 * screen: deleting or editing checks again, so an answer gone stale in between lets nothing
 * through.
 */
#include "state/money_documents.h"

#include "data/app_database.h"
#include "ledger/cashbox_posting.h"
#include "ledger/payment_posting.h"

namespace kalvora::state {

using data::eq;

std::optional<QString> paymentDocumentRefusal(data::AppDatabase& db, qint64 paymentId) {
  return ledger::PaymentPosting(db).removeRefusal(paymentId);
}

void deletePaymentDocument(data::AppDatabase& db, qint64 paymentId) {
  // The posting refuses a sale's own receipt itself, inside its transaction.
  ledger::PaymentPosting(db).remove(paymentId);
}

std::optional<QString> paymentEditRefusal(data::AppDatabase& db, qint64 paymentId) {
  return ledger::PaymentPosting(db).editRefusal(paymentId);
}

void editPaymentDocument(data::AppDatabase& db, qint64 paymentId, const ledger::PaymentDraft& draft) {
  ledger::PaymentPosting(db).edit(paymentId, draft);
}

std::vector<data::Invoice> partyInvoices(data::AppDatabase& db, qint64 partyId) {
  return db.select<data::Invoice>(eq("party_id", partyId));
}

// Only the id is used; other fields of `cashbox` may be out of date.
void deleteCashbox(data::AppDatabase& db, const data::Cashbox& cashbox) {
  ledger::CashboxPosting(db).remove(cashbox.id);
}

}  // namespace kalvora::state
