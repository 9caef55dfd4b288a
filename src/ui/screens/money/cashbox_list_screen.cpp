/*
 * Sets up a ListScreen over the cashboxes and ties its clicks and buttons to this class through
 * callbacks in the config. Activating a row emits openDetail, the edit icon and the add button
 * both lead to _showDialog, and the delete icon calls deleteRow, for which config.deletion holds
 * the question, the removal and the messages. Row callbacks receive the raw SqlRow and decode it
 * with entryOf.
 */
#include "ui/screens/money/cashbox_list_screen.h"

#include "core/number_utils.h"
#include "data/database_error.h"
#include "state/money_documents.h"
#include "ui/screens/money/cashbox_form_dialog.h"
#include "ui/lists/list_columns.h"
#include "ui/theme.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {

using state::CashboxEntry;

namespace {

CashboxEntry entryOf(const data::SqlRow& row) { return state::cashboxEntryOf(row); }

// Trimming is used for the test alone: a text of spaces becomes "-", but one with letters is
// returned with its outer spaces kept.
QString textOrDash(const std::optional<QString>& text) {
  return text && !text->trimmed().isEmpty() ? *text : QStringLiteral("-");
}

std::vector<ListColumn> cashboxColumns() {
  // The order must follow the Column enum, because cellActions is keyed by it: Balance is 4, Edit
  // 5 and Delete 6. A column inserted here without its enumerator would put the edit action under
  // the wrong cell. A balance of exactly 0 is not below zero, so it takes the success colour.
  return {
      positionColumn(),
      textColumn(QStringLiteral("نام صندوق"), [](const data::SqlRow& r) { return entryOf(r).cashbox.name; }, 0, true),
      textColumn(QStringLiteral("نوع"), [](const data::SqlRow& r) { return textOrDash(entryOf(r).cashbox.type); }, 160),
      textColumn(
          QStringLiteral("توضیحات"),
          [](const data::SqlRow& r) { return entryOf(r).cashbox.description.value_or(QString()); }, 0, true),
      amountColumn(
          QStringLiteral("موجودی"), [](const data::SqlRow& r) { return core::formatRial(entryOf(r).balance); },
          [](const data::SqlRow& r) { return entryOf(r).balance < 0 ? theme::danger() : theme::success(); }, 180),
      iconColumn(IconKind::Edit, theme::primaryDark(), QStringLiteral("ویرایش صندوق")),
      iconColumn(IconKind::Delete, theme::danger(), QStringLiteral("حذف صندوق")),
  };
}

}  // namespace

CashboxListScreen::CashboxListScreen(data::AppDatabase& db, QWidget* parent)
    : ListScreen(state::cashboxListSource(db), cashboxColumns(), _config(this, db), parent), _db(db) {}

// `self` arrives before its base is constructed, so it may be captured here but not used until a
// callback runs. `db` is passed separately for the same reason: self->_db is not bound yet.
ListScreenConfig CashboxListScreen::_config(CashboxListScreen* self, data::AppDatabase& db) {
  ListScreenConfig config;
  config.objectName = QStringLiteral("cashboxListScreen");
  config.title = QStringLiteral("صندوق‌ها");
  config.tableObjectName = QStringLiteral("cashboxTable");
  config.searchPlaceholder = QStringLiteral("جستجو بر اساس نام یا نوع صندوق");
  config.emptyText = QStringLiteral("هیچ صندوقی ثبت نشده است. روی \"صندوق جدید\" کلیک کنید.");
  config.readErrorPrefix = QStringLiteral("خطا در خواندن صندوق‌ها: ");
  config.onActivate = [self](const data::SqlRow& row) { emit self->openDetail(entryOf(row).cashbox); };
  config.cellActions[Edit] = [self](const data::SqlRow& row) { self->_showDialog(entryOf(row).cashbox); };
  config.cellActions[Delete] = [self](const data::SqlRow& row) { self->deleteRow(row); };
  // The optional must be filled before the assignments below, which write through it.
  config.deletion.emplace();
  config.deletion->title = QStringLiteral("حذف صندوق");
  config.deletion->question = [](const data::SqlRow& row) {
    return QStringLiteral("آیا از حذف صندوق \"") + entryOf(row).cashbox.name +
           QStringLiteral("\" اطمینان دارید؟\nدر صورت وجود تراکنش برای این صندوق، بهتر است ابتدا آن‌ها را بررسی کنید.");
  };
  // Capturing the reference `db` by reference refers to the database itself, not to this
  // parameter, so the callback still works after _config returns, as long as the database outlives
  // the screen.
  config.deletion->remove = [&db](const data::SqlRow& row) { state::deleteCashbox(db, entryOf(row).cashbox); };
  config.deletion->errorPrefix = QStringLiteral("خطا در حذف صندوق: ");
  config.deletion->yesText = QStringLiteral("حذف");
  config.deletion->noText = QStringLiteral("انصراف");
  config.deletion->doneMessage = QStringLiteral("صندوق حذف شد.");
  // Passing nullopt is what makes the dialog add a box instead of editing one. The platform's
  // standard "New" key sequence goes with the action.
  config.actions = {
      {QStringLiteral("صندوق جدید"), QStringLiteral("addCashboxButton"), IconKind::Add,
       [self] { self->_showDialog(std::nullopt); }, ListAction::Primary, false, QKeySequence::New},
  };
  return config;
}

// Gives nullopt when the model has no such row.
std::optional<CashboxEntry> CashboxListScreen::entryAt(int row) const {
  const auto r = model()->rowAt(row);
  if (!r) return std::nullopt;
  return entryOf(*r);
}

// exec blocks until the dialog closes, so a dialog on the stack is enough. Its result is not read,
// because the dialog does its own writing.
void CashboxListScreen::_showDialog(const std::optional<data::Cashbox>& existing) {
  CashboxFormDialog dialog(_db, existing, this);
  dialog.exec();
}

}  // namespace kalvora::ui
