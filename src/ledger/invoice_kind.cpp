/*
 * Converts invoice kinds to their stored text and back, and derives each kind's signs and flags by
 * plain comparison, without keeping any state.
 */
#include "ledger/invoice_kind.h"

namespace kalvora::ledger {

QString invoiceTypeText(InvoiceKind kind) {
  switch (kind) {
    case InvoiceKind::Sale: return QStringLiteral("sale");
    case InvoiceKind::SaleReturn: return QStringLiteral("sale_return");
    case InvoiceKind::Purchase: return QStringLiteral("purchase");
    case InvoiceKind::PurchaseReturn: return QStringLiteral("purchase_return");
  }
  return {};
}

// Tries each kind in kInvoiceKinds through invoiceTypeText, so both directions share one spelling.
// The match is exact: "sale_return" gives SaleReturn, "Sale" gives nothing.
std::optional<InvoiceKind> invoiceKindOf(const QString& type) {
  for (InvoiceKind kind : kInvoiceKinds)
    if (type == invoiceTypeText(kind)) return kind;
  return std::nullopt;
}

// Opposite to stockSign for every kind: goods leaving raise the balance, goods arriving lower it.
int balanceSign(InvoiceKind kind) {
  return kind == InvoiceKind::Sale || kind == InvoiceKind::PurchaseReturn ? 1 : -1;
}

int stockSign(InvoiceKind kind) { return kind == InvoiceKind::Purchase || kind == InvoiceKind::SaleReturn ? 1 : -1; }

bool checksStock(InvoiceKind kind) { return kind == InvoiceKind::Sale; }

bool isSaleSide(InvoiceKind kind) { return kind == InvoiceKind::Sale || kind == InvoiceKind::SaleReturn; }

bool isReturn(InvoiceKind kind) { return kind == InvoiceKind::SaleReturn || kind == InvoiceKind::PurchaseReturn; }

}  // namespace kalvora::ledger
