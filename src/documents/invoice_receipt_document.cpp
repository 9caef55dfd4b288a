/*
 * Lays out a sale-side invoice as a narrow receipt for a paper roll. build first derives the sums
 * and the balance after the invoice, then appends widgets to one page body from top to bottom:
 * logo and titles, number and date, party, items, totals, note, store contacts and footer.
 * Optional blocks are skipped together with their rules or gaps when their text is blank. The
 * small helpers above each return one widget or text, and quantityText supplies the left factor
 * and unit price that item prints beside the line total. offeredFor tells callers which kinds the
 * receipt is meant for; build does not check it.
 */
#include "documents/invoice_receipt_document.h"

#include "documents/printed_text.h"
#include <cmath>

#include "core/build_settings.h"
#include "core/date_utils.h"
#include "core/number_utils.h"
#include "ledger/balance_rule.h"
#include "ledger/invoice_math.h"

namespace kalvora::documents {

using namespace kalvora::print;

namespace {

// Sizes that still read on thermal paper: the body at 9–10 points, nothing under 7.
const TextStyle kBody{9.5};
const TextStyle kSmall{8.5};
const TextStyle kItemLine{9};  // an item's second line: quantity × price and its total
const TextStyle kHeading{8.5, FontWeight::Bold};
const TextStyle kTotal{10, FontWeight::Bold};


// A rule is a black box as high as the weight, padded so that it stands clear of its neighbours.
// The default separates the main blocks; 0.5 is passed for lighter divisions.
Widget rule(double weight = 0.8) {
  return Container{.padding = EdgeInsets::symmetric(0, 3),
                   .child = Container{.height = weight, .background = Color::black()}};
}

// Right text and left text on one line, tops together (one size keeps one baseline); the right
// one wraps when both do not fit.
Widget sides(const QString& right, const QString& left, TextStyle rightStyle, TextStyle leftStyle) {
  // Under the page's right-to-left direction the first child stands at the right. Expanded gives
  // it the width the left text leaves over, which is why the right text is the one that wraps.
  return Row{{Expanded{1, Text{right, rightStyle}}, Text{left, leftStyle}}, MainAlign::Start, CrossAlign::Start, 6};
}

QString timeText(const QDateTime& date) {
  // A day picked on the form carries no time of day (00:00): then none is printed.
  if (!date.isValid() || date.time() == QTime(0, 0)) return {};
  return core::toPersianDigits(date.toString(QStringLiteral("HH:mm")));
}

Widget item(const InvoicePrintLine& line) {
  Column column{.spacing = 1};
  column.children.emplace_back(Text{line.name, kBody});
  // The total is a bare number, without the currency, because the heading over the items already
  // names Rial.
  column.children.push_back(sides(InvoiceReceiptDocument::quantityText(line),
                                  core::formatNumberWithSeparator(ledger::lineTotal(line.qty, line.unitPrice)),
                                  kItemLine, kItemLine));
  return column;
}

// The totals as label (right) and amount (left), the amount wrapping between words when long.
Table totals(const InvoicePrintout& invoice, const ledger::InvoiceTotals& sums, double balanceAfter) {
  // Cells run from the left, so the value comes first and the label second, as do the column
  // widths below: 1.5 parts for the amount, 1 for the label.
  const auto row = [](const QString& label, const QString& value, bool strong) {
    const TextStyle style = strong ? kTotal : kBody;
    return TableRow{{Text{value, style, HAlign::Left}, Text{label, style, HAlign::Right}}};
  };
  Table table;
  table.columns = {TableColumn::flex(1.5), TableColumn::flex(1)};
  table.border = TableBorder::none();
  table.cellPadding = EdgeInsets::symmetric(0, 1.5);
  table.cellAlignment = VAlign::Bottom;
  // Discount and paid are printed as entered, while tax and net come from the computed sums. The
  // last row uses balanceText instead of formatRial because it shows the party's balance, not an
  // amount of this invoice.
  table.rows = {
      row(QStringLiteral("جمع این فاکتور:"), core::formatRial(sums.gross), false),
      row(QStringLiteral("تخفیف:"), core::formatRial(invoice.discount), false),
      row(InvoiceDocument::taxLabel(invoice.taxPercent).trimmed(), core::formatRial(sums.tax), false),
      row(QStringLiteral("جمع نهایی فاکتور:"), core::formatRial(sums.net), true),
      row(QStringLiteral("مبلغ پرداختی:"), core::formatRial(invoice.paid), false),
      row(QStringLiteral("مانده بعد از فاکتور:"), ledger::balanceText(balanceAfter), true),
  };
  return table;
}

}  // namespace

// False for purchases, purchase returns and an unrecognised type.
bool InvoiceReceiptDocument::offeredFor(const QString& type) {
  const std::optional<ledger::InvoiceKind> kind = ledger::invoiceKindOf(type);
  return kind && ledger::isSaleSide(*kind);
}

QString InvoiceReceiptDocument::quantityText(const InvoicePrintLine& line) {
  // The quantity as sold (a weighed 2.5 kg stays 2.5), so quantity × price reads as the total.
  QString qty = QString::number(std::isfinite(line.qty) ? line.qty : 0.0, 'f', 3);
  while (qty.endsWith(QLatin1Char('0'))) qty.chop(1);
  if (qty.endsWith(QLatin1Char('.'))) qty.chop(1);
  // A tiny negative rounds to "-0.000" and is stripped to "-0", so the sign is dropped here.
  if (qty == QLatin1String("-0")) qty = QStringLiteral("0");
  // Digits are converted last, since the stripping above compares with Latin characters.
  QString text = core::toPersianDigits(qty);
  if (!line.unit.trimmed().isEmpty()) text += QLatin1Char(' ') + line.unit.trimmed();
  return text + QStringLiteral(" × ") + core::formatNumberWithSeparator(line.unitPrice);
}

QString InvoiceReceiptDocument::shareName(const QString& type, const QString& number) {
  // The base name must end in a four-character extension for the chop to be right:
  // "invoice_12.pdf" becomes "invoice_12" and then "invoice_12_80mm.pdf".
  QString name = InvoiceDocument::shareName(type, number);
  name.chop(4);  // ".pdf"
  return name + QStringLiteral("_80mm.pdf");
}

Document InvoiceReceiptDocument::build(const InvoicePrintout& invoice, const std::optional<data::StoreInfo>& store,
                                       const QByteArray& logo, double rollMm, double printableMm) {
  const ledger::InvoiceTotals sums =
      ledger::invoiceTotals(invoice.gross, invoice.discount, invoice.taxPercent, invoice.paid);
  // Uses the net before payment is considered separately; the type is passed along because it
  // decides how the invoice moves the balance.
  const double balanceAfter = ledger::balanceAfterInvoice(invoice.type, invoice.previousBalance, sums.net);

  FlowPages pages;
  pages.format = PageFormat::roll(rollMm);
  pages.margins = rollMargins(rollMm, printableMm);
  pages.direction = Direction::RightToLeft;
  // A reference into pages, so everything must be appended before pages is moved into the document
  // at the end.
  std::vector<Widget>& body = pages.body;

  if (!logo.isEmpty()) {
    // Small: a wide logo keeps to the box's width, a tall one to its height.
    body.emplace_back(Container{.alignment = HAlign::Center, .child = Picture{logo, 110.0, 44.0}});
    body.push_back(space(3));
  }
  const QString storeName = store ? store->storeName.trimmed() : QString();
  if (!storeName.isEmpty()) body.emplace_back(Text{storeName, {12, FontWeight::Bold}, HAlign::Center});
  body.emplace_back(Text{invoice.title, {10, FontWeight::Bold}, HAlign::Center});
  body.push_back(space(4));

  const QString number = core::toPersianDigits(invoice.number.trimmed());
  QString when = core::formatJalali(invoice.date);
  // The time is added only when timeText returns one; a date without it stands alone.
  if (const QString time = timeText(invoice.date); !time.isEmpty()) when += QStringLiteral("  ") + time;
  body.push_back(sides(QStringLiteral("شماره: ") + (number.isEmpty() ? QStringLiteral("-") : number), when, kBody, kBody));
  const QString party = invoice.party ? invoice.party->name.trimmed() : QString();
  // Without a party, or with a blank name, the whole line is left out. Only a plain sale says
  // buyer; other kinds say customer.
  if (!party.isEmpty()) {
    const QString label = ledger::invoiceKindOf(invoice.type) == ledger::InvoiceKind::Sale ? QStringLiteral("خریدار: ")
                                                                                           : QStringLiteral("مشتری: ");
    body.emplace_back(Text{label + party, kBody});
  }

  body.push_back(rule());
  body.push_back(sides(QStringLiteral("شرح کالا"), QStringLiteral("مبلغ (ریال)"), kHeading, kHeading));
  body.push_back(rule(0.5));
  for (std::size_t i = 0; i < invoice.lines.size(); ++i) {
    // The gap goes between items, not before the first, which already follows a rule.
    if (i > 0) body.push_back(space(3));
    body.push_back(item(invoice.lines[i]));
  }
  body.push_back(rule());
  body.emplace_back(totals(invoice, sums, balanceAfter));

  const QString note = invoice.note.trimmed();
  if (!note.isEmpty()) {
    body.push_back(rule(0.5));
    body.emplace_back(Text{QStringLiteral("توضیحات: ") + note, kSmall});
  }

  const QString address = store ? core::toPersianDigits(trimmed(store->address)) : QString();
  const QString mobile = store ? core::toPersianDigits(trimmed(store->mobile)) : QString();
  // The rule is drawn once if either contact line will follow, so a store without both leaves no
  // stray line.
  if (!address.isEmpty() || !mobile.isEmpty()) {
    body.push_back(rule());
    if (!address.isEmpty()) body.emplace_back(Text{QStringLiteral("آدرس: ") + address, kSmall, HAlign::Center});
    if (!mobile.isEmpty()) {
      // The number reads left to right in its groups.
      body.emplace_back(Container{.alignment = HAlign::Center,
                                  .child = Row{{Text{QStringLiteral("تلفن: "), kSmall},
                                                Text{mobile, kSmall, HAlign::Start, Direction::LeftToRight}}}});
    }
  }
  if (invoice.withFooter) {
    body.push_back(space(4));
    body.emplace_back(Text{QStringLiteral("دانلود رایگان نرم\u200cافزار Kalvora - ") + QLatin1String(core::build::kMakerWebsite),
                           {7}, HAlign::Center});
  }

  Document document;
  document.title = invoice.title;
  document.add(std::move(pages));
  return document;
}

}  // namespace kalvora::documents
