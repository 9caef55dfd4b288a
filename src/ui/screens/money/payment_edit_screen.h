// PaymentEditScreen: one payment to a party ("pay") or receipt from one ("receive"), new or a
// stored one edited — party, date, amount, the way it was paid (a cashbox or a cheque), the
// invoice it settles and a note — saved through the ledger, and its A5 receipt.
#pragma once

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/records.h"
#include "ledger/drafts.h"
#include "ui/forms/form_screen.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kalvora::data {
class AppDatabase;
class LiveQuery;
}  // namespace kalvora::data
namespace kalvora::state {
class InvoiceCatalogue;
}

namespace kalvora::ui {

class PrintService;
class FieldForm;
class TypeAheadField;

class PaymentEditScreen : public FormScreen {
  Q_OBJECT
 public:
  // `type` "receive" is a receipt, anything else a payment; `paymentId` opens that stored
  // document for editing. The parties offered come from `catalogue`.
  PaymentEditScreen(data::AppDatabase& db, state::InvoiceCatalogue& catalogue, PrintService& printer, const QString& type,
                    std::optional<qint64> paymentId = std::nullopt, QWidget* parent = nullptr);
  ~PaymentEditScreen() override;

  bool isEdit() const { return _paymentId.has_value(); }
  std::optional<qint64> paymentId() const { return _paymentId; }
  const QString& type() const { return _type; }
  ledger::PaymentMethod method() const { return _method; }

  // Replaces the date picker (tests): gets the shown date, gives the picked one or nothing.
  using DayPicker = std::function<std::optional<QDateTime>(QWidget*, const QDateTime&)>;
  void setDayPicker(DayPicker picker) { _pick = std::move(picker); }

  // The A5 receipt of the stored document `paymentId`, with the method now chosen here.
  // Throws on failure.
  QByteArray buildPaymentPdf(qint64 paymentId);

 protected:
  void save() override { _savePaymentOnly(); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The method chips, in their order on the screen.
  static constexpr ledger::PaymentMethod kMethods[] = {ledger::PaymentMethod::Cash, ledger::PaymentMethod::Pos,
                                                       ledger::PaymentMethod::Transfer, ledger::PaymentMethod::Cheque};

  void _build();
  void _buildFields();
  QWidget* _buildFirstRow(QWidget* parent);
  QWidget* _buildMethodRow(QWidget* parent);
  QWidget* _buildInvoiceCard(QWidget* parent);
  QWidget* _buildChequeCard(QWidget* parent);
  void _setTabOrder();
  void _watch();

  void _loadNextPaymentNumber();
  void _loadPaymentForEdit();
  ledger::PaymentDraft _draft() const;
  std::optional<qint64> _performSave();
  void _savePaymentOnly();
  void _saveAndPrint();
  void _setSaving(bool saving);
  void _clearForNextEntry();

  void _showPaymentPreviewDialog(qint64 paymentId);
  void _printPayment(qint64 paymentId);
  void _savePaymentPdf(qint64 paymentId);

  void _pickPaymentDate();
  void _pickChequeDueDate();

  void _selectParty(const std::optional<data::Party>& party);
  void _setMethod(ledger::PaymentMethod method);
  void _setInvoiceLink(bool on);
  void _watchInvoices();
  void _showInvoices();
  void _refresh();

  data::AppDatabase& _db;
  state::InvoiceCatalogue& _catalogue;
  PrintService& _printer;
  QString _type;
  std::optional<qint64> _paymentId;

  QDateTime _date;
  QDateTime _dueDate;
  std::optional<data::Party> _party;
  ledger::PaymentMethod _method = ledger::PaymentMethod::Cash;
  bool _invoiceLinked = false;
  std::optional<data::Invoice> _invoice;
  std::vector<data::Invoice> _partyInvoices;
  QPointer<data::LiveQuery> _invoiceQuery;

  FieldForm* _form = nullptr;
  QLineEdit* _number = nullptr;
  QPushButton* _dateButton = nullptr;
  QComboBox* _cashbox = nullptr;
  TypeAheadField* _partyField = nullptr;
  QCheckBox* _invoiceLink = nullptr;
  QComboBox* _invoiceCombo = nullptr;
  QLabel* _noInvoices = nullptr;
  QList<QPushButton*> _methods;  // the method chips, in the order of kMethods
  QLabel* _balance = nullptr;
  QFrame* _invoiceCard = nullptr;
  QLabel* _invoiceTotal = nullptr;
  QLabel* _invoicePaying = nullptr;
  QLabel* _invoiceRemaining = nullptr;
  QFrame* _chequeCard = nullptr;
  QPushButton* _dueDateButton = nullptr;
  QLineEdit* _chequeNumber = nullptr;
  QLineEdit* _bank = nullptr;
  QLineEdit* _branch = nullptr;
  QLineEdit* _owner = nullptr;
  QLineEdit* _amount = nullptr;
  QPlainTextEdit* _note = nullptr;
  QPushButton* _saveButton = nullptr;
  QPushButton* _saveAndPrintButton = nullptr;

  DayPicker _pick;
};

}  // namespace kalvora::ui
