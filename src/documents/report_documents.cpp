/*
 * Turns report results into ReportTable values, plain text cells in reading order, and lays such
 * tables out on A4 pages. The same table functions serve the screen and the printer; TableUse
 * switches the position column, the placeholders in totals and the marks around codes. The two
 * document functions at the end collect the header texts in a ReportPage, ask for the Print form
 * of the table and pass both to buildReport. Headers, widths, rows and totals are tied together
 * only by position, so they must keep the same number of cells.
 */
#include "documents/report_documents.h"

#include <algorithm>
#include <cmath>

#include "core/build_settings.h"
#include "core/date_utils.h"
#include "core/number_utils.h"
#include "documents/printed_text.h"
#include "ledger/invoice_math.h"
#include "print/print_error.h"

namespace kalvora::documents {

using namespace kalvora::print;
using namespace kalvora::reports;

namespace {

QString persianNumber(qint64 n) { return core::toPersianDigits(QString::number(n)); }
// Used for a statement's debit and credit, so the side a posting did not touch shows a dash
// instead of a zero amount.
QString amountOrDash(double v) { return v == 0 ? QStringLiteral("-") : core::formatRial(v); }

// Screen tables number their rows; printed ones do not.
void addPosition(ReportTable& t, TableUse use) {
  // Headers, widths and rows each gain one cell at the front, but totals do not. A caller that has
  // totals must write them one cell longer for the screen, as accountInvoicesTable does.
  if (use != TableUse::Screen) return;
  t.headers.prepend(QStringLiteral("ردیف"));
  t.widths.insert(t.widths.begin(), 0.5);
  for (std::size_t i = 0; i < t.rows.size(); ++i) t.rows[i].prepend(persianNumber(qint64(i) + 1));
}

// A missing party prints "-" after the first label, while a missing or blank mobile or address
// drops its label as well. The mobile sits in a left-to-right isolate because it shares one string
// with right-to-left words.
QString partyLine(const std::optional<data::Party>& party) {
  QString line = QStringLiteral("مشتری: ") + (party ? party->name : QStringLiteral("-"));
  if (party && party->mobile && !party->mobile->trimmed().isEmpty())
    line += QStringLiteral("   موبایل: ") + leftToRight(core::toPersianDigits(party->mobile->trimmed()));
  if (party && party->address && !party->address->trimmed().isEmpty())
    line += QStringLiteral("   آدرس: ") + party->address->trimmed();
  return line;
}

// The texts buildReport sets around a table. A blank store name or an empty closing line takes no
// space on the page.
struct ReportPage {
  QString storeName;
  QString title;
  QStringList headerLines;   // 9 points, under the title on every page
  QStringList summaryLines;  // 10 points, once above the table
  // Printed in place of the table, headings included, when there are no rows.
  QString emptyText;
  QString closingLine;  // 6 points, centred, once after the table
};

// The table comes in reading order, and the turning round for paper happens only here. It needs at
// least as many widths as headers, since they are indexed by the header count without a check.
Document buildReport(const ReportPage& page, const ReportTable& table) {
  // Tables run from the left: rows are given in reverse reading order. An amount keeps its
  // " ریال" on the same line.
  const auto reversed = [](QStringList cells) {
    // The list is taken by value, so the caller's table keeps its reading order. Cells of date,
    // description and balance become balance, description, date.
    std::reverse(cells.begin(), cells.end());
    for (QString& cell : cells) cell.replace(QStringLiteral(" ریال"), QStringLiteral("\u00A0ریال"));
    return cells;
  };
  FlowPages pages;
  pages.format = PageFormat::a4();
  pages.margins = EdgeInsets::all(24);
  pages.direction = Direction::RightToLeft;

  Column header;
  if (!page.storeName.trimmed().isEmpty())
    header.children.emplace_back(Text{page.storeName.trimmed(), {13, FontWeight::Bold}, HAlign::Center});
  header.children.emplace_back(Text{page.title, {11, FontWeight::Bold}, HAlign::Center});
  for (const QString& line : page.headerLines) header.children.emplace_back(Text{line, {9}, HAlign::Start});
  header.children.push_back(space(6));
  header.spacing = 3;
  pages.pageHeader = Widget(std::move(header));

  for (const QString& line : page.summaryLines) pages.body.emplace_back(Text{line, {10}, HAlign::Start});
  if (!page.summaryLines.isEmpty()) pages.body.push_back(space(6));
  // This test also guards the totals: a table without rows prints none, even if some were set.
  if (table.rows.empty()) {
    pages.body.emplace_back(Text{page.emptyText, {10}, HAlign::Center});
  } else {
    TextTableOptions options;
    const int count = int(table.headers.size());
    options.headers = reversed(table.headers);
    // Widths are read from last to first to stay with the reversed cells: a statement's 1, 2.6,
    // 1.5, 1.5, 1.9 become 1.9, 1.5, 1.5, 2.6, 1.
    for (int c = count - 1; c >= 0; --c) options.columns.push_back(TableColumn::flex(table.widths[std::size_t(c)]));
    for (int c = 0; c < count; ++c) options.alignments[c] = HAlign::Right;
    options.headerStyle = {9, FontWeight::Bold};
    options.cellStyle = {9};
    options.headerBackground = Color::grey(0.9);
    for (const QStringList& row : table.rows) options.rows.push_back(reversed(row));
    Table t = textTable(options);
    t.headerRows = 1;
    // The totals row is added after textTable has built the others, because it has its own
    // background and bold text. It is reversed like them, otherwise the sums would stand under the
    // wrong headings.
    if (!table.totals.isEmpty()) {
      TableRow sums{.background = Color::grey(0.95)};
      for (const QString& cell : reversed(table.totals)) sums.cells.emplace_back(Text{cell, {9, FontWeight::Bold}, HAlign::Right});
      t.rows.push_back(std::move(sums));
    }
    pages.body.emplace_back(std::move(t));
  }
  if (!page.closingLine.isEmpty()) {
    pages.body.push_back(space(3));
    pages.body.emplace_back(Text{page.closingLine, {6}, HAlign::Center});
  }
  // A function rather than a text, since it needs the page's number and the page count, which are
  // not known while the body is being put together.
  pages.pageFooter = [](int number, int count) -> Widget {
    return Text{core::toPersianDigits(QStringLiteral("صفحه %1 از %2").arg(number).arg(count)), {7}, HAlign::Center};
  };

  Document document;
  document.title = page.title;
  document.add(std::move(pages));
  return document;
}

}  // namespace

QString wholeQuantity(double qty) {
  const double whole = std::trunc(qty) + 0.0;
  return core::toPersianDigits(QString::number(std::isfinite(whole) ? whole : 0.0, 'f', 0));
}

QString openingBalanceLine(double balance) { return QStringLiteral("مانده اول دوره: ") + ledger::balanceText(balance); }
QString closingBalanceLine(double balance) { return QStringLiteral("مانده پایان دوره: ") + ledger::balanceText(balance); }

// An open end of the range prints "-". formatJalali is given a date with a time, and startOfDay
// supplies one that exists even on a day whose midnight is skipped by a clock change.
QString dateRangeLine(const std::optional<QDate>& from, const std::optional<QDate>& to) {
  const auto text = [](const std::optional<QDate>& d) {
    return d ? core::formatJalali(d->startOfDay(Qt::LocalTime)) : QStringLiteral("-");
  };
  return QStringLiteral("بازه تاریخ: ") + text(from) + QStringLiteral(" تا ") + text(to);
}

// Rows keep the order of the result, which their running balances depend on. The table has neither
// a position column nor totals, so it is the same on screen and on paper.
ReportTable statementTable(const StatementResult& result) {
  ReportTable t{{QStringLiteral("تاریخ"), QStringLiteral("شرح"), QStringLiteral("بدهکار"), QStringLiteral("بستانکار"),
                 QStringLiteral("مانده")},
                {1, 2.6, 1.5, 1.5, 1.9},
                {},
                {}};
  // Descriptions are sorted on their stored text (Latin digits, as postings write notes) and
  // shown, like every number, in Persian digits.
  for (const StatementRow& r : result.rows) t.rows.push_back(statementCells(r));
  return t;
}

QStringList statementCells(const StatementRow& r) {
  return {core::formatJalali(r.date), core::toPersianDigits(r.description), amountOrDash(r.debit), amountOrDash(r.credit),
          ledger::balanceText(r.balance)};
}

// The invoice amount is the one money column without a sum; its place in the totals holds "-". An
// empty list leaves the totals empty too.
ReportTable accountInvoicesTable(const std::vector<InvoiceSummaryRow>& rows, TableUse use) {
  ReportTable t{{QStringLiteral("شماره فاکتور"), QStringLiteral("تاریخ"), QStringLiteral("نوع فاکتور"),
                 QStringLiteral("بدهکار/بستانکار"), QStringLiteral("مبلغ فاکتور"), QStringLiteral("تخفیف"),
                 QStringLiteral("مالیات"), QStringLiteral("پرداختی"), QStringLiteral("مانده فاکتور")},
                {0.8, 1, 1, 1, 1.6, 1.4, 1.4, 1.5, 1.9},
                {},
                {}};
  for (const InvoiceSummaryRow& r : rows)
    t.rows.push_back({persianNumber(r.number), core::formatJalali(r.date), r.typeLabel, r.word, core::formatRial(r.amount),
                      core::formatRial(r.discount), core::formatRial(r.tax), core::formatRial(r.paid),
                      core::formatRial(r.remaining)});
  addPosition(t, use);
  if (!rows.empty()) {
    // The four sums fill the last four columns, so the cells put before them must make up the
    // rest: 6 + 4 = 10 on screen, where addPosition has added a column, and 5 + 4 = 9 on paper.
    // The remaining total is a signed sum worded by balanceText, while each row prints its own
    // remaining amount with the word in a separate column.
    const InvoiceSummaryTotals s = invoiceSummaryTotals(rows);
    const QStringList sums{core::formatRial(s.discount), core::formatRial(s.tax), core::formatRial(s.paid),
                           ledger::balanceText(s.signedRemaining)};
    if (use == TableUse::Screen)
      t.totals = QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                             QStringLiteral("جمع"), QStringLiteral("-")} + sums;
    else
      t.totals = QStringList{QStringLiteral("جمع"), QString(), QString(), QString(), QStringLiteral("-")} + sums;
  }
  return t;
}

// Receipts and payments share this layout; `receipts` changes only the heading of the amount
// column.
ReportTable accountMoneyTable(const std::vector<MoneyRow>& rows, bool receipts, TableUse use) {
  ReportTable t{{QStringLiteral("تاریخ"), QStringLiteral("شرح"),
                 receipts ? QStringLiteral("مبلغ دریافتی") : QStringLiteral("مبلغ پرداختی")},
                {1, 3, 1.6},
                {},
                {}};
  for (const MoneyRow& r : rows)
    t.rows.push_back({core::formatJalali(r.date), core::toPersianDigits(r.description), core::formatRial(r.amount)});
  addPosition(t, use);
  return t;
}

ReportTable accountLinesTable(const std::vector<InvoiceItemDetailRow>& rows, TableUse use) {
  ReportTable t{{QStringLiteral("شماره فاکتور"), QStringLiteral("تاریخ"), QStringLiteral("توضیحات"), QStringLiteral("کد کالا"),
                 QStringLiteral("کالا"), QStringLiteral("تعداد"), QStringLiteral("فی"), QStringLiteral("قیمت کل")},
                {0.8, 1, 1, 1, 2, 0.7, 1.4, 1.6},
                {},
                {}};
  for (const InvoiceItemDetailRow& r : rows) {
    // A missing code and one made only of spaces both show as "-".
    const QString code = r.productCode && !r.productCode->trimmed().isEmpty() ? core::toPersianDigits(*r.productCode)
                                                                               : QStringLiteral("-");
    // A code in groups keeps their order on paper; the screen's cells read it in their own direction.
    t.rows.push_back({persianNumber(r.number), core::formatJalali(r.date), r.typeLabel,
                      use == TableUse::Print ? leftToRight(code) : code, r.productName,
                      wholeQuantity(r.qty), core::formatRial(r.unitPrice), core::formatRial(r.lineTotal)});
  }
  addPosition(t, use);
  return t;
}

// The alternative held by the result chooses the table, not `type`. `type` is needed only for
// money rows, where receipts and payments arrive as the same kind of vector. The last std::get
// relies on the three tests above it and throws std::bad_variant_access for an alternative none of
// them handles.
ReportTable accountReportTable(AccountReportType type, const AccountReportResult& result, TableUse use) {
  if (const auto* s = std::get_if<StatementResult>(&result)) return statementTable(*s);
  if (const auto* i = std::get_if<std::vector<InvoiceSummaryRow>>(&result)) return accountInvoicesTable(*i, use);
  if (const auto* m = std::get_if<std::vector<MoneyRow>>(&result))
    return accountMoneyTable(*m, type == AccountReportType::Receipts, use);
  return accountLinesTable(std::get<std::vector<InvoiceItemDetailRow>>(result), use);
}

// The position is a column of its own here, on screen and on paper alike, so addPosition is not
// called and the totals have seven cells in both forms. Only their placeholders and the place of
// the word "جمع" differ.
ReportTable productSalesTable(const std::vector<ProductSaleRow>& rows, TableUse use) {
  ReportTable t{{QStringLiteral("ردیف"), QStringLiteral("شماره فاکتور"), QStringLiteral("تاریخ"), QStringLiteral("نام خریدار"),
                 QStringLiteral("تعداد"), QStringLiteral("فی"), QStringLiteral("مبلغ کل")},
                {0.5, 0.9, 1, 2.2, 0.7, 1.5, 1.7},
                {},
                {}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ProductSaleRow& r = rows[i];
    t.rows.push_back({persianNumber(qint64(i) + 1), persianNumber(r.invoiceNumber), core::formatJalali(r.date), r.buyerName,
                      wholeQuantity(r.qty), core::formatRial(r.unitPrice), core::formatRial(r.lineTotal)});
  }
  if (!rows.empty()) {
    const ProductSalesTotals s = productSalesTotals(rows);
    if (use == TableUse::Screen)
      t.totals = {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("جمع"), QStringLiteral("-"), wholeQuantity(s.qty),
                  QStringLiteral("-"), core::formatRial(s.amount)};
    else
      t.totals = {QStringLiteral("جمع"), QString(), QString(), QString(), wholeQuantity(s.qty), QString(),
                  core::formatRial(s.amount)};
  }
  return t;
}

// Only a statement has an opening and a closing balance, so the other report types print no
// summary lines. The date range is printed as given and filters nothing here; the result must
// already match it.
Document customerAccountDocument(AccountReportType type, const AccountReportResult& result, const QString& storeName,
                                 const std::optional<data::Party>& party, const std::optional<QDate>& from,
                                 const std::optional<QDate>& to) {
  ReportPage page;
  page.storeName = storeName;
  page.title = accountReportTitle(type);
  page.headerLines = {partyLine(party), dateRangeLine(from, to)};
  if (const auto* s = std::get_if<StatementResult>(&result))
    page.summaryLines = {openingBalanceLine(s->opening), closingBalanceLine(s->closing)};
  page.emptyText = QStringLiteral("داده‌ای برای این گزارش یافت نشد.");
  page.closingLine = QLatin1String(core::build::kMakerWebsite) + QStringLiteral(" - دانلود رایگان نرم‌افزار Kalvora ");
  return buildReport(page, accountReportTable(type, result, TableUse::Print));
}

// Rows must come in date order, oldest first, because the printed range takes its ends from the
// first and the last row. Without rows there is no range line.
Document productSalesDocument(const std::vector<ProductSaleRow>& rows, const QString& storeName,
                              const std::optional<data::Product>& product) {
  // Checked before any layout work. Exactly kMaxProductSalesRows rows still print; one more
  // throws, with a message that tells the user the count and asks for a narrower report.
  if (rows.size() > std::size_t(kMaxProductSalesRows))
    throw PrintError(QStringLiteral("تعداد ردیف‌های این گزارش (") + core::toPersianDigits(QString::number(rows.size())) +
                     QStringLiteral(") برای ساخت یک PDF زیاد است.\nلطفاً بازه‌ی زمانی یا فیلتر گزارش را محدودتر کنید."));
  ReportPage page;
  page.storeName = storeName;
  page.title = QStringLiteral("گزارش فروش کالا");
  QString line = QStringLiteral("کالا: ") + (product ? product->name : QStringLiteral("-"));
  if (product && product->code && !product->code->trimmed().isEmpty())
    line += QStringLiteral("   کد: ") + leftToRight(core::toPersianDigits(product->code->trimmed()));
  page.headerLines = {line};
  // All dates are covered; the range printed is that of the sales found.
  if (!rows.empty()) page.headerLines << dateRangeLine(rows.front().date.date(), rows.back().date.date());
  page.emptyText = QStringLiteral("فروشی برای این کالا یافت نشد.");
  return buildReport(page, productSalesTable(rows, TableUse::Print));
}

}  // namespace kalvora::documents
