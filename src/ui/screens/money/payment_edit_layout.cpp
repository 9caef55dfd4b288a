// The widgets of the payment editor, laid out right to left: the first row (number, date,
// cashbox, party, invoice), the method chips, the balance, the invoice and cheque cards, the
// amount, the note and the buttons; and the order the keyboard walks them in.
#include "ui/screens/money/payment_edit_screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "documents/receipt_document.h"
#include "state/invoice_catalogue.h"
#include "ui/forms/amount_field.h"
#include "ui/icons.h"
#include "ui/widgets/type_ahead_field.h"
#include "ui/widgets/card.h"
#include "ui/widgets/screen_frame.h"

namespace kalvora::ui {

using documents::ReceiptDocument;
using ledger::PaymentMethod;

namespace {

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

}  // namespace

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
    if (std::optional<data::Party> party = _catalogue.party(id)) _selectParty(party);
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
  // No QButtonGroup: Tab stops only once in a group of buttons, and each method should be a stop
  // of its own. _setMethod keeps the chosen one the only checked.
  static const char* const names[] = {"methodCash", "methodPos", "methodTransfer", "methodCheque"};
  for (int i = 0; i < 4; ++i) {
    auto* chip = new QPushButton(ReceiptDocument::methodLabel(kMethods[i]), row);
    chip->setObjectName(QLatin1String(names[i]));
    chip->setProperty("variant", "chip");
    chip->setCheckable(true);
    chip->setToolTip(QStringLiteral("روش پرداخت (Enter یا فاصله)"));
    connect(chip, &QPushButton::clicked, this, [this, i] { _setMethod(kMethods[i]); });
    _methods << chip;
    layout->addWidget(chip);
  }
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
  for (QPushButton* chip : _methods) chain.push_back(chip);
  for (QWidget* w : std::initializer_list<QWidget*>{_invoiceLink, _invoiceCombo, _dueDateButton, _chequeNumber, _bank,
                                                     _branch, _owner, _amount, _note, _saveButton, _saveAndPrintButton})
    chain.push_back(w);
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace kalvora::ui
