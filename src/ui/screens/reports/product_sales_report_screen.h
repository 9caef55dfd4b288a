// ProductSalesReportScreen: every sale of one product, with totals, printed or saved as A4 PDF.
#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "data/records.h"
#include "reports/product_sales_report.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace kalvora::data {
class AppDatabase;
}
namespace kalvora::state {
class ProductProvider;
}

namespace kalvora::ui {

class PrintService;
class TypeAheadField;

class ProductSalesReportScreen : public QWidget {
  Q_OBJECT
 public:
  ProductSalesReportScreen(state::ProductProvider& products, PrintService& printer, QWidget* parent = nullptr);

  bool isBusy() const { return _busy; }
  // Holds no value before the first run and after a failed one; an empty vector means the product
  // has no sales.
  const std::optional<std::vector<reports::ProductSaleRow>>& result() const { return _rows; }

  // "product_sales_" + code with Latin digits (or "no_code") + "_" + id + ".pdf".
  static QString fileName(const data::Product& product);

 signals:
  void backRequested();

 private:
  void _pickProduct(qint64 id);
  void _run();
  void _printOrSave();
  void _setBusy(bool busy);
  // Must be called after a change to _product, _busy or _rows, or the page and buttons go stale.
  void _showBody();

  data::AppDatabase& _db;
  state::ProductProvider& _products;
  PrintService& _printer;
  // The latest product list, searched by _pickProduct for the picked id.
  std::vector<data::Product> _candidates;
  // A copy, not a pointer into _candidates, which is replaced on each update.
  std::optional<data::Product> _product;
  // Set while _run works; it blocks a second run and disables both buttons.
  bool _busy = false;
  std::optional<std::vector<reports::ProductSaleRow>> _rows;

  TypeAheadField* _productField;
  QPushButton* _runButton;
  QPushButton* _printButton;
  QStackedWidget* _body;
  QLabel* _message;
  QTableWidget* _table;
};

}  // namespace kalvora::ui
