/*
 * Shows one direction of cheques, received or given, as a configured list screen and carries a
 * cheque through its statuses. The static _config() fills in texts, deletion, actions and
 * printing, and the base list screen calls back into the lambdas stored there. Each action starts
 * from the selected row, turns it into a ChequeEntry, checks its status and asks or opens a
 * dialog. The changes this code writes itself go through ledger::ChequePosting, and the outcome is
 * told in a toast. Clearing and editing are handed to their own dialogs.
 */
#include "ui/screens/money/cheque_list_screen.h"

#include <QLoggingCategory>

#include "core/clock.h"
#include "core/date_utils.h"
#include "core/number_utils.h"
#include "data/database_error.h"
#include "documents/money_list_documents.h"
#include "ledger/cheque_posting.h"
#include "state/auth_provider.h"
#include "state/csv_exchange.h"
#include "state/store_info_provider.h"
#include "ui/lists/list_file_actions.h"
#include "ui/screens/money/cheque_clear_dialog.h"
#include "ui/screens/money/cheque_edit_dialog.h"
#include "ui/lists/list_columns.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcChequeList, "kalvora.cheques")

namespace kalvora::ui {

using documents::ChequeListDocument;
using state::ChequeEntry;

namespace {

// Anything other than "out" counts as received, so an unknown direction gets the wording for
// received cheques.
bool isOut(const QString& direction) { return direction == QLatin1String("out"); }
ChequeEntry entryOf(const data::SqlRow& row) { return state::chequeEntryOf(row); }

// What deleting the cheque also takes back, by its status: the last line of the question.
QString deletionEffectText(const data::Cheque& c, bool out) {
  // The document named in the question is a payment for a given cheque and a receipt for a
  // received one.
  const QString document = out ? QStringLiteral("پرداخت") : QStringLiteral("دریافت");
  // Only a cleared cheque that names a cashbox has a cashbox movement to take back. A received one
  // loses its deposit, a given one gets its withdrawal returned. A cleared cheque without a
  // cashbox falls through to the last text.
  if (c.status == QLatin1String("cleared") && c.cashboxId)
    return (out ? QStringLiteral("برداشت آن از صندوق برگردانده می‌شود؛ سند ") : QStringLiteral("واریز آن به صندوق برداشته می‌شود؛ سند ")) +
           document + QStringLiteral(" و مانده حساب تغییری نمی‌کند.");
  // Bouncing or cancelling had put the amount back on the party's balance, so here the question
  // warns that the balance changes too.
  if (c.status == QLatin1String("bounced") || c.status == QLatin1String("canceled"))
    return QStringLiteral("مبلغی که با ") +
           (c.status == QLatin1String("bounced") ? QStringLiteral("برگشت") : QStringLiteral("ابطال")) +
           QStringLiteral(" چک به مانده حساب برگشته بود هم برداشته می‌شود؛ سند ") + document +
           QStringLiteral(" تغییری نمی‌کند.");
  // Reached by pending cheques and by cleared ones with no cashbox: the record goes, and neither
  // document nor balance moves.
  return QStringLiteral("فقط رکورد چک حذف می‌شود؛ سند ") + document + QStringLiteral(" و مانده حساب تغییری نمی‌کند.");
}

// The refusals the screen gives before any question; the ledger refuses the same again.
const QString kOnlyPendingText = QStringLiteral("فقط وضعیت چک‌های \"در جریان\" تغییر می‌کند.");
const QString kManagerOnlyText = QStringLiteral("فقط مدیر می‌تواند چک را به وضعیت \"در جریان\" برگرداند.");

// Builds the table from the same headers and cells the printed list uses, so a change in
// ChequeListDocument shows up in both.
std::vector<ListColumn> chequeColumns() {
  // The screen shows the printed cells, with the position in front.
  const auto cell = [](int index) {
    // The index is captured by value because the lambda outlives this call. Each cell converts its
    // row anew and picks one entry out of the full set of printed cells.
    return [index](const data::SqlRow& r) { return ChequeListDocument::rowCells(entryOf(r))[index]; };
  };
  const QStringList h = ChequeListDocument::headers();
  // The order has to match the Column enum. The position column shifts the document's cells by
  // one: h[0] lands in column 1 (Number), h[2] in column 3 (Amount) and h[8] in column 9 (Note).
  return {positionColumn(),           textColumn(h[0], cell(0), 60),       textColumn(h[1], cell(1), 0, true),
          textColumn(h[2], cell(2), 150), textColumn(h[3], cell(3), 100),  textColumn(h[4], cell(4), 100),
          textColumn(h[5], cell(5), 90),  textColumn(h[6], cell(6), 110),  textColumn(h[7], cell(7), 110),
          textColumn(h[8], cell(8), 0, true)};
}

}  // namespace

ChequeListScreen::ChequeListScreen(data::AppDatabase& db, state::AuthProvider& auth, PrintService& printer,
                                   const QString& direction, QWidget* parent)
    : ListScreen(state::chequeListSource(db, direction), chequeColumns(), _config(this, db, printer, direction),
                 parent),
      _db(db),
      _auth(auth),
      _direction(direction) {}

ChequeListScreen::~ChequeListScreen() = default;

// Static because it runs while the base class's arguments are still being worked out, before _db,
// _auth or _direction exist. What it needs comes in as parameters, and `self` is only stored in
// lambdas that run later, never used here directly.
ListScreenConfig ChequeListScreen::_config(ChequeListScreen* self, data::AppDatabase& db, PrintService& printer,
                                           const QString& direction) {
  const bool out = isOut(direction);
  const QString kind = out ? QStringLiteral("پرداختی") : QStringLiteral("دریافتی");
  ListScreenConfig config;
  config.objectName = out ? QStringLiteral("chequeOutListScreen") : QStringLiteral("chequeInListScreen");
  config.title = ChequeListDocument::title(direction);
  config.tableObjectName = QStringLiteral("chequeTable");
  config.searchPlaceholder = QStringLiteral("جستجو بر اساس نام طرف حساب، شماره چک یا بانک");
  // The last piece begins with a zero-width non-joiner, which keeps the suffix attached to the
  // word in `kind` without joining the letters.
  config.emptyText = QStringLiteral("هیچ چک ") + kind + QStringLiteral("‌ای در این بازه ثبت نشده است.");
  config.periodFilter = true;
  config.periodTexts.from = QStringLiteral("از تاریخ (سررسید)");
  config.periodTexts.to = QStringLiteral("تا تاریخ (سررسید)");
  config.deletion.emplace();
  config.deletion->title = QStringLiteral("حذف چک ") + kind;
  // `kind` and `out` are captured by value, since both are locals that are gone when the question
  // is asked.
  config.deletion->question = [kind, out](const data::SqlRow& row) {
    const ChequeEntry e = entryOf(row);
    // The number in the question is the record's id in Persian digits, not the number printed on
    // the cheque. A cheque without a party name is shown as nameless.
    return QStringLiteral("آیا از حذف چک ") + kind + QStringLiteral(" شماره ") +
           core::toPersianDigits(QString::number(e.cheque.id)) + QStringLiteral(" برای \"") +
           e.partyName.value_or(QStringLiteral("بدون نام")) + QStringLiteral("\" مطمئن هستید؟\n") +
           deletionEffectText(e.cheque, out);
  };
  // Holds a reference to the database, which therefore has to outlive the screen. The posting
  // object is made afresh for each deletion.
  config.deletion->remove = [&db](const data::SqlRow& row) { ledger::ChequePosting(db).remove(entryOf(row).cheque.id); };
  config.deletion->errorPrefix = QStringLiteral("خطا در حذف چک: ");
  config.deletion->yesText = QStringLiteral("حذف چک");
  config.deletion->noText = QStringLiteral("انصراف");
  config.deletion->doneMessage = QStringLiteral("چک ") + kind + QStringLiteral(" حذف شد.");
  config.totalsText = sumLine(QStringLiteral("sum_amount"));
  config.actionsAtEnd = true;
  // Refers to an action by its button name, so it must stay equal to the name given to the edit
  // action below.
  config.openAction = QStringLiteral("editButton");
  // The handlers capture `self` and run on a click, when the screen is fully built. The cleared
  // label follows the direction: "paid" for a given cheque, "collected" for a received one.
  config.actions = {
      {QStringLiteral("حذف چک"), QStringLiteral("deleteButton"), IconKind::Delete, [self] { self->_deleteSelected(); },
       ListAction::Danger, true},
      {QStringLiteral("ویرایش چک"), QStringLiteral("editButton"), IconKind::Edit, [self] { self->_editSelected(); },
       ListAction::Outlined, true},
      {out ? QStringLiteral("پرداخت شد") : QStringLiteral("وصول شد"), QStringLiteral("clearedButton"), IconKind::Money,
       [self] { self->_clearSelected(); }, ListAction::Outlined, true},
      {QStringLiteral("برگشت خورد"), QStringLiteral("bouncedButton"), IconKind::Restore,
       [self] { self->_closeSelected(true); }, ListAction::Outlined, true},
      {QStringLiteral("باطل شد"), QStringLiteral("canceledButton"), IconKind::Delete,
       [self] { self->_closeSelected(false); }, ListAction::Outlined, true},
      {QStringLiteral("بازگشت به در جریان"), QStringLiteral("reopenButton"), IconKind::LockReset,
       [self] { self->_reopenSelected(); }, ListAction::Outlined, true},
      printAction([self] { self->printAndSave(); }),
  };
  ListPrinting& printing = config.printing.emplace();
  printing.printer = &printer;
  printing.previewTitle = QStringLiteral("چاپ / ذخیره ") + ChequeListDocument::title(direction);
  printing.nothingToPrint = QStringLiteral("ابتدا لیست را مشاهده کنید، سپس چاپ/ذخیره کنید.");
  printing.filePrefix = out ? QStringLiteral("cheques_out_list") : QStringLiteral("cheques_in_list");
  // Nine entries for the nine document cells; the screen's position column is not printed and has
  // no width here.
  printing.fixedWidths = {50, -25, 140, 90, 90, 80, -20, -20, -25};
  printing.alignedRightColumn = 1;
  // `direction` is copied because the parameter is a reference to the caller's string. The store
  // name and period are read on each call, so a printout carries the period chosen at that moment.
  printing.prepare = [self, &db, direction](const std::vector<data::SqlRow>& rows) {
    const core::Period period = self->periodBar()->period();
    const QString store = state::StoreInfoProvider::storeNameFor(db);
    // The builder keeps its own copies of store and period, so building again for another page
    // format gives the same heading.
    return listPrintable<ChequeEntry>(
        rows, entryOf, ChequeListDocument::headers(),
        [](const ChequeEntry& e, int) { return ChequeListDocument::rowCells(e); }, ChequeListDocument::totalsCells,
        [direction, store, period](const std::vector<ChequeEntry>& all, print::PageFormat format) {
          return ChequeListDocument::build(direction, all, store, period, format);
        });
  };
  return config;
}

// Gives nothing when the model has no such row, so callers can pass an index without checking it
// first.
std::optional<ChequeEntry> ChequeListScreen::entryAt(int row) const {
  const auto r = model()->rowAt(row);
  if (!r) return std::nullopt;
  return entryOf(*r);
}

// Does not use _pendingSelection() because its refusal speaks of editing rather than of changing
// the status.
void ChequeListScreen::_editSelected() {
  const auto row = selectedRow();
  if (!row) return;
  const ChequeEntry e = entryOf(*row);
  // A cheque that was cleared, bounced or cancelled is history: only a pending one changes.
  if (e.cheque.status != QLatin1String("pending")) {
    Toast::show(this, QStringLiteral("فقط چک‌های \"در جریان\" قابل ویرایش هستند."));
    return;
  }
  const QString kind = isOut(_direction) ? QStringLiteral("پرداختی") : QStringLiteral("دریافتی");
  ChequeEditDialog dialog(_db, e.cheque, QStringLiteral("ویرایش چک ") + kind, this);
  // Sent before exec(), which returns only when the dialog is closed; a listener would otherwise
  // come too late to fill it in.
  emit editDialogOpened(&dialog);
  if (dialog.exec() == QDialog::Accepted) Toast::show(this, QStringLiteral("چک با موفقیت ویرایش شد."));
}

void ChequeListScreen::showDueRange(const QDate& from, const QDate& to) {
  // The dates are set before the kind is switched, so the custom period already has its range when
  // it becomes current.
  periodBar()->setCustomRange(from, to);
  periodBar()->setKind(core::PeriodKind::Custom);
}

// The shared gate for clearing, bouncing and cancelling. With no row selected it returns nothing
// silently; a cheque in another status also gets a toast.
std::optional<ChequeEntry> ChequeListScreen::_pendingSelection() {
  const auto row = selectedRow();
  if (!row) return std::nullopt;
  const ChequeEntry e = entryOf(*row);
  if (e.cheque.status != QLatin1String("pending")) {
    Toast::show(this, kOnlyPendingText);
    return std::nullopt;
  }
  return e;
}

// The dialog does the clearing. Closing it without accepting ends here with no message.
void ChequeListScreen::_clearSelected() {
  const auto e = _pendingSelection();
  if (!e) return;
  // The try opens before the dialog is built, so a data error while building it ends in the same
  // toast as one while it runs.
  try {
    ChequeClearDialog dialog(_db, e->cheque, this);
    emit clearDialogOpened(&dialog);
    if (dialog.exec() != QDialog::Accepted) return;
  } catch (const data::DataError& error) {
    qCWarning(lcChequeList) << "Clear cheque read error:" << error.what();
    Toast::show(this, QStringLiteral("خطا در ثبت وضعیت چک: ") + error.text());
    return;
  }
  Toast::show(this, isOut(_direction) ? QStringLiteral("چک پرداخت‌شده ثبت شد.") : QStringLiteral("چک وصول‌شده ثبت شد."));
}

// One path for both endings, with `bounced` choosing the wording and the ledger call.
void ChequeListScreen::_closeSelected(bool bounced) {
  const auto e = _pendingSelection();
  if (!e) return;
  const bool out = isOut(_direction);
  const QString party = QStringLiteral("«") + e->partyName.value_or(QStringLiteral("بدون نام")) + QStringLiteral("»");
  Question q;
  q.title = bounced ? QStringLiteral("برگشت چک") : QStringLiteral("ابطال چک");
  // Either ending puts the debt back. For a received cheque the party owes the amount again, so
  // the text adds it to their debt; for a given one it is added to what they are owed.
  q.text = QStringLiteral("آیا ") + chequeDescription(e->cheque) +
           (bounced ? QStringLiteral(" برگشت خورده است؟\n") : QStringLiteral(" باطل شده است؟\n")) +
           QStringLiteral("مبلغ چک دوباره به ") + (out ? QStringLiteral("طلب ") : QStringLiteral("بدهی ")) + party +
           QStringLiteral(" افزوده می‌شود.");
  q.yesText = bounced ? QStringLiteral("برگشت خورد") : QStringLiteral("باطل شد");
  q.noText = QStringLiteral("انصراف");
  q.yesIsDestructive = true;
  // Nothing has been written up to this point, so answering no leaves the cheque as it was.
  if (!askYesNo(this, q)) return;
  try {
    ledger::ChequePosting cheques(_db);
    // Taken after the answer, so the recorded moment is the confirmation and not the opening of
    // the question.
    const QDateTime now = core::now();
    if (bounced) cheques.bounce(e->cheque.id, now);
    else cheques.cancel(e->cheque.id, now);
  } catch (const ledger::PostingError& error) {
    // A refusal by the ledger is shown in its own words, while a data error below is also logged
    // and gets a prefix.
    Toast::show(this, error.text());
    return;
  } catch (const data::DataError& error) {
    qCWarning(lcChequeList) << "Cheque status error:" << error.what();
    Toast::show(this, QStringLiteral("خطا در ثبت وضعیت چک: ") + error.text());
    return;
  }
  Toast::show(this, bounced ? QStringLiteral("برگشت چک ثبت شد.") : QStringLiteral("ابطال چک ثبت شد."));
}

// Needs the opposite of _pendingSelection(): the cheque must have left the pending status.
void ChequeListScreen::_reopenSelected() {
  const auto row = selectedRow();
  if (!row) return;
  const ChequeEntry e = entryOf(*row);
  // Checked before the status, so a user who is not the manager gets the same answer for any
  // cheque.
  if (!_auth.isManager()) {
    Toast::show(this, kManagerOnlyText);
    return;
  }
  if (e.cheque.status == QLatin1String("pending")) {
    Toast::show(this, QStringLiteral("این چک هم‌اکنون \"در جریان\" است."));
    return;
  }
  const bool out = isOut(_direction);
  // Stays empty for a cleared cheque without a cashbox, where there is no movement to undo. Each
  // text brings its own line break, so an empty one leaves no blank line in the question.
  QString undone;
  if (e.cheque.status == QLatin1String("cleared") && e.cheque.cashboxId)
    undone = out ? QStringLiteral("\nبرداشت آن از صندوق برگردانده می‌شود.") : QStringLiteral("\nواریز آن به صندوق برداشته می‌شود.");
  else if (e.cheque.status == QLatin1String("bounced") || e.cheque.status == QLatin1String("canceled"))
    undone = QStringLiteral("\nمبلغی که به مانده حساب برگشته بود دوباره برداشته می‌شود.");
  Question q;
  q.title = QStringLiteral("بازگشت چک به در جریان");
  q.text = QStringLiteral("وضعیت ") + chequeDescription(e.cheque) + QStringLiteral(" از «") +
           state::chequeStatusLabel(e.cheque.status, _direction) + QStringLiteral("» به «در جریان» برمی‌گردد؟") + undone;
  q.yesText = QStringLiteral("بازگشت به در جریان");
  q.noText = QStringLiteral("انصراف");
  if (!askYesNo(this, q)) return;
  try {
    // The current user goes along with the id, because reopening depends on who asks for it.
    ledger::ChequePosting(_db).reopen(e.cheque.id, _auth.currentUser());
  } catch (const ledger::PostingError& error) {
    Toast::show(this, error.text());
    return;
  } catch (const data::DataError& error) {
    qCWarning(lcChequeList) << "Cheque reopen error:" << error.what();
    Toast::show(this, QStringLiteral("خطا در ثبت وضعیت چک: ") + error.text());
    return;
  }
  Toast::show(this, QStringLiteral("چک به وضعیت \"در جریان\" برگشت."));
}

// Sets no condition on the status here. The base class's deleteRow() works with the deletion
// settings from _config(), whose question spells out the effect for the cheque's status.
void ChequeListScreen::_deleteSelected() {
  if (const auto row = selectedRow()) deleteRow(*row);
}

}  // namespace kalvora::ui
