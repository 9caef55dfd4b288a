/*
 * Gathers an invoice into one printable form and lays it out as a page. fromDraft() and
 * fromStored() bring an unsaved and a saved invoice to the same InvoicePrintout, so build() need
 * not know where it came from. The wording that depends on the invoice's kind comes from
 * variantOf(), and the totals and balances come from the ledger's functions. The remaining methods
 * read the logo and make file names for shared and saved copies.
 */
#include "documents/invoice_document.h"

#include "documents/printed_text.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "core/build_settings.h"
#include "core/date_utils.h"
#include "core/number_utils.h"
#include "ledger/balance_rule.h"
#include "ledger/invoice_math.h"

namespace kalvora::documents {

using namespace kalvora::print;

namespace {

constexpr double kMargin = 16;

// What differs between the printed kinds: who the party is to the store and who signs where.
struct Variant {
  // variantOf() finds the entry by this.
  ledger::InvoiceKind kind;
  QString title;
  QString partyLabel;  // the turned word on the party box
  bool nationalCode;   // the party's first line carries the national code
  QString signRight;
  QString signLeft;
  // Starts the name shareName() builds, as in invoice_12.pdf for a sale.
  QString sharePrefix;
};

// The list is built once, at the first call, and lives until the program ends, so the reference
// handed out stays valid.
const Variant& variantOf(const QString& type) {
  static const std::vector<Variant> variants{
      {ledger::InvoiceKind::Sale, QStringLiteral("فاکتور فروش"), QStringLiteral("خریدار"), true,
       QStringLiteral("امضا خریدار"), QStringLiteral("مهر و امضا فروشنده"), QStringLiteral("invoice_")},
      {ledger::InvoiceKind::Purchase, QStringLiteral("فاکتور خرید"), QStringLiteral("فروشنده"), false,
       QStringLiteral("امضا فروشنده"), QStringLiteral("مهر و امضا خریدار"), QStringLiteral("purchase_invoice_")},
      {ledger::InvoiceKind::SaleReturn, QStringLiteral("برگشت از فروش"), QStringLiteral("مشتری"), true,
       QStringLiteral("امضا مشتری"), QStringLiteral("مهر و امضا فروشنده"), QStringLiteral("sale_return_invoice_")},
      {ledger::InvoiceKind::PurchaseReturn, QStringLiteral("برگشت از خرید"), QStringLiteral("فروشنده"), false,
       QStringLiteral("امضا فروشنده"), QStringLiteral("مهر و امضا خریدار"), QStringLiteral("purchase_return_invoice_")},
  };
  // An unknown type gives no kind, and an empty optional equals none of the entries.
  const std::optional<ledger::InvoiceKind> kind = ledger::invoiceKindOf(type);
  for (const Variant& v : variants)
    if (kind == v.kind) return v;
  // Unknown types are printed as a sale, so the sale has to stay first in the list.
  return variants.front();
}



// Both the store and the logo may be missing: an empty logo leaves its third blank, and a blank
// store name leaves just the title in the middle.
Widget header(const InvoicePrintout& invoice, const std::optional<data::StoreInfo>& store, const QByteArray& logo) {
  // Three equal thirds keep the title in the middle of the page with or without a logo.
  Widget logoBox = logo.isEmpty()
                       ? Widget(space(0))
                       : Widget(Container{.alignment = HAlign::Start,
                                          .child = Container{.width = 80, .height = 80, .child = Picture{logo, 80.0, 80.0}}});
  Column middle{.crossAlignment = CrossAlign::Center};
  middle.children.emplace_back(Text{invoice.title, {9, FontWeight::Bold}, HAlign::Center});
  const QString storeName = store ? store->storeName.trimmed() : QString();
  if (!storeName.isEmpty()) {
    middle.children.push_back(space(2));
    middle.children.emplace_back(Text{storeName, {11, FontWeight::Bold}, HAlign::Center});
  }
  const QString number = core::toPersianDigits(invoice.number.trimmed());
  Column dates{.crossAlignment = CrossAlign::End};
  dates.children.emplace_back(Text{QStringLiteral("تاریخ: ") + core::formatJalali(invoice.date), {10}});
  dates.children.push_back(space(4));
  dates.children.emplace_back(Text{QStringLiteral("شماره فاکتور: ") + orDash(number), {10}});
  // The page runs from right to left, so the logo stands at the right and the dates at the left.
  return Row{{Expanded{1, std::move(logoBox)}, Expanded{1, std::move(middle)}, Expanded{1, std::move(dates)}}};
}

// Without a party these texts stay empty and orDash() gives what is printed in their place, so the
// box keeps its shape.
Widget partyBox(const InvoicePrintout& invoice, const Variant& variant) {
  const std::optional<data::Party>& party = invoice.party;
  const QString name = party ? party->name.trimmed() : QString();
  const QString mobile = party ? core::toPersianDigits(trimmed(party->mobile)) : QString();
  const QString nationalCode = party ? core::toPersianDigits(trimmed(party->nationalCode)) : QString();
  const QString address = party ? trimmed(party->address) : QString();

  Row first;
  first.children.emplace_back(
      Expanded{1, Text{QStringLiteral("نام: ") + orDash(name), {10, FontWeight::Bold}, HAlign::Right}});
  first.children.emplace_back(Expanded{1, labelled(QStringLiteral("موبایل: "), orDash(mobile), {10})});
  // The kinds that show no national code have two cells in this line, and these share the whole
  // width.
  if (variant.nationalCode)
    first.children.emplace_back(Expanded{1, labelled(QStringLiteral("کد ملی: "), orDash(nationalCode), {10})});
  Row second{.spacing = 8};
  second.children.emplace_back(Expanded{1, Text{QStringLiteral("آدرس: ") + orDash(address), {9}}});
  // Not expanded, unlike the address beside it: the balance takes the width of its text and the
  // address gets the rest.
  second.children.emplace_back(Text{QStringLiteral("مانده قبلی: ") + ledger::balanceText(invoice.previousBalance),
                                    {9, FontWeight::Bold}});

  // Stretching gives the turned word's box the full height of the party's fields, so the word can
  // be centred beside them.
  Row inside{.crossAlignment = CrossAlign::Stretch};
  // The turned word needs its length in height: padded, so it never touches the border.
  inside.children.emplace_back(Container{.padding = EdgeInsets::symmetric(0, 8),
                                         .width = 25,
                                         .alignment = HAlign::Center,
                                         .verticalAlignment = VAlign::Middle,
                                         .child = RotatedText{variant.partyLabel, {9, FontWeight::Bold}, -90}});
  inside.children.emplace_back(Expanded{
      1, Container{.padding = EdgeInsets::symmetric(6, 4), .child = Column{{std::move(first), space(2), std::move(second)}}}});
  return Box{.borderColor = Color::black(), .borderWidth = 0.8, .radius = 8, .child = std::move(inside)};
}

// Headers, widths and alignments are written in reading order and must keep the same count and
// order as the cells of itemCells().
Table itemTable(const InvoicePrintout& invoice) {
  const QStringList headers{QStringLiteral("ردیف"), QStringLiteral("کالا"),      QStringLiteral("واحد"),
                            QStringLiteral("تعداد"), QStringLiteral("فی (ریال)"), QStringLiteral("جمع (ریال)")};
  // Shares, not points: the amounts keep a wide cell on A5 as on A4.
  const std::vector<TableColumn> widths{TableColumn::flex(0.8), TableColumn::flex(3.2), TableColumn::flex(1.2),
                                        TableColumn::flex(1),   TableColumn::flex(2.4), TableColumn::flex(2.6)};
  const int count = int(headers.size());
  // Tables are laid out from the left: the reading order is reversed here.
  TextTableOptions options;
  // Runs from the last column to the first. The product name, c = 1 of six, lands at index 4 and
  // is the one column aligned to the right.
  for (int c = count - 1; c >= 0; --c) {
    options.headers << headers[c];
    options.columns.push_back(widths[std::size_t(c)]);
    options.alignments[count - 1 - c] = c == 1 ? HAlign::Right : HAlign::Center;
  }
  options.headerStyle = {9, FontWeight::Bold};
  options.cellStyle = {8};
  options.headerBackground = Color::grey(0.9);
  for (std::size_t i = 0; i < invoice.lines.size(); ++i) {
    // Rows are numbered from 1, and the cells are then reversed in the same way as the headers.
    QStringList cells = InvoiceDocument::itemCells(invoice.lines[i], int(i) + 1);
    std::reverse(cells.begin(), cells.end());
    options.rows.push_back(cells);
  }
  Table table = textTable(options);
  return table;
}

// The discount, tax and paid amounts come from the printout or its totals, while the balance is
// handed in, already worked out by build().
Table totalsTable(const InvoicePrintout& invoice, const ledger::InvoiceTotals& totals, double balanceAfter) {
  const TextStyle plain{9};
  const TextStyle bold{9, FontWeight::Bold};
  const auto cell = [](const QString& text, TextStyle style) { return Widget(Text{text, style, HAlign::Start}); };
  // Right cell, then left cell; the table runs from the left, so each row is given left first.
  const auto row = [&](const QString& right, const QString& left, TextStyle leftStyle) {
    return TableRow{{cell(left, leftStyle), cell(right, plain)}};
  };
  Table table;
  table.columns = {TableColumn::flex(1), TableColumn::flex(1)};
  table.cellPadding = EdgeInsets::all(4);
  table.cellAlignment = VAlign::Middle;
  table.rows = {
      row(QStringLiteral("تخفیف: ") + core::formatRial(invoice.discount),
          QStringLiteral("جمع این فاکتور: ") + core::formatRial(totals.gross), plain),
      row(InvoiceDocument::taxLabel(invoice.taxPercent) + core::formatRial(totals.tax),
          QStringLiteral("جمع نهایی فاکتور: ") + core::formatRial(totals.net), plain),
      row(QStringLiteral("مبلغ پرداختی: ") + core::formatRial(invoice.paid),
          QStringLiteral("مانده بعد از فاکتور: ") + ledger::balanceText(balanceAfter), bold),
  };
  return table;
}

}  // namespace

// The title and number are given by the caller, because a draft is not yet a stored invoice with
// an id of its own.
InvoicePrintout InvoicePrintout::fromDraft(const QString& type, const ledger::InvoiceDraft& draft,
                                           const std::map<qint64, data::Product>& products,
                                           const std::optional<data::Party>& party, const QString& title,
                                           const QString& number) {
  InvoicePrintout out;
  out.type = type;
  out.title = title;
  out.number = number;
  out.date = draft.date;
  out.party = party;
  for (const ledger::InvoiceLine& line : draft.lines) {
    // This test must come before the product id is read on the next line, since the id is
    // optional. Lines not yet filled in are left out of the print.
    if (!line.isValid()) continue;
    const auto it = products.find(*line.productId);
    // Without its product a line has no name or unit to print, so it is skipped.
    if (it == products.end()) continue;
    out.lines.push_back({it->second.name, it->second.unit, line.qty, line.unitPrice});
  }
  out.gross = ledger::grossTotal(draft.lines);
  out.discount = draft.discount;
  out.taxPercent = draft.taxPercent;
  out.paid = draft.paid;
  // The draft is not yet part of the party's balance, so the balance as it stands is the previous
  // one.
  out.previousBalance = party ? ledger::partyBalance(*party) : 0.0;
  out.note = draft.note;
  return out;
}

// Uses the invoice's id as its printed number.
InvoicePrintout InvoicePrintout::fromStored(const ledger::StoredInvoice& stored, const QString& title) {
  const data::Invoice& invoice = stored.invoice;
  InvoicePrintout out;
  out.type = invoice.type;
  out.title = title;
  out.number = QString::number(invoice.id);
  out.date = invoice.date;
  out.party = stored.party;
  for (const ledger::StoredInvoiceLine& line : stored.lines) {
    out.lines.push_back({line.product.name, line.product.unit, line.item.qty, line.item.unitPrice});
    // Adds up the line totals as they were saved, without multiplying quantity and price again.
    out.gross += line.item.lineTotal;
  }
  out.discount = invoice.discountAmount;
  out.taxPercent = invoice.taxPercent;
  out.paid = invoice.paidAmount;
  // Here the party's balance already holds this invoice, so its total is taken out again to get
  // the balance before it. fromDraft() has no need of this.
  out.previousBalance = stored.party ? ledger::balanceBeforeStoredInvoice(invoice.type, ledger::partyBalance(*stored.party),
                                                                   invoice.totalAmount)
                                     : 0.0;
  out.note = invoice.note.value_or(QString());
  return out;
}

// An unknown type gets the sale's title, as variantOf() falls back to it.
QString InvoiceDocument::defaultTitle(const QString& type) { return variantOf(type).title; }

QStringList InvoiceDocument::itemCells(const InvoicePrintLine& line, int position) {
  // Drops the fraction toward zero. Adding 0.0 turns a negative zero into a plain one: -0.4
  // truncates to -0 and would otherwise print with a minus sign.
  const double qty = std::trunc(line.qty) + 0.0;
  return {core::toPersianDigits(QString::number(position)),
          line.name,
          line.unit,
          core::toPersianDigits(QString::number(std::isfinite(qty) ? qty : 0.0, 'f', 0)),
          core::formatRial(line.unitPrice),
          core::formatRial(ledger::lineTotal(line.qty, line.unitPrice))};
}

QString InvoiceDocument::taxLabel(double taxPercent) {
  // Fifteen significant digits hide the noise of binary fractions, and trailing zeros are dropped.
  // A whole rate then gets ".0" back: 9 prints as 9.0 and 9.5 stays. A rate in exponent form, such
  // as 1e+20, is left alone.
  QString rate = QString::number(taxPercent, 'g', 15);
  if (!rate.contains(QLatin1Char('.')) && !rate.contains(QLatin1Char('e'))) rate += QStringLiteral(".0");
  return QStringLiteral("مالیات (") + core::toPersianDigits(rate) + QStringLiteral("%): ");
}

// Puts the blocks on the page from top to bottom in the order they are added here. Nothing is read
// from disk: the logo comes in as bytes, which readLogo() can supply.
Document InvoiceDocument::build(const InvoicePrintout& invoice, const std::optional<data::StoreInfo>& store,
                                const QByteArray& logo, PageFormat format) {
  const Variant& variant = variantOf(invoice.type);
  const ledger::InvoiceTotals totals = ledger::invoiceTotals(invoice.gross, invoice.discount, invoice.taxPercent, invoice.paid);
  const double balanceAfter = ledger::balanceAfterInvoice(invoice.type, invoice.previousBalance, totals.net);

  FlowPages pages;
  pages.format = format;
  pages.margins = EdgeInsets::all(kMargin);
  pages.direction = Direction::RightToLeft;
  // Refers into `pages`, so everything has to be added before `pages` is moved into the document
  // below.
  std::vector<Widget>& body = pages.body;
  body.push_back(header(invoice, store, logo));
  body.push_back(space(4));
  body.push_back(partyBox(invoice, variant));
  body.push_back(space(2));
  body.emplace_back(itemTable(invoice));
  body.push_back(space(2));
  body.emplace_back(totalsTable(invoice, totals, balanceAfter));
  body.push_back(space(3));
  if (invoice.withFooter) {
    body.emplace_back(Text{QStringLiteral("دانلود رایگان نرم\u200cافزار Kalvora - ") + QLatin1String(core::build::kMakerWebsite),
                           {6}, HAlign::Center});
  }
  body.push_back(space(2));
  appendStoreContact(body, store, 2);
  const QString note = invoice.note.trimmed();
  // A blank note leaves out both the line and the space above it.
  if (!note.isEmpty()) {
    body.push_back(space(6));
    body.emplace_back(Text{QStringLiteral("توضیحات: ") + note, {8}});
  }
  body.push_back(space(6));
  // The two signatures go to opposite edges, the first at the right because the page runs from
  // right to left.
  body.emplace_back(Row{{Text{variant.signRight, {9}}, Text{variant.signLeft, {9}}}, MainAlign::SpaceBetween});

  Document document;
  document.title = invoice.title;
  document.add(std::move(pages));
  return document;
}

// No store, no path and a file that cannot be opened all give empty bytes. header() then leaves
// the logo's place blank and the invoice still prints.
QByteArray InvoiceDocument::readLogo(const std::optional<data::StoreInfo>& store) {
  const QString path = store ? trimmed(store->logoPath) : QString();
  if (path.isEmpty()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QString InvoiceDocument::shareName(const QString& type, const QString& number) {
  QString digits;
  // Digits are made Latin first, so Persian ones pass the test below. Everything else is dropped:
  // "A-12/3" leaves 123, and a number without digits becomes "no_number".
  for (const QChar c : core::toEnglishDigits(number))
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  return variantOf(type).sharePrefix + (digits.isEmpty() ? QStringLiteral("no_number") : digits) + QStringLiteral(".pdf");
}

QString InvoiceDocument::copyFileName(const std::optional<data::Party>& party, const QDateTime& date) {
  const QString name = party ? party->name : QStringLiteral("بدون_نام");
  // The date's slashes become dashes before the loop below runs, which would turn them into
  // underscores: 1403/05/01 gives 1403-05-01, while a party named A/B gives A_B.
  QString text = core::toEnglishDigits(name + QLatin1Char('_') + core::formatJalali(date).replace(QLatin1Char('/'), QLatin1Char('-')));
  for (QChar& c : text)
    if (QStringLiteral("\\/:*?\"<>|").contains(c)) c = QLatin1Char('_');
  return text + QStringLiteral(".pdf");
}

std::optional<QString> InvoiceDocument::copyPath(const std::optional<data::StoreInfo>& store,
                                                 const std::optional<data::Party>& party, const QDateTime& date) {
  const QString folder = store ? trimmed(store->invoicePdfDir) : QString();
  // No folder in the store's settings means there is no path for a copy.
  if (folder.isEmpty()) return std::nullopt;
  // This just joins the names; it neither creates the folder nor checks that it exists.
  return QDir(folder).filePath(copyFileName(party, date));
}

}  // namespace kalvora::documents
