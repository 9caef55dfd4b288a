// InvoiceFormConfig: what the one invoice form does differently for each kind (sale, sale return, purchase, purchase return) and mode (new, edit).
#pragma once

#include <QString>

#include "ledger/invoice_kind.h"

namespace kalvora::ui {

// The form is configured by the ledger's own invoice kinds.
using ledger::InvoiceKind;
enum class InvoiceFormMode { New, Edit };

struct InvoiceFormConfig {
  InvoiceKind kind = InvoiceKind::Sale;
  InvoiceFormMode mode = InvoiceFormMode::New;

  QString screenTitle;   // new: the title bar; edit: its start, followed by the id
  QString defaultTitle;  // the invoice-title field's text
  QString partyLabel;    // the party type-ahead's label (new) or the party line's label (edit)
  QString addPartyTip;
  QString saveText;
  QString savedText;       // the message after a successful save
  QString failurePrefix;   // before the text of a failed save
  QString loadFailurePrefix;
  QString logPrefix;       // the debug line of a failed save

  bool customersOnly = false;  // offer only parties of type "customer" or "both"
  bool priceFromSell = false;  // a picked product fills in its sale price, else its buy price
  bool fillPrice = true;       // the purchase editor leaves the price as typed
  bool stockColumns = false;   // picture and stock columns
  bool nationalCode = false;
  bool cashbox = false;        // cashbox and payment method
  bool refuseEmptyStock = false;
  bool emptyStockDialog = false;  // the refusal above as a dialog, else at the bottom
  bool dialogs = false;           // check failures as dialogs titled "خطا", else at the bottom
  bool confirm = false;
  QString confirmTitle, confirmText;
  bool clearAfterSave = false;
  bool closeAfterSave = false;
  bool printable = false;  // offers the preview of the form through previewRequested
  QString printText;

  bool isNew() const { return mode == InvoiceFormMode::New; }
  bool isSale() const { return kind == InvoiceKind::Sale; }
};

// Every kind has a new form; sale, sale return and purchase have an editor. A purchase return
// has none, so asking for one gives its new form's settings with the edit mode, which the form
// refuses to load.
InvoiceFormConfig invoiceFormConfig(InvoiceKind kind, InvoiceFormMode mode);

}  // namespace kalvora::ui
