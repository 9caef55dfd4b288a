/*
 * Each operation runs its checks before opening a transaction, then leaves all writes to the
 * shared invoice functions under the Purchase kind, so a refused draft has touched no row.
 */
#include "ledger/purchase_posting.h"

#include "ledger/invoice_book.h"
#include "ledger/posting_support.h"

namespace kalvora::ledger {

using data::eq;
using namespace detail;

qint64 PurchasePosting::save(const InvoiceDraft& draft) {
  checkInvoiceNumbers(draft);
  if (!draft.partyId) throw PostingError(QStringLiteral("لطفاً فروشنده/طرف حساب را انتخاب کنید."));
  checkHasValidLine(draft);
  checkGrossAboveZero(draft);
  checkNewBalance(_db, InvoiceKind::Purchase, draft);
  qint64 id = 0;
  // The final `true` asks for the weighted purchase price; sales and returns pass false and keep
  // prices.
  _db.transaction([&] { id = postNew(_db, InvoiceKind::Purchase, draft, true); });
  return id;
}

void PurchasePosting::edit(qint64 invoiceId, const InvoiceDraft& draft) {
  checkInvoiceNumbers(draft);
  std::optional<data::Invoice> stored = findInvoice(_db, invoiceId, InvoiceKind::Purchase);
  // The party comes from the stored invoice, not the draft. An edit is refused once that party is
  // gone, while a deletion still goes through.
  if (!stored || !_db.selectSingleOrNull<data::Party>(eq("id", stored->partyId)))
    throw PostingError(QStringLiteral("فاکتور یا طرف حساب یافت نشد."));
  checkHasValidLine(draft);
  checkGrossAboveZero(draft);
  checkEditedBalance(_db, InvoiceKind::Purchase, invoiceId, draft);
  _db.transaction([&] { postEdit(_db, InvoiceKind::Purchase, invoiceId, draft); });
}

void PurchasePosting::remove(qint64 invoiceId) {
  checkDeletedBalance(_db, InvoiceKind::Purchase, invoiceId);
  _db.transaction([&] { postDelete(_db, InvoiceKind::Purchase, invoiceId); });
}

}  // namespace kalvora::ledger
