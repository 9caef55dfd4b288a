// The books' arithmetic: invoice totals, tax, the party balance rule, balance text and cashbox balance.
#pragma once

#include <QString>
#include <vector>

#include "data/records.h"
#include "ledger/drafts.h"
#include "ledger/invoice_kind.h"

namespace kalvora::ledger {

// Quantity × unit price.
double lineTotal(double qty, double unitPrice);
// The sum of every line's total, lines without a product included.
double grossTotal(const std::vector<InvoiceLine>& lines);

struct InvoiceTotals {
  double gross = 0.0;  // sum of the line totals
  double base = 0.0;   // gross − discount
  double tax = 0.0;    // base × tax percent / 100 when the base is above 0, else 0
  double net = 0.0;    // base + tax − paid: what the invoice stores and leaves owed
};
// No rounding: values are rounded only where they are shown.
InvoiceTotals invoiceTotals(double gross, double discount, double taxPercent, double paid);
InvoiceTotals invoiceTotals(const InvoiceDraft& draft);

// The tax an amount already contains at a rate: amount × rate / (rate + 100), when both are
// above 0, else 0 (the "مالیات" column of the invoice lists).
double taxContained(double amount, double taxPercent);

// A party's running balance: opening debit − opening credit; positive, the party owes the store.
double partyBalance(const data::Party& party);
double partyBalance(double openingDebit, double openingCredit);

struct BalancePair {
  double openingDebit = 0.0;
  double openingCredit = 0.0;
  bool operator==(const BalancePair&) const = default;
};
// The party balance rule: b = debit − credit + change; b > 0 is stored as the debit, b < 0
// as the credit (its size), 0 as both 0. At most one of the pair is non-zero afterwards.
BalancePair applyBalanceRule(double openingDebit, double openingCredit, double change);

// "<Rial> بدهکار" above 0, "تسویه" at 0, "<Rial of the size> بستانکار" below 0.
QString balanceText(double balance);

// Deposits minus withdrawals; a transaction of any other type counts for neither.
double cashboxBalance(const std::vector<data::CashboxTransaction>& transactions);

// The purchase price after buying `qty` at `price` onto `oldStock` at `oldPrice`: the weighted
// average when the old and the new stock are above 0, else the price just paid.
double weightedBuyPrice(double oldStock, double oldPrice, double qty, double price);

// The signs of InvoiceKind read from a stored type text; 0 for an unknown text.
int balanceSign(const QString& invoiceType);
int stockSign(const QString& invoiceType);

}  // namespace kalvora::ledger
