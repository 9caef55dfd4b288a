// InvoiceDocument: the printed invoice of every kind (sale, purchase and the two returns) on A4 or A5, its file names and its automatic copy's path.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

#include "data/records.h"
#include "ledger/drafts.h"
#include "ledger/invoice_kind.h"
#include "ledger/ledger_reads.h"
#include "print/document.h"

namespace kalvora::documents {

// One printed item row: a stored (valid) line of the invoice.
struct InvoicePrintLine {
  QString name;
  QString unit;
  double qty = 0;
  double unitPrice = 0;
};

// What an invoice prints: the form's state or a stored invoice, as plain values.
struct InvoicePrintout {
  QString type = ledger::invoiceTypeText(ledger::InvoiceKind::Sale);  // the invoice kind, as stored
  QString title;                          // the form's "عنوان فاکتور"
  QString number;                         // as the number field shows it; empty prints "-"
  QDateTime date;
  std::optional<data::Party> party;
  std::vector<InvoicePrintLine> lines;  // the valid lines, in screen order
  double gross = 0;                     // every line of the form, lines without a product included
  double discount = 0;
  double taxPercent = 0;
  double paid = 0;
  double previousBalance = 0;  // the party's balance before this invoice
  QString note;
  bool withFooter = true;  // the web-address line; an edited invoice prints none

  // The form's draft: valid lines named from `products`, gross over every line, the previous
  // balance the party's balance now (0 without a party).
  static InvoicePrintout fromDraft(const QString& type, const ledger::InvoiceDraft& draft,
                                   const std::map<qint64, data::Product>& products, const std::optional<data::Party>& party,
                                   const QString& title, const QString& number);
  // A stored invoice: its number is its id, and the previous balance is the party's balance
  // with this invoice's stored total taken back out.
  static InvoicePrintout fromStored(const ledger::StoredInvoice& stored, const QString& title);
};

class InvoiceDocument {
 public:
  // The default title of each kind ("فاکتور فروش", "فاکتور خرید", "برگشت از فروش", "برگشت از خرید").
  static QString defaultTitle(const QString& type);

  // The invoice on `format` with 16-point margins, flowing over as many pages as its items
  // need. `logo` is the store logo's file bytes (empty: no logo).
  static print::Document build(const InvoicePrintout& invoice, const std::optional<data::StoreInfo>& store,
                               const QByteArray& logo, print::PageFormat format);

  // The cells of one item row in reading order: position, name, unit, whole quantity, unit
  // price and line total in Rial.
  static QStringList itemCells(const InvoicePrintLine& line, int position);
  // "مالیات (۹.۰%): " — the rate as a decimal with at least one digit after the point.
  static QString taxLabel(double taxPercent);

  // The logo file of the store, when one is set and can be read; empty otherwise.
  static QByteArray readLogo(const std::optional<data::StoreInfo>& store);

  // The name offered when saving: "invoice_12.pdf", "purchase_invoice_12.pdf", ...; the number
  // in Latin digits, "no_number" when it has none.
  static QString shareName(const QString& type, const QString& number);
  // The automatic copy's file name: the party's name (or "بدون_نام") + "_" + the Jalali date
  // with "-" for "/", Latin digits, and each of \ / : * ? " < > | as "_", + ".pdf".
  static QString copyFileName(const std::optional<data::Party>& party, const QDateTime& date);
  // Where the automatic copy goes: the store's invoice folder joined with copyFileName; none
  // without a store row or with a blank folder.
  static std::optional<QString> copyPath(const std::optional<data::StoreInfo>& store,
                                         const std::optional<data::Party>& party, const QDateTime& date);
};

}  // namespace kalvora::documents
