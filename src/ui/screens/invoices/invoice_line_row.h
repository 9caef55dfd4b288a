// InvoiceLineRow: one line of the invoice form — product type-ahead, unit, stock, quantity, price, line total, delete.
#pragma once

#include <QWidget>

#include <optional>

#include "data/records.h"
#include "ledger/drafts.h"
#include "ui/screens/invoices/type_ahead_field.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kalvora::ui {

class InvoiceLineRow : public QWidget {
  Q_OBJECT
 public:
  InvoiceLineRow(bool stockColumns, QWidget* parent = nullptr);

  void setPosition(int position);
  // The stock at or under which the stock cell turns amber; none: never.
  void setLowStockThreshold(std::optional<double> threshold);
  void setOffers(OfferList offers) { _productField->setOffers(std::move(offers)); }

  // The product as it was when chosen; the price is filled in only with `price`.
  void setProduct(const data::Product& product, std::optional<double> price);
  const std::optional<data::Product>& product() const { return _product; }
  // Loads a stored line: product, quantity and price, completed.
  void load(const data::Product& product, double qty, double unitPrice);
  // Product, quantity and price cleared, no longer completed.
  void clear();

  bool completed() const { return _completed; }
  void setCompleted(bool completed) { _completed = completed; }

  // The line as the ledger reads it (amount parsing of the two fields).
  ledger::InvoiceLine line() const;
  // Redraws the line total.
  void refreshTotal();

  TypeAheadField* productField() const { return _productField; }
  QLineEdit* qtyField() const { return _qty; }
  QLineEdit* priceField() const { return _price; }

 signals:
  void productPicked(qint64 productId);
  void amountsChanged();
  void priceEntered();  // Enter in the price field, after it was reformatted
  void deleteRequested();
  void pictureRequested();

 private:
  void _showStock();

  std::optional<data::Product> _product;
  bool _completed = false;
  QLabel* _position;
  TypeAheadField* _productField;
  QLabel* _unit;
  QLabel* _stock = nullptr;
  std::optional<double> _lowStockThreshold;
  QLineEdit* _qty;
  QLineEdit* _price;
  QLabel* _total;
};

// Column widths shared by the header and the lines.
namespace line_columns {
inline constexpr int kPosition = 50, kPicture = 40, kUnit = 100, kStock = 80, kQty = 100, kPrice = 200, kTotal = 300,
                     kDelete = 40;
}

// The header row of the line table.
QWidget* makeLineHeader(bool stockColumns, QWidget* parent);

// Digits only, in Persian digits, without grouping (quantities and the tax percent), at most
// 15 digits with the amount fields' message.
void makeDigitsField(QLineEdit* edit);

}  // namespace kalvora::ui
