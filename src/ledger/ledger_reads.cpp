/*
 * Gathers stored rows into the structures that editors work from, without writing anything. An
 * invoice or payment is looked up by id first, and its absence throws; the related rows are then
 * fetched through the ids it holds or through rows that point back at it.
 */
#include "ledger/ledger_reads.h"

#include "ledger/posting_support.h"

namespace kalvora::ledger {

using data::eq;

qint64 nextInvoiceNumber(data::AppDatabase& db) { return db.nextId(QStringLiteral("invoices")); }
qint64 nextPaymentNumber(data::AppDatabase& db) { return db.nextId(QStringLiteral("payments")); }

std::vector<data::Cashbox> allCashboxes(data::AppDatabase& db) { return db.select<data::Cashbox>(); }

StoredInvoice loadInvoice(data::AppDatabase& db, qint64 invoiceId) {
  std::optional<data::Invoice> inv = db.selectSingleOrNull<data::Invoice>(eq("id", invoiceId));
  if (!inv) throw PostingError(detail::invoiceMissingText());
  // A missing party leaves the optional empty, so the invoice still loads; a missing product below
  // does not get that tolerance.
  StoredInvoice out{*inv, db.selectSingleOrNull<data::Party>(eq("id", inv->partyId)), {}};
  for (const auto& [item, product] :
       db.selectJoined<data::InvoiceItem, data::Product>({data::Join{"product_id"}}, eq("invoice_items.invoice_id", invoiceId),
                                                         {data::asc("invoice_items.id")})) {
    // One lost product stops the whole load, so an editor never receives an invoice with a line
    // silently dropped.
    if (!product) throw PostingError(detail::productMissingText(item.productId));
    out.lines.push_back({item, *product});
  }
  return out;
}

StoredPayment loadPayment(data::AppDatabase& db, qint64 paymentId) {
  std::optional<data::Payment> p = db.selectSingleOrNull<data::Payment>(eq("id", paymentId));
  if (!p) throw PostingError(QStringLiteral("سند یافت نشد."));
  StoredPayment out;
  out.payment = *p;
  out.party = db.selectSingleOrNull<data::Party>(eq("id", p->partyId));
  // Cashbox transactions point back by source type and id together, because ids of other source
  // types can be equal.
  std::vector<data::CashboxTransaction> txs =
      db.select<data::CashboxTransaction>(eq("source_type", "payment") && eq("source_id", paymentId), {}, 1);
  if (!txs.empty()) {
    out.cashboxTransaction = txs.front();
    out.cashbox = db.selectSingleOrNull<data::Cashbox>(eq("id", txs.front().cashboxId));
  }
  for (const data::Cheque& c : db.select<data::Cheque>(eq("payment_id", paymentId))) {
    // Cheques with another status are skipped, so a document holding only those is shown as Cash.
    if (c.status != QLatin1String("pending")) continue;
    out.pendingCheque = c;
    if (c.invoiceId) out.chequeInvoice = db.selectSingleOrNull<data::Invoice>(eq("id", *c.invoiceId));
    break;
  }
  out.method = out.pendingCheque ? PaymentMethod::Cheque : PaymentMethod::Cash;
  return out;
}

}  // namespace kalvora::ledger
