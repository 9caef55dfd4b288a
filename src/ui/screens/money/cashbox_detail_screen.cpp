/*
 * Sets up a ListScreen for the movements of one cashbox. The constructor hands the base a row
 * source bound to the box's id, the columns and a config, and the class adds no state of its own.
 * Column lambdas receive the raw SqlRow and decode it through entryOf at each call, so a cell's
 * text and colour come from the same row. The totals line has a row of a different shape, with its
 * own decoder.
 */
#include "ui/screens/money/cashbox_detail_screen.h"

#include "core/date_utils.h"
#include "core/number_utils.h"
#include "ui/lists/list_columns.h"
#include "ui/theme.h"

namespace kalvora::ui {

using state::CashboxMovementEntry;

namespace {

CashboxMovementEntry entryOf(const data::SqlRow& row) { return state::cashboxMovementEntryOf(row); }
// The type text alone decides, by an exact match; the amount's sign plays no part.
bool isDeposit(const data::SqlRow& row) { return entryOf(row).transaction.type == QLatin1String("deposit"); }

std::vector<ListColumn> movementColumns() {
  // Money in is drawn blue, anything else red.
  ListColumn amount = amountColumn(
      QStringLiteral("مبلغ"), [](const data::SqlRow& r) { return core::formatRial(entryOf(r).transaction.amount); },
      [](const data::SqlRow& r) { return isDeposit(r) ? theme::primaryDark() : theme::danger(); }, 190);
  // The order must follow the Column enum in the header, whose values are positions in this list:
  // Position is 0, Date 1, Description 2, Note 3 and Amount 4. A column added here needs its
  // enumerator at the same place.
  return {
      positionColumn(),
      textColumn(QStringLiteral("تاریخ"), [](const data::SqlRow& r) { return core::formatJalali(entryOf(r).transaction.date); },
                 110),
      textColumn(QStringLiteral("شرح"), [](const data::SqlRow& r) { return state::cashboxMovementLabel(entryOf(r)); }, 0,
                 true),
      textColumn(QStringLiteral("توضیحات"),
                 [](const data::SqlRow& r) { return entryOf(r).transaction.note.value_or(QString()).trimmed(); }, 0, true),
      amount,
  };
}

}  // namespace

CashboxDetailScreen::CashboxDetailScreen(data::AppDatabase& db, const data::Cashbox& cashbox, QWidget* parent)
    : ListScreen(state::cashboxMovementListSource(db, cashbox.id), movementColumns(), _config(cashbox), parent) {}

// Static because it runs while the base's arguments are being evaluated, before this object can be
// used. The box's name is copied into the title, so the config keeps no reference to `cashbox`.
ListScreenConfig CashboxDetailScreen::_config(const data::Cashbox& cashbox) {
  ListScreenConfig config;
  config.objectName = QStringLiteral("cashboxDetailScreen");
  config.title = QStringLiteral("صندوق: ") + cashbox.name;
  config.tableObjectName = QStringLiteral("movementTable");
  config.searchPlaceholder = QStringLiteral("جستجو بر اساس طرف حساب یا توضیحات");
  config.emptyText = QStringLiteral("در این بازه زمانی تراکنشی برای این صندوق یافت نشد.");
  config.readErrorPrefix = QStringLiteral("خطا در خواندن تراکنش‌های صندوق: ");
  config.periodFilter = true;
  // The first three cover the movements shown, that is the chosen period; the balance beside
  // them is the box's over all dates, so a period's net is never read as what the box holds.
  config.totalsText = [](const data::SqlRow& row) {
    const state::CashboxMovementTotals t = state::cashboxMovementTotalsOf(row);
    return QStringLiteral("مجموع واریزها: ") + core::formatRial(t.deposits) + QStringLiteral("     مجموع برداشت‌ها: ") +
           core::formatRial(t.withdrawals) + QStringLiteral("     گردش خالص دوره: ") + core::formatRial(t.movement) +
           QStringLiteral("     مانده صندوق: ") + core::formatRial(t.balance);
  };
  return config;
}

// A row the model cannot supply gives nullopt, so callers must test the result before using it.
std::optional<CashboxMovementEntry> CashboxDetailScreen::entryAt(int row) const {
  const auto r = model()->rowAt(row);
  if (!r) return std::nullopt;
  return entryOf(*r);
}

}  // namespace kalvora::ui
