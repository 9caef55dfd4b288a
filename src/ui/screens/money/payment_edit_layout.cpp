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
#include "ui/forms/field_form.h"
#include "ui/icons.h"
#include "ui/widgets/type_ahead_field.h"
#include "ui/widgets/card.h"
#include "ui/widgets/screen_frame.h"

namespace kalvora::ui {

using documents::ReceiptDocument;
using ledger::PaymentMethod;

namespace {

// The group is the key by which layOut() later picks the rows for one place on the page, so it
// must be spelled the same in both spots.
FieldRow row(const QString& caption, const char* name, const char* group, FieldKind kind = FieldKind::Line) {
  FieldRow r;
  r.caption = caption;
  r.name = QLatin1String(name);
  r.group = QLatin1String(group);
  r.kind = kind;
  return r;
}

// Marks a row to stand on the same line as the one before it. It works on its own copy, so it can
// wrap row() directly in the table.
FieldRow beside(FieldRow r) {
  r.beside = true;
  return r;
}

}  // namespace

// Assembles the page from top to bottom; the order of the addWidget() and layOut() calls is the
// order seen on screen.
void PaymentEditScreen::_build() {
  // Has to come first: the rows and cards below place and connect fields that exist only after it.
  _buildFields();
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

  _amount->setToolTip(QStringLiteral("Enter: رفتن به توضیحات — F2: ذخیره"));
  // textChanged also fires when code sets the amount, not just on typing, so the figures follow in
  // both cases.
  connect(_amount, &QLineEdit::textChanged, this, &PaymentEditScreen::_refresh);
  _form->layOut(body, QStringLiteral("amount"));

  _note->setToolTip(QStringLiteral("Tab: رفتن به دکمه ذخیره — F2: ذخیره"));
  _form->layOut(body, QStringLiteral("note"));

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
  // Limits Ctrl+P to the times when the focus is in this screen or one of its children, so another
  // screen in the same window can use the same key.
  printKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(printKey, &QShortcut::activated, this, &PaymentEditScreen::_saveAndPrint);
  buttons->addWidget(_saveAndPrintButton);
  body->addLayout(buttons);

  layout->addWidget(card);
  layout->addStretch(1);
  scroll->setWidget(page);
  frame()->body()->addWidget(scroll);

  // Needs the chips and both buttons, so it runs after they have been made.
  _setTabOrder();
  // Lets this screen see the events of these fields before the fields do. The note is left out:
  // Enter starts a new line there.
  for (QWidget* w : std::initializer_list<QWidget*>{_partyField, _cashbox, _invoiceCombo, _chequeNumber, _bank, _branch,
                                                     _owner, _amount})
    w->installEventFilter(this);
  // Drop-downs as tall as the fields beside them, so the first row lines up.
  for (QComboBox* combo : {_cashbox, _invoiceCombo}) combo->setMinimumHeight(_number->sizeHint().height());
  // The first field is the party, as marked in _buildFields(), and not the document number that
  // stands first on the page.
  setFirstField(_form->firstField());
}

// The editor's fields, row by row; the screen's own parts (method chips, balance, invoice
// figures, buttons) are laid out between them.
void PaymentEditScreen::_buildFields() {
  std::vector<FieldRow> rows{
      row(QStringLiteral("شماره سند"), "numberField", "first"),
      beside(row(QStringLiteral("تاریخ"), "dateButton", "first", FieldKind::Date)),
      beside(row(QStringLiteral("صندوق"), "cashboxCombo", "first", FieldKind::Combo)),
      beside(row(QStringLiteral("طرف حساب (نام یا کد)"), "partyField", "first", FieldKind::Custom)),
      beside(row(QStringLiteral("فاکتور"), "invoiceLinkCheck", "first", FieldKind::Check)),
      beside(row(QStringLiteral("فاکتور طرف حساب"), "invoiceCombo", "first", FieldKind::Combo)),
      // Two lines of three keep the cheque card short enough for the amount and the buttons to stay in view.
      row(QStringLiteral("تاریخ سررسید"), "dueDateButton", "cheque", FieldKind::Date),
      beside(row(QStringLiteral("شماره چک"), "chequeNumberField", "cheque")),
      beside(row(QStringLiteral("بانک"), "bankField", "cheque")),
      row(QStringLiteral("شعبه"), "branchField", "cheque"),
      beside(row(QStringLiteral("صاحب حساب"), "accountOwnerField", "cheque")),
      row(QStringLiteral("مبلغ (ریال)"), "amountField", "amount", FieldKind::Amount),
      row(QStringLiteral("توضیحات"), "noteField", "note", FieldKind::Text),
  };
  // The indices count places in the table above: 3 is the party, 5 the invoice choice, 10 the
  // account owner and 11 the amount. A row inserted in the middle shifts those after it, and these
  // lines must follow.
  rows[0].width = 120;
  rows[0].tabStop = false;
  rows[1].width = 160;
  rows[2].width = 170;
  // A row of the custom kind brings its own widget, which must be set before the table is handed
  // to the form.
  rows[3].widget = new TypeAheadField(this);
  rows[3].stretch = 2;
  rows[3].first = true;
  rows[4].stretch = 0;
  rows[5].stretch = 2;
  rows[5].cellName = QStringLiteral("invoiceChoice");
  rows[5].hint = QStringLiteral("فاکتوری برای این طرف حساب نیست.");
  // The owner ends a line of two fields under a line of three, and the gap stands where a third
  // would be.
  rows[10].gapAfter = true;
  rows[11].width = 320;
  // The table is moved away here, so later changes have to go through the form. The names below
  // must match those in the table.
  _form = new FieldForm(std::move(rows), this);
  _number = _form->edit(QStringLiteral("numberField"));
  _dateButton = _form->field<QPushButton>(QStringLiteral("dateButton"));
  _cashbox = _form->field<QComboBox>(QStringLiteral("cashboxCombo"));
  _partyField = _form->field<TypeAheadField>(QStringLiteral("partyField"));
  _invoiceLink = _form->field<QCheckBox>(QStringLiteral("invoiceLinkCheck"));
  _invoiceCombo = _form->field<QComboBox>(QStringLiteral("invoiceCombo"));
  // The hint belongs to the invoice row. The screen keeps a pointer to it and gives it a name of
  // its own so it can be found separately.
  _noInvoices = _form->row(QStringLiteral("invoiceCombo"))->hint();
  _noInvoices->setObjectName(QStringLiteral("noInvoicesText"));
  _dueDateButton = _form->field<QPushButton>(QStringLiteral("dueDateButton"));
  _chequeNumber = _form->edit(QStringLiteral("chequeNumberField"));
  _bank = _form->edit(QStringLiteral("bankField"));
  _branch = _form->edit(QStringLiteral("branchField"));
  _owner = _form->edit(QStringLiteral("accountOwnerField"));
  _amount = _form->edit(QStringLiteral("amountField"));
  _note = _form->field<QPlainTextEdit>(QStringLiteral("noteField"));
}

QWidget* PaymentEditScreen::_buildFirstRow(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QVBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  _form->layOut(layout, QStringLiteral("first"), 12);

  // The number can be read but not typed over, and neither Tab nor a click gives it the focus.
  _number->setReadOnly(true);
  _number->setFocusPolicy(Qt::NoFocus);

  _dateButton->setToolTip(QStringLiteral("انتخاب تاریخ (Enter)"));
  connect(_dateButton, &QPushButton::clicked, this, &PaymentEditScreen::_pickPaymentDate);

  _cashbox->setPlaceholderText(QStringLiteral("انتخاب صندوق"));
  _cashbox->setToolTip(QStringLiteral("صندوق (بالا و پایین: انتخاب، Enter: بعدی)"));

  _partyField->setToolTip(QStringLiteral("نام یا کد طرف حساب را بنویسید؛ Enter انتخاب می‌کند"));
  // An id the catalogue does not know leaves the selection as it was, yet the focus still moves on
  // to the amount.
  connect(_partyField, &TypeAheadField::picked, this, [this](qint64 id) {
    if (std::optional<data::Party> party = _catalogue.party(id)) _selectParty(party);
    // With the Tab reason a line edit selects its content, so typing replaces an amount already
    // there.
    _amount->setFocus(Qt::TabFocusReason);
  });
  // A name changed by hand no longer names the chosen party.
  connect(_partyField, &QLineEdit::textEdited, this, [this](const QString& text) {
    // textEdited fires for the user's typing only, so a name set by code does not drop the party.
    // Spaces at the ends do not count: with "Ali" chosen, "Ali " keeps the party and "Al" clears
    // it.
    if (_party && text.trimmed() != _party->name.trimmed()) _selectParty(std::nullopt);
  });

  _invoiceLink->setToolTip(QStringLiteral("پیوند به فاکتور طرف حساب (فاصله)"));
  connect(_invoiceLink, &QCheckBox::toggled, this, &PaymentEditScreen::_setInvoiceLink);

  // activated is sent when the user chooses an item, not when code changes the index, so filling
  // the list does not select an invoice here.
  connect(_invoiceCombo, &QComboBox::activated, this, [this](int index) {
    const qint64 id = _invoiceCombo->itemData(index).toLongLong();
    // Finds the invoice by the id stored in the item. If none matches, the earlier choice stays,
    // and the figures are refreshed either way.
    for (const data::Invoice& inv : _partyInvoices)
      if (inv.id == id) _invoice = inv;
    _refresh();
  });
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
  // `names` and kMethods are read with the same index, so their orders must agree; a new method
  // needs an entry in both and a higher limit here.
  for (int i = 0; i < 4; ++i) {
    auto* chip = new QPushButton(ReceiptDocument::methodLabel(kMethods[i]), row);
    chip->setObjectName(QLatin1String(names[i]));
    chip->setProperty("variant", "chip");
    chip->setCheckable(true);
    chip->setToolTip(QStringLiteral("روش پرداخت (Enter یا فاصله)"));
    // A checkable button flips itself before clicked is sent, so pressing the chosen chip again
    // would uncheck it; the call to _setMethod puts the checks right. `i` is copied, as the loop
    // variable is gone by then.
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
  // Makes one bold label and adds it to the card with an equal share of the width. The labels
  // start empty.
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
  // Filled in by makeTitledCard() through its last argument; the cheque fields go into that
  // layout, below the title.
  QVBoxLayout* body = nullptr;
  _chequeCard = makeTitledCard(QStringLiteral("مشخصات چک"), parent, &body);
  _chequeCard->setObjectName(QStringLiteral("chequeCard"));
  _chequeCard->setProperty("role", "panel");
  _dueDateButton->setToolTip(QStringLiteral("انتخاب تاریخ سررسید (Enter)"));
  connect(_dueDateButton, &QPushButton::clicked, this, &PaymentEditScreen::_pickChequeDueDate);
  _form->layOut(body, QStringLiteral("cheque"), 12);
  return _chequeCard;
}

// The order a shopkeeper fills the form in; Enter in a field moves along it as Tab does.
void PaymentEditScreen::_setTabOrder() {
  // Differs from the order on the page: the party comes first, then the date and the cashbox.
  std::vector<QWidget*> chain{_partyField, _dateButton, _cashbox};
  for (QPushButton* chip : _methods) chain.push_back(chip);
  for (QWidget* w : std::initializer_list<QWidget*>{_invoiceLink, _invoiceCombo, _dueDateButton, _chequeNumber, _bank,
                                                     _branch, _owner, _amount, _note, _saveButton, _saveAndPrintButton})
    chain.push_back(w);
  // Links neighbours from front to back, so each call builds on the one before. With 3 fields, 4
  // chips and 11 more widgets the chain has 18 stops and needs 17 links. Tab passes over widgets
  // that are hidden or disabled, so the cheque fields can stay in the chain.
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace kalvora::ui
