/*
 * Routes save, edit and remove to the posting class that matches the kind given at construction. A
 * fresh posting object is built on the shared database for each call, so nothing carries over
 * between operations. Errors thrown by the chosen posting pass straight through to the caller.
 */
#include "ledger/invoice_posting.h"

#include "ledger/purchase_posting.h"
#include "ledger/return_posting.h"
#include "ledger/sale_posting.h"

namespace kalvora::ledger {

qint64 InvoicePosting::save(const InvoiceDraft& draft) {
  switch (_kind) {
    case InvoiceKind::Sale: return SalePosting(_db).save(draft);
    case InvoiceKind::SaleReturn: return SaleReturnPosting(_db).save(draft);
    case InvoiceKind::Purchase: return PurchasePosting(_db).save(draft);
    case InvoiceKind::PurchaseReturn: return PurchaseReturnPosting(_db).save(draft);
  }
  // Reached only if _kind holds a value outside the four enumerators; each named case has already
  // returned.
  return 0;
}

void InvoicePosting::edit(qint64 invoiceId, const InvoiceDraft& draft) {
  switch (_kind) {
    case InvoiceKind::Sale: SalePosting(_db).edit(invoiceId, draft); break;
    case InvoiceKind::SaleReturn: SaleReturnPosting(_db).edit(invoiceId, draft); break;
    case InvoiceKind::Purchase: PurchasePosting(_db).edit(invoiceId, draft); break;
    case InvoiceKind::PurchaseReturn: PurchaseReturnPosting(_db).edit(invoiceId, draft); break;
  }
}

// The id is not compared with _kind here, so the caller must construct this object with the kind
// of the invoice it passes.
void InvoicePosting::remove(qint64 invoiceId) {
  switch (_kind) {
    case InvoiceKind::Sale: SalePosting(_db).remove(invoiceId); break;
    case InvoiceKind::SaleReturn: SaleReturnPosting(_db).remove(invoiceId); break;
    case InvoiceKind::Purchase: PurchasePosting(_db).remove(invoiceId); break;
    case InvoiceKind::PurchaseReturn: PurchaseReturnPosting(_db).remove(invoiceId); break;
  }
}

}  // namespace kalvora::ledger
