// The shared engine of the four invoice kinds: inserting, undoing, re-applying and deleting an invoice's effects.
#pragma once

#include <QString>

#include "data/app_database.h"
#include "ledger/drafts.h"
#include "ledger/invoice_kind.h"
#include "ledger/invoice_math.h"

namespace kalvora::ledger::detail {

// The stored invoice of this id and kind; throws PostingError("فاکتور یافت نشد.") otherwise.
data::Invoice requireInvoice(data::AppDatabase& db, qint64 invoiceId, InvoiceKind kind);
// The same, or none, without throwing.
std::optional<data::Invoice> findInvoice(data::AppDatabase& db, qint64 invoiceId, InvoiceKind kind);

// Inserts the invoice head of a new posting; returns its id.
qint64 insertInvoiceHead(data::AppDatabase& db, InvoiceKind kind, const InvoiceDraft& draft, double net);
// Inserts the valid lines and moves each product's stock in the kind's direction; with
// `weightedPrice` the purchase price becomes the weighted average of old stock and purchase.
void applyLines(data::AppDatabase& db, InvoiceKind kind, qint64 invoiceId, const std::vector<InvoiceLine>& lines,
                bool weightedPrice);
// Takes the stored lines' stock movement back. With `skipMissingProducts` a line whose product
// is gone is passed over (deletion); otherwise such a line fails the posting (edit).
void undoLines(data::AppDatabase& db, InvoiceKind kind, qint64 invoiceId, bool skipMissingProducts);
void deleteLines(data::AppDatabase& db, qint64 invoiceId);

// A whole save: head, lines, and the party's balance by the net amount (the party must exist).
qint64 postNew(data::AppDatabase& db, InvoiceKind kind, const InvoiceDraft& draft, bool weightedPrice);
// A whole edit: undo the stored invoice (stock and its stored total), then apply the draft on
// the same id; the party, kind and credit flag stay.
void postEdit(data::AppDatabase& db, InvoiceKind kind, qint64 invoiceId, const InvoiceDraft& draft);
// A whole deletion: stock of existing products and the balance of an existing party are
// restored, then the lines and the head are deleted.
void postDelete(data::AppDatabase& db, InvoiceKind kind, qint64 invoiceId);

// The party balance a new posting, an edit or a deletion would leave, refused past the
// 15-digit limit before anything is written.
void checkNewBalance(data::AppDatabase& db, InvoiceKind kind, const InvoiceDraft& draft);
void checkEditedBalance(data::AppDatabase& db, InvoiceKind kind, qint64 invoiceId, const InvoiceDraft& draft);
void checkDeletedBalance(data::AppDatabase& db, InvoiceKind kind, qint64 invoiceId);

// The valid-line and gross checks shared by every invoice form, with their messages.
void checkHasValidLine(const InvoiceDraft& draft);
void checkGrossAboveZero(const InvoiceDraft& draft);

}  // namespace kalvora::ledger::detail
