// PartyTableModel: the parties as the list shows them, filtered by the search text, drawn lazily row by row.
#pragma once

#include <QAbstractTableModel>

#include <vector>

#include "data/records.h"

namespace kalvora::ui {

class PartyTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // In reading order: the first is the rightmost column of a right-to-left view.
  enum Column { Position, Code, Name, Kind, Mobile, Debit, Credit, Delete, ColumnCount };

  explicit PartyTableModel(QObject* parent = nullptr);

  void setParties(std::vector<data::Party> parties);
  void setSearchText(const QString& text);
  bool loaded() const { return _loaded; }
  const data::Party& partyAt(int row) const { return _all[_shown[std::size_t(row)]]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void _filter();

  std::vector<data::Party> _all;
  std::vector<std::size_t> _shown;
  QString _search;
  bool _loaded = false;
};

}  // namespace kalvora::ui
