// ProductListDocument: the cells of the printed products list ("لیست کالاها") and its PDF pages.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "data/records.h"
#include "print/document.h"

namespace kalvora::documents {

class ProductListDocument {
 public:
  static constexpr int kRowsPerPage = 30;

  // In reading order: "ردیف", "کد", "نام کالا", "واحد", "قیمت خرید", "قیمت فروش", "موجودی", "قیمت کل".
  static QStringList headers();
  // One product's cells, `position` counting from 1: code in Persian digits or "-", prices by
  // formatRial or "-" when 0, stock as a whole number, and sell price × stock by formatRial.
  static QStringList rowCells(const data::Product& product, int position);
  // `label` under the name; the sums of buy prices, sell prices, stock and sell price × stock.
  static QStringList totalsCells(const std::vector<data::Product>& products, const QString& label);

  // The pages: 30 products a page, positions counting on across pages, the totals row
  // ("جمع کل") after the last product.
  static print::Document build(const std::vector<data::Product>& products, print::PageFormat format);
};

}  // namespace kalvora::documents
