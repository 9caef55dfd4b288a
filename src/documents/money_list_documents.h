// The printed lists of the money screens: payments or receipts and cheques received or given,
// each under the store's name, its title and the period it covers.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "core/date_period.h"
#include "print/document.h"
#include "state/money_lists.h"

namespace kalvora::documents {

// A flowing A4 (or A5) list: the store name (13 points bold, when there is one), the title (12
// bold), the period line (9), then the table with its header repeated on every page and the
// totals row last. Given in reading order: the first column is the rightmost.
struct MoneyListReport {
  QString storeName;
  QString title;
  QString periodLine;
  QStringList headers;
  std::vector<print::TableColumn> columns;
  std::vector<QStringList> rows;
  QStringList totals;

  print::Document build(print::PageFormat format) const;
};

// "<first day> تا <last day>" of a half-open period, as Jalali dates.
QString periodText(const core::Period& period);

class PaymentListDocument {
 public:
  // "لیست پرداختی‌ها" for "pay", "لیست دریافتی‌ها" for "receive".
  static QString title(const QString& type);
  // "شماره سند", "تاریخ", "طرف حساب", "مبلغ پرداخت" or "مبلغ دریافتی", "توضیحات".
  static QStringList headers(const QString& type);
  static QStringList rowCells(const state::PaymentEntry& entry);
  static QStringList totalsCells(const std::vector<state::PaymentEntry>& entries);
  static print::Document build(const QString& type, const std::vector<state::PaymentEntry>& entries,
                               const QString& storeName, const core::Period& period, print::PageFormat format);
};

class ChequeListDocument {
 public:
  // "لیست چک‌های دریافتی" for "in", "لیست چک‌های پرداختی" for "out".
  static QString title(const QString& direction);
  // "شماره", "طرف حساب", "مبلغ", "تاریخ صدور", "تاریخ سررسید", "وضعیت", "بانک", "شماره چک", "توضیحات".
  static QStringList headers();
  static QStringList rowCells(const state::ChequeEntry& entry);
  static QStringList totalsCells(const std::vector<state::ChequeEntry>& entries);
  static print::Document build(const QString& direction, const std::vector<state::ChequeEntry>& entries,
                               const QString& storeName, const core::Period& period, print::PageFormat format);
};

}  // namespace kalvora::documents
