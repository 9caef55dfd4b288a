// PartyTableModel: the parties as the list shows them, filtered by the search text, drawn lazily row by row.
#pragma once

#include <vector>

#include "data/records.h"
#include "state/party_provider.h"
#include "ui/screens/products/searchable_table_model.h"

namespace kalvora::ui {

class PartyTableModel : public SearchableTableModel<data::Party, &state::PartyProvider::matchesSearch> {
 public:
  // In reading order: the first is the rightmost column of a right-to-left view.
  enum Column { Position, Code, Name, Kind, Mobile, Debit, Credit, Delete, ColumnCount };

  explicit PartyTableModel(QObject* parent = nullptr);

  void setParties(std::vector<data::Party> rows) { setRows(std::move(rows)); }
  const data::Party& partyAt(int row) const { return rowAt(row); }

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

}  // namespace kalvora::ui
