#include "ui/screens/money/payment_edit_screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "core/date_utils.h"
#include "core/number_utils.h"
#include "data/app_database.h"
#include "data/database_error.h"
#include "data/live_query.h"
#include "documents/invoice_document.h"
#include "documents/receipt_document.h"
#include "ledger/invoice_math.h"
#include "ledger/ledger_reads.h"
#include "ledger/payment_posting.h"
#include "ledger/posting_error.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"
#include "print/print_error.h"
#include "state/money_documents.h"
#include "state/party_provider.h"
#include "state/store_info_provider.h"
#include "ui/forms/amount_field.h"
#include "ui/icons.h"
#include "ui/screens/invoices/type_ahead_field.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/card.h"
#include "ui/widgets/jalali_date_picker.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcPaymentEdit, "kalvora.payments")

namespace kalvora::ui {

using documents::ReceiptDocument;
using ledger::PaymentMethod;

namespace {

constexpr PaymentMethod kMethods[] = {PaymentMethod::Cash, PaymentMethod::Pos, PaymentMethod::Transfer,
                                      PaymentMethod::Cheque};

bool isReceipt(const QString& type) { return type == QLatin1String("receive"); }

QString screenTitle(const QString& type, bool edit) {
  if (edit) return isReceipt(type) ? QStringLiteral("ویرایش سند دریافت") : QStringLiteral("ویرایش سند پرداخت");
  return isReceipt(type) ? QStringLiteral("دریافت از طرف حساب") : QStringLiteral("پرداخت به طرف حساب");
}

QLineEdit* namedEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  return edit;
}

// A caption over its field; the caption is the field's accessible name.
QWidget* labelled(const QString& label, QWidget* input, QWidget* parent, int width = 0) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* text = new QLabel(label, box);
  text->setProperty("role", "fieldLabel");
  text->setBuddy(input);
  layout->addWidget(text);
  layout->addWidget(input);
  input->setAccessibleName(label);
  if (width > 0) box->setFixedWidth(width);
  return box;
}

QString errorText() {
  try {
    throw;
  } catch (const data::DataError& e) {
    return e.text();
  } catch (const print::PrintError& e) {
    return e.message();
  } catch (const ledger::PostingError& e) {
    return e.text();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("خطای ناشناخته");
  }
}

QString invoiceItemText(const data::Invoice& invoice) {
  return ReceiptDocument::invoiceTypeLabel(invoice.type) + QLatin1Char(' ') +
         core::toPersianDigits(QString::number(invoice.id)) + QStringLiteral(" - ") + core::formatJalali(invoice.date) +
         QStringLiteral(" - ") + core::formatRial(invoice.totalAmount);
}

// The colour of what is left of an invoice: owed red, overpaid green, settled blue-grey.
void setTone(QLabel* label, double balance) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, balance > 0 ? QColor(0xC6, 0x28, 0x28)
                                         : balance < 0 ? QColor(0x2E, 0x7D, 0x32)
                                                       : QColor(0x60, 0x7D, 0x8B));
  label->setPalette(palette);
  label->setProperty("tone", balance > 0 ? "owed" : balance < 0 ? "overpaid" : "settled");
}

}  // namespace

PaymentEditScreen::PaymentEditScreen(data::AppDatabase& db, state::PartyProvider& parties, PrintService& printer,
                                     const QString& type, std::optional<qint64> paymentId, QWidget* parent)
    : FormScreen(QStringLiteral("paymentEditScreen"), screenTitle(type, paymentId.has_value()), parent),
      _db(db),
      _parties(parties),
      _printer(printer),
      _type(isReceipt(type) ? QStringLiteral("receive") : QStringLiteral("pay")),
      _paymentId(paymentId),
      // Whole seconds, as stored, so a due date left alone is never "before" the document date.
      _date(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())),
      _dueDate(_date),
      _pick([](QWidget* parent, const QDateTime& current) { return JalaliDatePicker::pick(parent, current); }) {
  _build();
  _watch();
  _setMethod(PaymentMethod::Cash);
  if (_paymentId) _loadPaymentForEdit();
  else _loadNextPaymentNumber();
  _refresh();
}

PaymentEditScreen::~PaymentEditScreen() = default;

void PaymentEditScreen::_build() {
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("paymentFormScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget(scroll);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);

  QFrame* card = makeCard(page);
  auto* body = new QVBoxLayout(card);
  body->setContentsMargins(16, 16, 16, 16);
  body->setSpacing(12);
  body->addWidget(_buildFirstRow(card));
  body->addWidget(_buildMethodRow(card));

  _balance = new QLabel(card);
  _balance->setObjectName(QStringLiteral("partyBalance"));
  _balance->setProperty("role", "strong");
  body->addWidget(_balance);
  body->addWidget(_buildInvoiceCard(card));
  body->addWidget(_buildChequeCard(card));

  _amount = namedEdit("amountField", card);
  makeAmountField(_amount);
  _amount->setToolTip(QStringLiteral("Enter: رفتن به توضیحات — F2: ذخیره"));
  connect(_amount, &QLineEdit::textChanged, this, &PaymentEditScreen::_refresh);
  auto* amountRow = new QHBoxLayout();
  amountRow->addWidget(labelled(QStringLiteral("مبلغ (ریال)"), _amount, card, 320));
  amountRow->addStretch(1);
  body->addLayout(amountRow);

  _note = new QPlainTextEdit(card);
  _note->setObjectName(QStringLiteral("noteField"));
  makeRightToLeft(_note);
  _note->setTabChangesFocus(true);
  _note->setToolTip(QStringLiteral("Tab: رفتن به دکمه ذخیره — F2: ذخیره"));
  // Two lines of text, whatever the font.
  _note->setFixedHeight(_note->fontMetrics().lineSpacing() * 2 + 24);
  body->addWidget(labelled(QStringLiteral("توضیحات"), _note, card));

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  _saveButton = makeSaveButton(QStringLiteral("ذخیره"), card);
  buttons->addWidget(_saveButton);
  _saveAndPrintButton = new QPushButton(makeIcon(IconKind::Print), QStringLiteral("ذخیره و چاپ"), card);
  _saveAndPrintButton->setObjectName(QStringLiteral("saveAndPrintButton"));
  _saveAndPrintButton->setProperty("variant", "outlined");
  _saveAndPrintButton->setMinimumHeight(44);
  _saveAndPrintButton->setMinimumWidth(160);
  _saveAndPrintButton->setToolTip(QStringLiteral("ذخیره و چاپ (Ctrl+P)"));
  connect(_saveAndPrintButton, &QPushButton::clicked, this, &PaymentEditScreen::_saveAndPrint);
  auto* printKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
  printKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(printKey, &QShortcut::activated, this, &PaymentEditScreen::_saveAndPrint);
  buttons->addWidget(_saveAndPrintButton);
  body->addLayout(buttons);

  layout->addWidget(card);
  layout->addStretch(1);
  scroll->setWidget(page);
  frame()->body()->addWidget(scroll);

  _setTabOrder();
  for (QWidget* w : std::initializer_list<QWidget*>{_partyField, _cashbox, _invoiceCombo, _chequeNumber, _bank, _branch,
                                                     _owner, _amount})
    w->installEventFilter(this);
  // Drop-downs as tall as the fields beside them, so the first row lines up.
  for (QComboBox* combo : {_cashbox, _invoiceCombo}) combo->setMinimumHeight(_number->sizeHint().height());
  setFirstField(_partyField);
}

QWidget* PaymentEditScreen::_buildFirstRow(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);

  _number = namedEdit("numberField", row);
  _number->setReadOnly(true);
  _number->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(labelled(QStringLiteral("شماره سند"), _number, row, 120));

  _dateButton = new QPushButton(row);
  _dateButton->setObjectName(QStringLiteral("dateButton"));
  _dateButton->setProperty("variant", "outlined");
  _dateButton->setToolTip(QStringLiteral("انتخاب تاریخ (Enter)"));
  connect(_dateButton, &QPushButton::clicked, this, &PaymentEditScreen::_pickPaymentDate);
  layout->addWidget(labelled(QStringLiteral("تاریخ"), _dateButton, row, 160));

  _cashbox = new QComboBox(row);
  _cashbox->setObjectName(QStringLiteral("cashboxCombo"));
  _cashbox->setPlaceholderText(QStringLiteral("انتخاب صندوق"));
  _cashbox->setToolTip(QStringLiteral("صندوق (بالا و پایین: انتخاب، Enter: بعدی)"));
  layout->addWidget(labelled(QStringLiteral("صندوق"), _cashbox, row, 170));

  _partyField = new TypeAheadField(row);
  _partyField->setObjectName(QStringLiteral("partyField"));
  _partyField->setToolTip(QStringLiteral("نام یا کد طرف حساب را بنویسید؛ Enter انتخاب می‌کند"));
  connect(_partyField, &TypeAheadField::picked, this, [this](qint64 id) {
    for (const data::Party& p : _partyRows)
      if (p.id == id) _selectParty(p);
    _amount->setFocus(Qt::TabFocusReason);
  });
  // A name changed by hand no longer names the chosen party.
  connect(_partyField, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (_party && text.trimmed() != _party->name.trimmed()) _selectParty(std::nullopt);
  });
  layout->addWidget(labelled(QStringLiteral("طرف حساب (نام یا کد)"), _partyField, row), 2);

  _invoiceLink = new QCheckBox(QStringLiteral("فاکتور"), row);
  _invoiceLink->setObjectName(QStringLiteral("invoiceLinkCheck"));
  _invoiceLink->setToolTip(QStringLiteral("پیوند به فاکتور طرف حساب (فاصله)"));
  connect(_invoiceLink, &QCheckBox::toggled, this, &PaymentEditScreen::_setInvoiceLink);
  layout->addWidget(_invoiceLink, 0, Qt::AlignBottom);

  auto* invoiceBox = new QWidget(row);
  invoiceBox->setObjectName(QStringLiteral("invoiceChoice"));
  auto* invoiceLayout = new QVBoxLayout(invoiceBox);
  invoiceLayout->setContentsMargins(0, 0, 0, 0);
  invoiceLayout->setSpacing(4);
  auto* invoiceLabel = new QLabel(QStringLiteral("فاکتور طرف حساب"), invoiceBox);
  invoiceLabel->setProperty("role", "fieldLabel");
  invoiceLayout->addWidget(invoiceLabel);
  _invoiceCombo = new QComboBox(invoiceBox);
  _invoiceCombo->setObjectName(QStringLiteral("invoiceCombo"));
  _invoiceCombo->setAccessibleName(QStringLiteral("فاکتور طرف حساب"));
  connect(_invoiceCombo, &QComboBox::activated, this, [this](int index) {
    const qint64 id = _invoiceCombo->itemData(index).toLongLong();
    for (const data::Invoice& inv : _partyInvoices)
      if (inv.id == id) _invoice = inv;
    _refresh();
  });
  invoiceLayout->addWidget(_invoiceCombo);
  _noInvoices = new QLabel(QStringLiteral("فاکتوری برای این طرف حساب نیست."), invoiceBox);
  _noInvoices->setObjectName(QStringLiteral("noInvoicesText"));
  _noInvoices->setProperty("role", "muted");
  invoiceLayout->addWidget(_noInvoices);
  layout->addWidget(invoiceBox, 2);
  return row;
}

QWidget* PaymentEditScreen::_buildMethodRow(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(new QLabel(QStringLiteral("روش پرداخت:"), row));
  _methods = new QButtonGroup(row);
  _methods->setExclusive(true);
  static const char* const names[] = {"methodCash", "methodPos", "methodTransfer", "methodCheque"};
  for (int i = 0; i < 4; ++i) {
    auto* chip = new QPushButton(ReceiptDocument::methodLabel(kMethods[i]), row);
    chip->setObjectName(QLatin1String(names[i]));
    chip->setProperty("variant", "chip");
    chip->setCheckable(true);
    chip->setToolTip(QStringLiteral("روش پرداخت (Enter یا فاصله)"));
    _methods->addButton(chip, i);
    layout->addWidget(chip);
  }
  connect(_methods, &QButtonGroup::idClicked, this, [this](int id) { _setMethod(kMethods[id]); });
  layout->addStretch(1);
  return row;
}

QWidget* PaymentEditScreen::_buildInvoiceCard(QWidget* parent) {
  _invoiceCard = new QFrame(parent);
  _invoiceCard->setObjectName(QStringLiteral("invoiceCard"));
  _invoiceCard->setProperty("role", "panel");
  auto* layout = new QHBoxLayout(_invoiceCard);
  layout->setContentsMargins(12, 8, 12, 8);
  const auto figure = [&](const char* name) {
    auto* label = new QLabel(_invoiceCard);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    layout->addWidget(label, 1);
    return label;
  };
  _invoiceTotal = figure("invoiceTotal");
  _invoicePaying = figure("invoicePaying");
  _invoiceRemaining = figure("invoiceRemaining");
  return _invoiceCard;
}

QWidget* PaymentEditScreen::_buildChequeCard(QWidget* parent) {
  QVBoxLayout* body = nullptr;
  _chequeCard = makeTitledCard(QStringLiteral("مشخصات چک"), parent, &body);
  _chequeCard->setObjectName(QStringLiteral("chequeCard"));
  _chequeCard->setProperty("role", "panel");
  _dueDateButton = new QPushButton(_chequeCard);
  _dueDateButton->setObjectName(QStringLiteral("dueDateButton"));
  _dueDateButton->setProperty("variant", "outlined");
  _dueDateButton->setToolTip(QStringLiteral("انتخاب تاریخ سررسید (Enter)"));
  connect(_dueDateButton, &QPushButton::clicked, this, &PaymentEditScreen::_pickChequeDueDate);
  _chequeNumber = namedEdit("chequeNumberField", _chequeCard);
  _bank = namedEdit("bankField", _chequeCard);
  _branch = namedEdit("branchField", _chequeCard);
  _owner = namedEdit("accountOwnerField", _chequeCard);
  // Two rows of three keep the card short enough for the amount and the buttons to stay in view.
  const auto row = [&](std::initializer_list<QWidget*> cells) {
    auto* line = new QHBoxLayout();
    line->setSpacing(12);
    for (QWidget* cell : cells) line->addWidget(cell, 1);
    body->addLayout(line);
  };
  row({labelled(QStringLiteral("تاریخ سررسید"), _dueDateButton, _chequeCard),
       labelled(QStringLiteral("شماره چک"), _chequeNumber, _chequeCard),
       labelled(QStringLiteral("بانک"), _bank, _chequeCard)});
  row({labelled(QStringLiteral("شعبه"), _branch, _chequeCard), labelled(QStringLiteral("صاحب حساب"), _owner, _chequeCard),
       new QWidget(_chequeCard)});
  return _chequeCard;
}

// The order a shopkeeper fills the form in; Enter in a field moves along it as Tab does.
void PaymentEditScreen::_setTabOrder() {
  std::vector<QWidget*> chain{_partyField, _dateButton, _cashbox};
  for (QAbstractButton* chip : _methods->buttons()) chain.push_back(chip);
  for (QWidget* w : std::initializer_list<QWidget*>{_invoiceLink, _invoiceCombo, _dueDateButton, _chequeNumber, _bank,
                                                     _branch, _owner, _amount, _note, _saveButton, _saveAndPrintButton})
    chain.push_back(w);
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

bool PaymentEditScreen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      // The party field picks with Enter while its list is open or its text was just typed.
      if (watched == _partyField && (_partyField->offersVisible() || _partyField->isModified()))
        return QWidget::eventFilter(watched, event);
      focusNextPrevChild(true);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void PaymentEditScreen::_watch() {
  _parties.watchParties(std::nullopt, this, [this](std::vector<data::Party> rows) {
    std::erase_if(rows, [](const data::Party& p) {
      return p.type != QLatin1String("customer") && p.type != QLatin1String("supplier") &&
             p.type != QLatin1String("both");
    });
    auto offers = std::make_shared<std::vector<Offer>>();
    offers->reserve(rows.size());
    for (const data::Party& p : rows) {
      offers->push_back(makeOffer(p.id, p.name, p.code));
      // The balance line follows the party's row as other screens write it.
      if (_party && p.id == _party->id) _party = p;
    }
    _partyRows = std::move(rows);
    _partyField->setOffers(offers);
    _refresh();
  });
  _db.watch({QStringLiteral("cashboxes")}, [this] {
    const QVariant chosen = _cashbox->currentIndex() >= 0 ? _cashbox->currentData() : QVariant();
    const std::vector<data::Cashbox> boxes = ledger::allCashboxes(_db);
    _cashbox->clear();
    for (const data::Cashbox& c : boxes) _cashbox->addItem(c.name, c.id);
    _cashbox->setCurrentIndex(chosen.isValid() ? _cashbox->findData(chosen) : -1);
  }, this);
}

void PaymentEditScreen::_loadNextPaymentNumber() {
  try {
    _number->setText(core::toPersianDigits(QString::number(ledger::nextPaymentNumber(_db))));
  } catch (const data::DataError& e) {
    qCWarning(lcPaymentEdit) << "Next payment number error:" << e.text();
    _number->clear();
  }
}

void PaymentEditScreen::_loadPaymentForEdit() {
  ledger::StoredPayment stored;
  std::optional<QString> refusal;
  try {
    stored = ledger::loadPayment(_db, *_paymentId);
    refusal = state::paymentEditRefusal(_db, *_paymentId);
  } catch (...) {
    const QString text = errorText();
    qCWarning(lcPaymentEdit) << "Payment load error:" << text;
    QTimer::singleShot(0, this, [this, text] { showMessage(QStringLiteral("خطا در خواندن سند: ") + text); });
    return;
  }
  _date = stored.payment.date;
  _dueDate = stored.payment.date;
  _number->setText(core::toPersianDigits(QString::number(stored.payment.id)));
  // Grouped as the field groups while typing.
  _amount->setText(core::formatNumberWithThousandsAndPersian(QString::number(std::trunc(stored.payment.amount), 'f', 0)));
  _note->setPlainText(stored.payment.note.value_or(QString()));
  _selectParty(stored.party);
  if (_party) _partyField->setText(_party->name);
  _cashbox->setCurrentIndex(stored.cashbox ? _cashbox->findData(stored.cashbox->id) : -1);
  if (const auto& cheque = stored.pendingCheque) {
    _setMethod(PaymentMethod::Cheque);
    _dueDate = cheque->dueDate;
    _bank->setText(cheque->bankName.value_or(QString()));
    _branch->setText(cheque->branchName.value_or(QString()));
    _chequeNumber->setText(cheque->chequeNumber.value_or(QString()));
    _owner->setText(cheque->accountOwner.value_or(QString()));
    if (stored.chequeInvoice) {
      _invoice = stored.chequeInvoice;
      _invoiceLink->setChecked(true);
    }
  } else {
    _setMethod(PaymentMethod::Cash);
  }
  _refresh();
  if (refusal) QTimer::singleShot(0, this, [this, text = *refusal] { showMessage(text); });
}

ledger::PaymentDraft PaymentEditScreen::_draft() const {
  ledger::PaymentDraft d;
  d.type = ledger::paymentTypeOf(_type);
  if (_party) d.partyId = _party->id;
  d.date = _date;
  d.amount = core::parseAmount(_amount->text());
  d.note = _note->toPlainText();
  d.method = _method;
  if (_method != PaymentMethod::Cheque && _cashbox->currentIndex() >= 0)
    d.cashboxId = _cashbox->currentData().toLongLong();
  d.cheque = {_dueDate, _bank->text(), _branch->text(), _chequeNumber->text(), _owner->text()};
  if (_invoiceLinked && _invoice) d.invoiceId = _invoice->id;
  return d;
}

void PaymentEditScreen::_setSaving(bool saving) {
  setBusy(saving);
  _saveAndPrintButton->setEnabled(!saving);
}

std::optional<qint64> PaymentEditScreen::_performSave() {
  if (isBusy()) return std::nullopt;
  const ledger::PaymentDraft draft = _draft();
  _setSaving(true);
  qint64 id = 0;
  try {
    // The ledger checks the draft (party, amount, due date) and, for an edit, the cheques.
    if (_paymentId) {
      state::editPaymentDocument(_db, *_paymentId, draft);
      id = *_paymentId;
    } else {
      id = ledger::PaymentPosting(_db).save(draft);
    }
  } catch (const ledger::PostingError& e) {
    _setSaving(false);
    if (e.kind() == ledger::PostingError::Kind::Failed) {
      qCWarning(lcPaymentEdit) << "Payment save error:" << e.text();
      showMessage(QStringLiteral("خطا در ثبت تراکنش: ") + e.text());
    } else {
      showMessage(e.text());
    }
    return std::nullopt;
  } catch (...) {
    _setSaving(false);
    const QString text = errorText();
    qCWarning(lcPaymentEdit) << "Payment save error:" << text;
    showMessage(QStringLiteral("خطا در ثبت تراکنش: ") + text);
    return std::nullopt;
  }
  _number->setText(core::toPersianDigits(QString::number(id)));
  _setSaving(false);
  return id;
}

void PaymentEditScreen::_savePaymentOnly() {
  const std::optional<qint64> id = _performSave();
  if (!id) return;
  if (isEdit()) {
    showMessage(QStringLiteral("سند با موفقیت ویرایش شد."));
    return;
  }
  showMessage(QStringLiteral("تراکنش با موفقیت ثبت شد."));
  _clearForNextEntry();
}

// Party, dates, method and cashbox stay for the next document of the same kind.
void PaymentEditScreen::_clearForNextEntry() {
  for (QLineEdit* e : {_amount, _chequeNumber, _bank, _branch, _owner}) e->clear();
  _note->clear();
  _invoiceLink->setChecked(false);
  _setInvoiceLink(false);
  _loadNextPaymentNumber();
  _refresh();
}

void PaymentEditScreen::_saveAndPrint() {
  if (isBusy()) return;
  if (const std::optional<qint64> id = _performSave()) _showPaymentPreviewDialog(*id);
}

QByteArray PaymentEditScreen::buildPaymentPdf(qint64 paymentId) {
  if (!_fonts) _fonts = print::PdfFonts::load();
  documents::ReceiptPrintout receipt = documents::ReceiptPrintout::fromStored(ledger::loadPayment(_db, paymentId));
  receipt.method = _method;
  const std::optional<data::StoreInfo> store = state::StoreInfoProvider::readFirst(_db);
  return print::PdfRenderer(_fonts).render(
      ReceiptDocument::build(receipt, store, documents::InvoiceDocument::readLogo(store)));
}

void PaymentEditScreen::_showPaymentPreviewDialog(qint64 paymentId) {
  ledger::StoredPayment stored;
  try {
    stored = ledger::loadPayment(_db, paymentId);
  } catch (...) {
    showMessage(QStringLiteral("خطا در خواندن سند: ") + errorText());
    return;
  }
  const bool receipt = isReceipt(stored.payment.type);
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("paymentPreviewDialog"));
  dialog.setLayoutDirection(Qt::RightToLeft);
  dialog.setWindowTitle(receipt ? QStringLiteral("پیش‌نمایش رسید دریافت") : QStringLiteral("پیش‌نمایش رسید پرداخت"));
  dialog.setFixedWidth(420);
  auto* layout = new QVBoxLayout(&dialog);
  auto* heading = new QHBoxLayout();
  auto* icon = new QLabel(&dialog);
  icon->setPixmap(makeIcon(IconKind::Receipt).pixmap(24, 24));
  heading->addWidget(icon);
  auto* title = new QLabel(dialog.windowTitle(), &dialog);
  title->setProperty("role", "dialogTitle");
  heading->addWidget(title, 1);
  layout->addLayout(heading);
  const auto line = [&](const QString& text, bool bold = false) {
    auto* label = new QLabel(text, &dialog);
    label->setObjectName(QStringLiteral("previewLine"));
    label->setWordWrap(true);
    if (bold) label->setProperty("role", "strong");
    layout->addWidget(label);
  };
  line(QStringLiteral("شماره سند: ") + core::toPersianDigits(QString::number(stored.payment.id)), true);
  line(QStringLiteral("تاریخ: ") + core::formatJalali(stored.payment.date));
  line(QStringLiteral("طرف حساب: ") + (stored.party ? stored.party->name : QStringLiteral("-")));
  if (stored.party && stored.party->mobile && !stored.party->mobile->trimmed().isEmpty())
    line(QStringLiteral("موبایل: ") + core::toPersianDigits(stored.party->mobile->trimmed()));
  line(QStringLiteral("مبلغ ") + (receipt ? QStringLiteral("دریافتی") : QStringLiteral("پرداختی")) + QStringLiteral(": ") +
           core::formatRial(stored.payment.amount),
       true);
  if (stored.payment.note && !stored.payment.note->trimmed().isEmpty())
    line(QStringLiteral("بابت: ") + core::toPersianDigits(stored.payment.note->trimmed()));

  enum Choice { None, Save, Print };
  Choice choice = None;
  auto* buttons = new QHBoxLayout();
  const auto button = [&](const char* name, const QString& text, IconKind kind, Choice result) {
    auto* b = new QPushButton(makeIcon(kind), text, &dialog);
    b->setObjectName(QLatin1String(name));
    b->setProperty("variant", "outlined");
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, &dialog, [&dialog, &choice, result] {
      choice = result;
      dialog.accept();
    });
    buttons->addWidget(b);
  };
  button("savePdfButton", QStringLiteral("ذخیره PDF A5"), IconKind::Pdf, Save);
  button("printButton", QStringLiteral("چاپ A5"), IconKind::Print, Print);
  buttons->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("بستن"), &dialog);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  QPointer<PaymentEditScreen> guard(this);
  dialog.exec();
  if (!guard) return;
  if (choice == Save) _savePaymentPdf(paymentId);
  if (choice == Print) _printPayment(paymentId);
}

void PaymentEditScreen::_printPayment(qint64 paymentId) {
  try {
    _printer.print(this, buildPaymentPdf(paymentId));
  } catch (...) {
    const QString text = errorText();
    qCWarning(lcPaymentEdit) << "Payment print error:" << text;
    showMessage(QStringLiteral("خطا در چاپ: ") + text);
  }
}

void PaymentEditScreen::_savePaymentPdf(qint64 paymentId) {
  QPointer<PaymentEditScreen> guard(this);
  try {
    const std::optional<QString> path =
        _printer.saveAs(this, buildPaymentPdf(paymentId), ReceiptDocument::shareName(paymentId));
    if (guard && path) showMessage(QStringLiteral("فایل PDF (A5) آماده شد."));
  } catch (...) {
    const QString text = errorText();
    qCWarning(lcPaymentEdit) << "Payment PDF save error:" << text;
    if (guard) showMessage(QStringLiteral("خطا در ذخیره PDF: ") + text);
  }
}

void PaymentEditScreen::_pickPaymentDate() {
  const std::optional<QDateTime> picked = _pick(this, _date);
  if (!picked) return;
  _date = *picked;
  if (!isEdit()) _dueDate = *picked;
  _refresh();
}

void PaymentEditScreen::_pickChequeDueDate() {
  const std::optional<QDateTime> picked = _pick(this, _dueDate);
  if (!picked) return;
  _dueDate = *picked;
  _refresh();
}

void PaymentEditScreen::_selectParty(const std::optional<data::Party>& party) {
  _party = party;
  _invoiceLink->setChecked(false);
  _setInvoiceLink(false);
  _watchInvoices();
  _refresh();
}

void PaymentEditScreen::_setMethod(PaymentMethod method) {
  _method = method;
  if (method == PaymentMethod::Cheque) _cashbox->setCurrentIndex(-1);
  for (int i = 0; i < 4; ++i)
    if (kMethods[i] == method) _methods->button(i)->setChecked(true);
  _refresh();
}

void PaymentEditScreen::_setInvoiceLink(bool on) {
  _invoiceLinked = on && _party.has_value();
  if (!_invoiceLinked) _invoice.reset();
  _showInvoices();
  _refresh();
}

// The invoices of the chosen party, live: an invoice saved meanwhile can be linked at once.
void PaymentEditScreen::_watchInvoices() {
  delete _invoiceQuery;
  _partyInvoices.clear();
  if (!_party) {
    _showInvoices();
    return;
  }
  const qint64 partyId = _party->id;
  try {
    _invoiceQuery = _db.watch({QStringLiteral("invoices")}, [this, partyId] {
      _partyInvoices = state::partyInvoices(_db, partyId);
      _showInvoices();
    }, this);
  } catch (const data::DataError& e) {
    qCWarning(lcPaymentEdit) << "Party invoices read error:" << e.text();
  }
}

void PaymentEditScreen::_showInvoices() {
  const QSignalBlocker block(_invoiceCombo);
  _invoiceCombo->clear();
  for (const data::Invoice& inv : _partyInvoices) _invoiceCombo->addItem(invoiceItemText(inv), inv.id);
  if (_invoice) {
    const int index = _invoiceCombo->findData(_invoice->id);
    if (index < 0) _invoice.reset();
    _invoiceCombo->setCurrentIndex(index);
  } else {
    _invoiceCombo->setCurrentIndex(-1);
  }
  _refresh();
}

void PaymentEditScreen::_refresh() {
  if (!_balance) return;
  _dateButton->setText(core::formatJalali(_date));
  _dueDateButton->setText(core::formatJalali(_dueDate));
  const bool cheque = _method == PaymentMethod::Cheque;
  _cashbox->setEnabled(!cheque);
  _chequeCard->setVisible(cheque);
  _invoiceLink->setEnabled(_party.has_value());
  const bool showInvoices = _invoiceLinked && _party;
  _invoiceCombo->parentWidget()->setVisible(showInvoices);
  _invoiceCombo->setVisible(showInvoices && !_partyInvoices.empty());
  _noInvoices->setVisible(showInvoices && _partyInvoices.empty());
  _balance->setText(QStringLiteral("مانده فعلی طرف حساب: ") + ledger::balanceText(_party ? ledger::partyBalance(*_party) : 0.0));
  _invoiceCard->setVisible(_invoiceLinked && _invoice.has_value());
  if (_invoice) {
    const double paying = core::parseAmount(_amount->text());
    const double left = _invoice->totalAmount - paying;
    _invoiceTotal->setText(QStringLiteral("مبلغ فاکتور: ") + core::formatRial(_invoice->totalAmount));
    _invoicePaying->setText(QStringLiteral("مبلغ پرداخت فعلی: ") + core::formatRial(paying));
    _invoiceRemaining->setText(QStringLiteral("مانده فاکتور بعد از این پرداخت: ") + ledger::balanceText(left));
    setTone(_invoiceRemaining, left);
  }
}

}  // namespace kalvora::ui
