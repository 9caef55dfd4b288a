// CashboxListScreen: the cashboxes with their balances; add, edit and delete (refused for a box
// with history); a click opens the box's movements.
#pragma once

#include <optional>

#include "state/money_lists.h"
#include "ui/lists/list_screen.h"

namespace kalvora::ui {

class CashboxListScreen : public ListScreen {
  Q_OBJECT
 public:
  // In reading order: the first is the rightmost column.
  enum Column { Position, Name, Kind, Description, Balance, Edit, Delete, ColumnCount };

  explicit CashboxListScreen(data::AppDatabase& db, QWidget* parent = nullptr);

  std::optional<state::CashboxEntry> entryAt(int row) const;

 signals:
  // The movements of this cashbox.
  void openDetail(const kalvora::data::Cashbox& cashbox);

 private:
  static ListScreenConfig _config(CashboxListScreen* self, data::AppDatabase& db);
  void _showDialog(const std::optional<data::Cashbox>& existing);

  data::AppDatabase& _db;
};

}  // namespace kalvora::ui
