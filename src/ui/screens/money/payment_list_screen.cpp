/*
 * Sets up a list screen for one document type, receipts or payments, by passing ListScreen a row
 * source, a column set and a ListScreenConfig of texts and callbacks. The type picks the wording,
 * the source and the print file prefix. Row callbacks receive raw SQL rows and decode them through
 * entryOf whenever they need a field. Edit and delete both start from the selected row and must
 * pass _mayChange first; editing then leaves through the openEditor signal, while deletion goes on
 * to ListScreen with the question and the remove callback configured here.
 */
#include "ui/screens/money/payment_list_screen.h"

#include <QLoggingCategory>

#include "core/date_utils.h"
#include "core/number_utils.h"
#include "data/database_error.h"
#include "documents/money_list_documents.h"
#include "state/csv_exchange.h"
#include "state/money_documents.h"
#include "state/store_info_provider.h"
#include "ui/lists/list_file_actions.h"
#include "ui/lists/list_columns.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcPaymentList, "kalvora.payments")

namespace kalvora::ui {

using documents::PaymentListDocument;
using state::PaymentEntry;

namespace {

// The match is exact, so a type other than "receive" gets the payment wording.
bool isReceipt(const QString& type) { return type == QLatin1String("receive"); }
PaymentEntry entryOf(const data::SqlRow& row) { return state::paymentEntryOf(row); }

// The order must follow the Column enum in the header. The amount heading is borrowed from the
// printed list, which has no position column: the amount is heading 3 there but column 4 on
// screen.
std::vector<ListColumn> paymentColumns(const QString& type) {
  return {
      positionColumn(),
      textColumn(QStringLiteral("شماره سند"),
                 [](const data::SqlRow& r) { return core::toPersianDigits(QString::number(entryOf(r).payment.id)); }, 90),
      textColumn(QStringLiteral("تاریخ"), [](const data::SqlRow& r) { return core::formatJalali(entryOf(r).payment.date); },
                 110),
      textColumn(QStringLiteral("طرف حساب"),
                 [](const data::SqlRow& r) { return entryOf(r).partyName.value_or(QStringLiteral("-")); }, 0, true),
      textColumn(PaymentListDocument::headers(type)[3],
                 [](const data::SqlRow& r) { return core::formatRial(entryOf(r).payment.amount); }, 170),
      textColumn(QStringLiteral("توضیحات"), [](const data::SqlRow& r) { return entryOf(r).payment.note.value_or(QString()); },
                 0, true),
  };
}

}  // namespace

// _config receives this before the ListScreen base and the members below it exist. That works
// because it is static and only stores the pointer in callbacks; reading a member through self
// inside _config itself would touch an unbuilt object.
PaymentListScreen::PaymentListScreen(data::AppDatabase& db, PrintService& printer, const QString& type, QWidget* parent)
    : ListScreen(state::paymentListSource(db, type), paymentColumns(type), _config(this, db, printer, type), parent),
      _db(db),
      _type(type) {}

PaymentListScreen::~PaymentListScreen() = default;

ListScreenConfig PaymentListScreen::_config(PaymentListScreen* self, data::AppDatabase& db, PrintService& printer,
                                            const QString& type) {
  const bool receipt = isReceipt(type);
  const QString kind = receipt ? QStringLiteral("دریافت") : QStringLiteral("پرداخت");
  ListScreenConfig config;
  config.objectName = receipt ? QStringLiteral("receiptListScreen") : QStringLiteral("paymentListScreen");
  config.title = PaymentListDocument::title(type);
  config.tableObjectName = QStringLiteral("paymentTable");
  config.searchPlaceholder = QStringLiteral("جستجو بر اساس نام طرف حساب، توضیحات یا مبلغ");
  config.emptyText = receipt ? QStringLiteral("هیچ دریافتی‌ای در این بازه یافت نشد.")
                             : QStringLiteral("هیچ پرداختی‌ای در این بازه یافت نشد.");
  config.periodFilter = true;
  config.deletion.emplace();
  config.deletion->title = QStringLiteral("حذف سند ") + kind;
  // kind is captured by value because the question is asked long after _config has returned.
  config.deletion->question = [kind](const data::SqlRow& row) {
    const PaymentEntry e = entryOf(row);
    return QStringLiteral("آیا از حذف سند ") + kind + QStringLiteral(" شماره ") +
           core::toPersianDigits(QString::number(e.payment.id)) + QStringLiteral(" برای \"") +
           e.partyName.value_or(QStringLiteral("بدون نام")) + QStringLiteral("\" مطمئن هستید؟\n") +
           QStringLiteral("با این کار:\n"
                          "• مانده حساب طرف حساب اصلاح می‌شود.\n"
                          "• تراکنش‌های صندوق مرتبط با این سند حذف می‌شوند.\n"
                          "• چک‌های مرتبط با این سند (در صورت وجود) حذف می‌شوند.\n"
                          "این عملیات قابل بازگشت نیست.");
  };
  // db is captured by reference, so the database must outlive the screen.
  config.deletion->remove = [&db](const data::SqlRow& row) { state::deletePaymentDocument(db, entryOf(row).payment.id); };
  config.deletion->errorPrefix = QStringLiteral("خطا در حذف سند ") + kind + QStringLiteral(": ");
  config.deletion->yesText = QStringLiteral("حذف سند");
  config.deletion->noText = QStringLiteral("انصراف");
  config.deletion->doneMessage = QStringLiteral("سند ") + kind + QStringLiteral(" حذف شد.");
  config.totalsText = sumLine(QStringLiteral("sum_amount"));
  config.actionsAtEnd = true;
  // Refers to the edit action below by its object name, so the two strings have to change
  // together.
  config.openAction = QStringLiteral("editButton");
  config.actions = {
      {QStringLiteral("حذف سند"), QStringLiteral("deleteButton"), IconKind::Delete, [self] { self->_deleteSelected(); },
       ListAction::Danger, true},
      {QStringLiteral("ویرایش سند"), QStringLiteral("editButton"), IconKind::Edit, [self] { self->_editSelected(); },
       ListAction::Outlined, true},
      printAction([self] { self->printAndSave(); }),
  };
  ListPrinting& printing = config.printing.emplace();
  printing.printer = &printer;
  printing.previewTitle = QStringLiteral("چاپ / ذخیره ") + PaymentListDocument::title(type);
  printing.nothingToPrint = QStringLiteral("ابتدا لیست را مشاهده کنید، سپس چاپ/ذخیره کنید.");
  printing.filePrefix = receipt ? QStringLiteral("receipts_list") : QStringLiteral("payments_list");
  printing.fixedWidths = {80, 100, -30, 150, -30};
  printing.alignedRightColumn = 2;
  // Period and store name are read when printing starts, not when the screen is built, so the
  // printout carries the period chosen at that moment. The inner build callback holds its own
  // copies of both and of the type, and so does not depend on these locals when it is called with
  // a page format.
  printing.prepare = [self, &db, type](const std::vector<data::SqlRow>& rows) {
    const core::Period period = self->periodBar()->period();
    const QString store = state::StoreInfoProvider::storeNameFor(db);
    return listPrintable<PaymentEntry>(
        rows, entryOf, PaymentListDocument::headers(type),
        [](const PaymentEntry& e, int) { return PaymentListDocument::rowCells(e); }, PaymentListDocument::totalsCells,
        [type, store, period](const std::vector<PaymentEntry>& all, print::PageFormat format) {
          return PaymentListDocument::build(type, all, store, period, format);
        });
  };
  return config;
}

// Nothing is returned when the model has no row at this index.
std::optional<PaymentEntry> PaymentListScreen::entryAt(int row) const {
  const auto r = model()->rowAt(row);
  if (!r) return std::nullopt;
  return entryOf(*r);
}

// Both a refusal and a failed read show a toast and return false. A document whose state cannot be
// read is therefore treated as locked, and neither editing nor deletion goes ahead on a guess.
bool PaymentListScreen::_mayChange(const data::SqlRow& row) {
  try {
    // The refusal is optional: when it holds a value, that value is the message to show.
    if (const auto refusal = state::paymentDocumentRefusal(_db, entryOf(row).payment.id)) {
      Toast::show(this, *refusal);
      return false;
    }
    return true;
  } catch (const data::DataError& e) {
    Toast::show(this, QStringLiteral("خطا در خواندن سند: ") + e.text());
    return false;
  }
}

void PaymentListScreen::_editSelected() {
  const auto row = selectedRow();
  // The order matters: _mayChange needs a row, so an empty selection has to end the method first.
  if (!row || !_mayChange(*row)) return;
  emit openEditor(entryOf(*row).payment.id);
}

void PaymentListScreen::_deleteSelected() {
  const auto row = selectedRow();
  // A refused document stops here, before deleteRow can start the deletion configured in _config.
  if (!row || !_mayChange(*row)) return;
  deleteRow(*row);
}

}  // namespace kalvora::ui
