// Reads the document screens need: the next document numbers and a stored invoice or payment for its editor.
#pragma once

#include <optional>
#include <vector>

#include "data/app_database.h"
#include "ledger/drafts.h"
#include "ledger/posting_error.h"

namespace kalvora::ledger {

// SQLite's sequence of "invoices" (shared by every invoice kind) or "payments", plus 1; 1 when
// no row was ever inserted.
qint64 nextInvoiceNumber(data::AppDatabase& db);
qint64 nextPaymentNumber(data::AppDatabase& db);

// Every cashbox in table order, without balances: what a form's cashbox choice offers.
std::vector<data::Cashbox> allCashboxes(data::AppDatabase& db);

struct StoredInvoiceLine {
  data::InvoiceItem item;
  data::Product product;
};

struct StoredInvoice {
  data::Invoice invoice;
  std::optional<data::Party> party;  // none when the party row is gone
  std::vector<StoredInvoiceLine> lines;  // in id order, the order of saving
};

// The invoice with its party and its lines for an editor. Throws PostingError when the
// invoice does not exist ("فاکتور یافت نشد.") or one of its products was deleted.
StoredInvoice loadInvoice(data::AppDatabase& db, qint64 invoiceId);

struct StoredPayment {
  data::Payment payment;
  std::optional<data::Party> party;
  std::optional<data::CashboxTransaction> cashboxTransaction;
  std::optional<data::Cashbox> cashbox;
  std::optional<data::Cheque> pendingCheque;   // the first pending cheque of the document
  std::optional<data::Invoice> chequeInvoice;  // that cheque's invoice, when it still exists
  // The method the editor shows: cheque with a pending cheque, else cash (the way of paying is
  // not stored).
  PaymentMethod method = PaymentMethod::Cash;
};

// The payment with what its editor shows. Throws PostingError ("سند یافت نشد.") when it does
// not exist.
StoredPayment loadPayment(data::AppDatabase& db, qint64 paymentId);

}  // namespace kalvora::ledger
