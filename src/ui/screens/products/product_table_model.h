// ProductTableModel: the catalogue as the list shows it, filtered by the search text, drawn lazily row by row.
#pragma once

#include <vector>

#include "data/records.h"
#include "state/product_provider.h"
#include "ui/screens/products/searchable_table_model.h"

namespace kalvora::ui {

class ProductTableModel : public SearchableTableModel<data::Product, &state::ProductProvider::matchesSearch> {
 public:
  // In reading order: the first is the rightmost column of a right-to-left view.
  enum Column { Position, Code, Name, Unit, BuyPrice, SellPrice, Stock, Picture, Delete, ColumnCount };

  explicit ProductTableModel(QObject* parent = nullptr);

  void setProducts(std::vector<data::Product> rows) { setRows(std::move(rows)); }
  const data::Product& productAt(int row) const { return rowAt(row); }

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

}  // namespace kalvora::ui
