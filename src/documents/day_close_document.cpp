/*
 * Turns a day's figures into sections and rows of finished text, then lays these out as a
 * printable document. dayCloseSections(), countedCashSection() and dayCloseCashboxRows() do the
 * wording and formatting, and dayCloseDocument() arranges their results by the width of the page.
 * Sections pass through sectionWidget() on every format; the cashboxes do so just on narrow pages
 * and become one table on wider ones. Table cells are placed from the left although the page reads
 * from the right, so reading order is reversed before a table is filled.
 */
#include "documents/day_close_document.h"

#include <algorithm>
#include <cmath>

#include "core/date_utils.h"
#include "core/number_utils.h"

namespace kalvora::documents {

using namespace kalvora::print;
using reports::DayCloseFigures;

namespace {

QString count(qint64 n) { return core::toPersianDigits(QString::number(n)); }
QString rial(double v) { return core::formatRial(v); }

// A page narrower than this (an 80 mm roll) gets one column.
constexpr double kNarrowWidth = 300;

}  // namespace

// Builds the four sections in the order they are printed. The order of lines inside a section
// matters too, since a part line belongs to the line above it.
std::vector<DayCloseSection> dayCloseSections(const DayCloseFigures& f) {
  std::vector<DayCloseSection> s;
  // The last line is what was left on credit, net less paid: a net of 1,000 with 700 paid shows
  // 300.
  s.push_back({QStringLiteral("فروش"),
               {{QStringLiteral("تعداد فاکتور"), count(f.sales.count)},
                {QStringLiteral("جمع اقلام"), rial(f.sales.gross)},
                {QStringLiteral("تخفیف"), rial(f.sales.discount)},
                {QStringLiteral("مالیات"), rial(f.sales.tax)},
                {QStringLiteral("خالص فروش"), rial(f.sales.net), true},
                {QStringLiteral("دریافتی روی فاکتورها"), rial(f.sales.paid)},
                {QStringLiteral("مانده نسیه"), rial(f.sales.net - f.sales.paid)}}});
  s.push_back({QStringLiteral("برگشت از فروش"),
               {{QStringLiteral("تعداد فاکتور"), count(f.saleReturns.count)},
                {QStringLiteral("جمع اقلام"), rial(f.saleReturns.gross)},
                {QStringLiteral("تخفیف"), rial(f.saleReturns.discount)},
                {QStringLiteral("مالیات"), rial(f.saleReturns.tax)},
                {QStringLiteral("خالص برگشت"), rial(f.saleReturns.net), true},
                {QStringLiteral("پرداختی روی فاکتورها"), rial(f.saleReturns.paid)}}});
  DayCloseSection in{QStringLiteral("دریافت‌ها"), {}};
  in.lines.push_back({QStringLiteral("روی فاکتورهای فروش"), rial(f.sales.paid)});
  // Shown just when there is such money, unlike the other lines here, which appear even at zero.
  if (f.purchaseReturns.paid != 0) in.lines.push_back({QStringLiteral("روی برگشت از خرید"), rial(f.purchaseReturns.paid)});
  in.lines.push_back({QStringLiteral("اسناد دریافت (%1 سند)").arg(count(f.receipts.count)), rial(f.receipts.total)});
  // These three part lines split the receipts total above them, so nothing may be put between it
  // and them.
  in.lines.push_back({QStringLiteral("واریز به صندوق"), rial(f.receipts.cashbox), false, true});
  in.lines.push_back({QStringLiteral("چک"), rial(f.receipts.cheque), false, true});
  in.lines.push_back({QStringLiteral("بدون صندوق"), rial(f.receipts.unrecorded), false, true});
  in.lines.push_back({QStringLiteral("درآمدهای متفرقه (%1 مورد)").arg(count(f.incomeCount)), rial(f.incomes)});
  // The total comes from the figures and is not added up from the lines, so a line added here does
  // not change it.
  in.lines.push_back({QStringLiteral("جمع دریافت‌ها"), rial(f.totalReceived()), true});
  s.push_back(std::move(in));
  DayCloseSection out{QStringLiteral("پرداخت‌ها"), {}};
  out.lines.push_back({QStringLiteral("روی فاکتورهای خرید"), rial(f.purchases.paid)});
  // Money handed back on sale returns is money paid out, so the same figure shows here and in the
  // sale returns section.
  out.lines.push_back({QStringLiteral("روی برگشت از فروش"), rial(f.saleReturns.paid)});
  out.lines.push_back({QStringLiteral("اسناد پرداخت (%1 سند)").arg(count(f.payments.count)), rial(f.payments.total)});
  out.lines.push_back({QStringLiteral("برداشت از صندوق"), rial(f.payments.cashbox), false, true});
  out.lines.push_back({QStringLiteral("چک"), rial(f.payments.cheque), false, true});
  out.lines.push_back({QStringLiteral("بدون صندوق"), rial(f.payments.unrecorded), false, true});
  out.lines.push_back({QStringLiteral("هزینه‌ها (%1 مورد)").arg(count(f.expenseCount)), rial(f.expenses)});
  out.lines.push_back({QStringLiteral("جمع پرداخت‌ها"), rial(f.totalPaid()), true});
  s.push_back(std::move(out));
  return s;
}

// The order must match the cells of dayCloseCashboxRows(), because dayCloseDocument() pairs
// headers and cells by index.
QStringList dayCloseCashboxHeaders() {
  return {QStringLiteral("صندوق"), QStringLiteral("اول روز"), QStringLiteral("واریز"), QStringLiteral("برداشت"),
          QStringLiteral("پایان روز")};
}

std::vector<QStringList> dayCloseCashboxRows(const DayCloseFigures& f) {
  std::vector<QStringList> rows;
  for (const reports::CashboxDayFigures& c : f.cashboxes)
    rows.push_back({c.name, rial(c.opening), rial(c.deposits), rial(c.withdrawals), rial(c.closing)});
  // With a single cashbox a totals row would just repeat it. dayCloseDocument() makes the last row
  // bold under the same condition, so the two tests must stay alike.
  if (f.cashboxes.size() > 1) {
    double deposits = 0, withdrawals = 0;
    for (const reports::CashboxDayFigures& c : f.cashboxes) {
      deposits += c.deposits;
      withdrawals += c.withdrawals;
    }
    // The opening and closing sums come from the figures' own methods; just the deposits and
    // withdrawals are added up here.
    rows.push_back({QStringLiteral("جمع"), rial(f.cashboxesOpening()), rial(deposits), rial(withdrawals),
                    rial(f.cashboxesClosing())});
  }
  return rows;
}

// The sign is dropped because the label says which way the count is off. An even count shows the
// label alone, without an amount.
QString differenceText(const reports::CashCount& c) {
  if (c.result == reports::CashCountResult::Even) return reports::cashCountLabel(c.result);
  return rial(std::abs(c.difference)) + QLatin1Char(' ') + reports::cashCountLabel(c.result);
}

// The difference is worked out by reports::compareCounted(), and its line is the strong one.
DayCloseSection countedCashSection(const CountedCash& counted) {
  const reports::CashCount c = reports::compareCounted(counted.expected, counted.counted);
  return {QStringLiteral("شمارش صندوق"),
          {{QStringLiteral("صندوق"), counted.cashboxName},
           {QStringLiteral("مانده مورد انتظار"), rial(counted.expected)},
           {QStringLiteral("شمارش‌شده"), rial(counted.counted)},
           {QStringLiteral("اختلاف"), differenceText(c), true}}};
}

QString dayCloseTitle(const std::optional<int>& zNumber) {
  return zNumber ? QStringLiteral("گزارش Z شماره ") + count(*zNumber) : QStringLiteral("گزارش X");
}

// The year comes first in the date, so names of the same kind sort by day. Chained arg() calls
// fill the lowest marker first: the number takes %1 and the date %2.
QString dayCloseFileName(const QDate& day, const std::optional<int>& zNumber) {
  const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
  return zNumber ? QStringLiteral("day_close_z%1_%2.pdf").arg(*zNumber).arg(date)
                 : QStringLiteral("day_close_x_%1.pdf").arg(date);
}

namespace {

// A section as a two-column table: the label at the start (right), the value at the end.
Widget sectionWidget(const DayCloseSection& section, double size) {
  Column c;
  c.spacing = 2;
  c.children.emplace_back(Text{section.title, {size + 1, FontWeight::Bold}, HAlign::Start});
  Table t;
  t.columns = {TableColumn::flex(1), TableColumn::flex(1)};
  t.border = TableBorder{Color::grey(0.75), 0.4, false, true, false};
  t.cellPadding = EdgeInsets::symmetric(2, 1.5);
  for (std::size_t i = 0; i < section.lines.size(); ++i) {
    const DayCloseLine& line = section.lines[i];
    const bool total = line.strong;
    // A part line is half a point smaller and grey, so at size 7.5 it is printed at 7.
    const TextStyle style{line.part ? size - 0.5 : size, total ? FontWeight::Bold : FontWeight::Regular,
                          line.part ? Color::grey(0.35) : Color::black()};
    // A part is set in from the start (right) edge under the line it splits.
    const QString label = line.part ? QStringLiteral(" ") + line.label : line.label;
    // Columns run from the left: the value first, the label second.
    QString v = line.value;
    // The no-break space keeps the amount and its currency word on one line when the cell wraps.
    v.replace(QStringLiteral(" ریال"), QStringLiteral("\u00A0ریال"));
    t.rows.push_back({{Text{v, style, HAlign::Left}, Text{label, style, HAlign::Right}},
                      total ? std::optional<Color>(Color::grey(0.93)) : std::nullopt});
  }
  c.children.emplace_back(std::move(t));
  return c;
}

}  // namespace

Document dayCloseDocument(const DayCloseFigures& figures, const DayClosePrintout& printout, PageFormat format) {
  const bool narrow = format.width < kNarrowWidth;
  // An 80 mm roll is about 227 points wide and gets 7.5, A5 with about 420 gets 8.5, and A4 with
  // about 595 gets 10.
  const double size = narrow ? 7.5 : (format.width < 500 ? 8.5 : 10);
  FlowPages pages;
  pages.format = format;
  if (format.isRoll()) {
    // A receipt printer leaves 4 mm of each side of the roll unprinted.
    const double widthMm = format.width * 25.4 / 72;
    // The width goes from points back to millimetres: 226.8 points give 80 mm, of which 72 are
    // printed.
    pages.margins = rollMargins(widthMm, widthMm - 8);
  } else {
    pages.margins = narrow ? EdgeInsets::symmetric(6, 8) : EdgeInsets::all(format.width < 500 ? 18 : 28);
  }
  pages.direction = Direction::RightToLeft;

  Column head;
  head.spacing = 2;
  // A blank store name leaves no empty line at the top.
  if (!printout.storeName.trimmed().isEmpty())
    head.children.emplace_back(Text{printout.storeName.trimmed(), {size + 4, FontWeight::Bold}, HAlign::Center});
  head.children.emplace_back(Text{QStringLiteral("بستن روز — ") + dayCloseTitle(printout.zNumber), {size + 2, FontWeight::Bold}, HAlign::Center});
  // The day printed is the start of the figures' period.
  head.children.emplace_back(Text{QStringLiteral("روز: ") + core::formatJalali(figures.from), {size + 1}, HAlign::Center});
  if (printout.printedAt.isValid())
    head.children.emplace_back(Text{QStringLiteral("زمان تهیه: ") + core::formatJalali(printout.printedAt) + QStringLiteral("  ") +
                                        core::toPersianDigits(printout.printedAt.toString(QStringLiteral("HH:mm"))),
                                    {size - 1}, HAlign::Center});
  head.children.push_back(space(6));
  pages.body.emplace_back(std::move(head));

  std::vector<DayCloseSection> sections = dayCloseSections(figures);
  // The counted cash joins as the last section, after the four of dayCloseSections(), so it is
  // laid out by the same code as they are.
  if (printout.counted) sections.push_back(countedCashSection(*printout.counted));
  if (narrow) {
    for (const DayCloseSection& s : sections) {
      pages.body.push_back(sectionWidget(s, size));
      pages.body.push_back(space(5));
    }
  } else {
    // Two by two: the first of a pair at the start (right) of the row.
    for (std::size_t i = 0; i < sections.size(); i += 2) {
      Row r;
      r.spacing = 14;
      r.children.emplace_back(Expanded{1, sectionWidget(sections[i], size)});
      // With an odd number of sections the last one has no partner. The empty space still takes
      // its half of the row, so the section keeps the width of those above: with five, index 4
      // stands alone.
      r.children.emplace_back(Expanded{1, i + 1 < sections.size() ? Child(sectionWidget(sections[i + 1], size)) : Child(space(0))});
      pages.body.emplace_back(std::move(r));
      pages.body.push_back(space(8));
    }
  }

  pages.body.emplace_back(Text{QStringLiteral("صندوق‌ها"), {size + 1, FontWeight::Bold}, HAlign::Start});
  pages.body.push_back(space(2));
  const std::vector<QStringList> rows = dayCloseCashboxRows(figures);
  const QStringList headers = dayCloseCashboxHeaders();
  if (rows.empty()) {
    pages.body.emplace_back(Text{QStringLiteral("صندوقی ثبت نشده است."), {size}, HAlign::Start});
  } else if (narrow) {
    for (const QStringList& row : rows) {
      // Each cashbox becomes a small section with its name as the title. The other cells start at
      // index 1, and the last one, the end of the day, is strong.
      DayCloseSection box{row.at(0), {}};
      for (int c = 1; c < headers.size(); ++c)
        if (!row.at(c).isEmpty()) box.lines.push_back({headers.at(c), row.at(c), c == headers.size() - 1});
      pages.body.push_back(sectionWidget(box, size));
      pages.body.push_back(space(4));
    }
  } else {
    TextTableOptions o;
    QStringList h = headers;
    std::reverse(h.begin(), h.end());
    o.headers = h;
    // The row is taken by value, so changing and reversing it leaves `rows` as it was.
    for (QStringList row : rows) {
      for (QString& cell : row) cell.replace(QStringLiteral(" ریال"), QStringLiteral("\u00A0ریال"));
      std::reverse(row.begin(), row.end());
      o.rows.push_back(row);
    }
    // These widths are in the reversed order, so the wider last column is the cashbox's name at
    // the right.
    o.columns = {TableColumn::flex(1), TableColumn::flex(1), TableColumn::flex(1), TableColumn::flex(1), TableColumn::flex(1.2)};
    for (int c = 0; c < 5; ++c) o.alignments[c] = HAlign::Right;
    o.headerStyle = {size, FontWeight::Bold};
    o.cellStyle = {size};
    o.headerBackground = Color::grey(0.9);
    Table t = textTable(o);
    t.headerRows = 1;
    // The totals are the last row. Its cells are made anew from the same text, because the cell
    // style given to textTable() is the regular one.
    if (figures.cashboxes.size() > 1) {  // the totals row in bold
      TableRow& sums = t.rows.back();
      sums.background = Color::grey(0.93);
      sums.cells.clear();
      for (const QString& cell : o.rows.back()) sums.cells.emplace_back(Text{cell, {size, FontWeight::Bold}, HAlign::Right});
    }
    pages.body.emplace_back(std::move(t));
  }
  if (!format.isRoll())  // a roll is one page
    pages.pageFooter = [size](int number, int pageCount) -> Widget {
      return Text{core::toPersianDigits(QStringLiteral("صفحه %1 از %2").arg(number).arg(pageCount)), {size - 2}, HAlign::Center};
    };

  Document document;
  document.title = QStringLiteral("بستن روز — ") + dayCloseTitle(printout.zNumber);
  document.add(std::move(pages));
  return document;
}

}  // namespace kalvora::documents
