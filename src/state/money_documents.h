// The deletions and edits the money lists offer, with the refusals that keep the books whole:
// a sale's settlement receipt is changed through its invoice, a cashbox with history stays.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "data/records.h"
#include "ledger/drafts.h"

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::state {

// Why a payment document may not be edited or deleted from its list: a receipt the sale
// posting wrote for the amount paid on a sale (the ledger's rule, which the postings also
// keep themselves). Nothing when it may.
std::optional<QString> paymentDocumentRefusal(data::AppDatabase& db, qint64 paymentId);

// Deletes a payment or receipt with everything it wrote (its party's balance, its cashbox
// movement, its cheques) in one transaction. Throws ledger::PostingError with the refusal
// above, or when its party is gone; data::DataError when the database fails.
void deletePaymentDocument(data::AppDatabase& db, qint64 paymentId);

// Why a stored payment document may not be edited: the settlement refusal above, or a cheque
// of the document that is no longer pending (its money has moved on). Nothing when it may.
std::optional<QString> paymentEditRefusal(data::AppDatabase& db, qint64 paymentId);

// Replaces a stored payment document by `draft` in one transaction, the refusals above checked
// inside it. Throws ledger::PostingError (a refusal or a failed check of the draft) or
// data::DataError.
void editPaymentDocument(data::AppDatabase& db, qint64 paymentId, const ledger::PaymentDraft& draft);

// The invoices of a party, every kind, in table order: what a payment can be linked to.
std::vector<data::Invoice> partyInvoices(data::AppDatabase& db, qint64 partyId);

// Deletes a cashbox with its movements in one transaction, after the user was warned: the
// payments, cheques, incomes, expenses and balances they came from stay as they are.
void deleteCashbox(data::AppDatabase& db, const data::Cashbox& cashbox);

}  // namespace kalvora::state
