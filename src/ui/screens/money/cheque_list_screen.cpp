#include "ui/screens/money/cheque_list_screen.h"

#include <QLoggingCategory>

#include "core/date_utils.h"
#include "core/number_utils.h"
#include "data/database_error.h"
#include "documents/money_list_documents.h"
#include "ledger/cheque_posting.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"
#include "state/csv_exchange.h"
#include "ui/lists/list_file_actions.h"
#include "ui/screens/money/cheque_edit_dialog.h"
#include "ui/screens/money/money_columns.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcChequeList, "kalvora.cheques")

namespace kalvora::ui {

using documents::ChequeListDocument;
using state::ChequeEntry;

namespace {

bool isOut(const QString& direction) { return direction == QLatin1String("out"); }
ChequeEntry entryOf(const data::SqlRow& row) { return state::chequeEntryOf(row); }

std::vector<ListColumn> chequeColumns() {
  using namespace money;
  // The screen shows the printed cells, with the position in front.
  const auto cell = [](int index) {
    return [index](const data::SqlRow& r) { return ChequeListDocument::rowCells(entryOf(r))[index]; };
  };
  const QStringList h = ChequeListDocument::headers();
  return {positionColumn(),           textColumn(h[0], cell(0), 60),       textColumn(h[1], cell(1), 0, true),
          textColumn(h[2], cell(2), 150), textColumn(h[3], cell(3), 100),  textColumn(h[4], cell(4), 100),
          textColumn(h[5], cell(5), 90),  textColumn(h[6], cell(6), 110),  textColumn(h[7], cell(7), 110),
          textColumn(h[8], cell(8), 0, true)};
}

}  // namespace

ChequeListScreen::ChequeListScreen(data::AppDatabase& db, PrintService& printer, const QString& direction,
                                   QWidget* parent)
    : ListScreen(state::chequeListSource(db, direction), chequeColumns(), _config(this, db, direction), parent),
      _db(db),
      _printer(printer),
      _direction(direction),
      _reportsFolder(state::defaultReportsFolder()) {}

ChequeListScreen::~ChequeListScreen() = default;

ListScreenConfig ChequeListScreen::_config(ChequeListScreen* self, data::AppDatabase& db, const QString& direction) {
  const bool out = isOut(direction);
  const QString kind = out ? QStringLiteral("پرداختی") : QStringLiteral("دریافتی");
  ListScreenConfig config;
  config.objectName = out ? QStringLiteral("chequeOutListScreen") : QStringLiteral("chequeInListScreen");
  config.title = ChequeListDocument::title(direction);
  config.tableObjectName = QStringLiteral("chequeTable");
  config.searchPlaceholder = QStringLiteral("جستجو بر اساس نام طرف حساب، شماره چک یا بانک");
  config.emptyText = QStringLiteral("هیچ چک ") + kind + QStringLiteral("‌ای در این بازه ثبت نشده است.");
  config.periodFilter = true;
  config.periodTexts.from = QStringLiteral("از تاریخ (سررسید)");
  config.periodTexts.to = QStringLiteral("تا تاریخ (سررسید)");
  config.deletion.emplace();
  config.deletion->title = QStringLiteral("حذف چک ") + kind;
  config.deletion->question = [kind, out](const data::SqlRow& row) {
    const ChequeEntry e = entryOf(row);
    return QStringLiteral("آیا از حذف چک ") + kind + QStringLiteral(" شماره ") +
           core::toPersianDigits(QString::number(e.cheque.id)) + QStringLiteral(" برای \"") +
           e.partyName.value_or(QStringLiteral("بدون نام")) + QStringLiteral("\" مطمئن هستید؟\n") +
           QStringLiteral("فقط رکورد چک حذف می‌شود؛ سند ") +
           (out ? QStringLiteral("پرداخت") : QStringLiteral("دریافت")) +
           QStringLiteral(" و مانده حساب تغییری نمی‌کند.");
  };
  config.deletion->remove = [&db](const data::SqlRow& row) { ledger::ChequePosting(db).remove(entryOf(row).cheque.id); };
  config.deletion->errorPrefix = QStringLiteral("خطا در حذف چک: ");
  config.deletion->yesText = QStringLiteral("حذف چک");
  config.deletion->noText = QStringLiteral("انصراف");
  config.deletion->doneMessage = QStringLiteral("چک ") + kind + QStringLiteral(" حذف شد.");
  config.totalsText = sumLine(QStringLiteral("sum_amount"));
  config.actionsAtEnd = true;
  config.actions = {
      {QStringLiteral("حذف چک"), QStringLiteral("deleteButton"), IconKind::Delete, [self] { self->_deleteSelected(); },
       ListAction::Danger, true},
      {QStringLiteral("ویرایش چک"), QStringLiteral("editButton"), IconKind::Edit, [self] { self->_editSelected(); },
       ListAction::Outlined, true},
      printAction([self] { self->_printAndSave(); }),
  };
  return config;
}

std::optional<ChequeEntry> ChequeListScreen::entryAt(int row) const {
  const auto r = model()->rowAt(row);
  if (!r) return std::nullopt;
  return entryOf(*r);
}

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
  emit editDialogOpened(&dialog);
  if (dialog.exec() == QDialog::Accepted) Toast::show(this, QStringLiteral("چک با موفقیت ویرایش شد."));
}

void ChequeListScreen::_deleteSelected() {
  if (const auto row = selectedRow()) deleteRow(*row);
}

void ChequeListScreen::_printAndSave() {
  std::vector<ChequeEntry> entries;
  try {
    for (const data::SqlRow& row : shownRows()) entries.push_back(entryOf(row));
  } catch (const data::DataError& e) {
    qCWarning(lcChequeList) << "Cheque list print read error:" << e.what();
    Toast::show(this, QStringLiteral("خطا در ذخیره PDF: ") + e.text());
    return;
  }
  if (entries.empty()) {
    Toast::show(this, QStringLiteral("ابتدا لیست را مشاهده کنید، سپس چاپ/ذخیره کنید."));
    return;
  }
  const core::Period period = periodBar()->period();
  const QString store = money::storeName(_db);
  ListPreviewDialog::Content content;
  content.title = QStringLiteral("چاپ / ذخیره ") + ChequeListDocument::title(_direction);
  content.headers = ChequeListDocument::headers();
  content.fixedWidths = {50, -25, 140, 90, 90, 80, -20, -20, -25};
  for (const ChequeEntry& e : entries) content.rows.push_back(ChequeListDocument::rowCells(e));
  content.totals = ChequeListDocument::totalsCells(entries);
  content.alignedRightColumn = 1;
  listfiles::ListPrintout printout;
  printout.build = [this, &entries, period, store](bool a5) {
    if (!_fonts) _fonts = print::PdfFonts::load();
    return print::PdfRenderer(_fonts).render(ChequeListDocument::build(
        _direction, entries, store, period, a5 ? print::PageFormat::a5() : print::PageFormat::a4()));
  };
  printout.shareName = isOut(_direction) ? QStringLiteral("cheques_out_list.pdf") : QStringLiteral("cheques_in_list.pdf");
  printout.copyPrefix = isOut(_direction) ? QStringLiteral("cheques_out_list_") : QStringLiteral("cheques_in_list_");
  printout.reportsFolder = _reportsFolder;
  listfiles::previewAndPrint(this, _printer, content, printout);
}

}  // namespace kalvora::ui
