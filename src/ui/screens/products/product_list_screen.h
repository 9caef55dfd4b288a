// ProductListScreen: the live catalogue with search, picture, delete, printed list and CSV exchange.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "data/records.h"

class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace kalvora::print {
class PdfFonts;
}
namespace kalvora::state {
class ProductProvider;
}

namespace kalvora::ui {

class PrintService;
class ProductTableModel;

class ProductListScreen : public QWidget {
  Q_OBJECT
 public:
  ProductListScreen(state::ProductProvider& products, PrintService& printer, QWidget* parent = nullptr);
  ~ProductListScreen() override;

  // Where the CSV exports and the PDF copies go; "Reports" under the documents folder by default.
  void setReportsFolder(const QString& folder) { _reportsFolder = folder; }
  // Replaces the file picker of the import (tests); it returns the chosen path or empty.
  void setImportFilePicker(std::function<QString(QWidget*)> picker) { _pickImportFile = std::move(picker); }

  ProductTableModel* model() const { return _model; }
  QTableView* view() const { return _view; }

 signals:
  void backRequested();
  // The editor for `product`, or for a new product when there is none.
  void openEditor(std::optional<kalvora::data::Product> product);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _startWatching();
  void _onRows(std::vector<data::Product> rows);
  void _updateState();
  void _onCellClicked(const QModelIndex& index);
  void _showImageDialog(const data::Product& product);
  void _deleteProduct(const data::Product& product);
  void _printAndSave();
  void _showProductsPreviewDialog(const std::vector<data::Product>& products);
  QByteArray _buildProductsPdfBytes(const std::vector<data::Product>& products, bool a5);
  void _exportProductsToCsv();
  void _importProductsFromCsv();

  state::ProductProvider& _products;
  PrintService& _printer;
  std::shared_ptr<const print::PdfFonts> _fonts;
  QString _reportsFolder;
  std::function<QString(QWidget*)> _pickImportFile;
  ProductTableModel* _model;
  QLineEdit* _search;
  QStackedWidget* _stack;
  QTableView* _view;
  QLabel* _empty;
};

}  // namespace kalvora::ui
