// CustomerAccountReport: one party's statement, invoices, receipts, payments and invoice lines
// over a date range, read with SQL bounded by the party and the range.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

#include "data/records.h"

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::reports {

enum class AccountReportType { Statement, Invoices, Receipts, Payments, ItemDetails };

// The five kinds in the order the screen offers them, and their labels.
const std::vector<AccountReportType>& accountReportTypes();
QString accountReportLabel(AccountReportType type);
// The printed title: "صورت‌حساب مشتری", "لیست فاکتورها", ...
QString accountReportTitle(AccountReportType type);

// "فروش", "خرید", "برگشت از فروش", "برگشت از خرید", else "سایر".
QString invoiceTypeLabel(const QString& type);

// Whole local days, both included: from 00:00 of `from` up to the end of `to`.
struct DateRange {
  QDate from;
  QDate to;
  qint64 fromSecs() const;
  qint64 endSecs() const;  // the first second after `to`
};

struct StatementRow {
  QDateTime date;
  QString description;
  double debit = 0;
  double credit = 0;
  double balance = 0;  // after the row
};

struct StatementResult {
  double opening = 0;
  double closing = 0;
  std::vector<StatementRow> rows;
};

struct InvoiceSummaryRow {
  QDateTime date;
  qint64 number = 0;
  QString typeLabel;
  QString word;  // "بدهکار", "تسویه" or "بستانکار" by the signed remainder
  double amount = 0;  // total + paid
  double discount = 0;
  double tax = 0;
  double paid = 0;
  double remaining = 0;
  double signedRemaining = 0;
};

struct InvoiceSummaryTotals {
  double discount = 0;
  double tax = 0;
  double paid = 0;
  double signedRemaining = 0;
};

struct MoneyRow {
  QDateTime date;
  QString description;
  double amount = 0;
};

struct InvoiceItemDetailRow {
  QDateTime date;
  qint64 number = 0;
  std::optional<QString> productCode;
  QString productName;
  double qty = 0;
  double unitPrice = 0;
  double lineTotal = 0;
  QString typeLabel;
};

// The statement. The sale's own receipt (the ledger's settlement rule) is left out: the
// invoice's row already carries its paid amount, and the receipt never moved the balance. A
// receipt left behind by a sale deleted in older books is a plain line that moves nothing. A
// cheque bounced or cancelled is a row on the day that happened, owing its debt again.
// The opening balance is the stored balance less every effect dated from `from` on, so a
// statement that reaches past the last document closes on the stored balance. Throws
// data::DataError when the party does not exist or a read fails.
StatementResult accountStatement(data::AppDatabase& db, qint64 partyId, const DateRange& range);

std::vector<InvoiceSummaryRow> accountInvoices(data::AppDatabase& db, qint64 partyId, const DateRange& range);
InvoiceSummaryTotals invoiceSummaryTotals(const std::vector<InvoiceSummaryRow>& rows);

// Money received: the party's receipts (without the sales' own receipts, whose money is the
// invoice's paid amount) and the paid amounts of its sales and purchase returns.
std::vector<MoneyRow> accountReceipts(data::AppDatabase& db, qint64 partyId, const DateRange& range);
// Money paid: its payments and the paid amounts of its purchases and sale returns.
std::vector<MoneyRow> accountPayments(data::AppDatabase& db, qint64 partyId, const DateRange& range);

std::vector<InvoiceItemDetailRow> accountInvoiceLines(data::AppDatabase& db, qint64 partyId, const DateRange& range);

// The result of one kind; receipts and payments are both money rows, the kind tells which.
using AccountReportResult =
    std::variant<StatementResult, std::vector<InvoiceSummaryRow>, std::vector<MoneyRow>, std::vector<InvoiceItemDetailRow>>;
AccountReportResult runAccountReport(data::AppDatabase& db, AccountReportType type, qint64 partyId, const DateRange& range);

}  // namespace kalvora::reports
