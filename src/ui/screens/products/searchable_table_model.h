// SearchableTableModel: the rows of a live list, and those of them the search text matches.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace kalvora::ui {

template <class Row, bool (*Matches)(const Row&, const QString&)>
class SearchableTableModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // A new result of the live query: every row, filtered by the search in force.
  void setRows(std::vector<Row> rows) {
    beginResetModel();
    _all = std::move(rows);
    _loaded = true;
    _filter();
    endResetModel();
  }

  void setSearchText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == _search) return;
    beginResetModel();
    _search = trimmed;
    _filter();
    endResetModel();
  }

  bool loaded() const { return _loaded; }
  const Row& rowAt(int row) const { return _all[_shown[std::size_t(row)]]; }
  bool hasRow(int row) const { return row >= 0 && row < int(_shown.size()); }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_shown.size()); }

 private:
  void _filter() {
    _shown.clear();
    _shown.reserve(_all.size());
    for (std::size_t i = 0; i < _all.size(); ++i) {
      if (Matches(_all[i], _search)) _shown.push_back(i);
    }
  }

  std::vector<Row> _all;
  std::vector<std::size_t> _shown;
  QString _search;
  bool _loaded = false;
};

}  // namespace kalvora::ui
