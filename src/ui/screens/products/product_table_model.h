// ProductTableModel: the catalogue as the list shows it, filtered by the search text, drawn lazily row by row.
#pragma once

#include <QAbstractTableModel>

#include <vector>

#include "data/records.h"

namespace kalvora::ui {

class ProductTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // In reading order: the first is the rightmost column of a right-to-left view.
  enum Column { Position, Code, Name, Unit, BuyPrice, SellPrice, Stock, Picture, Delete, ColumnCount };

  explicit ProductTableModel(QObject* parent = nullptr);

  void setProducts(std::vector<data::Product> products);
  void setSearchText(const QString& text);
  bool loaded() const { return _loaded; }
  const data::Product& productAt(int row) const { return _all[_shown[std::size_t(row)]]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void _filter();

  std::vector<data::Product> _all;
  std::vector<std::size_t> _shown;
  QString _search;
  bool _loaded = false;
};

}  // namespace kalvora::ui
