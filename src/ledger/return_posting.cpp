/*
 * Both kinds of return go through the same two check sequences, one for new drafts and one for
 * edits, and differ only in the invoice kind and message texts they pass. The kind tells the
 * shared invoice functions which way stock and balance move. Checks finish before the transaction
 * opens, so a refusal throws with nothing written.
 */
#include "ledger/return_posting.h"

#include "ledger/invoice_book.h"
#include "ledger/posting_support.h"

namespace kalvora::ledger {

using data::eq;
using namespace detail;

namespace {

// The first failing check picks the message: a draft with neither party nor lines gets
// `noPartyText`. Number limits lead, so later checks work on finite, bounded amounts.
void checkNew(data::AppDatabase& db, InvoiceKind kind, const InvoiceDraft& draft, const QString& noPartyText) {
  checkInvoiceNumbers(draft);
  if (!draft.partyId) throw PostingError(noPartyText);
  checkHasValidLine(draft);
  checkGrossAboveZero(draft);
  checkNewBalance(db, kind, draft);
}

// One message covers both a missing invoice and a party since deleted. `!stored` is tested first
// because `partyId` can't be read from an empty optional.
void checkEdit(data::AppDatabase& db, InvoiceKind kind, qint64 invoiceId, const InvoiceDraft& draft,
               const QString& missingText) {
  checkInvoiceNumbers(draft);
  std::optional<data::Invoice> stored = findInvoice(db, invoiceId, kind);
  if (!stored || !db.selectSingleOrNull<data::Party>(eq("id", stored->partyId))) throw PostingError(missingText);
  checkHasValidLine(draft);
  checkGrossAboveZero(draft);
  checkEditedBalance(db, kind, invoiceId, draft);
}

}  // namespace

qint64 SaleReturnPosting::save(const InvoiceDraft& draft) {
  checkNew(_db, InvoiceKind::SaleReturn, draft, QStringLiteral("لطفاً مشتری را انتخاب کنید."));
  qint64 id = 0;
  _db.transaction([&] { id = postNew(_db, InvoiceKind::SaleReturn, draft, false); });
  return id;
}

void SaleReturnPosting::edit(qint64 invoiceId, const InvoiceDraft& draft) {
  checkEdit(_db, InvoiceKind::SaleReturn, invoiceId, draft, QStringLiteral("فاکتور یا مشتری یافت نشد."));
  _db.transaction([&] { postEdit(_db, InvoiceKind::SaleReturn, invoiceId, draft); });
}

void SaleReturnPosting::remove(qint64 invoiceId) {
  // No amount is typed here, yet taking the stored total back moves the balance and could push it
  // past 15 digits.
  checkDeletedBalance(_db, InvoiceKind::SaleReturn, invoiceId);
  _db.transaction([&] { postDelete(_db, InvoiceKind::SaleReturn, invoiceId); });
}

qint64 PurchaseReturnPosting::save(const InvoiceDraft& draft) {
  checkNew(_db, InvoiceKind::PurchaseReturn, draft, QStringLiteral("لطفاً فروشنده/طرف حساب را انتخاب کنید."));
  qint64 id = 0;
  // `false` leaves the purchase price alone, although these goods were once bought.
  _db.transaction([&] { id = postNew(_db, InvoiceKind::PurchaseReturn, draft, false); });
  return id;
}

void PurchaseReturnPosting::edit(qint64 invoiceId, const InvoiceDraft& draft) {
  checkEdit(_db, InvoiceKind::PurchaseReturn, invoiceId, draft, QStringLiteral("فاکتور یا طرف حساب یافت نشد."));
  _db.transaction([&] { postEdit(_db, InvoiceKind::PurchaseReturn, invoiceId, draft); });
}

void PurchaseReturnPosting::remove(qint64 invoiceId) {
  checkDeletedBalance(_db, InvoiceKind::PurchaseReturn, invoiceId);
  _db.transaction([&] { postDelete(_db, InvoiceKind::PurchaseReturn, invoiceId); });
}

}  // namespace kalvora::ledger
