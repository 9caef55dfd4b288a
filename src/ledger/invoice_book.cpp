/*
 * Carries an invoice's effects into three places that must agree: its head and line rows, the
 * stock of its products and the balance of its party. A new posting applies them, a deletion
 * reverses them, and an edit reverses the stored ones before applying the draft. No function here
 * opens a transaction, so the posting functions must run inside the caller's: a throw halfway
 * leaves earlier writes to be rolled back. The check functions write nothing and are meant to run
 * before the posting.
 */
#include "ledger/invoice_book.h"

#include <algorithm>

#include "ledger/posting_error.h"
#include "ledger/posting_support.h"

namespace kalvora::ledger::detail {

using data::eq;

std::optional<data::Invoice> findInvoice(data::AppDatabase& db, qint64 invoiceId, InvoiceKind kind) {
  std::optional<data::Invoice> inv = db.selectSingleOrNull<data::Invoice>(eq("id", invoiceId));
  // An id of another kind counts as not found, so a sale cannot be edited or deleted with a
  // purchase's signs.
  if (!inv || inv->type != invoiceTypeText(kind)) return std::nullopt;
  return inv;
}

data::Invoice requireInvoice(data::AppDatabase& db, qint64 invoiceId, InvoiceKind kind) {
  std::optional<data::Invoice> inv = findInvoice(db, invoiceId, kind);
  if (!inv) throw PostingError(invoiceMissingText(), PostingError::Kind::Failed);
  return *inv;
}

qint64 insertInvoiceHead(data::AppDatabase& db, InvoiceKind kind, const InvoiceDraft& draft, double net) {
  data::InvoicesCompanion c;
  c.type = invoiceTypeText(kind);
  // The draft must have a party by now; the optional is dereferenced without a test.
  c.partyId = *draft.partyId;
  c.date = draft.date;
  c.isCredit = true;
  c.totalAmount = net;
  c.discountAmount = draft.discount;
  c.taxPercent = draft.taxPercent;
  c.paidAmount = draft.paid;
  c.note = trimmedOrNull(draft.note);
  return db.insert(c);
}

namespace {

QString stockShortText(const QString& productName) {
  return QStringLiteral("موجودی کالای \"%1\" برای این مقدار کافی نیست.").arg(productName);
}

}  // namespace

void applyLines(data::AppDatabase& db, InvoiceKind kind, qint64 invoiceId, const std::vector<InvoiceLine>& lines,
                bool weightedPrice) {
  for (const InvoiceLine& line : lines) {
    if (!line.isValid()) continue;
    data::InvoiceItemsCompanion item;
    item.invoiceId = invoiceId;
    item.productId = *line.productId;
    item.qty = line.qty;
    item.unitPrice = line.unitPrice;
    item.lineTotal = lineTotal(line.qty, line.unitPrice);
    db.insert(item);

    // Read afresh, so a product on two lines is checked against the already moved stock.
    const data::Product product = requireProduct(db, *line.productId);
    // With 5 in stock and two sale lines of 3, the first leaves 2 and the second fails. The rows
    // already inserted then depend on the caller's rollback.
    if (checksStock(kind) && product.stockQty < line.qty)
      throw PostingError(stockShortText(product.name), PostingError::Kind::Failed);
    const double newStock = product.stockQty + stockSign(kind) * line.qty;
    std::optional<double> buyPrice;
    // Averages over the stock before this line is added, so it takes the product's old quantity
    // and not newStock.
    if (weightedPrice) buyPrice = weightedBuyPrice(product.stockQty, product.buyPrice, line.qty, line.unitPrice);
    writeStock(db, product.id, newStock, buyPrice);
  }
}

// Subtracts what applyLines added: with a stock sign of −1, a stock of 2 and a line of 3 give 2 +
// 3 = 5. The product is read anew for each line, so two lines of one product add up.
void undoLines(data::AppDatabase& db, InvoiceKind kind, qint64 invoiceId, bool skipMissingProducts) {
  for (const data::InvoiceItem& item : db.select<data::InvoiceItem>(eq("invoice_id", invoiceId), {data::asc("id")})) {
    std::optional<data::Product> product = db.selectSingleOrNull<data::Product>(eq("id", item.productId));
    if (!product) {
      if (skipMissingProducts) continue;
      throw PostingError(productMissingText(item.productId), PostingError::Kind::Failed);
    }
    writeStock(db, product->id, product->stockQty - stockSign(kind) * item.qty);
  }
}

void deleteLines(data::AppDatabase& db, qint64 invoiceId) { db.remove<data::InvoiceItem>(eq("invoice_id", invoiceId)); }

qint64 postNew(data::AppDatabase& db, InvoiceKind kind, const InvoiceDraft& draft, bool weightedPrice) {
  const double net = invoiceTotals(draft).net;
  const qint64 id = insertInvoiceHead(db, kind, draft, net);
  applyLines(db, kind, id, draft.lines, weightedPrice);
  moveBalance(db, *draft.partyId, balanceSign(kind) * net);
  return id;
}

void postEdit(data::AppDatabase& db, InvoiceKind kind, qint64 invoiceId, const InvoiceDraft& draft) {
  // The stored total is read inside the transaction: that is the amount the books carry now.
  const data::Invoice stored = requireInvoice(db, invoiceId, kind);
  // Comes before deleteLines, which removes the rows it reads, and before applyLines, whose stock
  // check must not count the old lines. With 2 left after a sale of 3, an edit to 5 passes only
  // because the undo first brings the stock back to 5.
  undoLines(db, kind, invoiceId, false);
  moveBalance(db, stored.partyId, -balanceSign(kind) * stored.totalAmount);
  deleteLines(db, invoiceId);
  // An edit does not average the purchase price again; only stock moves.
  applyLines(db, kind, invoiceId, draft.lines, false);

  const double net = invoiceTotals(draft).net;
  data::InvoicesCompanion c;
  c.date = draft.date;
  c.totalAmount = net;
  c.discountAmount = draft.discount;
  c.taxPercent = draft.taxPercent;
  c.paidAmount = draft.paid;
  c.note = trimmedOrNull(draft.note);
  db.update(eq("id", invoiceId), c);

  // Goes to the stored party, even if the draft names another. With the move above, a sale edited
  // from 200 to 250 changes the balance by −200 and then +250.
  moveBalance(db, stored.partyId, balanceSign(kind) * net);
}

void postDelete(data::AppDatabase& db, InvoiceKind kind, qint64 invoiceId) {
  const data::Invoice stored = requireInvoice(db, invoiceId, kind);
  // Must run while the line rows still exist, since they hold the quantities to give back.
  undoLines(db, kind, invoiceId, true);
  moveBalanceIfExists(db, stored.partyId, -balanceSign(kind) * stored.totalAmount);
  deleteLines(db, invoiceId);
  db.remove<data::Invoice>(eq("id", invoiceId));
}

void checkNewBalance(data::AppDatabase& db, InvoiceKind kind, const InvoiceDraft& draft) {
  if (draft.partyId) checkBalanceAfter(db, *draft.partyId, balanceSign(kind) * invoiceTotals(draft).net);
}

void checkEditedBalance(data::AppDatabase& db, InvoiceKind kind, qint64 invoiceId, const InvoiceDraft& draft) {
  // Checks the net difference alone, not the two moves postEdit makes. A missing invoice passes
  // silently here and is refused by requireInvoice in the posting.
  if (std::optional<data::Invoice> stored = findInvoice(db, invoiceId, kind))
    checkBalanceAfter(db, stored->partyId, balanceSign(kind) * (invoiceTotals(draft).net - stored->totalAmount));
}

void checkDeletedBalance(data::AppDatabase& db, InvoiceKind kind, qint64 invoiceId) {
  if (std::optional<data::Invoice> stored = findInvoice(db, invoiceId, kind))
    checkBalanceAfter(db, stored->partyId, -balanceSign(kind) * stored->totalAmount);
}

void checkHasValidLine(const InvoiceDraft& draft) {
  // An empty list also has no valid line, so it is refused too.
  if (std::none_of(draft.lines.begin(), draft.lines.end(), [](const InvoiceLine& l) { return l.isValid(); }))
    throw PostingError(QStringLiteral("حداقل یک سطر معتبر (کالا + تعداد + قیمت) لازم است."));
}

void checkGrossAboveZero(const InvoiceDraft& draft) {
  // Written as a negated comparison so that a NaN total is refused along with zero and negative
  // ones.
  if (!(grossTotal(draft.lines) > 0)) throw PostingError(QStringLiteral("جمع فاکتور نمی‌تواند صفر باشد."));
}

}  // namespace kalvora::ledger::detail
