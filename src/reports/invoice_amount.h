// The amount of an invoice as every report counts it: what it came to before the payment on it.
#pragma once

#include <QString>

namespace kalvora::reports {

// The SQL of that amount for the invoice row `table` (a table name or alias as written in the
// query, e.g. "i" or "\"invoices\""). An invoice stores in "total_amount" only what was left
// owed after "paid_amount", so a sale paid in full at the counter stores 0 there: the two are
// added back so that sale counts in full, once (the receipt it writes is never added on top).
QString invoiceAmountSql(const QString& table);

}  // namespace kalvora::reports
