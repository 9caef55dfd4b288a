// CashboxDetailScreen: one cashbox's movements in a period, newest first, with the period's
// deposits, withdrawals and net movement beside the box's balance.
#pragma once

#include <optional>

#include "state/money_lists.h"
#include "ui/lists/list_screen.h"

namespace kalvora::ui {

class CashboxDetailScreen : public ListScreen {
  Q_OBJECT
 public:
  // In reading order: the first is the rightmost column.
  enum Column { Position, Date, Description, Note, Amount, ColumnCount };

  CashboxDetailScreen(data::AppDatabase& db, const data::Cashbox& cashbox, QWidget* parent = nullptr);

  std::optional<state::CashboxMovementEntry> entryAt(int row) const;

 private:
  static ListScreenConfig _config(const data::Cashbox& cashbox);
};

}  // namespace kalvora::ui
