/*
 * Lets the user pick a product, loads its sales from the database on request, and shows them in a
 * table or turns them into a PDF to print or save. Three values drive the screen: the picked
 * product, the optional rows and the busy flag. _showBody derives the visible page and the enabled
 * buttons from them, so code that changes one calls it afterwards. Picking a product does not
 * query anything; the run button does, and printing reuses the rows already loaded.
 */
#include "ui/screens/reports/product_sales_report_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/number_utils.h"
#include "documents/report_documents.h"
#include "documents/pdf_output.h"
#include "state/product_provider.h"
#include "state/store_info_provider.h"
#include "ui/widgets/type_ahead_field.h"
#include "ui/lists/list_columns.h"
#include "ui/screens/reports/report_widgets.h"
#include "ui/widgets/back_button.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/first_field_focus.h"

Q_LOGGING_CATEGORY(lcProductSales, "kalvora.ui.reports.product")

namespace kalvora::ui {

namespace {
// These values are indexes into _body and must match the order in which pages are added:
// makeReportBody adds the message (0) and the busy page (1), then the constructor adds the table
// page (2).
enum Page { kMessagePage, kBusyPage, kTablePage };
}

// The database reference comes from the provider, so the provider, its database and the print
// service must all outlive this screen.
ProductSalesReportScreen::ProductSalesReportScreen(state::ProductProvider& products, PrintService& printer, QWidget* parent)
    : QWidget(parent), _db(products.database()), _products(products), _printer(printer) {
  setObjectName(QStringLiteral("productSalesReportScreen"));
  const ReportFrame parts = makeReportFrame(this, QStringLiteral("گزارش فروش کالا"), [this] { emit backRequested(); });
  ScreenFrame* frame = parts.frame;
  QWidget* controls = parts.controls;
  QHBoxLayout* row = parts.row;
  auto* label = new QLabel(QStringLiteral("کالا (نام یا کد)"), controls);
  label->setProperty("role", "fieldLabel");
  row->addWidget(label);
  _productField = new TypeAheadField(controls);
  _productField->setObjectName(QStringLiteral("productField"));
  _productField->setMinimumWidth(280);
  row->addWidget(_productField, 1);
  _runButton = new QPushButton(QStringLiteral("نمایش گزارش"), controls);
  _runButton->setObjectName(QStringLiteral("runButton"));
  row->addWidget(_runButton);
  _printButton = new QPushButton(QStringLiteral("چاپ / ذخیره PDF"), controls);
  _printButton->setObjectName(QStringLiteral("printButton"));
  _printButton->setProperty("variant", "outlined");
  row->addWidget(_printButton);
  row->addStretch(1);
  // makeReportFrame creates the controls row without placing it, so it is added here, before the
  // body, to sit above it.
  frame->body()->addWidget(controls);

  const ReportBody body = makeReportBody(frame);
  _body = body.pages;
  _message = body.message;
  auto* tablePage = new QWidget(_body);
  auto* tableLayout = new QVBoxLayout(tablePage);
  tableLayout->setContentsMargins(16, 4, 16, 16);
  _table = makeReportTable(QStringLiteral("reportTable"), tablePage);
  tableLayout->addWidget(_table);
  // This has to be the third page added, because kTablePage is 2.
  _body->addWidget(tablePage);
  frame->body()->addWidget(_body, 1);

  focusFirstFieldOnEntry(this, _productField);
  connect(_productField, &TypeAheadField::picked, this, &ProductSalesReportScreen::_pickProduct);
  connect(_runButton, &QPushButton::clicked, this, &ProductSalesReportScreen::_run);
  connect(_printButton, &QPushButton::clicked, this, &ProductSalesReportScreen::_printOrSave);
  // Each delivered list replaces the offers and _candidates together, so an id picked in the field
  // can be found again in _pickProduct. The offers are built first, since moving rows into
  // _candidates leaves nothing to read from it.
  _products.watchAllProducts(this, [this](std::vector<data::Product> rows) {
    auto offers = std::make_shared<std::vector<Offer>>();
    for (const data::Product& p : rows) offers->push_back(makeOffer(p.id, p.name, p.code));
    _candidates = std::move(rows);
    _productField->setOffers(offers);
  });
  // Sets the starting state: with no product and no rows, the prompt is shown and the print button
  // is disabled.
  _showBody();
}

// The code is optional, and a missing or blank one becomes "no_code"; the id then still keeps two
// such products apart. Code " ۱۲ " with id 7 gives product_sales_12_7.pdf.
QString ProductSalesReportScreen::fileName(const data::Product& product) {
  const QString code = core::toEnglishDigits(product.code.value_or(QString()).trimmed());
  return QStringLiteral("product_sales_") + (code.isEmpty() ? QStringLiteral("no_code") : code) + QStringLiteral("_") +
         QString::number(product.id) + QStringLiteral(".pdf");
}

// Looks the id up in the latest list and keeps a copy of the record, so a later list update cannot
// invalidate the pick. An id that is not in the list leaves the earlier pick in place.
void ProductSalesReportScreen::_pickProduct(qint64 id) {
  for (const data::Product& p : _candidates)
    if (p.id == id) _product = p;
  if (_product) _productField->setPlaceholderText(_product->name);
  _showBody();
}

void ProductSalesReportScreen::_run() {
  if (_busy) return;
  if (!_product) return void(Toast::show(this, QStringLiteral("لطفاً کالا را انتخاب کنید.")));
  _setBusy(true);
  // Cleared before the query so that a failure leaves no value, and _showBody then falls back to
  // the prompt instead of showing rows from an earlier run.
  _rows.reset();
  try {
    _rows = reports::productSales(_db, _product->id);
  } catch (const std::exception& e) {
    qCWarning(lcProductSales).noquote() << "Product sales report error: " << e.what();
    Toast::show(this, QStringLiteral("خطا در تهیه گزارش: ") + QString::fromStdString(e.what()));
  }
  // Reached after a result and after a caught error alike, so the buttons are enabled again and
  // the body matches whatever _rows now holds.
  _setBusy(false);
}

void ProductSalesReportScreen::_printOrSave() {
  if (!_rows || _rows->empty() || !_product)
    return void(Toast::show(this, QStringLiteral("ابتدا گزارش را نمایش دهید، سپس چاپ/ذخیره کنید.")));
  const ReportAction action = askReportAction(
      this, QStringLiteral("چاپ / ذخیره گزارش فروش کالا"),
      QStringLiteral("گزارش فعلی (لیست فروش این کالا) چاپ/ذخیره خواهد شد.\nلطفاً گزینهٔ مورد نظر را انتخاب کنید."));
  // The builder and the file name work on copies, so they do not depend on _rows or _product
  // staying unchanged while the print or save step runs.
  const std::vector<reports::ProductSaleRow> rows = *_rows;
  const data::Product product = *_product;
  // Capturing by reference is enough here, because runReportAction calls the builder before it
  // returns and does not keep it.
  runReportAction(this, _printer, action, [&] {
    return documents::renderPdf(documents::productSalesDocument(rows, state::StoreInfoProvider::storeNameFor(_db), product));
  }, fileName(product));
}

void ProductSalesReportScreen::_setBusy(bool busy) {
  _busy = busy;
  _showBody();
}

// The checks run in order and the first match wins: no product, busy, no result, empty result,
// table. Asking for the product comes first, so that prompt shows whatever the other two values
// are.
void ProductSalesReportScreen::_showBody() {
  _runButton->setEnabled(!_busy);
  _printButton->setEnabled(!_busy && _rows && !_rows->empty());
  if (!_product) {
    _message->setText(QStringLiteral("لطفاً کالا را انتخاب کرده و دکمه \"نمایش گزارش\" را بزنید."));
    return _body->setCurrentIndex(kMessagePage);
  }
  if (_busy) return _body->setCurrentIndex(kBusyPage);
  if (!_rows) {
    _message->setText(QStringLiteral("گزارشی برای نمایش وجود ندارد.\nلطفاً دکمه \"نمایش گزارش\" را بزنید."));
    return _body->setCurrentIndex(kMessagePage);
  }
  // A result without rows differs from no result: the query ran and found no sales, so the message
  // says that instead of asking for a run.
  if (_rows->empty()) {
    _message->setText(QStringLiteral("هیچ فروشی برای این کالا ثبت نشده است."));
    return _body->setCurrentIndex(kMessagePage);
  }
  // The page is switched before filling because fillReportTable shares out spare room by the
  // table's current width.
  _body->setCurrentIndex(kTablePage);
  fillReportTable(_table, documents::productSalesTable(*_rows, documents::TableUse::Screen));
}

}  // namespace kalvora::ui
