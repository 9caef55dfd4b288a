// The party's balance around one invoice — before it and after it — as the invoice form shows it and the invoice prints it.
#pragma once

#include <QString>

#include <optional>

#include "ledger/invoice_kind.h"

namespace kalvora::ledger {

// `net` is the invoice's net amount (base + tax − paid): the part paid at the counter never
// reaches the balance. A sale and a purchase return raise the balance by it, a sale return and
// a purchase lower it. A party-less invoice is measured from 0.
double balanceAfterInvoice(InvoiceKind kind, double before, double net);
// The same from a stored type text; an unknown type moves nothing.
double balanceAfterInvoice(const QString& invoiceType, double before, double net);

// The balance before a stored invoice: the party's balance now already holds the invoice's
// stored total, so that total is taken back out.
double balanceBeforeStoredInvoice(InvoiceKind kind, double balanceNow, double storedTotal);
double balanceBeforeStoredInvoice(const QString& invoiceType, double balanceNow, double storedTotal);

// The balance before an invoice as the invoice form and its printout show it: 0 without a party
// (no `partyBalance`); the party's balance as it stands for an invoice not yet stored; for a
// stored invoice (`storedTotal`), that balance with the invoice's own total taken back out.
double balanceBeforeInvoice(InvoiceKind kind, std::optional<double> partyBalance, std::optional<double> storedTotal);

// The balance after a stored invoice is edited to `net`: the stored total replaced by the new one.
double balanceAfterEditedInvoice(InvoiceKind kind, double balanceNow, double storedTotal, double net);

// What is left of an invoice's amount after a payment on it (below 0: paid beyond it).
double invoiceLeftAfterPayment(double invoiceTotal, double paying);

}  // namespace kalvora::ledger
