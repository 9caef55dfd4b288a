// InvoicePosting: the one way in for saving, editing and deleting an invoice of any kind.
#pragma once

#include "data/app_database.h"
#include "ledger/drafts.h"
#include "ledger/invoice_kind.h"
#include "ledger/posting_error.h"

namespace kalvora::ledger {

// Hands each operation to the kind's own posting (SalePosting, SaleReturnPosting,
// PurchasePosting, PurchaseReturnPosting), whose checks, messages and effects apply unchanged.
class InvoicePosting {
 public:
  InvoicePosting(data::AppDatabase& db, InvoiceKind kind) : _db(db), _kind(kind) {}

  InvoiceKind kind() const { return _kind; }
  // Returns the new invoice id. Throws PostingError; nothing is written then.
  qint64 save(const InvoiceDraft& draft);
  void edit(qint64 invoiceId, const InvoiceDraft& draft);
  void remove(qint64 invoiceId);

 private:
  data::AppDatabase& _db;
  InvoiceKind _kind;
};

}  // namespace kalvora::ledger
