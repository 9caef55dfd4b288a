#include "ui/screens/products/product_list_screen.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/csv.h"
#include "data/database_error.h"
#include "documents/product_list_document.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"
#include "state/csv_exchange.h"
#include "state/product_csv.h"
#include "state/product_provider.h"
#include "ui/screens/products/catalogue_icons.h"
#include "ui/screens/products/icon_cell_delegate.h"
#include "ui/screens/products/list_file_actions.h"
#include "ui/screens/products/list_preview_dialog.h"
#include "ui/screens/products/product_image_dialog.h"
#include "ui/screens/products/product_table_model.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcProductList, "kalvora.products")

namespace kalvora::ui {

using data::Product;
using Col = ProductTableModel::Column;

ProductListScreen::ProductListScreen(state::ProductProvider& products, PrintService& printer, QWidget* parent)
    : QWidget(parent),
      _products(products),
      _printer(printer),
      _reportsFolder(state::defaultReportsFolder()),
      _pickImportFile([](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("انتخاب فایل CSV"), QString(),
                                            QStringLiteral("CSV (*.csv)"));
      }),
      _model(new ProductTableModel(this)) {
  setObjectName(QStringLiteral("productListScreen"));
  setLayoutDirection(Qt::RightToLeft);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new ScreenFrame(QStringLiteral("کالاها"), this);
  outer->addWidget(frame);
  listfiles::addBackButton(frame, [this] { emit backRequested(); });

  auto* body = new QVBoxLayout();
  body->setContentsMargins(16, 12, 16, 12);
  body->setSpacing(10);
  frame->body()->addLayout(body);

  _search = new QLineEdit(this);
  _search->setObjectName(QStringLiteral("searchField"));
  _search->setPlaceholderText(QStringLiteral("جستجو در کالاها (نام یا کد)"));
  _search->setAccessibleName(QStringLiteral("جستجو در کالاها (نام یا کد)"));
  _search->addAction(catalogueIcon(CatalogueIcon::Search), QLineEdit::LeadingPosition);
  _search->setClearButtonEnabled(true);
  body->addWidget(_search);

  _stack = new QStackedWidget(this);
  auto* busyPage = new QWidget(_stack);
  auto* busyLayout = new QVBoxLayout(busyPage);
  auto* busy = new BusyIndicator(40, QColor(0x21, 0x96, 0xF3), 3.0, busyPage);
  busy->setObjectName(QStringLiteral("listBusy"));
  busyLayout->addWidget(busy, 0, Qt::AlignCenter);
  _stack->addWidget(busyPage);

  _view = new QTableView(_stack);
  _view->setObjectName(QStringLiteral("productTable"));
  _view->setModel(_model);
  listfiles::styleListView(_view);
  auto* icons = new IconCellDelegate(_view);
  _view->setItemDelegateForColumn(Col::Picture, icons);
  _view->setItemDelegateForColumn(Col::Delete, icons);
  QHeaderView* header = _view->horizontalHeader();
  for (const auto& [column, width] : {std::pair{Col::Position, 40}, std::pair{Col::Code, 80}, std::pair{Col::Unit, 80},
                                      std::pair{Col::Picture, 60}, std::pair{Col::Delete, 40}}) {
    header->setSectionResizeMode(column, QHeaderView::Fixed);
    _view->setColumnWidth(column, width);
  }
  for (Col column : {Col::Name, Col::BuyPrice, Col::SellPrice, Col::Stock}) {
    header->setSectionResizeMode(column, QHeaderView::Stretch);
  }
  _view->installEventFilter(this);
  _stack->addWidget(_view);

  _empty = new QLabel(QStringLiteral("کالایی مطابق با جستجو یافت نشد."), _stack);
  _empty->setObjectName(QStringLiteral("emptyText"));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setStyleSheet(QStringLiteral("color: #607D8B; font-size: 12pt;"));
  _stack->addWidget(_empty);
  body->addWidget(_stack, 1);

  auto* bar = new QHBoxLayout();
  bar->setSpacing(10);
  struct Action {
    QString text;
    const char* name;
    CatalogueIcon icon;
    std::function<void()> run;
    bool primary;
  };
  const std::vector<Action> actions{
      {QStringLiteral("افزودن محصول"), "addProductButton", CatalogueIcon::Add, [this] { emit openEditor(std::nullopt); },
       true},
      {QStringLiteral("چاپ و ذخیره PDF"), "printButton", CatalogueIcon::Print, [this] { _printAndSave(); }, false},
      {QStringLiteral("ورود از CSV/اکسل"), "importCsvButton", CatalogueIcon::Import, [this] { _importProductsFromCsv(); },
       false},
      {QStringLiteral("خروجی CSV/اکسل"), "exportCsvButton", CatalogueIcon::Export, [this] { _exportProductsToCsv(); },
       false},
  };
  for (const Action& a : actions) {
    auto* b = new QPushButton(catalogueIcon(a.icon, a.primary ? Qt::white : QColor(0x19, 0x76, 0xD2)), a.text, this);
    b->setObjectName(QLatin1String(a.name));
    if (!a.primary) b->setProperty("variant", "outlined");
    connect(b, &QPushButton::clicked, this, a.run);
    bar->addWidget(b);
  }
  bar->addStretch(1);
  body->addLayout(bar);

  connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    _model->setSearchText(text);
    _updateState();
  });
  connect(_view, &QTableView::clicked, this, &ProductListScreen::_onCellClicked);
  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, [this] { _search->setFocus(Qt::ShortcutFocusReason); });
  auto* add = new QShortcut(QKeySequence::New, this);
  connect(add, &QShortcut::activated, this, [this] { emit openEditor(std::nullopt); });
  setFocusProxy(_search);

  // The list is read after the screen has been shown once, so the busy circle paints first.
  QTimer::singleShot(0, this, &ProductListScreen::_startWatching);
}

ProductListScreen::~ProductListScreen() = default;

void ProductListScreen::_startWatching() {
  try {
    _products.watchAllProducts(this, [this](std::vector<Product> rows) { _onRows(std::move(rows)); });
  } catch (const data::DataError& e) {
    qCWarning(lcProductList) << "Product list read error:" << e.what();
    Toast::show(this, QStringLiteral("خطا در خواندن کالاها: ") + e.text());
  }
}

void ProductListScreen::_onRows(std::vector<Product> rows) {
  const int scroll = _view->verticalScrollBar()->value();
  _model->setProducts(std::move(rows));
  _view->verticalScrollBar()->setValue(scroll);
  _updateState();
}

void ProductListScreen::_updateState() {
  if (!_model->loaded()) _stack->setCurrentIndex(0);
  else _stack->setCurrentWidget(_model->rowCount() == 0 ? static_cast<QWidget*>(_empty) : _view);
}

bool ProductListScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _view && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex current = _view->currentIndex();
    if (current.isValid() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      emit openEditor(_model->productAt(current.row()));
      return true;
    }
    if (current.isValid() && key->key() == Qt::Key_Delete) {
      _deleteProduct(_model->productAt(current.row()));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ProductListScreen::_onCellClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  const Product product = _model->productAt(index.row());
  if (index.column() == Col::Picture) _showImageDialog(product);
  else if (index.column() == Col::Delete) _deleteProduct(product);
  else emit openEditor(product);
}

void ProductListScreen::_showImageDialog(const Product& product) {
  ProductImageDialog dialog(product, this);
  dialog.exec();
}

void ProductListScreen::_deleteProduct(const Product& product) {
  const bool yes = askYesNo(this, {QStringLiteral("حذف کالا"),
                                   QStringLiteral("کالای \"") + product.name + QStringLiteral("\" حذف شود؟"),
                                   QStringLiteral("بله"), QStringLiteral("خیر"), true});
  if (!yes) return;
  try {
    _products.deleteProduct(product.id);
  } catch (const data::DataError& e) {
    qCWarning(lcProductList) << "Product delete error:" << e.what();
    Toast::show(this, QStringLiteral("خطا در حذف کالا: ") + e.text());
  }
}

void ProductListScreen::_printAndSave() {
  std::vector<Product> matching;
  try {
    const QString search = _search->text();
    for (Product& p : _products.allProducts()) {
      if (state::ProductProvider::matchesSearch(p, search)) matching.push_back(std::move(p));
    }
  } catch (const data::DataError& e) {
    Toast::show(this, QStringLiteral("خطا در ذخیره PDF: ") + e.text());
    return;
  }
  if (matching.empty()) {
    Toast::show(this, QStringLiteral("کالایی برای چاپ/ذخیره یافت نشد."));
    return;
  }
  _showProductsPreviewDialog(matching);
}

void ProductListScreen::_showProductsPreviewDialog(const std::vector<Product>& products) {
  using documents::ProductListDocument;
  ListPreviewDialog::Content content;
  content.title = QStringLiteral("پیش\u200cنمایش لیست کالاها");
  content.headers = ProductListDocument::headers();
  content.fixedWidths = {50, 100, -20, 80, -15, -15, -15, -15};
  content.rows.reserve(products.size());
  for (std::size_t i = 0; i < products.size(); ++i) content.rows.push_back(ProductListDocument::rowCells(products[i], int(i) + 1));
  content.totals = ProductListDocument::totalsCells(products, QStringLiteral("جمع کل:"));
  content.alignedRightColumn = 2;
  content.boldColumn = 7;
  ListPreviewDialog dialog(content, this);
  const ListPreviewDialog::Action action = dialog.choose();
  if (action == ListPreviewDialog::Close) return;
  const bool a5 = action == ListPreviewDialog::SaveA5 || action == ListPreviewDialog::PrintA5;
  const auto build = [this, &products, a5] { return _buildProductsPdfBytes(products, a5); };
  if (action == ListPreviewDialog::PrintA4 || action == ListPreviewDialog::PrintA5) {
    listfiles::printPdf(this, _printer, build);
  } else {
    listfiles::savePdf(this, _printer, build, QStringLiteral("products_list.pdf"), QStringLiteral("products_list_"),
                       a5 ? QStringLiteral("A5") : QStringLiteral("A4"), _reportsFolder);
  }
}

QByteArray ProductListScreen::_buildProductsPdfBytes(const std::vector<Product>& products, bool a5) {
  if (!_fonts) _fonts = print::PdfFonts::load();  // once per opening of the screen
  return print::PdfRenderer(_fonts).render(
      documents::ProductListDocument::build(products, a5 ? print::PageFormat::a5() : print::PageFormat::a4()));
}

void ProductListScreen::_exportProductsToCsv() {
  std::vector<Product> all;
  try {
    all = _products.database().select<Product>();  // table order
  } catch (const data::DataError& e) {
    Toast::show(this, QStringLiteral("خطا در خروجی CSV: ") + e.text());
    return;
  }
  if (all.empty()) {
    Toast::show(this, QStringLiteral("کالایی برای خروجی گرفتن وجود ندارد."));
    return;
  }
  listfiles::exportCsv(
      this, [&] { return core::writeCsv(state::ProductCsv::exportRows(all)); }, QStringLiteral("products_"),
      _reportsFolder);
}

void ProductListScreen::_importProductsFromCsv() {
  const QString path = _pickImportFile(this);
  if (path.isEmpty()) return;
  listfiles::importCsv(
      this, path,
      [this](QIODevice& file, const state::CsvProgress& progress) {
        return state::ProductCsv::importFile(_products.database(), file, progress);
      },
      &state::ProductCsv::summary);
}

}  // namespace kalvora::ui
