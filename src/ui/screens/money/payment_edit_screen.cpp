/*
 * Runs the entry form for one money document, from picking a party to printing the stored result.
 * Selections, date picks and live database queries change a few shared members (the party, method,
 * dates and linked invoice), and _refresh redraws the dependent widgets from them. On saving,
 * _draft gathers those members and the field texts, _performSave hands them to the ledger, and the
 * id that comes back is the key for the preview, PDF and print steps, which read the document from
 * the database again. The widgets must be built before anything else runs, since the watches,
 * loaders and setters write straight into them.
 */
#include "ui/screens/money/payment_edit_screen.h"
#include "ui/forms/number_field.h"

#include "ui/widgets/error_text.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "core/clock.h"
#include "core/date_utils.h"
#include "core/number_utils.h"
#include "data/app_database.h"
#include "data/database_error.h"
#include "data/live_query.h"
#include "documents/invoice_document.h"
#include "documents/receipt_document.h"
#include "documents/pdf_output.h"
#include "ledger/balance_rule.h"
#include "ledger/invoice_math.h"
#include "ledger/ledger_reads.h"
#include "ledger/payment_posting.h"
#include "ledger/posting_error.h"
#include "print/print_error.h"
#include "state/money_documents.h"
#include "state/invoice_catalogue.h"
#include "state/store_info_provider.h"
#include "ui/icons.h"
#include "ui/widgets/type_ahead_field.h"
#include "ui/widgets/jalali_date_picker.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcPaymentEdit, "kalvora.payments")

namespace kalvora::ui {

using documents::ReceiptDocument;
using ledger::PaymentMethod;

namespace {

// Exact match: "receive" alone counts as a receipt, and any other string is handled as a payment.
bool isReceipt(const QString& type) { return type == QLatin1String("receive"); }

QString screenTitle(const QString& type, bool edit) {
  if (edit) return isReceipt(type) ? QStringLiteral("ویرایش سند دریافت") : QStringLiteral("ویرایش سند پرداخت");
  return isReceipt(type) ? QStringLiteral("دریافت از طرف حساب") : QStringLiteral("پرداخت به طرف حساب");
}

QString errorText() { return currentErrorText(); }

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
  // The property carries the same three-way state as a word: a balance of 500 gives "owed", -500
  // gives "overpaid" and exactly 0 gives "settled".
  label->setProperty("tone", balance > 0 ? "owed" : balance < 0 ? "overpaid" : "settled");
}

}  // namespace

// _dueDate is initialised from _date, which works because _date is declared first in the class.
// The type is normalised here to "receive" or "pay", so later code never meets another spelling.
PaymentEditScreen::PaymentEditScreen(data::AppDatabase& db, state::InvoiceCatalogue& catalogue, PrintService& printer,
                                     const QString& type, std::optional<qint64> paymentId, QWidget* parent)
    : FormScreen(QStringLiteral("paymentEditScreen"), screenTitle(type, paymentId.has_value()), parent),
      _db(db),
      _catalogue(catalogue),
      _printer(printer),
      _type(isReceipt(type) ? QStringLiteral("receive") : QStringLiteral("pay")),
      _paymentId(paymentId),
      // Whole seconds, as stored, so a due date left alone is never "before" the document date.
      _date(QDateTime::fromSecsSinceEpoch(core::now().toSecsSinceEpoch())),
      _dueDate(_date),
      _pick([](QWidget* parent, const QDateTime& current) { return JalaliDatePicker::pick(parent, current); }) {
  // The order matters: _build creates the widgets, _watch hooks up the party offers and the
  // cashbox list, and a stored document is loaded last so that its method and cashbox replace the
  // Cash default instead of being overwritten by it.
  _build();
  _watch();
  _setMethod(PaymentMethod::Cash);
  if (_paymentId) _loadPaymentForEdit();
  else _loadNextPaymentNumber();
  _refresh();
}

PaymentEditScreen::~PaymentEditScreen() = default;

// Makes a plain Enter act like Tab in the watched fields. Enter with Ctrl, Shift or Alt is passed
// on untouched; the keypad flag is masked out because the numeric pad's Enter carries it.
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
  _partyField->setOffers(_catalogue.counterpartyOffers());
  connect(&_catalogue, &state::InvoiceCatalogue::partiesChanged, this, [this] {
    // The balance line follows the party's row as other screens write it.
    if (_party)
      if (std::optional<data::Party> fresh = _catalogue.party(_party->id)) _party = std::move(fresh);
    _partyField->setOffers(_catalogue.counterpartyOffers());
    _refresh();
  });
  _db.watch({QStringLiteral("cashboxes")}, [this] {
    // Refilling the combo loses its selection, so the chosen id is remembered and looked up again
    // afterwards. The match is by id, not position, so renamed or reordered cashboxes keep the
    // choice; one that has disappeared gives findData -1, which leaves nothing selected.
    const QVariant chosen = _cashbox->currentIndex() >= 0 ? _cashbox->currentData() : QVariant();
    const std::vector<data::Cashbox> boxes = ledger::allCashboxes(_db);
    _cashbox->clear();
    for (const data::Cashbox& c : boxes) _cashbox->addItem(c.name, c.id);
    // The explicit -1 is needed because Qt selects the first item added to an empty combo by
    // itself.
    _cashbox->setCurrentIndex(chosen.isValid() ? _cashbox->findData(chosen) : -1);
  }, this);
}

// The number is a preview for the user. _draft does not send it, and _performSave replaces it with
// the id the ledger really gave, so a failed read only leaves the field empty and does not block
// entry.
void PaymentEditScreen::_loadNextPaymentNumber() {
  try {
    _number->setText(core::toPersianDigits(QString::number(ledger::nextPaymentNumber(_db))));
  } catch (const data::DataError& e) {
    qCWarning(lcPaymentEdit) << "Next payment number error:" << e.text();
    _number->clear();
  }
}

// Reads everything into locals before touching the form, so a failed read leaves the fields as
// they were.
void PaymentEditScreen::_loadPaymentForEdit() {
  ledger::StoredPayment stored;
  std::optional<QString> refusal;
  try {
    stored = ledger::loadPayment(_db, *_paymentId);
    refusal = state::paymentEditRefusal(_db, *_paymentId);
  } catch (...) {
    // The text is taken now, inside the handler, because the exception is gone by the time the
    // timer fires. The zero timer delays the message until the event loop runs, after the
    // constructor has finished; with this as its context, it is dropped if the screen is destroyed
    // first.
    const QString text = errorText();
    qCWarning(lcPaymentEdit) << "Payment load error:" << text;
    QTimer::singleShot(0, this, [this, text] { showMessage(QStringLiteral("خطا در خواندن سند: ") + text); });
    return;
  }
  _date = stored.payment.date;
  // A fallback for documents without a pending cheque; the cheque branch below replaces it with
  // the stored due date.
  _dueDate = stored.payment.date;
  _number->setText(core::toPersianDigits(QString::number(stored.payment.id)));
  // Grouped as the field groups while typing.
  setNumberField(_amount, std::trunc(stored.payment.amount));
  _note->setPlainText(stored.payment.note.value_or(QString()));
  // Must come before the cheque part, because _selectParty clears any invoice link.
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
      // Set before the box is checked: _setInvoiceLink does not choose an invoice itself, and
      // _showInvoices can only reselect one that _invoice already holds.
      _invoice = stored.chequeInvoice;
      _invoiceLink->setChecked(true);
    }
  } else {
    _setMethod(PaymentMethod::Cash);
  }
  _refresh();
  // A refusal does not stop the form from being filled; the user sees the document together with
  // the reason.
  if (refusal) QTimer::singleShot(0, this, [this, text = *refusal] { showMessage(text); });
}

// Snapshot of the form for the ledger, with no validation here. Party, cashbox and invoice are
// left unset when nothing is chosen.
ledger::PaymentDraft PaymentEditScreen::_draft() const {
  ledger::PaymentDraft d;
  d.type = ledger::paymentTypeOf(_type);
  if (_party) d.partyId = _party->id;
  d.date = _date;
  d.amount = numberFieldValue(_amount);
  d.note = _note->toPlainText();
  d.method = _method;
  // A cheque document carries no cashbox, even if the combo were to hold a selection.
  if (_method != PaymentMethod::Cheque && _cashbox->currentIndex() >= 0)
    d.cashboxId = _cashbox->currentData().toLongLong();
  // Filled for every method, so d.method, not the presence of these texts, says whether the
  // document is a cheque.
  d.cheque = {_dueDate, _bank->text(), _branch->text(), _chequeNumber->text(), _owner->text()};
  if (_invoiceLinked && _invoice) d.invoiceId = _invoice->id;
  return d;
}

void PaymentEditScreen::_setSaving(bool saving) {
  setBusy(saving);
  _saveAndPrintButton->setEnabled(!saving);
}

// Returns the stored document's id, or nothing when a save is already running or has failed; in
// the failure case the message has already been shown, so callers just stop. Each way out after
// _setSaving(true) switches it off again, otherwise the form would stay locked.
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
  // Shows the real id, which can differ from the number previewed when the form was opened.
  _number->setText(core::toPersianDigits(QString::number(id)));
  _setSaving(false);
  return id;
}

// After an edit the form stays as it is; after a new document it is emptied for the next one.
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
  // Called directly as well, because unchecking a box that is already unchecked emits no signal,
  // and _invoice still has to be reset.
  _setInvoiceLink(false);
  _loadNextPaymentNumber();
  _refresh();
}

// The form is not cleared afterwards, so buildPaymentPdf still finds the method that was chosen
// for this document.
void PaymentEditScreen::_saveAndPrint() {
  if (isBusy()) return;
  if (const std::optional<qint64> id = _performSave()) _showPaymentPreviewDialog(*id);
}

// Party, amount and note come from the database, so unsaved changes to them do not appear on the
// receipt; the method is the one value taken from the form.
QByteArray PaymentEditScreen::buildPaymentPdf(qint64 paymentId) {
  documents::ReceiptPrintout receipt = documents::ReceiptPrintout::fromStored(ledger::loadPayment(_db, paymentId));
  receipt.method = _method;
  const std::optional<data::StoreInfo> store = state::StoreInfoProvider::readFirst(_db);
  return documents::renderPdf(ReceiptDocument::build(receipt, store, documents::InvoiceDocument::readLogo(store)));
}

void PaymentEditScreen::_showPaymentPreviewDialog(qint64 paymentId) {
  ledger::StoredPayment stored;
  try {
    stored = ledger::loadPayment(_db, paymentId);
  } catch (...) {
    showMessage(QStringLiteral("خطا در خواندن سند: ") + errorText());
    return;
  }
  // Wording follows the stored document's type rather than the screen's own.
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

  // The buttons only record a choice and close the dialog; the work starts once exec() has
  // returned. Closing the dialog any other way leaves None, and nothing further happens.
  enum Choice { None, Save, Print };
  Choice choice = None;
  auto* buttons = new QHBoxLayout();
  const auto button = [&](const char* name, const QString& text, IconKind kind, Choice result) {
    auto* b = new QPushButton(makeIcon(kind), text, &dialog);
    b->setObjectName(QLatin1String(name));
    b->setProperty("variant", "outlined");
    // Keeps Enter from triggering whichever button has the focus or comes first.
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
    // An empty result means no file was written to report on, so no message is shown.
    const std::optional<QString> path =
        _printer.saveAs(this, buildPaymentPdf(paymentId), ReceiptDocument::shareName(paymentId));
    if (guard && path) showMessage(QStringLiteral("فایل PDF (A5) آماده شد."));
  } catch (...) {
    // Read before the guard is checked, so the failure is logged even if the screen has gone.
    const QString text = errorText();
    qCWarning(lcPaymentEdit) << "Payment PDF save error:" << text;
    if (guard) showMessage(QStringLiteral("خطا در ذخیره PDF: ") + text);
  }
}

void PaymentEditScreen::_pickPaymentDate() {
  const std::optional<QDateTime> picked = _pick(this, _date);
  if (!picked) return;
  _date = *picked;
  // For a new document the due date follows each new document date, replacing a due date picked
  // earlier. With the 5th as date and the 20th as due date, picking the 7th makes both the 7th. In
  // an edit the stored due date is kept.
  if (!isEdit()) _dueDate = *picked;
  _refresh();
}

void PaymentEditScreen::_pickChequeDueDate() {
  const std::optional<QDateTime> picked = _pick(this, _dueDate);
  if (!picked) return;
  _dueDate = *picked;
  _refresh();
}

// Drops the link first, since the linked invoice belongs to the previous party, and then starts
// watching the new party's invoices. An empty party is allowed and leaves the list empty.
void PaymentEditScreen::_selectParty(const std::optional<data::Party>& party) {
  _party = party;
  _invoiceLink->setChecked(false);
  _setInvoiceLink(false);
  _watchInvoices();
  _refresh();
}

void PaymentEditScreen::_setMethod(PaymentMethod method) {
  _method = method;
  // A cheque does not go through a cashbox, so the selection is cleared. Switching back to another
  // method does not restore it; the user picks again.
  if (method == PaymentMethod::Cheque) _cashbox->setCurrentIndex(-1);
  // Relies on _methods holding the chips in the order of kMethods, as the index is shared.
  for (int i = 0; i < int(_methods.size()); ++i) _methods[i]->setChecked(kMethods[i] == method);
  _refresh();
}

void PaymentEditScreen::_setInvoiceLink(bool on) {
  // Without a party the link stays off whatever was asked, and switching it off also forgets the
  // chosen invoice.
  _invoiceLinked = on && _party.has_value();
  if (!_invoiceLinked) _invoice.reset();
  _showInvoices();
  _refresh();
}

// The invoices of the chosen party, live: an invoice saved meanwhile can be linked at once.
void PaymentEditScreen::_watchInvoices() {
  // Ends the previous party's query so that it cannot refill the list later. The QPointer becomes
  // null on deletion, and deleting null does nothing.
  delete _invoiceQuery;
  _partyInvoices.clear();
  if (!_party) {
    _showInvoices();
    return;
  }
  // Captured by value so the callback stays tied to this party even when _party is changed or
  // emptied.
  const qint64 partyId = _party->id;
  try {
    _invoiceQuery = _db.watch({QStringLiteral("invoices")}, [this, partyId] {
      _partyInvoices = state::partyInvoices(_db, partyId);
      _showInvoices();
    }, this);
  } catch (const data::DataError& e) {
    // On failure the list stays empty and the form remains usable without a link.
    qCWarning(lcPaymentEdit) << "Party invoices read error:" << e.text();
  }
}

void PaymentEditScreen::_showInvoices() {
  // Clearing and refilling would emit index changes as if the user had chosen something; blocking
  // them keeps _invoice as it was until it is looked up again below.
  const QSignalBlocker block(_invoiceCombo);
  _invoiceCombo->clear();
  for (const data::Invoice& inv : _partyInvoices) _invoiceCombo->addItem(invoiceItemText(inv), inv.id);
  if (_invoice) {
    const int index = _invoiceCombo->findData(_invoice->id);
    // An invoice no longer in the party's list is unlinked, so a draft cannot carry its id.
    if (index < 0) _invoice.reset();
    _invoiceCombo->setCurrentIndex(index);
  } else {
    // Undoes Qt's automatic selection of the first item, which would show an invoice that _invoice
    // does not hold.
    _invoiceCombo->setCurrentIndex(-1);
  }
  _refresh();
}

// Rewrites the dependent widgets from the current members and changes none of those members, so it
// can be called after any change, even several times in a row.
void PaymentEditScreen::_refresh() {
  // _balance is null until its label has been created, so calls arriving before that do nothing.
  if (!_balance) return;
  _dateButton->setText(core::formatJalali(_date));
  _dueDateButton->setText(core::formatJalali(_dueDate));
  const bool cheque = _method == PaymentMethod::Cheque;
  _cashbox->setEnabled(!cheque);
  _chequeCard->setVisible(cheque);
  _invoiceLink->setEnabled(_party.has_value());
  const bool showInvoices = _invoiceLinked && _party;
  _invoiceCombo->parentWidget()->setVisible(showInvoices);
  // The combo and the notice exclude each other: with the link on and a party chosen, an empty
  // list shows the notice and one invoice is enough to show the combo.
  _invoiceCombo->setVisible(showInvoices && !_partyInvoices.empty());
  _noInvoices->setVisible(showInvoices && _partyInvoices.empty());
  // Without a party the line shows the text for a zero balance.
  _balance->setText(QStringLiteral("مانده فعلی طرف حساب: ") + ledger::balanceText(_party ? ledger::partyBalance(*_party) : 0.0));
  _invoiceCard->setVisible(_invoiceLinked && _invoice.has_value());
  if (_invoice) {
    // Uses the amount as typed now, so the remainder previews this payment before it is saved.
    const double paying = numberFieldValue(_amount);
    const double left = ledger::invoiceLeftAfterPayment(_invoice->totalAmount, paying);
    _invoiceTotal->setText(QStringLiteral("مبلغ فاکتور: ") + core::formatRial(_invoice->totalAmount));
    _invoicePaying->setText(QStringLiteral("مبلغ پرداخت فعلی: ") + core::formatRial(paying));
    _invoiceRemaining->setText(QStringLiteral("مانده فاکتور بعد از این پرداخت: ") + ledger::balanceText(left));
    setTone(_invoiceRemaining, left);
  }
}

}  // namespace kalvora::ui
