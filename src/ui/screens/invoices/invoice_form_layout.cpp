// The widgets of the invoice form, laid out right to left: head, party, line table, totals, note and buttons.
#include "ui/screens/invoices/invoice_form_screen.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/forms/amount_field.h"
#include "ui/forms/number_field.h"
#include "ui/icons.h"
#include "ui/screens/invoices/invoice_line_row.h"
#include "ui/widgets/screen_frame.h"

namespace kalvora::ui {

namespace {

// The property is set before the label is first shown, so a style sheet rule that selects on it
// applies without polishing the widget again.
QLabel* caption(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setProperty("role", "muted");
  return l;
}

QLineEdit* namedEdit(const char* name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  return e;
}

}  // namespace

// Makes the form's widgets, so it is meant to run once, with _config already set: the config
// decides which of them exist. The parts are built from the top down, and the head and party parts
// fill themselves in before the totals are made.
void InvoiceFormScreen::_build() {
  _pages = new QStackedWidget(frame());
  frame()->body()->addWidget(_pages);
  auto* page = new QWidget(_pages);
  page->setObjectName(QStringLiteral("invoicePage"));
  // Fields of the counter's height, so a laptop's screen shows eight lines and more.
  page->setProperty("density", "compact");
  _pages->addWidget(page);
  // The second page of the stack. The invoice page was added first, so it is the one shown until
  // the stack is switched.
  _notFound = new QLabel(QStringLiteral("فاکتور یافت نشد."), _pages);
  _notFound->setObjectName(QStringLiteral("notFoundText"));
  _notFound->setAlignment(Qt::AlignCenter);
  _pages->addWidget(_notFound);

  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
  column->addWidget(_buildHead(page));
  column->addWidget(_buildParty(page));

  // The lines take the height; the totals and the note stand beside them, so a laptop's screen
  // still shows eight lines and more.
  auto* middle = new QHBoxLayout();
  middle->setSpacing(12);
  auto* linesBox = new QVBoxLayout();
  linesBox->setSpacing(0);
  // The header stands outside the scroll area, so it stays in view while the lines scroll.
  linesBox->addWidget(makeLineHeader(_config.stockColumns, page));
  _lineScroll = new QScrollArea(page);
  _lineScroll->setObjectName(QStringLiteral("lineScroll"));
  _lineScroll->setWidgetResizable(true);
  _lineScroll->setFrameShape(QFrame::NoFrame);
  // A bar that is always there keeps the width left for the lines the same, whether or not they
  // overflow; otherwise the rows would narrow when the bar appeared.
  _lineScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  _lineScroll->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 20px; }"));
  auto* lineHost = new QWidget(_lineScroll);
  _lineBox = new QVBoxLayout(lineHost);
  _lineBox->setContentsMargins(0, 0, 0, 0);
  _lineBox->setSpacing(2);
  // Pushes the lines to the top of the area. It has to stay the last item, so a new line must be
  // inserted before it, not appended.
  _lineBox->addStretch(1);
  _lineScroll->setWidget(lineHost);
  linesBox->addWidget(_lineScroll, 1);
  middle->addLayout(linesBox, 1);

  auto* side = new QVBoxLayout();
  side->setSpacing(6);
  side->addWidget(_buildTotals(page));
  side->addWidget(caption(QStringLiteral("توضیحات فاکتور"), page));
  _note = new QPlainTextEdit(page);
  _note->setObjectName(QStringLiteral("noteField"));
  // Tab leaves the note for the next field instead of typing a tab character.
  _note->setTabChangesFocus(true);
  _note->setFixedWidth(_lineSideWidth);
  // Between two and six lines of text: with a line spacing of 16 the note is 44 to 108 pixels
  // high.
  _note->setMinimumHeight(2 * _note->fontMetrics().lineSpacing() + 12);
  _note->setMaximumHeight(6 * _note->fontMetrics().lineSpacing() + 12);
  side->addWidget(_note, 1);
  // Takes up the height left over once the note has reached its maximum, so the totals and the
  // note stay together at the top.
  side->addStretch(0);
  middle->addLayout(side);
  column->addLayout(middle, 1);
  column->addWidget(_buildButtons(page));
}

QWidget* InvoiceFormScreen::_buildHead(QWidget* parent) {
  auto* head = new QWidget(parent);
  auto* row = new QHBoxLayout(head);
  row->setContentsMargins(0, 0, 0, 0);
  auto* numberBox = new QVBoxLayout();
  numberBox->addWidget(caption(QStringLiteral("شماره فاکتور"), head));
  _number = namedEdit("numberField", head);
  _number->setReadOnly(true);
  _number->setFocusPolicy(Qt::NoFocus);
  _number->setFixedWidth(200);
  numberBox->addWidget(_number);
  row->addLayout(numberBox);
  auto* dateBox = new QVBoxLayout();
  dateBox->addWidget(caption(QStringLiteral("تاریخ فاکتور"), head));
  _dateButton = new QPushButton(head);
  _dateButton->setObjectName(QStringLiteral("dateButton"));
  _dateButton->setProperty("variant", "outlined");
  _dateButton->setFixedWidth(_config.isNew() ? 350 : 250);
  _dateButton->setToolTip(QStringLiteral("انتخاب تاریخ (F3)"));
  _dateButton->setFocusPolicy(Qt::NoFocus);
  dateBox->addWidget(_dateButton);
  row->addLayout(dateBox);
  auto* titleBox = new QVBoxLayout();
  titleBox->addWidget(caption(QStringLiteral("عنوان فاکتور"), head));
  _title = namedEdit("titleField", head);
  _title->setText(_config.defaultTitle);
  // Tab passes over the title as it does over the number and the date, so the keyboard order
  // starts at the party; a click still lets the title be edited.
  _title->setFocusPolicy(Qt::ClickFocus);
  titleBox->addWidget(_title);
  row->addLayout(titleBox, 1);
  connect(_dateButton, &QPushButton::clicked, this, &InvoiceFormScreen::_pickInvoiceDate);
  auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this, this, &InvoiceFormScreen::_pickInvoiceDate);
  // F3 works only while the focus is inside this form, so another form in the same window can use
  // the same key.
  f3->setContext(Qt::WidgetWithChildrenShortcut);
  _showDate();
  return head;
}

QWidget* InvoiceFormScreen::_buildParty(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  // An editor shows the party as one line of text. The type-ahead, the contact labels and the
  // previous balance are not made in this mode, so code that uses them has to be limited to the
  // new form.
  if (!_config.isNew()) {
    _partyName = new QLabel(box);
    _partyName->setObjectName(QStringLiteral("partyName"));
    _partyName->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(_partyName);
    return box;
  }
  column->addWidget(caption(_config.partyLabel, box));
  auto* row = new QHBoxLayout();
  _partyField = new TypeAheadField(box);
  _partyField->setObjectName(QStringLiteral("partyField"));
  _partyField->setAccessibleName(_config.partyLabel);
  _partyField->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
  row->addWidget(_partyField, 1);
  auto* addParty = new QPushButton(makeIcon(IconKind::PersonAdd), QString(), box);
  addParty->setObjectName(QStringLiteral("addPartyButton"));
  addParty->setToolTip(_config.addPartyTip);
  addParty->setFocusPolicy(Qt::NoFocus);
  row->addWidget(addParty);
  column->addLayout(row);
  auto* details = new QHBoxLayout();
  _mobile = new QLabel(box);
  _mobile->setObjectName(QStringLiteral("partyMobile"));
  _nationalCode = new QLabel(box);
  _nationalCode->setObjectName(QStringLiteral("partyNationalCode"));
  _address = new QLabel(box);
  _address->setObjectName(QStringLiteral("partyAddress"));
  _previous = new QLabel(box);
  _previous->setObjectName(QStringLiteral("previousBalance"));
  _previous->setStyleSheet(QStringLiteral("font-weight: bold;"));
  for (QLabel* l : {_mobile, _nationalCode, _address}) details->addWidget(l);
  details->addStretch(1);
  details->addWidget(_previous);
  column->addLayout(details);
  // Once the party is chosen, the focus moves on to the first line's product, so entry can go on
  // from the keyboard. The check covers a form that has no lines yet.
  connect(_partyField, &TypeAheadField::picked, this, [this](qint64 id) {
    _choosePartyById(id);
    if (!_lines.empty()) _lines.front()->productField()->setFocus(Qt::TabFocusReason);
  });
  connect(addParty, &QPushButton::clicked, this, &InvoiceFormScreen::newPartyRequested);
  // Runs after the labels above exist but before the totals box is built, so at this point
  // _showParty can count on the head and party widgets only.
  _showParty();
  return box;
}

QWidget* InvoiceFormScreen::_buildTotals(QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("totalsBox"));
  box->setFixedWidth(_lineSideWidth);
  box->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(10, 8, 10, 8);
  grid->setVerticalSpacing(4);
  int r = 0;
  // Adds a label and its value as the next grid row. `r` is captured by reference and counts up,
  // so optional rows need no fixed numbers: the net total lands in row 4 without a cashbox and in
  // row 6 with one.
  const auto addRow = [&](const QString& label, QWidget* value) {
    grid->addWidget(new QLabel(label, box), r, 0);
    // Figures fill their cell, read from the box's left edge; fields keep their own width.
    if (auto* figure = qobject_cast<QLabel*>(value)) {
      // In a right-to-left layout AlignLeft alone would be mirrored to the right; AlignAbsolute
      // keeps it at the physical left.
      figure->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
      grid->addWidget(value, r, 1);
    } else {
      grid->addWidget(value, r, 1, Qt::AlignLeft | Qt::AlignAbsolute);
    }
    ++r;
  };
  _gross = new QLabel(box);
  _gross->setObjectName(QStringLiteral("grossTotal"));
  addRow(QStringLiteral("جمع این فاکتور:"), _gross);
  _discount = namedEdit("discountField", box);
  _discount->setFixedWidth(160);
  makeAmountField(_discount);
  addRow(QStringLiteral("تخفیف (ریال):"), _discount);
  _tax = namedEdit("taxField", box);
  _tax->setFixedWidth(80);
  makeNumberField(_tax, NumberKind::Percent);
  addRow(QStringLiteral("مالیات (%):"), _tax);
  _paid = namedEdit("paidField", box);
  _paid->setFixedWidth(160);
  makeAmountField(_paid);
  addRow(QStringLiteral("مبلغ پرداختی (ریال):"), _paid);
  // _cashbox and _methods are made only for kinds that take a payment method, so code that uses
  // them must check the same setting.
  if (_config.cashbox) {
    _cashbox = new QComboBox(box);
    _cashbox->setObjectName(QStringLiteral("cashboxField"));
    _cashbox->setPlaceholderText(QStringLiteral("انتخاب صندوق"));
    _cashbox->setMinimumWidth(200);
    addRow(QStringLiteral("صندوق:"), _cashbox);
    auto* chips = new QWidget(box);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    // A button group is exclusive by default, so choosing one chip releases the one before. It is
    // not a widget and takes no place in the layout.
    _methods = new QButtonGroup(this);
    const struct {
      Method method;
      const char* name;
      QString text;
    } kMethods[] = {{Method::Cash, "methodCash", QStringLiteral("نقدی")},
                    {Method::Pos, "methodPos", QStringLiteral("کارت‌خوان")},
                    {Method::Transfer, "methodTransfer", QStringLiteral("انتقال")},
                    {Method::Cheque, "methodCheque", QStringLiteral("چک")}};
    for (const auto& m : kMethods) {
      auto* chip = new QPushButton(m.text, chips);
      chip->setObjectName(QLatin1String(m.name));
      chip->setCheckable(true);
      chip->setProperty("variant", "chip");
      chip->setFocusPolicy(Qt::StrongFocus);  // Tab reaches it, Space chooses it
      // The method's number serves as the button's id, which lets the click handler cast it back.
      // No method may have the value -1, because the group would then assign an id of its own.
      _methods->addButton(chip, static_cast<int>(m.method));
      chipRow->addWidget(chip);
    }
    // idClicked follows clicks and the Space key, not setChecked, so a chip checked from code does
    // not come back through this handler.
    connect(_methods, &QButtonGroup::idClicked, this, [this](int id) { _setMethod(static_cast<Method>(id)); });
    addRow(QStringLiteral("نوع پرداخت:"), chips);
    // Cash is the starting method. It is set after the chips exist, as the group would have no
    // button to mark before that.
    _setMethod(Method::Cash);
  }
  _net = new QLabel(box);
  _net->setObjectName(QStringLiteral("netTotal"));
  _net->setStyleSheet(QStringLiteral("font-weight: bold;"));
  addRow(QStringLiteral("جمع نهایی فاکتور:"), _net);
  _after = new QLabel(box);
  _after->setObjectName(QStringLiteral("balanceAfter"));
  addRow(QStringLiteral("مانده بعد از فاکتور:"), _after);
  // Connected last, when the result labels are in place, so a change to a field cannot start a
  // recalculation while they are still missing.
  for (QLineEdit* e : {_discount, _tax, _paid}) connect(e, &QLineEdit::textChanged, this, [this] { _triggerRecalc(); });
  return box;
}

QWidget* InvoiceFormScreen::_buildButtons(QWidget* parent) {
  auto* bar = new QWidget(parent);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  // Makes an outlined button and, if keys are given, a shortcut named in its tooltip. The button
  // takes no focus, so the field being edited keeps it through a click.
  const auto button = [&](const char* name, const QString& text, IconKind icon, const QKeySequence& keys) {
    auto* b = new QPushButton(makeIcon(icon), text, bar);
    b->setObjectName(QLatin1String(name));
    b->setProperty("variant", "outlined");
    b->setFocusPolicy(Qt::NoFocus);
    if (!keys.isEmpty()) {
      b->setToolTip(text + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + QLatin1Char(')'));
      auto* shortcut = new QShortcut(keys, this);
      shortcut->setContext(Qt::WidgetWithChildrenShortcut);
      // The shortcut clicks the button instead of calling the action, so a disabled button
      // disables its keys as well.
      connect(shortcut, &QShortcut::activated, b, &QPushButton::click);
    }
    row->addWidget(b);
    return b;
  };
  if (_config.isNew()) {
    connect(button("newInvoiceButton", QStringLiteral("فاکتور جدید"), IconKind::Add, QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QPushButton::clicked, this, &InvoiceFormScreen::_clearForm);
    connect(button("newProductButton", QStringLiteral("افزودن کالای جدید"), IconKind::Box, {}), &QPushButton::clicked,
            this, &InvoiceFormScreen::newProductRequested);
    // The new line's product field gets the focus at once, so the next product can be typed
    // without the mouse.
    connect(button("addLineButton", QStringLiteral("افزودن سطر"), IconKind::Add, QKeySequence(Qt::CTRL | Qt::Key_Insert)),
            &QPushButton::clicked, this, [this] { _addLine()->productField()->setFocus(Qt::TabFocusReason); });
  }
  row->addStretch(1);
  // _printButton is made only for a printable form. The printout is put together at the click, so
  // the preview shows the form as it stands then.
  if (_config.printable) {
    _printButton =
        button("printButton", _config.printText, _config.isNew() ? IconKind::Pdf : IconKind::Print, QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(_printButton, &QPushButton::clicked, this, [this] { emit previewRequested(printout()); });
  }
  _saveButton = makeSaveButton(_config.saveText, bar);
  row->addWidget(_saveButton);
  // Ctrl+Delete removes the line that holds the focused field. With the focus elsewhere, such as
  // in the discount, no line matches and nothing happens.
  auto* removeLine = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), this);
  removeLine->setContext(Qt::WidgetWithChildrenShortcut);
  connect(removeLine, &QShortcut::activated, this, [this] {
    // The loop must end with the removal: _removeLine changes the list being walked, so going on
    // could use an iterator that is no longer valid.
    for (InvoiceLineRow* line : _lines)
      if (line->isAncestorOf(focusWidget())) return _removeLine(line);
  });
  return bar;
}

}  // namespace kalvora::ui
