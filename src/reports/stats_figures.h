// StatsFigures: the statistics screen's period and all-time figures, each read with SQL aggregates.
#pragma once

#include <QDateTime>

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::reports {

struct PeriodStats {
  double sales = 0;                  // sale invoices at their amount before payment (invoice_amount.h)
  double receivedFromCustomers = 0;  // paid on sales to customers, and customers' receipts
  double paidForPurchases = 0;       // paid on purchases from suppliers, and payments to suppliers
  double otherPayments = 0;          // payments to any other party, or to one that is gone
  friend bool operator==(const PeriodStats&, const PeriodStats&) = default;
};

struct StatsFigures {
  PeriodStats today;
  PeriodStats lastSevenDays;  // today and the six days before it
  PeriodStats thisMonth;      // from the first of the Jalali month
  double totalSales = 0;      // every sale ever, total + paid
  double stockValue = 0;      // stock × purchase price over all products
  double customersDebt = 0;   // positive balances of customers (and "both")
  double suppliersDebt = 0;   // negative balances of suppliers (and "both"), as a positive sum
};

// The figures as of `now` (local time). Money paid on a sale counts once, from the invoice: the
// receipt a sale writes for it (the ledger's settlement rule) is not added again; any other
// receipt from a customer counts on its date. Throws data::DataError when a read fails.
StatsFigures readStatsFigures(data::AppDatabase& db, const QDateTime& now);

}  // namespace kalvora::reports
