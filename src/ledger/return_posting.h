// SaleReturnPosting and PurchaseReturnPosting: goods coming back from a customer or going back to a supplier.
#pragma once

#include "data/app_database.h"
#include "ledger/drafts.h"
#include "ledger/posting_error.h"

namespace kalvora::ledger {

// A sale return puts stock back and lowers the customer's balance by its net amount; no
// receipt or payment is written, and prices stay.
class SaleReturnPosting {
 public:
  explicit SaleReturnPosting(data::AppDatabase& db) : _db(db) {}

  // Checks: the 15-digit limit, a customer, a valid line, a gross above 0, the resulting
  // balance within 15 digits (also checked by edits and deletions).
  qint64 save(const InvoiceDraft& draft);
  // An edit in the return direction: the stored return is undone (stock out by its
  // quantities, balance up by its stored total) and the draft applied (stock in, balance down
  // by the new net amount), on the same id. The draft's party is ignored.
  void edit(qint64 invoiceId, const InvoiceDraft& draft);
  // Stock of existing products goes out again; an existing customer's balance rises by the
  // stored total.
  void remove(qint64 invoiceId);

 private:
  data::AppDatabase& _db;
};

// A purchase return takes stock out without a stock check (it may go below 0) and raises the
// supplier's balance by its net amount; prices stay.
class PurchaseReturnPosting {
 public:
  explicit PurchaseReturnPosting(data::AppDatabase& db) : _db(db) {}

  // Checks: the 15-digit limit, a party, a valid line, a gross above 0, the resulting balance
  // within 15 digits (also checked by edits and deletions).
  qint64 save(const InvoiceDraft& draft);
  // The mirror of the sale-return edit: undo (stock in, balance down by the stored total),
  // then apply (stock out, balance up by the new net amount). The draft's party is ignored.
  void edit(qint64 invoiceId, const InvoiceDraft& draft);
  // Stock of existing products comes back; an existing party's balance drops by the stored
  // total.
  void remove(qint64 invoiceId);

 private:
  data::AppDatabase& _db;
};

}  // namespace kalvora::ledger
