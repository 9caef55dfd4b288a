// The reports' tables as texts (one source for the screens and the PDFs) and their A4 documents:
// the customer's account in its five kinds and the sales of one product.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "data/records.h"
#include "print/document.h"
#include "reports/customer_account_report.h"
#include "reports/product_sales_report.h"

namespace kalvora::documents {

// Cells in reading order: the first column is the rightmost.
struct ReportTable {
  QStringList headers;
  std::vector<double> widths;  // shares of the width, per column
  std::vector<QStringList> rows;
  QStringList totals;  // empty: no totals row
};

// The screen shows a "ردیف" column and its totals row with "-" fillers; the printed tables leave
// the former out and the latter blank, as the printed lists do.
enum class TableUse { Screen, Print };

ReportTable statementTable(const reports::StatementResult& result);
// One statement row's cells, as statementTable shows them.
QStringList statementCells(const reports::StatementRow& row);
ReportTable accountInvoicesTable(const std::vector<reports::InvoiceSummaryRow>& rows, TableUse use);
ReportTable accountMoneyTable(const std::vector<reports::MoneyRow>& rows, bool receipts, TableUse use);
ReportTable accountLinesTable(const std::vector<reports::InvoiceItemDetailRow>& rows, TableUse use);
ReportTable accountReportTable(reports::AccountReportType type, const reports::AccountReportResult& result, TableUse use);
ReportTable productSalesTable(const std::vector<reports::ProductSaleRow>& rows, TableUse use);

// "مانده اول دوره: ..." and "مانده پایان دوره: ..." with the balance texts.
QString openingBalanceLine(double balance);
QString closingBalanceLine(double balance);
// "بازه تاریخ: <from> تا <to>", "-" for a missing date.
QString dateRangeLine(const std::optional<QDate>& from, const std::optional<QDate>& to);
// Whole part of a quantity, cut toward zero, in Persian digits.
QString wholeQuantity(double qty);

// The A4 account report: store name, title, party and date range at the top of every page, the
// balances (statement only), the table with its header repeated, the maker's line at the end
// and "صفحه n از m" at the foot of each page. The party and dates are those on the screen.
print::Document customerAccountDocument(reports::AccountReportType type, const reports::AccountReportResult& result,
                                        const QString& storeName, const std::optional<data::Party>& party,
                                        const std::optional<QDate>& from, const std::optional<QDate>& to);

// The printed report refuses more rows than this before building any page.
inline constexpr int kMaxProductSalesRows = 3000;

// The A4 product sales report, with the dates of its first and last sale as its range. Throws
// print::PrintError above kMaxProductSalesRows rows.
print::Document productSalesDocument(const std::vector<reports::ProductSaleRow>& rows, const QString& storeName,
                                     const std::optional<data::Product>& product);

}  // namespace kalvora::documents
