// InvoiceKind: the four invoice kinds, their stored type text and how each moves stock and the party's balance.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace kalvora::ledger {

enum class InvoiceKind { Sale, SaleReturn, Purchase, PurchaseReturn };

inline constexpr std::array<InvoiceKind, 4> kInvoiceKinds{InvoiceKind::Sale, InvoiceKind::SaleReturn,
                                                          InvoiceKind::Purchase, InvoiceKind::PurchaseReturn};

// The text the invoices' type column holds: "sale", "sale_return", "purchase", "purchase_return".
QString invoiceTypeText(InvoiceKind kind);
// The kind of a stored type text; nothing for an unknown text.
std::optional<InvoiceKind> invoiceKindOf(const QString& type);

// Sign of the kind on its party's balance: sale and purchase return +1, sale return and purchase −1.
int balanceSign(InvoiceKind kind);
// Sign of the kind on stock: purchase and sale return +1, sale and purchase return −1.
int stockSign(InvoiceKind kind);
// A sale may not take more than the stock holds; the other kinds move stock unchecked.
bool checksStock(InvoiceKind kind);
// Sale and sale return deal with a customer; purchase and purchase return with a supplier.
bool isSaleSide(InvoiceKind kind);
// Goods coming back: sale return and purchase return.
bool isReturn(InvoiceKind kind);

}  // namespace kalvora::ledger
