// MoneyMovementListScreen: the miscellaneous incomes or the expenses as one list screen, each
// with its cashbox; deleting one removes its cashbox movement too.
#pragma once

#include <functional>
#include <optional>

#include "state/money_lists.h"
#include "ui/lists/list_screen.h"

namespace kalvora::state {
class MoneyMovementProvider;
}

namespace kalvora::ui {

class MoneyMovementListScreen : public ListScreen {
  Q_OBJECT
 public:
  // In reading order: the first is the rightmost column.
  enum Column { Position, Date, Title, Category, Cashbox, Amount, Note, Delete, ColumnCount };

  // `remove` deletes one row with its cashbox movement (the kind's service).
  MoneyMovementListScreen(data::AppDatabase& db, state::MoneyMovementKind kind, std::function<void(qint64)> remove,
                          QWidget* parent = nullptr);

  // The list of the provider's side, deleting through it.
  static MoneyMovementListScreen* forProvider(data::AppDatabase& db, state::MoneyMovementProvider& provider);

  state::MoneyMovementKind kind() const { return _kind; }
  std::optional<state::MoneyMovementEntry> entryAt(int row) const;

 signals:
  // The form for a new income or expense of this kind.
  void addRequested();

 private:
  static ListScreenConfig _config(MoneyMovementListScreen* self, state::MoneyMovementKind kind,
                                  std::function<void(qint64)> remove);

  state::MoneyMovementKind _kind;
};

}  // namespace kalvora::ui
