/*
 * Builds the printed payment and cheque lists. PaymentListDocument and ChequeListDocument turn
 * their entries into text cells, headers, widths and totals in reading order and hand them to
 * MoneyListReport, which mirrors the columns and sets everything as one flowing section. The cells
 * of a row, the headers, the widths and the totals are matched by position alone, so a column
 * added or moved in one has to change in all four.
 */
#include "documents/money_list_documents.h"

#include <algorithm>

#include "core/date_utils.h"
#include "core/number_utils.h"

namespace kalvora::documents {

using namespace kalvora::print;

namespace {

constexpr double kMargin = 24;

QStringList reversed(QStringList items) {
  std::reverse(items.begin(), items.end());
  return items;
}

// A missing or blank text gives "-"; any other text is converted as it stands, with its outer
// spaces.
QString digitsOrDash(const std::optional<QString>& text) {
  return text && !text->trimmed().isEmpty() ? core::toPersianDigits(*text) : QStringLiteral("-");
}

}  // namespace

// A period from 1 Farvardin to 1 Ordibehesht, both at midnight, is shown as ending on 31
// Farvardin. An empty or reversed period shows its first day on both sides.
QString periodText(const core::Period& period) {
  // The period ends before its `to`; the last day shown is the one before it.
  const QDateTime last = period.to > period.from ? period.to.addSecs(-1) : period.from;
  return core::formatJalali(period.from) + QStringLiteral(" تا ") + core::formatJalali(last);
}

Document MoneyListReport::build(PageFormat format) const {
  const int count = int(headers.size());
  TextTableOptions options;
  options.headers = reversed(headers);
  // The widths go in unscaled, so fixed columns take as many points on A5 as on A4 and the
  // flexible ones have to absorb the difference.
  options.columns = columns;
  std::reverse(options.columns.begin(), options.columns.end());
  options.headerStyle = {9, FontWeight::Bold};
  options.cellStyle = {9};
  options.headerBackground = Color::grey(0.9);
  options.cellPadding = EdgeInsets::symmetric(3, 2);
  // One alignment holds for the whole table, so the indexes need no mirroring here.
  for (int c = 0; c < count; ++c) options.alignments[c] = HAlign::Right;
  for (const QStringList& row : rows) options.rows.push_back(reversed(row));
  Table table = textTable(options);
  table.headerRows = 1;
  // The totals row is added to the finished table because the options carry a single cell style,
  // while this row is bold on grey. It has to happen before the table is moved into the page body.
  if (!totals.isEmpty()) {
    TableRow row{.background = Color::grey(0.95)};
    for (const QString& cell : reversed(totals)) row.cells.emplace_back(Text{cell, {9, FontWeight::Bold}, HAlign::Right});
    table.rows.push_back(std::move(row));
  }

  FlowPages pages;
  pages.format = format;
  pages.margins = EdgeInsets::all(kMargin);
  pages.direction = Direction::RightToLeft;
  // A blank store name leaves out its gap as well, so the title moves up to the top.
  if (!storeName.trimmed().isEmpty()) {
    pages.body.emplace_back(Text{storeName.trimmed(), {13, FontWeight::Bold}, HAlign::Center});
    pages.body.push_back(space(4));
  }
  pages.body.emplace_back(Text{title, {12, FontWeight::Bold}, HAlign::Center});
  pages.body.push_back(space(4));
  pages.body.emplace_back(Text{periodLine, {9}, HAlign::Start});
  pages.body.push_back(space(12));
  pages.body.emplace_back(std::move(table));
  Document document;
  document.title = title;
  document.add(std::move(pages));
  return document;
}

// Any type other than "receive" is titled as payments made; headers() makes the same test, so the
// title and the amount column agree.
QString PaymentListDocument::title(const QString& type) {
  return type == QLatin1String("receive") ? QStringLiteral("لیست دریافتی‌ها") : QStringLiteral("لیست پرداختی‌ها");
}

QStringList PaymentListDocument::headers(const QString& type) {
  return {QStringLiteral("شماره سند"), QStringLiteral("تاریخ"), QStringLiteral("طرف حساب"),
          type == QLatin1String("receive") ? QStringLiteral("مبلغ دریافتی") : QStringLiteral("مبلغ پرداخت"),
          QStringLiteral("توضیحات")};
}

// A missing party name shows "-", while a missing note leaves its cell empty.
QStringList PaymentListDocument::rowCells(const state::PaymentEntry& e) {
  return {core::toPersianDigits(QString::number(e.payment.id)), core::formatJalali(e.payment.date),
          e.partyName.value_or(QStringLiteral("-")), core::formatRial(e.payment.amount),
          e.payment.note.value_or(QString())};
}

// The sum sits in the fourth of five cells, under the amount; the blanks keep it there. No entries
// give a sum of 0.
QStringList PaymentListDocument::totalsCells(const std::vector<state::PaymentEntry>& entries) {
  double sum = 0;
  for (const auto& e : entries) sum += e.payment.amount;
  return {QStringLiteral("جمع"), QString(), QString(), core::formatRial(sum), QString()};
}

// The period is only printed in the heading line: the entries are neither filtered by it nor
// sorted, so the caller passes exactly the rows to show. The type likewise chooses wording, not
// entries.
Document PaymentListDocument::build(const QString& type, const std::vector<state::PaymentEntry>& entries,
                                    const QString& storeName, const core::Period& period, PageFormat format) {
  MoneyListReport report;
  report.storeName = storeName;
  report.title = title(type);
  report.periodLine = QStringLiteral("بازه تاریخ: ") + periodText(period);
  report.headers = headers(type);
  report.columns = {TableColumn::fixed(55), TableColumn::fixed(65), TableColumn::flex(3), TableColumn::flex(2),
                    TableColumn::flex(3)};
  for (const auto& e : entries) report.rows.push_back(rowCells(e));
  report.totals = totalsCells(entries);
  return report.build(format);
}

// The fallback is the received list: any direction other than "out" gets that title.
QString ChequeListDocument::title(const QString& direction) {
  return direction == QLatin1String("out") ? QStringLiteral("لیست چک‌های پرداختی") : QStringLiteral("لیست چک‌های دریافتی");
}

QStringList ChequeListDocument::headers() {
  return {QStringLiteral("شماره"),       QStringLiteral("طرف حساب"), QStringLiteral("مبلغ"),
          QStringLiteral("تاریخ صدور"),  QStringLiteral("تاریخ سررسید"), QStringLiteral("وضعیت"),
          QStringLiteral("بانک"),        QStringLiteral("شماره چک"), QStringLiteral("توضیحات")};
}

// The status label depends on the direction stored in the cheque itself, not on the one given to
// build(). A missing or empty bank name shows "-", and so does a blank cheque number.
QStringList ChequeListDocument::rowCells(const state::ChequeEntry& e) {
  const data::Cheque& c = e.cheque;
  return {core::toPersianDigits(QString::number(c.id)),
          e.partyName.value_or(QStringLiteral("-")),
          core::formatRial(c.amount),
          core::formatJalali(c.issueDate),
          core::formatJalali(c.dueDate),
          state::chequeStatusLabel(c.status, c.direction),
          c.bankName && !c.bankName->isEmpty() ? *c.bankName : QStringLiteral("-"),
          digitsOrDash(c.chequeNumber),
          c.note.value_or(QString())};
}

// Here the amount is the third of nine columns, so the sum is followed by six empty cells.
QStringList ChequeListDocument::totalsCells(const std::vector<state::ChequeEntry>& entries) {
  double sum = 0;
  for (const auto& e : entries) sum += e.cheque.amount;
  return {QStringLiteral("جمع"), QString(), core::formatRial(sum), QString(), QString(), QString(), QString(), QString(),
          QString()};
}

// The direction affects the title alone, and the period, labelled as one of due dates, is printed
// without filtering the entries.
Document ChequeListDocument::build(const QString& direction, const std::vector<state::ChequeEntry>& entries,
                                   const QString& storeName, const core::Period& period, PageFormat format) {
  MoneyListReport report;
  report.storeName = storeName;
  report.title = title(direction);
  report.periodLine = QStringLiteral("بازه تاریخ سررسید: ") + periodText(period);
  report.headers = headers();
  // The four fixed columns take 38 + 58 + 58 + 64 = 218 points on any page size; the other five
  // share the rest.
  report.columns = {TableColumn::fixed(38), TableColumn::flex(3), TableColumn::flex(3), TableColumn::fixed(58),
                    TableColumn::fixed(58), TableColumn::fixed(64), TableColumn::flex(2), TableColumn::flex(2),
                    TableColumn::flex(3)};
  for (const auto& e : entries) report.rows.push_back(rowCells(e));
  report.totals = totalsCells(entries);
  return report.build(format);
}

}  // namespace kalvora::documents
