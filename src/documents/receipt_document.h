// ReceiptDocument: the A5 receipt of a payment or receipt document — party, amount, the way it
// was paid (cashbox or cheque), the linked invoice, the two signatures — and its file name.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "data/records.h"
#include "ledger/drafts.h"
#include "ledger/ledger_reads.h"
#include "print/document.h"

namespace kalvora::documents {

// What a receipt prints: a stored document with what it wrote, as plain values.
struct ReceiptPrintout {
  data::Payment payment;
  std::optional<data::Party> party;
  std::optional<data::Cashbox> cashbox;       // the box its money went through, if any
  std::optional<data::Cheque> cheque;         // its first pending cheque, if any
  std::optional<data::Invoice> chequeInvoice; // that cheque's invoice, when it still exists
  // The way of paying is not stored: the editor's choice when it prints, else what the stored
  // rows show (cheque with a pending cheque, else cash).
  ledger::PaymentMethod method = ledger::PaymentMethod::Cash;

  static ReceiptPrintout fromStored(const ledger::StoredPayment& stored);
};

class ReceiptDocument {
 public:
  // "رسید دریافت وجه" for a receipt, "رسید پرداخت وجه" for a payment.
  static QString title(const QString& type);
  // "نقد", "کارت‌خوان", "انتقال بانکی", "چک".
  static QString methodLabel(ledger::PaymentMethod method);
  // "فروش", "برگشت از فروش", "خرید", "برگشت از خرید"; any other kind "فاکتور".
  static QString invoiceTypeLabel(const QString& type);
  // The name offered when saving: "payment_12.pdf", the id in Latin digits.
  static QString shareName(qint64 paymentId);

  // The receipt on A5 portrait with 16-point margins. `logo` is the store logo's file bytes
  // (empty or unreadable: no logo).
  static print::Document build(const ReceiptPrintout& receipt, const std::optional<data::StoreInfo>& store,
                               const QByteArray& logo);
};

}  // namespace kalvora::documents
