// InvoiceFormScreen: the one invoice form — sale, sale return, purchase and purchase return, new or editing a stored one.
#pragma once

#include <QDateTime>
#include <QWidget>

#include <optional>
#include <vector>

#include "core/scale_code.h"
#include "data/records.h"
#include "documents/invoice_document.h"
#include "ledger/drafts.h"
#include "ledger/ledger_reads.h"
#include "ui/forms/form_screen.h"
#include "ui/screens/invoices/invoice_form_config.h"
#include "ui/widgets/type_ahead_field.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace kalvora::data {
class AppDatabase;
}
namespace kalvora::state {
class InvoiceCatalogue;
class LowStockThreshold;
class PartyProvider;
class ProductProvider;
}

namespace kalvora::ui {

class InvoiceLineRow;
class ScanBurstFilter;

class InvoiceFormScreen : public FormScreen {
  Q_OBJECT
 public:
  struct Services {
    data::AppDatabase& db;
    state::ProductProvider& products;
    state::PartyProvider& parties;
    state::InvoiceCatalogue& catalogue;  // the products and parties offered
    state::LowStockThreshold& lowStock;  // where a line's stock turns amber
  };

  // A new invoice of `kind`.
  InvoiceFormScreen(Services services, InvoiceKind kind, QWidget* parent = nullptr);
  // The editor of the stored invoice `invoiceId`, in the direction of its own type.
  InvoiceFormScreen(Services services, qint64 invoiceId, QWidget* parent = nullptr);

  const InvoiceFormConfig& config() const { return _config; }
  bool loaded() const { return _loadedOk; }
  // The stored invoice this form edits; nothing for a new one.
  std::optional<qint64> invoiceId() const { return _invoiceId; }
  int lineCount() const { return static_cast<int>(_lines.size()); }
  InvoiceLineRow* lineAt(int i) const { return _lines[i]; }
  // The form as a draft, the way saving reads it.
  ledger::InvoiceDraft draft() const;
  // What the form prints now, saved or not: its valid lines, figures, party and title.
  documents::InvoicePrintout printout() const;
  // Saving once the question (where there is one) has been answered "ذخیره": checks, posting
  // and the message after it.
  void saveAnswered();
  // A code scanned twice puts one more on its line (the default), or a line per scan.
  void setLinePerScan(bool linePerScan) { _linePerScan = linePerScan; }
  // How the counter scale's codes read; the program's settings give it when the form opens.
  void setScaleLayout(const core::ScaleCodeLayout& layout) { _scaleLayout = layout; }
  // Where a scanner's bursts are told from typing (tests give it their own clock).
  ScanBurstFilter* scanFilter() const { return _scanFilter; }

 signals:
  void saved(qint64 invoiceId);
  // Preview (and from there print or save) of the form as it stands.
  void previewRequested(const documents::InvoicePrintout& invoice);
  void newPartyRequested();
  void newProductRequested();

 protected:
  void save() override;
  std::optional<Question> leaveQuestion() const override;
  bool focusNextPrevChild(bool next) override;

 private:
  enum class Method { Cash, Pos, Transfer, Cheque };

  struct Opening {
    InvoiceFormConfig config;
    std::optional<ledger::StoredInvoice> stored;
    QString error;  // why the stored invoice could not be loaded
  };
  static Opening _openStored(data::AppDatabase& db, qint64 invoiceId);
  InvoiceFormScreen(Services services, Opening opening, std::optional<qint64> invoiceId, QWidget* parent);
  void _build();
  QWidget* _buildHead(QWidget* parent);
  QWidget* _buildParty(QWidget* parent);
  QWidget* _buildTotals(QWidget* parent);
  QWidget* _buildButtons(QWidget* parent);
  void _watch();
  void _loadInvoice(const ledger::StoredInvoice& stored);
  void _loadNextInvoiceNumber();
  void _clearForm();
  void _pickInvoiceDate();
  void _showDate();
  void _choosePartyById(qint64 id);
  void _showParty();
  InvoiceLineRow* _addLine();
  void _removeLine(InvoiceLineRow* line);
  void _chooseProduct(InvoiceLineRow* line, qint64 productId);
  bool _refusesEmptyStock(InvoiceLineRow* line, const data::Product& product);
  std::optional<double> _priceOf(const data::Product& product) const;
  void _addScanned(const QString& code, InvoiceLineRow* at);
  void _stepLine(InvoiceLineRow* line, int delta, QLineEdit* from);
  QString _signature() const;
  void _markClean() { _clean = _signature(); }
  void _completeLineAndMaybeAddRow(InvoiceLineRow* line);
  void _showProductImage(InvoiceLineRow* line);
  void _setMethod(Method method);
  void _triggerRecalc();
  void _showPrintable();
  std::vector<QWidget*> _tabChain() const;
  void _report(const QString& title, const QString& text, int icon);
  // The balance before this invoice, as its printout shows it.
  double _balanceBefore() const;

  Services _s;
  InvoiceFormConfig _config;
  std::optional<qint64> _invoiceId;  // the edited invoice
  std::optional<data::Invoice> _stored;
  std::optional<data::Party> _party;
  bool _loadedOk = true;
  QDateTime _date;
  Method _method = Method::Cash;

  static constexpr int _lineSideWidth = 390;  // the totals and the note beside the lines
  bool _linePerScan = false;
  core::ScaleCodeLayout _scaleLayout;
  QString _clean;  // the form's signature when it last matched the books (opened, cleared or saved)
  ScanBurstFilter* _scanFilter = nullptr;
  OfferList _productOffers;
  std::vector<data::Cashbox> _cashboxes;

  QStackedWidget* _pages = nullptr;
  QLabel* _notFound = nullptr;
  QLineEdit* _number = nullptr;
  QPushButton* _dateButton = nullptr;
  QLineEdit* _title = nullptr;
  TypeAheadField* _partyField = nullptr;
  QLabel* _partyName = nullptr;
  QLabel* _mobile = nullptr;
  QLabel* _nationalCode = nullptr;
  QLabel* _address = nullptr;
  QLabel* _previous = nullptr;
  QScrollArea* _lineScroll = nullptr;
  QVBoxLayout* _lineBox = nullptr;
  std::vector<InvoiceLineRow*> _lines;
  QLabel* _gross = nullptr;
  QLineEdit* _discount = nullptr;
  QLineEdit* _tax = nullptr;
  QLineEdit* _paid = nullptr;
  QComboBox* _cashbox = nullptr;
  QButtonGroup* _methods = nullptr;
  QLabel* _net = nullptr;
  QLabel* _after = nullptr;
  QPlainTextEdit* _note = nullptr;
  QPushButton* _printButton = nullptr;
  QPushButton* _saveButton = nullptr;
};

}  // namespace kalvora::ui
