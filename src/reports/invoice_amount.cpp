/*
 * Builds the SQL expression that adds an invoice's paid part back.
 */
#include "reports/invoice_amount.h"

namespace kalvora::reports {

QString invoiceAmountSql(const QString& table) {
  return QStringLiteral("(%1.\"total_amount\" + %1.\"paid_amount\")").arg(table);
}

}  // namespace kalvora::reports
