/*
 * Turns product records into rows of ready-made text and hands them, with column widths and
 * alignment, to ListReport, which makes the pages. Headers, row cells, totals and widths are
 * matched by position alone, so a column added or moved in one has to change in all of them.
 */
#include "documents/product_list_document.h"

#include "core/number_utils.h"
#include "documents/list_report.h"

namespace kalvora::documents {

using data::Product;

namespace {

// Only an exact zero becomes a dash; a negative price still goes through formatRial.
QString priceOrDash(double value) { return value == 0 ? QStringLiteral("-") : core::formatRial(value); }

}  // namespace

QStringList ProductListDocument::headers() {
  return {QStringLiteral("ردیف"),      QStringLiteral("کد"),        QStringLiteral("نام کالا"),
          QStringLiteral("واحد"),      QStringLiteral("قیمت خرید"), QStringLiteral("قیمت فروش"),
          QStringLiteral("موجودی"),    QStringLiteral("قیمت کل")};
}

QStringList ProductListDocument::rowCells(const Product& p, int position) {
  const QString code = p.code.value_or(QString());
  return {core::toPersianDigits(QString::number(position)),
          code.isEmpty() ? QStringLiteral("-") : core::toPersianDigits(code),
          p.name,
          p.unit,
          priceOrDash(p.buyPrice),
          priceOrDash(p.sellPrice),
          persianWhole(p.stockQty),
          core::formatRial(p.sellPrice * p.stockQty)};
}

// The last sum is taken product by product and is not the product of the other sums: 100 × 2 and
// 50 × 4 give 400, while the summed prices and stocks, 150 × 6, would give 900.
QStringList ProductListDocument::totalsCells(const std::vector<Product>& products, const QString& label) {
  double buy = 0, sell = 0, stock = 0, value = 0;
  for (const Product& p : products) {
    buy += p.buyPrice;
    sell += p.sellPrice;
    stock += p.stockQty;
    value += p.sellPrice * p.stockQty;
  }
  return {QString(), QString(), label, QString(), core::formatRial(buy), core::formatRial(sell), persianWhole(stock),
          core::formatRial(value)};
}

print::Document ProductListDocument::build(const std::vector<Product>& products, print::PageFormat format) {
  using print::TableColumn;
  ListReport report;
  report.title = QStringLiteral("لیست کالاها");
  report.headers = headers();
  report.columns = {TableColumn::fixed(32),   TableColumn::fixed(60),   TableColumn::flex(2),
                    TableColumn::fixed(48),   TableColumn::flex(1.5), TableColumn::flex(1.5),
                    TableColumn::flex(1.5), TableColumn::flex(1.5)};
  report.rows.reserve(products.size());
  for (std::size_t i = 0; i < products.size(); ++i) report.rows.push_back(rowCells(products[i], int(i) + 1));
  report.totals = totalsCells(products, QStringLiteral("جمع کل"));
  // Column indexes count from 0 in the order of headers(): 2 is the product's name and, below, 1
  // is its code.
  report.alignedRightColumn = 2;
  report.leftToRightColumns = {1};
  report.rowsPerPage = kRowsPerPage;
  return report.build(format);
}

}  // namespace kalvora::documents
