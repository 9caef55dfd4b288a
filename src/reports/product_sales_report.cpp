/*
 * Reads the sale lines of one product with a single joined query and adds up their quantities and
 * amounts. productSalesTotals works only on the rows it is given, without a second query, so its
 * totals match the list passed in.
 */
#include "reports/product_sales_report.h"

#include "data/app_database.h"

namespace kalvora::reports {

std::vector<ProductSaleRow> productSales(data::AppDatabase& db, qint64 productId) {
  std::vector<ProductSaleRow> rows;
  // The inner join carries the type test, so lines of other invoice kinds drop out. The left join
  // on parties keeps a sale whose party row is missing; its buyer is then NULL and becomes "-"
  // below.
  for (const data::SqlRow& r : db.rawSelect(
           QStringLiteral("SELECT i.\"id\" AS id, i.\"date\" AS date, pt.\"name\" AS buyer, it.\"qty\" AS qty, "
                          "it.\"unit_price\" AS unit_price, it.\"line_total\" AS line_total "
                          "FROM \"invoice_items\" AS it JOIN \"invoices\" AS i ON i.\"id\" = it.\"invoice_id\" AND i.\"type\" = 'sale' "
                          "LEFT JOIN \"parties\" AS pt ON pt.\"id\" = i.\"party_id\" "
                          "WHERE it.\"product_id\" = ? ORDER BY i.\"date\", i.\"id\", it.\"id\""),
           {data::SqlValue(productId)})) {
    ProductSaleRow row;
    row.date = QDateTime::fromSecsSinceEpoch(r.intValue(QStringLiteral("date"))).toLocalTime();
    row.invoiceNumber = r.intValue(QStringLiteral("id"));
    row.buyerName = r.isNull(QStringLiteral("buyer")) ? QStringLiteral("-") : r.textValue(QStringLiteral("buyer"));
    row.qty = r.doubleValue(QStringLiteral("qty"));
    row.unitPrice = r.doubleValue(QStringLiteral("unit_price"));
    row.lineTotal = r.doubleValue(QStringLiteral("line_total"));
    rows.push_back(std::move(row));
  }
  return rows;
}

ProductSalesTotals productSalesTotals(const std::vector<ProductSaleRow>& rows) {
  ProductSalesTotals t;
  for (const ProductSaleRow& r : rows) {
    t.qty += r.qty;
    t.amount += r.lineTotal;
  }
  return t;
}

}  // namespace kalvora::reports
