// SalePosting: saving, editing and deleting sale invoices, with the receipt of the amount paid into a cashbox.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "data/app_database.h"
#include "ledger/drafts.h"
#include "ledger/posting_error.h"

namespace kalvora::ledger {

class SalePosting {
 public:
  explicit SalePosting(data::AppDatabase& db) : _db(db) {}

  // Checks in this order: the 15-digit limit (typed numbers, then line totals, gross, tax and
  // net), a customer, a chosen product out of stock (Kind::OutOfStock), a valid line, a gross
  // above 0, the same sale already stored (Kind::Duplicate), the customer's balance staying
  // within 15 digits; then one transaction writes the invoice, its lines, the stock, the
  // customer's balance and, when money was paid into a cashbox, the receipt and its deposit.
  // Returns the new invoice id. Throws PostingError; nothing is written then.
  qint64 save(const InvoiceDraft& draft);

  // Edits a stored sale on the same id: undoes its stock and stored total, applies the draft.
  // The receipts earlier postings of this invoice wrote, and their cashbox movements, are
  // removed whatever the draft says; a new one is written for an amount paid above 0 into a
  // chosen cashbox. The draft's party is ignored: a sale keeps its customer. Refused when the
  // customer's balance would pass 15 digits.
  void edit(qint64 invoiceId, const InvoiceDraft& draft);

  // Deletes a stored sale: stock of existing products comes back, an existing customer's
  // balance drops by the stored total (refused when that passes 15 digits), and its receipts
  // with their cashbox movements go: the money paid goes back to the customer.
  void remove(qint64 invoiceId);

  // The duplicate test: a stored sale of the same customer, date, amounts and lines.
  bool isDuplicate(const InvoiceDraft& draft);

 private:
  data::AppDatabase& _db;
};

// Notes of the receipts a sale posting writes: "دریافت بابت فاکتور فروش شماره <id>", and the
// same followed by " (ویرایش)" when written by an edit. Latin digits.
QString saleSettlementNote(qint64 invoiceId);
QString saleSettlementEditNote(qint64 invoiceId);

// The invoice id a receipt's note names when the note is exactly one of the two notes above
// (a "receive" only, id above 0 in plain digits); whether that sale exists is not asked.
std::optional<qint64> settlementNoteSaleId(const data::Payment& payment);

// The sale a receipt settles: a "receive" whose note is one of the two notes of an existing sale
// of the same party. Such money is already counted in the sale's paid amount.
std::optional<qint64> settledSaleId(data::AppDatabase& db, const data::Payment& payment);
bool isSaleSettlementReceipt(data::AppDatabase& db, qint64 paymentId);

// A receipt a sale posting wrote for a sale that no longer exists at all: older books kept them
// when the sale was deleted. It never moved the balance, like any sale's own receipt.
bool isLeftSettlementReceipt(data::AppDatabase& db, const data::Payment& payment);

// Why the payment operations may not change or remove a stored document: it is a sale's own
// receipt (of an existing sale, or left by a deleted one). Nothing for any other document.
std::optional<QString> settlementReceiptRefusal(data::AppDatabase& db, const data::Payment& payment);
// Why a receipt draft may not be written: its note is one only a sale posting writes.
std::optional<QString> settlementNoteRefusal(const PaymentDraft& draft);

// The same rules as SQL conditions on the "payments" row named `alias` in the query (reports
// sum over many rows at once): true exactly when settledSaleId gives a sale, and exactly when
// isLeftSettlementReceipt holds.
QString saleSettlementCondition(const QString& alias);

// Money a sale took in at the counter: each cashbox its own receipts put money into, with the
// amount (what the counter's drawer and receipt follow after the sale is saved).
struct SaleMoneyIn {
  qint64 cashboxId = 0;
  double amount = 0;
  bool operator==(const SaleMoneyIn&) const = default;
};
std::vector<SaleMoneyIn> saleMoneyIn(data::AppDatabase& db, qint64 invoiceId);
QString leftSettlementCondition(const QString& alias);

}  // namespace kalvora::ledger
