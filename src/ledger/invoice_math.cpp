/*
 * Computes the amounts that postings check and store, as pure functions over doubles. Lines are
 * summed into a gross, which passes through discount, tax and payment to the net; party balances
 * are folded back into a debit and credit pair. The text overloads of the sign functions go
 * through invoiceKindOf, so they follow the enum versions.
 */
#include "ledger/invoice_math.h"

#include "core/number_utils.h"

namespace kalvora::ledger {

double lineTotal(double qty, double unitPrice) { return unitPrice * qty; }

double grossTotal(const std::vector<InvoiceLine>& lines) {
  double sum = 0.0;
  for (const InvoiceLine& line : lines) sum += lineTotal(line.qty, line.unitPrice);
  return sum;
}

InvoiceTotals invoiceTotals(double gross, double discount, double taxPercent, double paid) {
  InvoiceTotals t;
  t.gross = gross;
  t.base = gross - discount;
  // A discount as large as the gross or larger gives no negative tax. With gross 1000, discount
  // 100, 10 percent and 500 paid: base 900, tax 90, net 490.
  t.tax = t.base > 0 ? t.base * taxPercent / 100.0 : 0.0;
  t.net = t.base + t.tax - paid;
  return t;
}

InvoiceTotals invoiceTotals(const InvoiceDraft& draft) {
  return invoiceTotals(grossTotal(draft.lines), draft.discount, draft.taxPercent, draft.paid);
}

double taxContained(double amount, double taxPercent) {
  // Takes the tax out of an amount that includes it: 1100 at 10 percent contains 1100 × 10 / 110 =
  // 100.
  if (taxPercent > 0 && amount > 0) return amount * taxPercent / (taxPercent + 100.0);
  return 0.0;
}

double partyBalance(double openingDebit, double openingCredit) { return openingDebit - openingCredit; }

double partyBalance(const data::Party& party) { return partyBalance(party.openingDebit, party.openingCredit); }

BalancePair applyBalanceRule(double openingDebit, double openingCredit, double change) {
  // Both sides collapse into one signed number first, so a change can cross zero: credit 300 with
  // change +500 gives 200, stored as debit 200.
  const double b = openingDebit - openingCredit + change;
  if (b > 0) return {b, 0.0};
  if (b < 0) return {0.0, -b};
  return {0.0, 0.0};
}

QString balanceText(double balance) {
  if (balance > 0) return core::formatRial(balance) + QStringLiteral(" بدهکار");
  if (balance < 0) return core::formatRial(-balance) + QStringLiteral(" بستانکار");
  return QStringLiteral("تسویه");
}

double cashboxBalance(const std::vector<data::CashboxTransaction>& transactions) {
  double deposits = 0.0;
  double withdrawals = 0.0;
  for (const data::CashboxTransaction& tx : transactions) {
    if (tx.type == QLatin1String("deposit")) deposits += tx.amount;
    else if (tx.type == QLatin1String("withdraw")) withdrawals += tx.amount;
  }
  return deposits - withdrawals;
}

double weightedBuyPrice(double oldStock, double oldPrice, double qty, double price) {
  // Only stock that exists is averaged: stock at or below zero was sold before it was bought,
  // and weighing it in would put the price outside both prices.
  const double newStock = oldStock + qty;
  // With 10 in stock at 100 and 10 bought at 200, the result is (1000 + 2000) / 20 = 150.
  if (oldStock > 0 && newStock > 0) return (oldStock * oldPrice + qty * price) / newStock;
  return price;
}

int balanceSign(const QString& invoiceType) {
  const std::optional<InvoiceKind> kind = invoiceKindOf(invoiceType);
  return kind ? balanceSign(*kind) : 0;
}

int stockSign(const QString& invoiceType) {
  const std::optional<InvoiceKind> kind = invoiceKindOf(invoiceType);
  return kind ? stockSign(*kind) : 0;
}

}  // namespace kalvora::ledger
