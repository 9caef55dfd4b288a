/*
 * Turns a set of invoices of one kind into a printable table with a sums row and numbered pages.
 * build takes the headings from headers, the data rows from rowCells and the last row from
 * totalsCells; both row builders go through amounts, so the money columns share one order and one
 * derivation. These lists are in reading order, and build reverses them because table cells run
 * from the left. Adding or moving a column therefore means changing headers, rowCells, totalsCells
 * and the widths in build together.
 */
#include "documents/invoice_list_document.h"

#include <algorithm>
#include <array>

#include "core/date_utils.h"
#include "core/number_utils.h"
#include "ledger/invoice_math.h"

namespace kalvora::documents {

using namespace kalvora::print;

namespace {

// An unrecognised type counts as not a return, so its amount column gets the plain invoice
// heading.
bool isReturn(const QString& type) {
  const std::optional<ledger::InvoiceKind> kind = ledger::invoiceKindOf(type);
  return kind && ledger::isReturn(*kind);
}

// The five amounts of a row: invoice amount, discount, tax, paid, remaining.
std::array<double, 5> amounts(const data::Invoice& inv) {
  // totalAmount is what is left owed, so the payment is added back: 700 owed and 300 paid give an
  // invoice amount of 1000. The tax is taken from that restored amount, not from the remainder.
  const double amount = inv.totalAmount + inv.paidAmount;
  return {amount, inv.discountAmount, ledger::taxContained(amount, inv.taxPercent), inv.paidAmount, inv.totalAmount};
}

}  // namespace

QString InvoiceListDocument::title(const QString& type) {
  // An unrecognised type falls back to Sale, whose case leaves the switch for the return at the
  // end.
  switch (ledger::invoiceKindOf(type).value_or(ledger::InvoiceKind::Sale)) {
    case ledger::InvoiceKind::Sale: break;
    case ledger::InvoiceKind::SaleReturn: return QStringLiteral("لیست فاکتورهای برگشت از فروش");
    case ledger::InvoiceKind::Purchase: return QStringLiteral("لیست فاکتورهای خرید");
    case ledger::InvoiceKind::PurchaseReturn: return QStringLiteral("لیست فاکتورهای برگشت از خرید");
  }
  return QStringLiteral("لیست فاکتورهای فروش");
}

QString InvoiceListDocument::partyHeader(const QString& type) {
  const std::optional<ledger::InvoiceKind> kind = ledger::invoiceKindOf(type);
  if (kind == ledger::InvoiceKind::Sale) return QStringLiteral("نام خریدار");
  if (kind == ledger::InvoiceKind::SaleReturn) return QStringLiteral("نام مشتری");
  // Both purchase kinds end here, and so does an unrecognised type, since this method has no
  // fallback to Sale.
  return QStringLiteral("طرف حساب");
}

QString InvoiceListDocument::amountHeader(const QString& type) {
  return isReturn(type) ? QStringLiteral("مبلغ برگشت") : QStringLiteral("مبلغ فاکتور");
}

QStringList InvoiceListDocument::headers(const QString& type) {
  return {QStringLiteral("ردیف"),  QStringLiteral("شماره فاکتور"), QStringLiteral("تاریخ"),
          partyHeader(type),       amountHeader(type),           QStringLiteral("تخفیف"),
          QStringLiteral("مالیات"), QStringLiteral("پرداختی"),     QStringLiteral("مانده فاکتور")};
}

QStringList InvoiceListDocument::rowCells(const InvoiceListRow& row, int position) {
  QStringList cells{core::toPersianDigits(QString::number(position)),
                    core::toPersianDigits(QString::number(row.invoice.id)), core::formatJalali(row.invoice.date),
                    row.partyName ? *row.partyName : QStringLiteral("-")};
  // Four cells above and five here make nine, matching headers.
  for (double v : amounts(row.invoice)) cells << core::formatRial(v);
  return cells;
}

QStringList InvoiceListDocument::totalsCells(const std::vector<InvoiceListRow>& rows) {
  // The braces zero the array, so an empty list still gives a full row of zero amounts. Raw values
  // are summed and formatted only at the end.
  std::array<double, 5> sums{};
  for (const InvoiceListRow& row : rows) {
    const auto a = amounts(row.invoice);
    for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += a[i];
  }
  // The label and three blanks fill the columns before the money, so each sum lands under its own
  // heading.
  QStringList cells{QStringLiteral("جمع"), QString(), QString(), QString()};
  for (double v : sums) cells << core::formatRial(v);
  return cells;
}

Document InvoiceListDocument::build(const QString& type, const std::vector<InvoiceListRow>& rows,
                                    const QString& storeName, PageFormat format) {
  const QStringList head = headers(type);
  const int count = int(head.size());
  // One width for each heading, in reading order; the loop below indexes this by heading, so a
  // missing entry would be read past the end.
  const std::vector<TableColumn> widths{TableColumn::flex(0.5), TableColumn::flex(0.8), TableColumn::flex(1.1),
                                        TableColumn::flex(1.6), TableColumn::flex(1.7), TableColumn::flex(1.7),
                                        TableColumn::flex(1.7), TableColumn::flex(1.7), TableColumn::flex(1.7)};
  // Tables run from the left: each row is given in reverse reading order.
  TextTableOptions options;
  for (int c = count - 1; c >= 0; --c) {
    options.headers << head[c];
    options.columns.push_back(widths[std::size_t(c)]);
    // Keyed by printed column from the left: with nine headings, heading 8 becomes column 0 and
    // heading 0 becomes column 8.
    options.alignments[count - 1 - c] = HAlign::Right;
  }
  options.headerStyle = {9, FontWeight::Bold};
  options.cellStyle = {9};
  options.headerBackground = Color::grey(0.9);
  // An amount and its " ریال" stay one word: a narrow cell sets it smaller rather than breaking
  // the row into two lines.
  const auto reversed = [](QStringList cells) {
    std::reverse(cells.begin(), cells.end());
    for (QString& cell : cells) cell.replace(QStringLiteral(" ریال"), QStringLiteral("\u00A0ریال"));
    return cells;
  };
  for (std::size_t i = 0; i < rows.size(); ++i) options.rows.push_back(reversed(rowCells(rows[i], int(i) + 1)));
  Table table = textTable(options);
  // Appended after textTable has built the data rows, so it can carry its own bold style and
  // shade. It goes through reversed as well, or the sums would not line up.
  TableRow sums{.background = Color::grey(0.95)};
  for (const QString& cell : reversed(totalsCells(rows)))
    sums.cells.emplace_back(Text{cell, {9, FontWeight::Bold}, HAlign::Right});
  table.rows.push_back(std::move(sums));

  FlowPages pages;
  pages.format = format;
  pages.margins = EdgeInsets::all(24);
  pages.direction = Direction::RightToLeft;
  if (!storeName.trimmed().isEmpty()) {
    pages.body.emplace_back(Text{storeName.trimmed(), {12, FontWeight::Bold}, HAlign::Center});
    pages.body.push_back(space(4));
  }
  pages.body.emplace_back(Text{title(type), {12, FontWeight::Bold}, HAlign::Center});
  pages.body.push_back(space(12));
  pages.body.emplace_back(std::move(table));
  // Both numbers arrive as arguments and nothing is captured, so the function does not depend on
  // the outer pages, which is moved from below.
  pages.pageFooter = [](int page, int pages) -> Widget {
    return Text{core::toPersianDigits(QStringLiteral("صفحه %1 از %2").arg(page).arg(pages)), {7}, HAlign::Center};
  };

  Document document;
  document.title = title(type);
  document.add(std::move(pages));
  return document;
}

}  // namespace kalvora::documents
