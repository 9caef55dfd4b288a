/*
 * Runs one invoice form from opening to saving, with _config deciding direction, prices, stock
 * refusal and what follows a save. A product reaches a row in _lines either through the row's
 * picker or as a scanned or typed code; both routes end in _triggerRecalc. Totals, printout and
 * saving read the fields through draft(), so they work from the same figures. The widgets must be
 * built and the catalogue's offers taken before a row is added, because _addLine uses both. _clean
 * holds the signature of the form as last opened, cleared or saved, and leaving compares against
 * it.
 */
#include "ui/screens/invoices/invoice_form_screen.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <map>

#include "core/clock.h"
#include "core/date_utils.h"
#include "core/number_utils.h"
#include "data/database_error.h"
#include "ledger/balance_rule.h"
#include "ledger/invoice_math.h"
#include "ledger/invoice_posting.h"
#include "state/counter_code.h"
#include "state/invoice_catalogue.h"
#include "state/low_stock_threshold.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "state/scale_code_setting.h"
#include "ui/forms/amount_field.h"
#include "ui/forms/number_field.h"
#include "ui/widgets/scan_burst_filter.h"
#include "ui/icons.h"
#include "ui/screens/invoices/invoice_line_row.h"
#include "ui/screens/products/product_image_dialog.h"
#include "ui/widgets/jalali_date_picker.h"
#include "ui/widgets/screen_frame.h"

Q_LOGGING_CATEGORY(lcInvoiceForm, "kalvora.invoices")

namespace kalvora::ui {

namespace {

// A burst shorter than this is a code only when a product has it; a longer one is always a
// scan (EAN-8 is the shortest printed barcode), found or not.
constexpr int kShortestBarcode = 8;

}  // namespace

// A new invoice has neither a stored record nor an id, and the missing id is what later makes
// saveAnswered post it instead of editing.
InvoiceFormScreen::InvoiceFormScreen(Services services, InvoiceKind kind, QWidget* parent)
    : InvoiceFormScreen(services, Opening{invoiceFormConfig(kind, InvoiceFormMode::New), std::nullopt, {}},
                        std::nullopt, parent) {}

// The stored invoice is read while the arguments are still being evaluated, before any member
// exists. That is why _openStored is static and takes the database as a parameter.
InvoiceFormScreen::InvoiceFormScreen(Services services, qint64 invoiceId, QWidget* parent)
    : InvoiceFormScreen(services, _openStored(services.db, invoiceId), invoiceId, parent) {}

// Failures come back in `error` instead of being thrown, so the screen can still be constructed
// and show them. The Sale config set first only supplies the title and failure prefix when the
// real type never becomes known.
InvoiceFormScreen::Opening InvoiceFormScreen::_openStored(data::AppDatabase& db, qint64 invoiceId) {
  Opening o{invoiceFormConfig(InvoiceKind::Sale, InvoiceFormMode::Edit), std::nullopt, {}};
  try {
    ledger::StoredInvoice stored = ledger::loadInvoice(db, invoiceId);
    // The direction comes from the type in the stored record, not from the caller, so an id alone
    // is enough to open the right editor. A type that maps to no kind is reported as not found.
    const std::optional<InvoiceKind> kind = ledger::invoiceKindOf(stored.invoice.type);
    // A purchase return has no editor: it is taken back by deleting it from its list.
    if (!kind || *kind == InvoiceKind::PurchaseReturn) {
      o.error = QStringLiteral("فاکتور یافت نشد.");
      return o;
    }
    o.config = invoiceFormConfig(*kind, InvoiceFormMode::Edit);
    o.stored = std::move(stored);
  } catch (const ledger::PostingError& e) {
    o.error = e.text();
  } catch (const data::DataError& e) {
    o.error = e.text();
  }
  return o;
}

// Both public constructors end here. The base class is initialised first, so it reads screenTitle
// before the config is moved into _config; `stored` and `error` are not moved and stay usable in
// the body.
InvoiceFormScreen::InvoiceFormScreen(Services services, Opening opening, std::optional<qint64> invoiceId,
                                     QWidget* parent)
    : FormScreen(QStringLiteral("invoiceFormScreen"), opening.config.screenTitle, parent),
      _s(services),
      _config(std::move(opening.config)),
      _invoiceId(invoiceId),
      _date(core::now()) {
  QSettings settings;
  _linePerScan = settings.value(QStringLiteral("counter/line_per_scan"), false).toBool();
  _scaleLayout = state::ScaleCodeSetting::read(settings);
  // The test runs at each burst and reads the members then, so a layout given later through
  // setScaleLayout takes effect without a new filter. _productOffers is dereferenced here, which
  // is why _watch has to fill it before any burst arrives.
  _scanFilter = new ScanBurstFilter(
      [this](const QString& text) {
        return text.size() >= kShortestBarcode || state::isCounterCode(*_productOffers, text, _scaleLayout);
      },
      this);
  _build();
  _watch();
  if (_config.isNew()) {
    _addLine();
    _loadNextInvoiceNumber();
    setFirstField(_partyField);
  } else if (opening.stored) {
    // Loading adds the rows itself, so the single empty row of a new invoice is not created on
    // this path.
    _loadInvoice(*opening.stored);
  } else {
    _loadedOk = false;
    _pages->setCurrentWidget(_notFound);
    const QString message = _config.loadFailurePrefix + opening.error;
    // Posted to the event loop, so the message is shown after the constructor has returned; with
    // `this` as context it is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this, message] { showMessage(message); });
  }
  _triggerRecalc();
  _showPrintable();
  // Taken after the fields are filled, otherwise a freshly loaded invoice would already count as
  // changed.
  _markClean();
  connect(_scanFilter, &ScanBurstFilter::scanned, this, [this](const QString& code, QLineEdit* field) {
    // Stays null when the burst landed in a quantity, price, discount, tax or paid field;
    // _addScanned then picks the row by itself.
    InvoiceLineRow* at = nullptr;
    for (InvoiceLineRow* line : _lines)
      if (line->productField() == field) at = line;
    _addScanned(code, at);
  });
  for (QLineEdit* e : {_discount, _tax, _paid}) _scanFilter->watch(e);
}

// The preview reads the form, so it is offered before saving too; only an editor whose
// invoice could not be loaded has nothing to print.
void InvoiceFormScreen::_showPrintable() {
  if (_printButton) _printButton->setEnabled(_loadedOk);
}

// The products and parties come from the books' one catalogue, read by the first form and
// kept current after every write; the form only takes its offer lists.
void InvoiceFormScreen::_watch() {
  state::InvoiceCatalogue& catalogue = _s.catalogue;
  _productOffers = catalogue.productOffers();
  connect(&catalogue, &state::InvoiceCatalogue::productsChanged, this, [this] {
    // Rows are given new offers only when the list differs, so a change signal that leaves it the
    // same does not touch a row being typed in.
    if (_productOffers == _s.catalogue.productOffers()) return;
    _productOffers = _s.catalogue.productOffers();
    for (InvoiceLineRow* line : _lines) line->setOffers(_productOffers);
  });
  if (_partyField) {
    _partyField->setOffers(catalogue.partyOffers(_config.customersOnly));
    connect(&catalogue, &state::InvoiceCatalogue::partiesChanged, this,
            [this] { _partyField->setOffers(_s.catalogue.partyOffers(_config.customersOnly)); });
  }
  if (_cashbox) {
    _s.db.watch({QStringLiteral("cashboxes")}, [this] {
      // The chosen id is remembered because clear() drops the selection, and the index may shift
      // when cashboxes are added or removed. If the chosen one is gone, findData gives -1 and
      // nothing is selected.
      const std::optional<qint64> chosen =
          _cashbox->currentIndex() >= 0 ? std::optional<qint64>(_cashbox->currentData().toLongLong()) : std::nullopt;
      _cashboxes = ledger::allCashboxes(_s.db);
      _cashbox->clear();
      for (const data::Cashbox& c : _cashboxes) _cashbox->addItem(c.name, c.id);
      _cashbox->setCurrentIndex(chosen ? _cashbox->findData(*chosen) : -1);
    }, this);
  }
}

// Fills the editor from the stored record. _stored is kept because draft() falls back on its party
// id and _balanceBefore() needs its total.
void InvoiceFormScreen::_loadInvoice(const ledger::StoredInvoice& stored) {
  _stored = stored.invoice;
  _party = stored.party;
  frame()->setTitle(_config.screenTitle + QLatin1Char(' ') + core::toPersianDigits(QString::number(stored.invoice.id)));
  _number->setText(core::toPersianDigits(QString::number(stored.invoice.id)));
  _partyName->setText(_config.partyLabel + (_party ? _party->name : QStringLiteral("-")));
  for (const ledger::StoredInvoiceLine& l : stored.lines) _addLine()->load(l.product, l.item.qty, l.item.unitPrice);
  // One empty row follows the stored ones, ready for another product; it also guarantees that
  // _lines.front() below exists for an invoice without lines.
  _addLine();
  _date = stored.invoice.date;
  _showDate();
  _note->setPlainText(stored.invoice.note.value_or(QString()));
  // Discount and paid amount are shown without a fraction, so 1500.75 appears as 1500, while the
  // tax percentage keeps its decimals.
  setNumberField(_discount, std::trunc(stored.invoice.discountAmount));
  setNumberField(_tax, stored.invoice.taxPercent);
  setNumberField(_paid, std::trunc(stored.invoice.paidAmount));
  setFirstField(_lines.front()->productField());
}

// The number is only a preview for display: draft() does not carry it, and the id comes from
// posting. A read failure therefore leaves the field empty and the form usable.
void InvoiceFormScreen::_loadNextInvoiceNumber() {
  try {
    _number->setText(core::toPersianDigits(QString::number(ledger::nextInvoiceNumber(_s.db))));
  } catch (const data::DataError& e) {
    qCWarning(lcInvoiceForm) << "Next invoice number error:" << e.text();
    _number->clear();
  }
}

// Returns the form to the state of a new invoice while keeping its first row, since the rest of
// the code relies on _lines.front() and _lines.back(). Extra rows go from the end, so no remaining
// row has to move up.
void InvoiceFormScreen::_clearForm() {
  _party.reset();
  if (_partyField) _partyField->clear();
  _showParty();
  if (_cashbox) _cashbox->setCurrentIndex(-1);
  while (_lines.size() > 1) _removeLine(_lines.back());
  _lines.front()->clear();
  _number->clear();
  _title->setText(_config.defaultTitle);
  for (QLineEdit* e : {_discount, _tax, _paid}) e->clear();
  _note->clear();
  _date = core::now();
  _showDate();
  // Going through _setMethod also enables the cashbox again if the last invoice was paid by
  // cheque.
  if (_methods) _setMethod(Method::Cash);
  _loadNextInvoiceNumber();
  _triggerRecalc();
  _markClean();
  if (_partyField) _partyField->setFocus(Qt::OtherFocusReason);
}

void InvoiceFormScreen::_pickInvoiceDate() {
  // A cancelled picker returns nothing and the date stays as it was.
  if (const std::optional<QDateTime> picked = JalaliDatePicker::pick(this, _date)) {
    _date = *picked;
    _showDate();
  }
}

void InvoiceFormScreen::_showDate() { _dateButton->setText(core::formatJalali(_date)); }

void InvoiceFormScreen::_choosePartyById(qint64 id) {
  std::optional<data::Party> party = _s.catalogue.party(id);
  // An id the catalogue does not know leaves the current party and balance in place.
  if (!party) return;
  _party = std::move(party);
  _showParty();
  _triggerRecalc();
}

// Refreshes the contact labels and the previous balance for the current party, or for none. A
// value that is missing or only spaces hides its label, so no bare prefix is left standing. Forms
// without a party field skip all of it.
void InvoiceFormScreen::_showParty() {
  if (!_partyField) return;
  const auto show = [](QLabel* label, const QString& prefix, const std::optional<QString>& value, bool digits) {
    const QString v = value.value_or(QString()).trimmed();
    label->setText(v.isEmpty() ? QString() : prefix + (digits ? core::toPersianDigits(v) : v));
    label->setVisible(!v.isEmpty());
  };
  const std::optional<QString> none;
  show(_mobile, QStringLiteral("موبایل: "), _party ? _party->mobile : none, true);
  show(_nationalCode, QStringLiteral("کد ملی: "), _party && _config.nationalCode ? _party->nationalCode : none, true);
  show(_address, QStringLiteral("آدرس: "), _party ? _party->address : none, false);
  if (_address->isVisible()) {
    // The tooltip must take the full address before the next line shortens the label to 420
    // pixels.
    _address->setToolTip(_address->text());
    _address->setText(_address->fontMetrics().elidedText(_address->text(), Qt::ElideRight, 420));
  }
  _previous->setText(QStringLiteral("مانده قبلی: ") + ledger::balanceText(_balanceBefore()));
}

// An edited invoice also hands over its total as stored, not the one now being typed, so the
// starting balance does not move while lines are changed. A new invoice passes no total.
double InvoiceFormScreen::_balanceBefore() const {
  const std::optional<double> storedTotal =
      !_config.isNew() && _stored ? std::optional<double>(_stored->totalAmount) : std::nullopt;
  return ledger::balanceBeforeInvoice(_config.kind, _party ? std::optional<double>(ledger::partyBalance(*_party)) : std::nullopt,
                                      storedTotal);
}

// Appends an empty row and connects it to the form. Callers may use the returned row at once; the
// layout parent owns it and _lines only points to it.
InvoiceLineRow* InvoiceFormScreen::_addLine() {
  auto* line = new InvoiceLineRow(_config.stockColumns, _lineScroll->widget());
  if (_config.stockColumns) line->setLowStockThreshold(_s.lowStock.value());
  line->setOffers(_productOffers);
  // The index is read before push_back, so with two rows the new one goes in at index 2, right
  // after them and ahead of whatever else the layout holds. Its displayed position is then 3,
  // counted from 1.
  _lineBox->insertWidget(static_cast<int>(_lines.size()), line);
  // Shown now, not at the layout's next turn: the focus moves into it at once.
  line->setVisible(true);
  _lines.push_back(line);
  line->setPosition(static_cast<int>(_lines.size()));
  // These lambdas capture the row itself; the connections end when the row, as sender, is deleted,
  // so the pointer does not outlive it.
  connect(line, &InvoiceLineRow::productPicked, this, [this, line](qint64 id) { _chooseProduct(line, id); });
  connect(line, &InvoiceLineRow::amountsChanged, this, &InvoiceFormScreen::_triggerRecalc);
  connect(line, &InvoiceLineRow::priceEntered, this, [this, line] { _completeLineAndMaybeAddRow(line); });
  connect(line, &InvoiceLineRow::deleteRequested, this, [this, line] { _removeLine(line); });
  connect(line, &InvoiceLineRow::pictureRequested, this, [this, line] { _showProductImage(line); });
  connect(line, &InvoiceLineRow::stepRequested, this,
          [this, line](int delta, QLineEdit* from) { _stepLine(line, delta, from); });
  line->productField()->setCodeTest(
      [this](const QString& text) { return state::isCounterCode(*_productOffers, text, _scaleLayout); });
  connect(line->productField(), &TypeAheadField::codeEntered, this,
          [this, line](const QString& code) { _addScanned(code, line); });
  for (QLineEdit* e : {static_cast<QLineEdit*>(line->productField()), line->qtyField(), line->priceField()})
    _scanFilter->watch(e);
  return line;
}

// Removes a row, or only empties it when it is the last one left, so _lines never becomes empty
// here. A row no longer in the list is ignored.
void InvoiceFormScreen::_removeLine(InvoiceLineRow* line) {
  const auto it = std::find(_lines.begin(), _lines.end(), line);
  if (it == _lines.end()) return;
  if (_lines.size() == 1) {
    line->clear();
  } else {
    _lines.erase(it);
    // The request can come from the row's own signal, so deleting it directly would destroy the
    // object still emitting. It is hidden at once because the deletion waits for the event loop.
    line->deleteLater();
    line->hide();
    // Positions close up: after removing row 2 of 3, the old row 3 becomes 2.
    for (std::size_t i = 0; i < _lines.size(); ++i) _lines[i]->setPosition(static_cast<int>(i + 1));
    }
  _triggerRecalc();
}

// Returns true when the product must not be added, having already told the user, so callers simply
// stop. Stock of zero or below is refused, and only where the config asks for it.
bool InvoiceFormScreen::_refusesEmptyStock(InvoiceLineRow* line, const data::Product& product) {
  if (!_config.refuseEmptyStock || product.stockQty > 0) return false;
  // The line stays as it was.
  line->productField()->setText(line->product() ? line->product()->name : QString());
  const QString text = QStringLiteral("موجودی کالای \"%1\" تمام شده است.").arg(product.name);
  if (_config.emptyStockDialog) _report(QStringLiteral("خطا"), text, QMessageBox::Critical);
  else showMessage(text);
  return true;
}

// No value means the form does not suggest a price; otherwise the config picks between the selling
// and the buying price.
std::optional<double> InvoiceFormScreen::_priceOf(const data::Product& product) const {
  if (!_config.fillPrice) return std::nullopt;
  return _config.priceFromSell ? product.sellPrice : product.buyPrice;
}

void InvoiceFormScreen::_chooseProduct(InvoiceLineRow* line, qint64 productId) {
  const std::optional<data::Product> product = _s.catalogue.product(productId);
  if (!product || _refusesEmptyStock(line, *product)) return;
  // Asked before the product is set, so the answer reflects what was typed: a 3 entered first
  // stays 3, while an empty field becomes 1.
  const bool hadQty = !line->qtyField()->text().isEmpty();
  line->setProduct(*product, _priceOf(*product));
  // One of it unless the cashier says otherwise: the quantity waits selected, so a digit replaces it.
  if (!hadQty) line->setQty(1);
  _triggerRecalc();
  line->qtyField()->setFocus(Qt::TabFocusReason);
  line->qtyField()->selectAll();
}

// A product code scanned or typed: the product goes on with one of it — one more on its own line
// when it is there already — and the focus waits in a fresh product field for the next code.
// A scale code puts its weighed good on a line of its own with the quantity it names.
// `at` is the line whose product field took the code, if the code was typed into one.
void InvoiceFormScreen::_addScanned(const QString& code, InvoiceLineRow* at) {
  // The result carries a product or a refusal text, and a quantity only when the code itself names
  // one.
  const state::CounterCode read = state::readCounterCode(_s.catalogue, code, _scaleLayout);
  // The field the code was typed into goes back to what it showed: empty, or its own product.
  if (at) at->productField()->setText(at->product() ? at->product()->name : QString());
  if (!read.product) {
    showMessage(read.refusal);
    return;
  }
  const data::Product& product = *read.product;
  // A code typed into no product field has no row of its own, so the last row stands in; its
  // product field is rewritten with what it already showed.
  if (_refusesEmptyStock(at ? at : _lines.back(), product)) return;
  // Looks for the first row that already holds the product. Weighed rows are passed over, and the
  // search is skipped for codes with a quantity or when each scan gets its own row. Scanning one
  // product twice thus gives a single row with quantity 2.
  InvoiceLineRow* target = nullptr;
  if (!_linePerScan && !read.qty)
    for (InvoiceLineRow* line : _lines)
      if (line->product() && line->product()->id == product.id && !line->weighed())
        target = target ? target : line;
  if (target) {
    target->setQty(target->line().qty + 1);
  } else {
    // An empty row is filled before a new one is made: first the one that took the code, then the
    // last.
    if (at && at->isBlank()) target = at;
    else if (_lines.back()->isBlank()) target = _lines.back();
    else target = _addLine();
    target->setProduct(product, _priceOf(product));
    target->setQty(read.qty.value_or(1));
    // A weighed package keeps its own line: the next scan of the same good is another package.
    target->setWeighed(read.qty.has_value());
  }
  // Marked complete so that entering a price on this row later does not add another row; the next
  // one is provided below.
  target->setCompleted(true);
  // Chosen after the target is filled, so a row just used is no longer blank. On a form with one
  // empty row, the first scan fills row 1 and adds row 2 for the next code.
  InvoiceLineRow* next = at && at->isBlank() ? at : (_lines.back()->isBlank() ? _lines.back() : _addLine());
  _triggerRecalc();
  next->productField()->setFocus(Qt::OtherFocusReason);
  // Scrolling waits one turn of the event loop so the layout can place a new row. Either row may
  // have been removed by then, hence the lookup before its pointer is used.
  QTimer::singleShot(0, this, [this, next, target] {
    for (InvoiceLineRow* l : {target, next})
      if (std::find(_lines.begin(), _lines.end(), l) != _lines.end()) _lineScroll->ensureWidgetVisible(l);
  });
}

// Moves the focus by `delta` rows within the same column and stops at both ends: from the first
// row, -1 does nothing.
void InvoiceFormScreen::_stepLine(InvoiceLineRow* line, int delta, QLineEdit* from) {
  const auto it = std::find(_lines.begin(), _lines.end(), line);
  if (it == _lines.end()) return;
  const std::ptrdiff_t to = (it - _lines.begin()) + delta;
  if (to < 0 || to >= static_cast<std::ptrdiff_t>(_lines.size())) return;
  InvoiceLineRow* other = _lines[static_cast<std::size_t>(to)];
  QLineEdit* field = from == line->qtyField() ? other->qtyField() : other->priceField();
  field->setFocus(Qt::TabFocusReason);
  field->selectAll();
  _lineScroll->ensureWidgetVisible(other);
}

// Adds the next row only when the price was entered on the last row, its line is valid and it was
// not completed before. Editing a price further up therefore never opens a new row.
void InvoiceFormScreen::_completeLineAndMaybeAddRow(InvoiceLineRow* line) {
  if (_lines.empty() || line != _lines.back() || line->completed() || !line->line().isValid()) return;
  line->setCompleted(true);
  InvoiceLineRow* next = _addLine();
  next->productField()->setFocus(Qt::TabFocusReason);
  QTimer::singleShot(0, this, [this, next] {
    if (std::find(_lines.begin(), _lines.end(), next) != _lines.end()) _lineScroll->ensureWidgetVisible(next);
  });
}

void InvoiceFormScreen::_showProductImage(InvoiceLineRow* line) {
  if (!line->product()) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("تصویر کالا"), QStringLiteral("ابتدا یک کالا را انتخاب کنید."),
                    QMessageBox::NoButton, this);
    box.setLayoutDirection(Qt::RightToLeft);
    box.addButton(QStringLiteral("بستن"), QMessageBox::AcceptRole)->setObjectName(QStringLiteral("closeButton"));
    box.exec();
    return;
  }
  ProductImageDialog dialog(*line->product(), this);
  dialog.exec();
}

// Keeps the chosen method, the checked button and the cashbox in step. The button ids are the
// Method values, so the enum's numbers must match the group.
void InvoiceFormScreen::_setMethod(Method method) {
  _method = method;
  if (QAbstractButton* b = _methods->button(static_cast<int>(method))) b->setChecked(true);
  // A cheque goes through the cheque books, never straight into a cashbox.
  const bool cheque = method == Method::Cheque;
  if (cheque) _cashbox->setCurrentIndex(-1);
  _cashbox->setEnabled(!cheque);
}

// Rebuilt on each call from the rows as they are now, and fields this kind of form lacks are left
// out.
std::vector<QWidget*> InvoiceFormScreen::_tabChain() const {
  std::vector<QWidget*> chain;
  if (_partyField) chain.push_back(_partyField);
  for (InvoiceLineRow* line : _lines)
    for (QWidget* w : std::initializer_list<QWidget*>{line->productField(), line->qtyField(), line->priceField()})
      chain.push_back(w);
  for (QWidget* w : std::initializer_list<QWidget*>{_discount, _tax, _paid}) chain.push_back(w);
  if (_cashbox) chain.push_back(_cashbox);
  if (_methods)
    for (QAbstractButton* chip : _methods->buttons()) chain.push_back(chip);
  chain.push_back(_note);
  return chain;
}

// Tab walks the form in reading order, lines added later included, rather than in the order
// the widgets were made.
bool InvoiceFormScreen::focusNextPrevChild(bool next) {
  const std::vector<QWidget*> chain = _tabChain();
  const auto it = std::find(chain.begin(), chain.end(), focusWidget());
  // Widgets outside the chain, such as the buttons, keep Qt's own order.
  if (it == chain.end()) return FormScreen::focusNextPrevChild(next);
  const std::ptrdiff_t at = it - chain.begin();
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(chain.size());
  // Tries each other widget once, passing over disabled or hidden ones, such as the cashbox while
  // a cheque is chosen.
  for (std::ptrdiff_t step = 1; step < n; ++step) {
    // Adding n before the second modulo handles stepping back past the start, where % gives a
    // negative: with n = 10, at = 0 and step = 1, -1 becomes 9, the last widget.
    QWidget* w = chain[static_cast<std::size_t>(((at + (next ? step : -step)) % n + n) % n)];
    if (w->isEnabled() && w->isVisible()) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      if (_lineScroll->isAncestorOf(w)) _lineScroll->ensureWidgetVisible(w);
      return true;
    }
  }
  return false;
}

ledger::InvoiceDraft InvoiceFormScreen::draft() const {
  ledger::InvoiceDraft d;
  // If the stored invoice's party record was not loaded, its id is still carried over, so saving
  // an edit does not drop the party.
  if (_party) d.partyId = _party->id;
  else if (_stored) d.partyId = _stored->partyId;
  d.date = _date;
  // Rows go in unfiltered, the empty one at the end included, so whoever reads the draft must
  // expect lines that are not valid.
  for (const InvoiceLineRow* line : _lines) d.lines.push_back(line->line());
  d.discount = numberFieldValue(_discount);
  d.taxPercent = numberFieldValue(_tax);
  d.paid = numberFieldValue(_paid);
  d.note = _note->toPlainText().trimmed();
  // No cashbox id is set for a cheque or when none is chosen.
  if (_cashbox && _method != Method::Cheque && _cashbox->currentIndex() >= 0)
    d.cashboxId = _cashbox->currentData().toLongLong();
  return d;
}

documents::InvoicePrintout InvoiceFormScreen::printout() const {
  // Each line's product as it was when chosen, as the form shows it.
  std::map<qint64, data::Product> products;
  // emplace keeps the first entry, so when a product stands on two rows the copy from the upper
  // one is printed.
  for (const InvoiceLineRow* line : _lines)
    if (line->product()) products.emplace(line->product()->id, *line->product());
  documents::InvoicePrintout out =
      documents::InvoicePrintout::fromDraft(ledger::invoiceTypeText(_config.kind), draft(), products, _party,
                                            _title->text(), _number->text());
  if (!_config.isNew()) {
    out.previousBalance = _balanceBefore();
    out.withFooter = false;
  }
  return out;
}

void InvoiceFormScreen::_triggerRecalc() {
  // Does nothing until the totals labels have been built.
  if (!_gross) return;
  const ledger::InvoiceTotals t = ledger::invoiceTotals(draft());
  _gross->setText(core::formatRial(t.gross));
  _net->setText(core::formatRial(t.net));
  // From the balance the printout starts from, so screen and paper cannot disagree.
  _after->setText(ledger::balanceText(ledger::balanceAfterInvoice(_config.kind, _balanceBefore(), t.net)));
}

// Lines, amounts and the note as typed: what leaving the form would lose.
QString InvoiceFormScreen::_signature() const {
  QStringList parts;
  for (const InvoiceLineRow* line : _lines) {
    // Empty rows are left out, so the spare row at the end does not make the form look changed.
    if (line->isBlank()) continue;
    // The id goes in beside the name, so swapping one product for another of the same name still
    // counts. Fields reading Tea, 2 and 500 for product 12 give 12|Tea|2|500.
    parts << QString::number(line->product() ? line->product()->id : 0) + QLatin1Char('|') +
                 line->productField()->text() + QLatin1Char('|') + line->qtyField()->text() + QLatin1Char('|') +
                 line->priceField()->text();
  }
  for (const QLineEdit* e : {_discount, _tax, _paid}) parts << e->text();
  parts << _note->toPlainText();
  return parts.join(QLatin1Char('\n'));
}

std::optional<Question> InvoiceFormScreen::leaveQuestion() const {
  // An editor that failed to load has nothing to lose and can be left without a question.
  if (!_loadedOk || _signature() == _clean) return std::nullopt;
  Question q;
  q.title = QStringLiteral("خروج از فاکتور");
  q.text = QStringLiteral("فاکتور ذخیره نشده است. خارج می‌شوید؟");
  q.yesText = QStringLiteral("خروج بدون ذخیره");
  q.noText = QStringLiteral("ماندن");
  q.yesIsDestructive = true;
  return q;
}

void InvoiceFormScreen::_report(const QString& title, const QString& text, int icon) {
  QMessageBox box(static_cast<QMessageBox::Icon>(icon), title, text, QMessageBox::NoButton, this);
  box.setObjectName(QStringLiteral("invoiceNotice"));
  box.setLayoutDirection(Qt::RightToLeft);
  box.addButton(QStringLiteral("باشه"), QMessageBox::AcceptRole)->setObjectName(QStringLiteral("okButton"));
  box.exec();
}

void InvoiceFormScreen::save() {
  if (_config.confirm) {
    Question q;
    q.title = _config.confirmTitle;
    q.text = _config.confirmText;
    q.yesText = QStringLiteral("ذخیره");
    q.noText = QStringLiteral("انصراف");
    q.yesIsDefault = true;  // Enter saves: a save destroys nothing
    if (!confirm(q)) return;
  }
  saveAnswered();
}

// Posts the form and reports the outcome. Each failure returns before _markClean, so the typed
// invoice stays on screen and leaving still asks.
void InvoiceFormScreen::saveAnswered() {
  const ledger::InvoiceDraft d = draft();
  qint64 id = 0;
  try {
    ledger::InvoicePosting posting(_s.db, _config.kind);
    // The id given at opening decides between changing the stored invoice and posting a new one,
    // whose id is known only afterwards.
    if (_invoiceId) {
      id = *_invoiceId;
      posting.edit(id, d);
    } else {
      id = posting.save(d);
    }
  } catch (const ledger::PostingError& e) {
    // A Failed error is logged and shown with the form's prefix. The other kinds are shown in
    // their own words, in a dialog whose icon follows the kind, or as a plain message where the
    // config turns dialogs off.
    if (e.kind() == ledger::PostingError::Kind::Failed) {
      qCWarning(lcInvoiceForm).noquote() << _config.logPrefix + e.text();
      showMessage(_config.failurePrefix + e.text());
    } else if (!_config.dialogs) {
      showMessage(e.text());
    } else if (e.kind() == ledger::PostingError::Kind::Duplicate) {
      _report(QStringLiteral("فاکتور تکراری"), e.text(), QMessageBox::Information);
    } else if (e.kind() == ledger::PostingError::Kind::OutOfStock) {
      _report(QStringLiteral("هشدار"), e.text(), QMessageBox::Warning);
    } else {
      _report(QStringLiteral("خطا"), e.text(), QMessageBox::Critical);
    }
    return;
  } catch (const data::DataError& e) {
    qCWarning(lcInvoiceForm).noquote() << _config.logPrefix + e.text();
    showMessage(_config.failurePrefix + e.text());
    return;
  }

  showMessage(_config.savedText);
  // Done before the signals, so that a listener closing the form on them meets no question about
  // unsaved changes.
  _markClean();
  emit saved(id);
  if (_config.closeAfterSave) {
    emit backRequested();
  } else if (_config.clearAfterSave) {
    _clearForm();
  } else {
    // The id from posting replaces the number previewed earlier, which may differ if another
    // invoice was saved in between.
    _number->setText(core::toPersianDigits(QString::number(id)));
  }
}

}  // namespace kalvora::ui
