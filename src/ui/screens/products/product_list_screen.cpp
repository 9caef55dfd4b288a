/*
 * Sets up the shared ListScreen for products, either as the whole catalogue or as the goods
 * running low. The two constructors differ in the source of their rows and in the flag given to
 * _config, which wires search texts, row actions, deletion, printing and buttons. Rows arrive as
 * SqlRow, and productOf turns them into a Product where a callback needs its fields. Selected rows
 * go on to LabelDialog, while CSV import and export work on the provider's database and not on the
 * rows in view.
 */
#include "ui/screens/products/product_list_screen.h"

#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLoggingCategory>
#include <QMenu>
#include <QTableView>

#include "core/csv.h"
#include "core/number_utils.h"
#include "data/database_error.h"
#include "documents/list_report.h"
#include "documents/product_list_document.h"
#include "state/csv_exchange.h"
#include "state/product_csv.h"
#include "state/product_provider.h"
#include "ui/lists/list_columns.h"
#include "ui/lists/list_file_actions.h"
#include "ui/screens/products/label_dialog.h"
#include "ui/screens/products/product_image_dialog.h"
#include "ui/theme.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcProductList, "kalvora.products")

namespace kalvora::ui {

using data::Product;

namespace {

// Converts anew at each call and keeps nothing, so each column's callback decodes the row for
// itself.
Product productOf(const data::SqlRow& row) { return state::recordOfListRow<Product>(row); }

// The order matters outside this function: _config addresses the picture and delete columns by
// Picture and Delete, so those have to be kept in step when a column is added or moved.
std::vector<ListColumn> productColumns() {
  // Only an exact zero becomes a dash; other amounts are formatted as rials.
  const auto money = [](double v) { return v == 0 ? QStringLiteral("-") : core::formatRial(v); };
  return {
      positionColumn(40),
      textColumn(QStringLiteral("کد"),
                 [](const data::SqlRow& r) {
                   const auto code = productOf(r).code;
                   // Marked left to right after its digits are made Persian, so a code with
                   // letters or hyphens keeps its order inside right-to-left text. A product
                   // without a code shows a dash.
                   return code ? leftToRight(core::toPersianDigits(*code)) : QStringLiteral("-");
                 },
                 80),
      textColumn(QStringLiteral("نام کالا"), [](const data::SqlRow& r) { return productOf(r).name; }, 0, true),
      textColumn(QStringLiteral("واحد"), [](const data::SqlRow& r) { return productOf(r).unit; }, 80),
      textColumn(QStringLiteral("قیمت خرید"), [money](const data::SqlRow& r) { return money(productOf(r).buyPrice); }),
      textColumn(QStringLiteral("قیمت فروش"), [money](const data::SqlRow& r) { return money(productOf(r).sellPrice); }),
      textColumn(QStringLiteral("موجودی"),
                 [](const data::SqlRow& r) { return documents::persianWhole(productOf(r).stockQty); }),
      iconColumn(IconKind::Image, theme::primaryDark(), QStringLiteral("تصویر کالا"), 60),
      iconColumn(IconKind::Delete, theme::danger(), QStringLiteral("حذف کالا"), 40),
  };
}

}  // namespace

// The screen passes itself to _config before its ListScreen base is built. _config may therefore
// only store the pointer in callbacks that run later, and must not call anything on it.
ProductListScreen::ProductListScreen(state::ProductProvider& products, PrintService& printer, QWidget* parent)
    : ListScreen(products.listSource(), productColumns(), _config(this, printer, false), parent),
      _products(products),
      _printer(&printer),
      _pickImportFile([](QWidget* parent) {
        return pickOpenFile(parent, QStringLiteral("انتخاب فایل CSV"), QStringLiteral("CSV (*.csv)"));
      }) {
  // Runs in the body because it needs view(), which exists only once the base is built.
  _allowLabels();
}

// The low-stock view: the same columns over rows picked by the threshold, with a config that
// leaves out the CSV buttons.
ProductListScreen::ProductListScreen(state::ProductProvider& products, PrintService& printer, LowStock lowStock,
                                     QWidget* parent)
    : ListScreen(products.lowStockListSource(lowStock.threshold), productColumns(), _config(this, printer, true),
                 parent),
      _products(products),
      _printer(&printer),
      _pickImportFile([](QWidget* parent) {
        return pickOpenFile(parent, QStringLiteral("انتخاب فایل CSV"), QStringLiteral("CSV (*.csv)"));
      }) {
  _allowLabels();
}

ProductListScreen::~ProductListScreen() = default;

ListScreenConfig ProductListScreen::_config(ProductListScreen* self, PrintService& printer, bool lowStock) {
  ListScreenConfig config;
  config.objectName = lowStock ? QStringLiteral("lowStockListScreen") : QStringLiteral("productListScreen");
  config.title = lowStock ? QStringLiteral("کالاهای رو به اتمام") : QStringLiteral("کالاها");
  config.tableObjectName = QStringLiteral("productTable");
  config.searchPlaceholder = QStringLiteral("جستجو در کالاها (نام یا کد)");
  config.emptyText = QStringLiteral("کالایی مطابق با جستجو یافت نشد.");
  config.readErrorPrefix = QStringLiteral("خطا در خواندن کالاها: ");
  // The screen opens no editor itself but leaves that to whoever listens to openEditor: a product
  // asks for editing, and nullopt, sent by the add button, asks for a new one.
  config.onActivate = [self](const data::SqlRow& row) { emit self->openEditor(productOf(row)); };
  config.cellActions[Picture] = [self](const data::SqlRow& row) {
    ProductImageDialog dialog(productOf(row), self);
    // Blocks until the dialog is closed, so the dialog can live on the stack.
    dialog.exec();
  };
  config.deletion.emplace();
  config.deletion->title = QStringLiteral("حذف کالا");
  config.deletion->question = [](const data::SqlRow& row) {
    return QStringLiteral("کالای \"") + productOf(row).name + QStringLiteral("\" حذف شود؟");
  };
  config.deletion->remove = [self](const data::SqlRow& row) { self->_products.deleteProduct(productOf(row).id); };
  config.deletion->errorPrefix = QStringLiteral("خطا در حذف کالا: ");
  config.deletion->column = Delete;
  // The order is relied on below: the low-stock view keeps the first three actions, add, print and
  // labels, and erases from index 3 on. A new action put before the CSV pair shifts that index.
  config.actions = {
      {QStringLiteral("افزودن محصول"), QStringLiteral("addProductButton"), IconKind::Add,
       [self] { emit self->openEditor(std::nullopt); }, ListAction::Primary, false, QKeySequence::New},
      {QStringLiteral("چاپ / ذخیره PDF"), QStringLiteral("printButton"), IconKind::Print, [self] { self->printAndSave(); }},
      {QStringLiteral("برچسب بارکد"), QStringLiteral("labelsButton"), IconKind::Print, [self] { self->openLabels(); },
       ListAction::Outlined, true, QKeySequence(Qt::CTRL | Qt::Key_L)},
      {QStringLiteral("ورود از CSV/اکسل"), QStringLiteral("importCsvButton"), IconKind::Import,
       [self] { self->_importProductsFromCsv(); }},
      {QStringLiteral("خروجی CSV/اکسل"), QStringLiteral("exportCsvButton"), IconKind::Export,
       [self] { self->_exportProductsToCsv(); }},
  };
  // The CSV exchange is the whole catalogue's, not this view's.
  if (lowStock) config.actions.erase(config.actions.begin() + 3, config.actions.end());
  using documents::ProductListDocument;
  ListPrinting& printing = config.printing.emplace();
  printing.printer = &printer;
  printing.previewTitle = QStringLiteral("پیش\u200cنمایش لیست کالاها");
  printing.nothingToPrint = QStringLiteral("کالایی برای چاپ/ذخیره یافت نشد.");
  printing.filePrefix = QStringLiteral("products_list");
  // One entry for each printed column. The indexes 2 and 7 below count in this list and not in
  // productColumns, where 7 is the picture column.
  printing.fixedWidths = {50, 100, -20, 80, -15, -15, -15, -15};
  printing.alignedRightColumn = 2;
  printing.boldColumn = 7;
  // Cells and totals are made from the same rows, so the sum line agrees with what is printed
  // above it.
  printing.prepare = [](const std::vector<data::SqlRow>& rows) {
    return listPrintable<Product>(
        rows, productOf, ProductListDocument::headers(), ProductListDocument::rowCells,
        [](const std::vector<Product>& all) { return ProductListDocument::totalsCells(all, QStringLiteral("جمع کل:")); },
        ProductListDocument::build);
  };
  return config;
}

// Labels are printed for several products at once: the table takes a selection of rows
// (Shift and Ctrl with clicks or arrows) and offers the labels on its context menu.
void ProductListScreen::_allowLabels() {
  view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view()->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position comes in the viewport's coordinates, which is what indexAt expects and why it is
  // mapped to the screen through viewport() further down.
  connect(view(), &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = view()->indexAt(at);
    if (!index.isValid()) return;
    // A right click on a selected row keeps the selection, so five chosen products stay five. On
    // another row it selects that row alone, and the menu acts on what was clicked.
    if (!view()->selectionModel()->isRowSelected(index.row(), QModelIndex())) {
      view()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QMenu menu(this);
    QAction* labels = menu.addAction(QStringLiteral("چاپ برچسب بارکد"));
    labels->setObjectName(QStringLiteral("labelsMenuAction"));
    connect(labels, &QAction::triggered, this, &ProductListScreen::openLabels);
    menu.exec(view()->viewport()->mapToGlobal(at));
  });
}

std::vector<Product> ProductListScreen::selectedProducts() const {
  QModelIndexList rows = view()->selectionModel()->selectedRows();
  // The selection model promises no table order, so the rows are sorted: 7, 2 and 5 come out as 2,
  // 5, 7, and the labels follow the list.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<Product> out;
  for (const QModelIndex& index : rows) {
    // A row the model cannot supply is skipped, so the result can be shorter than the selection,
    // or empty.
    if (auto product = productAt(index.row())) out.push_back(std::move(*product));
  }
  return out;
}

void ProductListScreen::openLabels() {
  std::vector<Product> products = selectedProducts();
  if (products.empty()) {
    Toast::show(this, QStringLiteral("ابتدا کالاهایی را که برچسب می‌خواهند در فهرست انتخاب کنید."));
    return;
  }
  // open() returns at once, so the dialog lives on the heap and deletes itself when closed. The
  // products are moved into it, and later changes to the selection do not reach it.
  auto* dialog = new LabelDialog(std::move(products), *_printer, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setReportsFolder(reportsFolder());
  dialog->open();
}

std::optional<Product> ProductListScreen::productAt(int row) const {
  // No row at this position gives nullopt, which selectedProducts relies on to leave it out.
  const auto r = model()->rowAt(row);
  if (!r) return std::nullopt;
  return productOf(*r);
}

void ProductListScreen::_exportProductsToCsv() {
  std::vector<Product> all;
  try {
    // Read before the export starts, so a database error or an empty catalogue is told without a
    // file being written.
    all = state::ProductCsv::exported(_products.database());
  } catch (const data::DataError& e) {
    Toast::show(this, QStringLiteral("خطا در خروجی CSV: ") + e.text());
    return;
  }
  if (all.empty()) {
    Toast::show(this, QStringLiteral("کالایی برای خروجی گرفتن وجود ندارد."));
    return;
  }
  // The callback borrows all by reference, so exportCsv has to be done with it before this method
  // returns.
  listfiles::exportCsv(
      this, [&] { return core::writeCsv(state::ProductCsv::exportRows(all)); }, QStringLiteral("products_"),
      reportsFolder());
}

void ProductListScreen::_importProductsFromCsv() {
  const QString path = _pickImportFile(this);
  // An empty path means no file was chosen, and nothing is imported.
  if (path.isEmpty()) return;
  // listfiles supplies the file and the progress callback, ProductCsv::importFile puts the rows
  // into the provider's database, and summary is handed over to put the result into words.
  listfiles::importCsv(
      this, path,
      [this](QIODevice& file, const state::CsvProgress& progress) {
        return state::ProductCsv::importFile(_products.database(), file, progress);
      },
      &state::ProductCsv::summary);
}

}  // namespace kalvora::ui
