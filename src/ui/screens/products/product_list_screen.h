// ProductListScreen: the catalogue as a list screen — search, picture, delete, printed list and CSV exchange.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/records.h"
#include "ui/lists/list_screen.h"

namespace kalvora::state {
class ProductProvider;
}

namespace kalvora::ui {

class PrintService;

class ProductListScreen : public ListScreen {
  Q_OBJECT
 public:
  // In reading order: the first is the rightmost column of a right-to-left view.
  enum Column { Position, Code, Name, Unit, BuyPrice, SellPrice, Stock, Picture, Delete, ColumnCount };

  ProductListScreen(state::ProductProvider& products, PrintService& printer, QWidget* parent = nullptr);
  // The same screen on the products running out: stock at or under `threshold`, lowest first.
  struct LowStock {
    int threshold = 0;
  };
  ProductListScreen(state::ProductProvider& products, PrintService& printer, LowStock lowStock,
                    QWidget* parent = nullptr);
  ~ProductListScreen() override;

  // Replaces the file picker of the import (tests); it returns the chosen path or empty.
  void setImportFilePicker(std::function<QString(QWidget*)> picker) { _pickImportFile = std::move(picker); }
  // The product shown at `row` of the table.
  std::optional<data::Product> productAt(int row) const;
  // The selected products, in the list's order.
  std::vector<data::Product> selectedProducts() const;
  // The label dialog for the selected products (a toast when none is selected); it opens
  // window-modal and deletes itself when closed.
  void openLabels();

 signals:
  // The editor for `product`, or for a new product when there is none.
  void openEditor(std::optional<kalvora::data::Product> product);

 private:
  static ListScreenConfig _config(ProductListScreen* self, PrintService& printer, bool lowStock);
  void _exportProductsToCsv();
  void _importProductsFromCsv();
  void _allowLabels();

  state::ProductProvider& _products;
  PrintService* _printer;
  std::function<QString(QWidget*)> _pickImportFile;
};

}  // namespace kalvora::ui
