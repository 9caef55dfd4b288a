/*
 * Sets up the generic list screen for the stored invoices of one kind. A static table holds the
 * texts and offers that differ between kinds, and _config turns the matching entry into search,
 * totals, deletion, buttons and printing. Rows arrive as SqlRow and pass through rowOf into the
 * type the printed list document takes, so screen, questions and paper read an invoice the same
 * way. Deletion ends in _remove and the ledger, while editing just emits editRequested with the
 * id. The configuration is built before the base class exists, so its callbacks may hold the
 * screen's address but must not run until construction is over.
 */
#include "ui/screens/invoices/invoice_list_screen.h"

#include "core/date_utils.h"
#include "core/number_utils.h"
#include "data/app_database.h"
#include "data/database_error.h"
#include "ledger/invoice_math.h"
#include "ledger/invoice_posting.h"
#include "state/csv_exchange.h"
#include "state/document_lists.h"
#include "state/store_info_provider.h"
#include "ui/lists/list_file_actions.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {

using documents::InvoiceListDocument;
using documents::InvoiceListRow;

namespace {

// The texts and offers that differ between the four lists.
struct Kind {
  ledger::InvoiceKind kind;
  QString search;
  QString empty;
  QString edit;  // empty: the kind has no editor here
  // When false, nothingToPrint and shareName are left empty, as _config reads them for printable
  // kinds only.
  bool printable;
  QString deleteTitle;
  QString questionHead;
  QString stockLine;
  QString partyLine;
  QString deleted;
  QString deleteError;
  QString nothingToPrint;
  QString shareName;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid and callbacks may keep it. Entries are filled by position: a new field in Kind has
// to be added at the same place in each of the four.
const Kind& kindOf(ledger::InvoiceKind kind) {
  static const std::vector<Kind> kinds{
      {ledger::InvoiceKind::Sale, QStringLiteral("جستجو بر اساس شماره فاکتور یا نام خریدار"),
       QStringLiteral("هیچ فاکتوری یافت نشد."), QStringLiteral("ویرایش فاکتور"), true, QStringLiteral("حذف فاکتور فروش"),
       QStringLiteral("آیا از حذف فاکتور شماره "), QStringLiteral("• موجودی کالاها به حالت قبل برمی\u200cگردد."),
       QStringLiteral("• مانده حساب طرف حساب اصلاح می\u200cشود.\n"
                      "• مبلغ پرداختی فاکتور از صندوق برداشته و به مشتری برگردانده می\u200cشود."),
       QStringLiteral("فاکتور با موفقیت حذف شد."),
       QStringLiteral("خطا در حذف فاکتور: "),
       QStringLiteral("ابتدا لیست فاکتورها را (با یا بدون جستجو) مشاهده کنید، سپس چاپ/ذخیره کنید."),
       QStringLiteral("invoice_list.pdf")},
      {ledger::InvoiceKind::SaleReturn, QStringLiteral("جستجو بر اساس شماره فاکتور یا نام مشتری"),
       QStringLiteral("هیچ فاکتور برگشت از فروشی یافت نشد."), QStringLiteral("ویرایش فاکتور"), true,
       QStringLiteral("حذف فاکتور برگشت از فروش"), QStringLiteral("آیا از حذف فاکتور برگشت از فروش شماره "),
       QStringLiteral("• موجودی کالاها به حالت قبل برمی\u200cگردد."), QStringLiteral("• مانده حساب مشتری اصلاح می\u200cشود."),
       QStringLiteral("فاکتور برگشت از فروش با موفقیت حذف شد."), QStringLiteral("خطا در حذف فاکتور برگشت از فروش: "),
       QStringLiteral("ابتدا لیست فاکتورهای برگشت از فروش را مشاهده کنید، سپس چاپ/ذخیره کنید."),
       QStringLiteral("sale_return_invoice_list.pdf")},
      {ledger::InvoiceKind::Purchase, QStringLiteral("جستجو بر اساس شماره فاکتور یا نام طرف حساب"),
       QStringLiteral("هیچ فاکتور خریدی یافت نشد."), QStringLiteral("ویرایش فاکتور خرید"), false,
       QStringLiteral("حذف فاکتور خرید"), QStringLiteral("آیا از حذف فاکتور خرید شماره "),
       QStringLiteral("• موجودی کالاها کاهش می\u200cیابد (خرید لغو می\u200cشود)."),
       QStringLiteral("• مانده حساب طرف حساب اصلاح می\u200cشود."), QStringLiteral("فاکتور خرید با موفقیت حذف شد."),
       QStringLiteral("خطا در حذف فاکتور خرید: "), {}, {}},
      {ledger::InvoiceKind::PurchaseReturn, QStringLiteral("جستجو بر اساس شماره فاکتور یا نام طرف حساب"),
       QStringLiteral("هیچ فاکتور برگشت از خریدی یافت نشد."), {}, false, QStringLiteral("حذف فاکتور برگشت از خرید"),
       QStringLiteral("آیا از حذف فاکتور برگشت از خرید شماره "),
       QStringLiteral("• موجودی کالاها به حالت قبل برمی\u200cگردد."),
       QStringLiteral("• مانده حساب طرف حساب اصلاح می\u200cشود."), QStringLiteral("فاکتور برگشت از خرید با موفقیت حذف شد."),
       QStringLiteral("خطا در حذف فاکتور برگشت از خرید: "), {}, {}},
  };
  for (const Kind& k : kinds)
    if (k.kind == kind) return k;
  // Reached only by a value without an entry in the table; a reference has to be returned, so the
  // sale texts stand in.
  return kinds.front();
}

// A null party name stays nullopt instead of becoming empty text, so the delete question can tell
// that an invoice has no party and write "بدون نام".
InvoiceListRow rowOf(const data::SqlRow& row) {
  InvoiceListRow out{state::recordOfListRow<data::Invoice>(row), std::nullopt};
  if (!row.isNull(QStringLiteral("party_name"))) out.partyName = row.textValue(QStringLiteral("party_name"));
  return out;
}

// The number of columns follows the document's headers, and each index is compared with the Column
// enum. Headers, enum and rowCells must therefore keep one common order; a column added to one has
// to be added to the others.
std::vector<ListColumn> invoiceColumns(const QString& type) {
  const QStringList headers = InvoiceListDocument::headers(type);
  std::vector<ListColumn> columns;
  for (int c = 0; c < headers.size(); ++c) {
    const bool party = c == InvoiceListScreen::Party;
    const int width = c == InvoiceListScreen::Position ? 50
                      : c == InvoiceListScreen::Number ? 90
                      : c == InvoiceListScreen::Date   ? 110
                      : party                          ? 0
                                                       : 150;
    // The cells are the printed list's, so screen and paper cannot disagree.
    columns.push_back({c == InvoiceListScreen::Date ? QStringLiteral("تاریخ فاکتور") : headers[c],
                       [c, party](const data::SqlRow& row, int position, int role) -> QVariant {
                         // Qt mirrors AlignRight in a right-to-left view. AlignAbsolute stops
                         // that, so party names really sit at the right edge; the other cells are
                         // centred.
                         if (role == Qt::TextAlignmentRole)
                           return int(party ? Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter : Qt::AlignCenter);
                         // Besides the display text, only the party column answers for the
                         // tooltip, which gives the full name when the cell cuts it off. Other
                         // roles get an empty QVariant, which leaves them at the view's defaults.
                         if (role != Qt::DisplayRole && !(party && role == Qt::ToolTipRole)) return {};
                         // Positions count from 0 here, so position 0 is handed on as 1. The whole
                         // row is converted for each cell asked for, which keeps the printed
                         // list's formatting as the single source.
                         return InvoiceListDocument::rowCells(rowOf(row), position + 1)[c];
                       },
                       width});
  }
  return columns;
}

}  // namespace

// _config is static because it runs while the arguments of the ListScreen base are being made,
// before this object's base and members exist. For the same reason the type text is worked out
// again there instead of being read from _type.
InvoiceListScreen::InvoiceListScreen(data::AppDatabase& db, PrintService& printer, ledger::InvoiceKind kind,
                                     QWidget* parent)
    : ListScreen(state::invoiceListSource(db, kind), invoiceColumns(ledger::invoiceTypeText(kind)),
                 _config(this, db, printer, kind), parent),
      _db(db),
      _kind(kind),
      _type(ledger::invoiceTypeText(kind)) {}

InvoiceListScreen::~InvoiceListScreen() = default;

// self may be captured here but not used: the object behind it is not constructed yet. db and
// printer are kept by reference or pointer, so both must outlive the screen.
ListScreenConfig InvoiceListScreen::_config(InvoiceListScreen* self, data::AppDatabase& db, PrintService& printer,
                                            ledger::InvoiceKind invoiceKind) {
  const Kind& kind = kindOf(invoiceKind);
  const QString type = ledger::invoiceTypeText(invoiceKind);
  ListScreenConfig config;
  config.objectName = QStringLiteral("invoiceListScreen_") + type;
  config.title = InvoiceListDocument::title(type);
  config.tableObjectName = QStringLiteral("invoiceTable");
  config.searchPlaceholder = kind.search;
  config.emptyText = kind.empty;
  config.periodFilter = true;
  config.readErrorPrefix = QStringLiteral("خطا در خواندن فاکتورها: ");
  // The amount header depends on the kind, so it is worked out once and stored in the callback.
  config.totalsText = [amount = InvoiceListDocument::amountHeader(type)](const data::SqlRow& t) {
    const auto rial = [&t](const char* name) { return core::formatRial(t.doubleValue(QLatin1String(name))); };
    // Passing the six texts in one arg call replaces the placeholders in a single pass, so a
    // percent sign inside a value cannot be taken for a placeholder. The remaining amount, %6,
    // comes from sum_total.
    return QStringLiteral("جمع %1: %2   تخفیف: %3   مالیات: %4   پرداختی: %5   مانده: %6")
        .arg(amount, rial("sum_amount"), rial("sum_discount"), rial("sum_tax"), rial("sum_paid"), rial("sum_total"));
  };
  // All four kinds can be deleted, so this optional part is filled without a condition, unlike
  // printing below.
  config.deletion.emplace();
  config.deletion->title = kind.deleteTitle;
  // Holding kind by reference is fine after _config returns, because it points into the static
  // table of kindOf. The question names the invoice and its party, then lists the effects on stock
  // and on the party's balance.
  config.deletion->question = [&kind](const data::SqlRow& row) {
    const InvoiceListRow r = rowOf(row);
    return kind.questionHead + core::toPersianDigits(QString::number(r.invoice.id)) + QStringLiteral(" برای \"") +
           r.partyName.value_or(QStringLiteral("بدون نام")) + QStringLiteral("\" اطمینان دارید؟\nبا این کار:\n") +
           kind.stockLine + QLatin1Char('\n') + kind.partyLine + QStringLiteral("\nاین عملیات قابل بازگشت نیست.");
  };
  config.deletion->remove = [self](const data::SqlRow& row) { self->_remove(rowOf(row).invoice.id); };
  config.deletion->errorPrefix = kind.deleteError;
  config.deletion->yesText = QStringLiteral("حذف فاکتور");
  config.deletion->noText = QStringLiteral("انصراف");
  config.deletion->doneMessage = kind.deleted;

  // Purchase returns have an empty edit text, so they get neither the button nor an open action.
  // openAction repeats the button's object name; change both together.
  if (!kind.edit.isEmpty()) {
    config.openAction = QStringLiteral("editInvoiceButton");
    config.actions.emplace_back(kind.edit, QStringLiteral("editInvoiceButton"), IconKind::Edit,
                                [self] {
                                  // With nothing selected the click does nothing.
                                  if (const auto row = self->selectedRow()) emit self->editRequested(rowOf(*row).invoice.id);
                                },
                                ListAction::Outlined, true);
  }
  config.actions.emplace_back(QStringLiteral("حذف فاکتور"), QStringLiteral("deleteInvoiceButton"), IconKind::Delete,
                              [self] {
                                // Goes through the list screen's deleteRow rather than straight to
                                // _remove, which would skip the question set up above.
                                if (const auto row = self->selectedRow()) self->deleteRow(*row);
                              },
                              ListAction::Danger, true);
  // Holds for sales and sale returns; for the two purchase kinds config.printing stays empty and
  // there is no print button.
  if (kind.printable) {
    config.actions.push_back(printAction([self] { self->printAndSave(); }));
    ListPrinting& printing = config.printing.emplace();
    printing.printer = &printer;
    printing.previewTitle = QStringLiteral("چاپ / ذخیره ") + InvoiceListDocument::title(type);
    printing.nothingToPrint = kind.nothingToPrint;
    // Cuts ".pdf" off: "invoice_list.pdf" gives "invoice_list". A new share name must end in a
    // four-character extension too.
    printing.filePrefix = kind.shareName.chopped(4);
    // One entry for each of the nine columns, in the order of the Column enum.
    printing.fixedWidths = {50, 80, 100, -30, -20, -20, -20, -20, -20};
    printing.alignedRightColumn = Party;
    printing.prepare = [&db, type](const std::vector<data::SqlRow>& rows) {
      QString storeName;
      // The store is read when a print is prepared, not when the screen opens, so a changed name
      // appears on the next printout. Without a store record the name stays empty.
      if (const auto store = state::StoreInfoProvider::readFirst(db)) storeName = store->storeName;
      return listPrintable<InvoiceListRow>(
          rows, rowOf, InvoiceListDocument::headers(type), InvoiceListDocument::rowCells,
          InvoiceListDocument::totalsCells,
          [type, storeName](const std::vector<InvoiceListRow>& all, print::PageFormat format) {
            return InvoiceListDocument::build(type, all, storeName, format);
          });
    };
  }
  return config;
}

std::optional<InvoiceListRow> InvoiceListScreen::invoiceAt(int row) const {
  // A row number the model does not have gives nullopt; otherwise the caller gets its own
  // converted copy.
  const auto r = model()->rowAt(row);
  if (!r) return std::nullopt;
  return rowOf(*r);
}

// Nothing is caught here, so a ledger error passes to whoever ran the remove callback. The posting
// is made with the screen's kind, which must be the kind of the listed invoice.
void InvoiceListScreen::_remove(qint64 invoiceId) {
  // The ledger takes the stock and the party's balance back in the same transaction.
  ledger::InvoicePosting(_db, _kind).remove(invoiceId);
}

}  // namespace kalvora::ui
