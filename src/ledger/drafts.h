// Plain drafts that the invoice and payment screens fill in and hand to the postings.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace kalvora::ledger {

// One line of an invoice form. A line without a product still counts in the gross total but
// is never stored.
struct InvoiceLine {
  std::optional<qint64> productId;
  double qty = 0.0;
  double unitPrice = 0.0;

  // A line that is stored: a product, a quantity above 0 and a unit price above 0.
  bool isValid() const { return productId.has_value() && qty > 0 && unitPrice > 0; }
};

// Every invoice kind: sale, sale return, purchase, purchase return.
struct InvoiceDraft {
  std::optional<qint64> partyId;
  QDateTime date;
  std::vector<InvoiceLine> lines;  // every line of the form, in screen order
  double discount = 0.0;
  double taxPercent = 0.0;
  double paid = 0.0;
  QString note;
  // Sales only: the cashbox the amount paid went into (none, or the cheque method, writes no
  // receipt). Ignored by the other kinds.
  std::optional<qint64> cashboxId;
};

enum class PaymentType { Pay, Receive };
enum class PaymentMethod { Cash, Pos, Transfer, Cheque };

struct ChequeDetails {
  QDateTime dueDate;
  QString bankName;
  QString branchName;
  QString chequeNumber;
  QString accountOwner;
};

// A payment to a party ("pay") or a receipt from one ("receive").
struct PaymentDraft {
  PaymentType type = PaymentType::Receive;
  std::optional<qint64> partyId;
  QDateTime date;
  double amount = 0.0;
  QString note;
  PaymentMethod method = PaymentMethod::Cash;
  std::optional<qint64> cashboxId;  // not used with the cheque method
  ChequeDetails cheque;             // used with the cheque method only
  std::optional<qint64> invoiceId;  // the linked invoice, stored on the cheque
};

// The editable details of a pending cheque; a blank text keeps the stored value.
struct ChequeEdit {
  QDateTime dueDate;
  QString bankName;
  QString branchName;
  QString chequeNumber;
  QString accountOwner;
  QString note;
};

struct CashboxDraft {
  QString name;
  QString type;
  QString description;
};

// An income or an expense.
struct MoneyMovementDraft {
  QString title;
  double amount = 0.0;
  QDateTime date;
  qint64 cashboxId = 0;
  std::optional<QString> category;
  std::optional<QString> note;
};

}  // namespace kalvora::ledger
