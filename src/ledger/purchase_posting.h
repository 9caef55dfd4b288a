// PurchasePosting: saving (with the weighted purchase price), editing and deleting purchase invoices.
#pragma once

#include "data/app_database.h"
#include "ledger/drafts.h"
#include "ledger/posting_error.h"

namespace kalvora::ledger {

class PurchasePosting {
 public:
  explicit PurchasePosting(data::AppDatabase& db) : _db(db) {}

  // Checks: the 15-digit limit, a party, a valid line, a gross above 0, the resulting balance
  // within 15 digits (also checked by edits and deletions). Then one transaction:
  // the invoice and its lines, stock in, each product's purchase price moved to the weighted
  // average, the party's balance lowered by the net amount. Returns the new id.
  qint64 save(const InvoiceDraft& draft);
  // Undoes the stored purchase (stock out, stored total back) and applies the draft on the
  // same id; purchase and sale prices are not changed. The draft's party is ignored.
  void edit(qint64 invoiceId, const InvoiceDraft& draft);
  // Stock of existing products goes out again, an existing party's balance rises by the stored
  // total; the weighted purchase price is not restored.
  void remove(qint64 invoiceId);

 private:
  data::AppDatabase& _db;
};

}  // namespace kalvora::ledger
