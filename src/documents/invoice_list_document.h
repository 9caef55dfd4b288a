// InvoiceListDocument: the printed list of invoices of one kind — the rows shown, their amounts and the sums row — and its PDF pages.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "data/records.h"
#include "print/document.h"

namespace kalvora::documents {

struct InvoiceListRow {
  data::Invoice invoice;
  std::optional<QString> partyName;  // none when the party is gone
};

class InvoiceListDocument {
 public:
  // "لیست فاکتورهای فروش", "لیست فاکتورهای برگشت از فروش", ...
  static QString title(const QString& type);
  // The party's column: "نام خریدار" (sale), "نام مشتری" (sale return), "طرف حساب" (purchases).
  static QString partyHeader(const QString& type);
  // The amount's column: "مبلغ فاکتور", or "مبلغ برگشت" for returns.
  static QString amountHeader(const QString& type);

  // In reading order: "ردیف", "شماره فاکتور", "تاریخ", party, amount, "تخفیف", "مالیات",
  // "پرداختی", "مانده فاکتور".
  static QStringList headers(const QString& type);
  // Position and id in Persian digits, the Jalali date, the party or "-", then the invoice
  // amount (total + paid), discount, the tax that amount contains, paid and the total left owed.
  static QStringList rowCells(const InvoiceListRow& row, int position);
  // "جمع", three empty cells and the sums of the five amounts.
  static QStringList totalsCells(const std::vector<InvoiceListRow>& rows);

  // The store's name (when there is one) and the title over a flowing table, margins 24 points.
  static print::Document build(const QString& type, const std::vector<InvoiceListRow>& rows, const QString& storeName,
                               print::PageFormat format);
};

}  // namespace kalvora::documents
