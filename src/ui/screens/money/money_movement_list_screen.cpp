/*
 * Lists either incomes or expenses, with one class serving both through the kind. The columns and
 * the configuration are built from that kind before the base list screen is constructed, and the
 * base then works from them. Deleting goes through a function handed in by the creator, and adding
 * only sends a signal, so this screen does not write to the database itself.
 */
#include "ui/screens/money/money_movement_list_screen.h"

#include "core/date_utils.h"
#include "core/number_utils.h"
#include "state/money_movement_provider.h"
#include "ui/lists/list_columns.h"
#include "ui/theme.h"

namespace kalvora::ui {

using state::MoneyMovementEntry;
using state::MoneyMovementKind;

namespace {

MoneyMovementEntry entryOf(const data::SqlRow& row) { return state::moneyMovementEntryOf(row); }

// Each text is made from the row when asked for, so the columns hold no data of their own.
std::vector<ListColumn> movementColumns(MoneyMovementKind kind) {
  // Depends on the kind and not on the row, so the whole amount column has one colour. It is
  // copied into the lambda because this local is gone when the cells are drawn.
  const QColor amountColor = kind == MoneyMovementKind::Income ? theme::success() : theme::danger();
  // The order must follow the Column enum: the delete icon, eighth here, has to be at index 7. A
  // missing category or cashbox shows a dash, while a missing note stays blank.
  return {
      positionColumn(),
      textColumn(QStringLiteral("تاریخ"), [](const data::SqlRow& r) { return core::formatJalali(entryOf(r).row.date); }, 110),
      textColumn(QStringLiteral("عنوان"), [](const data::SqlRow& r) { return entryOf(r).row.title; }, 0, true),
      textColumn(QStringLiteral("دسته‌بندی"),
                 [](const data::SqlRow& r) { return entryOf(r).row.category.value_or(QStringLiteral("-")); }, 140),
      textColumn(
          QStringLiteral("صندوق"),
          [](const data::SqlRow& r) { return entryOf(r).cashboxName.value_or(QStringLiteral("-")); }, 140),
      amountColumn(
          QStringLiteral("مبلغ"), [](const data::SqlRow& r) { return core::formatRial(entryOf(r).row.amount); },
          [amountColor](const data::SqlRow&) { return amountColor; }, 170),
      textColumn(QStringLiteral("توضیحات"), [](const data::SqlRow& r) { return entryOf(r).row.note.value_or(QString()); }, 0,
                 true),
      iconColumn(IconKind::Delete, theme::danger(),
                 kind == MoneyMovementKind::Income ? QStringLiteral("حذف درآمد") : QStringLiteral("حذف هزینه")),
  };
}

}  // namespace

MoneyMovementListScreen::MoneyMovementListScreen(data::AppDatabase& db, MoneyMovementKind kind,
                                                 std::function<void(qint64)> remove, QWidget* parent)
    : ListScreen(state::moneyMovementListSource(db, kind), movementColumns(kind), _config(this, kind, std::move(remove)),
                 parent),
      _kind(kind) {}

// The lambda refers to the provider, which must outlive the screen. No parent is set, so the
// caller takes over the new screen.
MoneyMovementListScreen* MoneyMovementListScreen::forProvider(data::AppDatabase& db,
                                                              state::MoneyMovementProvider& provider) {
  return new MoneyMovementListScreen(db, provider.side(), [&provider](qint64 id) { provider.remove(id); });
}

// Static because it runs before the base class exists. `self` is only captured here, for use when
// the add button is pressed.
ListScreenConfig MoneyMovementListScreen::_config(MoneyMovementListScreen* self, MoneyMovementKind kind,
                                                  std::function<void(qint64)> remove) {
  const bool income = kind == MoneyMovementKind::Income;
  ListScreenConfig config;
  config.objectName = income ? QStringLiteral("incomeListScreen") : QStringLiteral("expenseListScreen");
  config.title = income ? QStringLiteral("لیست درآمدهای متفرقه") : QStringLiteral("لیست هزینه‌ها");
  config.tableObjectName = QStringLiteral("movementTable");
  config.searchPlaceholder = QStringLiteral("جستجو بر اساس عنوان، دسته‌بندی یا توضیحات");
  config.emptyText = income ? QStringLiteral("درآمدی ثبت نشده است.") : QStringLiteral("هزینه‌ای ثبت نشده است.");
  config.deletion.emplace();
  config.deletion->title = income ? QStringLiteral("حذف درآمد") : QStringLiteral("حذف هزینه");
  config.deletion->question = [](const data::SqlRow&) { return QStringLiteral("آیا مطمئن هستید؟"); };
  // The function is moved into the lambda, which then owns it for as long as the configuration
  // lives. It gets just the record's id, taken from the row.
  config.deletion->remove = [remove = std::move(remove)](const data::SqlRow& row) { remove(entryOf(row).row.id); };
  config.deletion->errorPrefix = income ? QStringLiteral("خطا در حذف درآمد: ") : QStringLiteral("خطا در حذف هزینه: ");
  // Ties the deletion to the icon column by its index; a column inserted in movementColumns()
  // without a matching enum entry would point this at the wrong one.
  config.deletion->column = Delete;
  const QString totalLabel = income ? QStringLiteral("جمع کل درآمدها: ") : QStringLiteral("جمع کل هزینه‌ها: ");
  // Expects the source's totals row to carry the sum under this name.
  config.totalsText = [totalLabel](const data::SqlRow& totals) {
    return totalLabel + core::formatRial(totals.doubleValue(QStringLiteral("sum_amount")));
  };
  // Only announces the wish to add. Opening the form is left to whoever is connected to the
  // signal. The platform's "New" shortcut triggers the same action.
  config.actions = {{income ? QStringLiteral("ثبت درآمد") : QStringLiteral("ثبت هزینه"), QStringLiteral("addButton"),
                     IconKind::Add, [self] { emit self->addRequested(); }, ListAction::Primary, false, QKeySequence::New}};
  return config;
}

// An index outside the model's rows gives nothing instead of an entry.
std::optional<MoneyMovementEntry> MoneyMovementListScreen::entryAt(int row) const {
  const auto r = model()->rowAt(row);
  if (!r) return std::nullopt;
  return entryOf(*r);
}

}  // namespace kalvora::ui
