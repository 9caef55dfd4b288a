/*
 * Builds one editable invoice row and the column header above it, both from the same width
 * constants so that their cells line up. Quantity and price live only as text in the two fields;
 * line() parses them on demand, so no numeric copy can go stale. A text change in either field
 * redraws the row total and then emits amountsChanged. Product picks, Enter in the price, arrow
 * keys and the picture and delete clicks leave as signals, and the owner answers through setters
 * such as setProduct and setQty. The constructor ends with clear(), which touches nearly every
 * widget, so they must exist by then.
 */
#include "ui/screens/invoices/invoice_line_row.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "core/number_utils.h"
#include "core/typed_number.h"
#include "ledger/invoice_math.h"
#include "ui/forms/amount_field.h"
#include "ui/forms/number_field.h"
#include "ui/icons.h"
#include "ui/theme.h"

namespace kalvora::ui {

namespace {

QLabel* fixedLabel(const QString& text, int width, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setFixedWidth(width);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

}  // namespace

// Cells must be added in the same order as in the InvoiceLineRow constructor. The name cell has no
// fixed width and takes the remaining room through its stretch of 3, as the product field does.
// Pass the same stockColumns here as to the rows, or the columns after the name and picture stop
// matching.
QWidget* makeLineHeader(bool stockColumns, QWidget* parent) {
  using namespace line_columns;
  auto* header = new QWidget(parent);
  header->setObjectName(QStringLiteral("lineHeader"));
  header->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the grey background on the header itself, while the QLabel rule reaches
  // all labels inside it.
  header->setStyleSheet(QStringLiteral("QWidget#lineHeader { background: #ECEFF1; } QLabel { font-weight: bold; }"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(4, 6, 4, 6);
  row->addWidget(fixedLabel(QStringLiteral("ردیف"), kPosition, header));
  if (stockColumns) row->addWidget(fixedLabel(QStringLiteral("تصویر"), kPicture, header));
  auto* name = new QLabel(QStringLiteral("نام کالا"), header);
  name->setAlignment(Qt::AlignCenter);
  row->addWidget(name, 3);
  row->addWidget(fixedLabel(QStringLiteral("واحد"), kUnit, header));
  if (stockColumns) row->addWidget(fixedLabel(QStringLiteral("موجودی"), kStock, header));
  row->addWidget(fixedLabel(QStringLiteral("تعداد"), kQty, header));
  row->addWidget(fixedLabel(QStringLiteral("فی (ریال)"), kPrice, header));
  row->addWidget(fixedLabel(QStringLiteral("جمع سطر"), kTotal, header));
  row->addWidget(fixedLabel(QString(), kDelete, header));
  row->addSpacing(20);  // over the lines' scroll bar
  return header;
}

InvoiceLineRow::InvoiceLineRow(bool stockColumns, QWidget* parent) : QWidget(parent) {
  using namespace line_columns;
  setObjectName(QStringLiteral("invoiceLine"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  _position = fixedLabel(QString(), kPosition, this);
  row->addWidget(_position);
  if (stockColumns) {
    auto* picture = new QPushButton(makeIcon(IconKind::Image), QString(), this);
    picture->setObjectName(QStringLiteral("pictureButton"));
    picture->setToolTip(QStringLiteral("تصویر کالا"));
    picture->setFixedWidth(kPicture);
    picture->setProperty("variant", "text");
    // Without focus on the picture and delete buttons, Tab goes from product to quantity to price.
    picture->setFocusPolicy(Qt::NoFocus);
    row->addWidget(picture);
    connect(picture, &QPushButton::clicked, this, &InvoiceLineRow::pictureRequested);
  }
  _productField = new TypeAheadField(this);
  _productField->setObjectName(QStringLiteral("productField"));
  _productField->setPlaceholderText(QStringLiteral("نام یا کد کالا"));
  row->addWidget(_productField, 3);
  _unit = fixedLabel(QString(), kUnit, this);
  _unit->setObjectName(QStringLiteral("unitLabel"));
  row->addWidget(_unit);
  // Without stock columns _stock stays null, which _showStock checks before it draws.
  if (stockColumns) {
    _stock = fixedLabel(QString(), kStock, this);
    _stock->setObjectName(QStringLiteral("stockLabel"));
    row->addWidget(_stock);
  }
  _qty = new QLineEdit(this);
  _qty->setObjectName(QStringLiteral("qtyField"));
  _qty->setFixedWidth(kQty);
  _qty->setAlignment(Qt::AlignCenter);
  makeNumberField(_qty, NumberKind::Quantity);
  // eventFilter handles Up and Down for the two number fields only, so each of them needs the
  // filter installed.
  _qty->installEventFilter(this);
  row->addWidget(_qty);
  _price = new QLineEdit(this);
  _price->setObjectName(QStringLiteral("priceField"));
  _price->setFixedWidth(kPrice);
  makeAmountField(_price);
  _price->installEventFilter(this);
  row->addWidget(_price);
  _total = fixedLabel(QStringLiteral("-"), kTotal, this);
  _total->setObjectName(QStringLiteral("lineTotal"));
  row->addWidget(_total);
  auto* remove = new QPushButton(makeIcon(IconKind::Delete, QColor(0xD3, 0x2F, 0x2F)), QString(), this);
  remove->setObjectName(QStringLiteral("deleteLineButton"));
  remove->setToolTip(QStringLiteral("حذف سطر (Ctrl+Delete)"));
  remove->setFixedWidth(kDelete);
  remove->setProperty("variant", "text");
  remove->setFocusPolicy(Qt::NoFocus);
  row->addWidget(remove);

  connect(_productField, &TypeAheadField::picked, this, &InvoiceLineRow::productPicked);
  // Enter in a field whose product is already chosen moves on, as a pick does.
  connect(_productField, &QLineEdit::returnPressed, this, [this] {
    if (_product) _qty->setFocus(Qt::TabFocusReason);
  });
  for (QLineEdit* e : {_qty, _price})
    connect(e, &QLineEdit::textChanged, this, [this] {
      // The total is redrawn before the signal, so a listener finds the label already current.
      refreshTotal();
      emit amountsChanged();
    });
  connect(_qty, &QLineEdit::returnPressed, this, [this] {
    _price->setFocus(Qt::TabFocusReason);
    // Selecting the text lets the next key typed replace a price that was filled in with the
    // product.
    _price->selectAll();
  });
  connect(_price, &QLineEdit::returnPressed, this, &InvoiceLineRow::priceEntered);
  connect(remove, &QPushButton::clicked, this, &InvoiceLineRow::deleteRequested);
  clear();
}

void InvoiceLineRow::setPosition(int position) {
  _position->setText(core::toPersianDigits(QString::number(position)));
}

void InvoiceLineRow::setLowStockThreshold(std::optional<double> threshold) {
  // The stock cell is redrawn at once, so a row that already holds a product changes colour
  // without being chosen again.
  _lowStockThreshold = threshold;
  _showStock();
}

void InvoiceLineRow::_showStock() {
  if (!_stock) return;
  // A row without a product shows zero stock, but the check below does not mark it low.
  const double stock = _product ? _product->stockQty : 0.0;
  // A stock kept in fractions (kilograms, metres) is shown with them.
  const QString shown = core::numberForField(stock, core::kStockRules);
  _stock->setText(shown.isEmpty() ? core::toPersianDigits(QStringLiteral("0")) : shown);
  // The limit itself counts as low: with a threshold of 5, a stock of 5 is marked and 5.5 is not.
  // Without a threshold nothing is marked.
  const bool low = _product && _lowStockThreshold && stock <= *_lowStockThreshold;
  _stock->setProperty("lowStock", low);
  _stock->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg((low ? theme::warning() : theme::success()).name()));
}

// The quantity is left alone, so choosing another product keeps what was typed. Both flags are
// reset, so a caller that wants the row completed or weighed must set that afterwards.
void InvoiceLineRow::setProduct(const data::Product& product, std::optional<double> price) {
  _product = product;
  _productField->setText(product.name);
  _unit->setText(product.unit);
  _showStock();
  // The fraction is dropped, not rounded: 1250.75 becomes 1250. Without a price the old text stays
  // in the field.
  if (price) setNumberField(_price, std::trunc(*price));
  _completed = false;
  _weighed = false;
  refreshTotal();
}

void InvoiceLineRow::load(const data::Product& product, double qty, double unitPrice) {
  setProduct(product, unitPrice);
  setNumberField(_qty, qty);
  // Must follow setProduct, which resets the flag.
  _completed = true;
}

void InvoiceLineRow::setQty(double qty) { setNumberField(_qty, qty); }

bool InvoiceLineRow::isBlank() const {
  // Spaces alone in the product field count as blank. Quantity and price are tested as text, so a
  // typed 0 makes the row not blank.
  return !_product && _productField->text().trimmed().isEmpty() && _qty->text().isEmpty() && _price->text().isEmpty();
}

bool InvoiceLineRow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == _qty || watched == _price)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrows held with Shift, Ctrl or another modifier pass through to the field.
    if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && key->modifiers() == Qt::NoModifier) {
      emit stepRequested(key->key() == Qt::Key_Up ? -1 : 1, static_cast<QLineEdit*>(watched));
      // Returning true keeps the key from the line edit, so the row step is its only effect.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void InvoiceLineRow::clear() {
  // The product goes first because _showStock reads it; the other way round the old stock would
  // stay on screen.
  _product.reset();
  _productField->clear();
  _unit->clear();
  _showStock();
  _qty->clear();
  _price->clear();
  _completed = false;
  _weighed = false;
  refreshTotal();
}

ledger::InvoiceLine InvoiceLineRow::line() const {
  ledger::InvoiceLine l;
  // Without a product the id keeps the default of InvoiceLine, while quantity and price are still
  // read.
  if (_product) l.productId = _product->id;
  l.qty = numberFieldValue(_qty);
  l.unitPrice = numberFieldValue(_price);
  return l;
}

void InvoiceLineRow::refreshTotal() {
  const ledger::InvoiceLine l = line();
  // Uses line() and the ledger's own lineTotal, so the row has no second formula to keep in step.
  const double total = ledger::lineTotal(l.qty, l.unitPrice);
  _total->setText(total == 0 ? QStringLiteral("-") : core::formatRial(total));
}

}  // namespace kalvora::ui
