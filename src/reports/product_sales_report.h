// ProductSalesReport: every sale invoice line of one product, with the buyer and the totals.
#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::reports {

struct ProductSaleRow {
  QDateTime date;
  qint64 invoiceNumber = 0;
  QString buyerName;  // "-" when the party is gone
  double qty = 0;
  double unitPrice = 0;
  double lineTotal = 0;
};

struct ProductSalesTotals {
  double qty = 0;
  double amount = 0;
};

// Lines on sale invoices only (returns are not counted), by invoice date, then invoice
// number, lines of one invoice in the order they were saved. Throws data::DataError.
std::vector<ProductSaleRow> productSales(data::AppDatabase& db, qint64 productId);
ProductSalesTotals productSalesTotals(const std::vector<ProductSaleRow>& rows);

}  // namespace kalvora::reports
