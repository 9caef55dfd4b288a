// InvoiceLineRow: one line of the invoice form — product type-ahead, unit, stock, quantity, price, line total, delete.
#pragma once

#include <QWidget>

#include <optional>

#include "data/records.h"
#include "ledger/drafts.h"
#include "ui/widgets/type_ahead_field.h"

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
  // Nothing typed or chosen on the line.
  bool isBlank() const;
  void setQty(double qty);

  bool completed() const { return _completed; }
  void setCompleted(bool completed) { _completed = completed; }
  // A weighed package from a scale code: its quantity is the package's, never one more of it.
  // Choosing a product or clearing the line ends it.
  bool weighed() const { return _weighed; }
  void setWeighed(bool weighed) { _weighed = weighed; }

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
  // Up or Down in the quantity or price field: the same field of the line above or below.
  void stepRequested(int delta, QLineEdit* from);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _showStock();

  std::optional<data::Product> _product;
  bool _completed = false;
  bool _weighed = false;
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
// Narrow enough that the name keeps room on a 1280-pixel screen beside the totals.
inline constexpr int kPosition = 36, kPicture = 36, kUnit = 70, kStock = 70, kQty = 80, kPrice = 130, kTotal = 160,
                     kDelete = 36;
}

// The header row of the line table.
QWidget* makeLineHeader(bool stockColumns, QWidget* parent);

}  // namespace kalvora::ui
