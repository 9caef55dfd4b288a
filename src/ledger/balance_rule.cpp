/*
 * Signed arithmetic on a party's balance around one invoice: an amount times the sign of its kind
 * is added for the balance after it and subtracted for the balance before it.
 */
#include "ledger/balance_rule.h"

#include "ledger/invoice_math.h"

namespace kalvora::ledger {

double balanceAfterInvoice(InvoiceKind kind, double before, double net) { return before + balanceSign(kind) * net; }

double balanceAfterInvoice(const QString& invoiceType, double before, double net) {
  return before + balanceSign(invoiceType) * net;
}

double balanceBeforeStoredInvoice(InvoiceKind kind, double balanceNow, double storedTotal) {
  return balanceNow - balanceSign(kind) * storedTotal;
}

double balanceBeforeStoredInvoice(const QString& invoiceType, double balanceNow, double storedTotal) {
  return balanceNow - balanceSign(invoiceType) * storedTotal;
}

// A party balance of 500 that already holds a stored sale of 200 gives 300; without a stored
// total, the 500 comes back unchanged.
double balanceBeforeInvoice(InvoiceKind kind, std::optional<double> partyBalance, std::optional<double> storedTotal) {
  if (!partyBalance) return 0;
  return storedTotal ? balanceBeforeStoredInvoice(kind, *partyBalance, *storedTotal) : *partyBalance;
}

double balanceAfterEditedInvoice(InvoiceKind kind, double balanceNow, double storedTotal, double net) {
  // Only the difference moves: a sale edited from 200 to 250 takes a balance of 500 to 550.
  return balanceNow + balanceSign(kind) * (net - storedTotal);
}

double invoiceLeftAfterPayment(double invoiceTotal, double paying) { return invoiceTotal - paying; }

}  // namespace kalvora::ledger
