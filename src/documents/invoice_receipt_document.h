// InvoiceReceiptDocument: the sale (or sale-return) invoice as a till receipt on an 80 mm roll, from the same printout as the A4/A5 invoice.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "data/records.h"
#include "documents/invoice_document.h"
#include "print/document.h"

namespace kalvora::documents {

class InvoiceReceiptDocument {
 public:
  // The roll and the width a receipt printer prints on it.
  static constexpr double kRollMm = 80;
  static constexpr double kPrintableMm = 72;
  // The narrow roll of small receipt printers.
  static constexpr double kNarrowRollMm = 58;
  static constexpr double kNarrowPrintableMm = 48;

  // Receipts are for what the store hands a customer: sales and sale returns.
  static bool offeredFor(const QString& type);

  // One page as long as the receipt: the store's logo and name, the number, date and time,
  // each item (its name, then quantity × price with the line total), the totals and the
  // store's address and phone. `logo` is the logo file's bytes (empty: none). The content is
  // `printableMm` wide, centred on a roll `rollMm` wide.
  static print::Document build(const InvoicePrintout& invoice, const std::optional<data::StoreInfo>& store,
                               const QByteArray& logo, double rollMm = kRollMm, double printableMm = kPrintableMm);

  // "12" × "25,000" with the unit: the second line of an item.
  static QString quantityText(const InvoicePrintLine& line);
  // The invoice's own file name with "_80mm" before ".pdf": "invoice_12_80mm.pdf".
  static QString shareName(const QString& type, const QString& number);
};

}  // namespace kalvora::documents
