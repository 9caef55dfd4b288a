/*
 * Composes the one-flow A5 receipt from a ReceiptPrintout, which fromStored can fill from a saved
 * payment. build() stacks the header, the party box, the amount box, the store's contact lines and
 * the signature row, while small helpers choose the Persian wording. The payment's type decides
 * the title, the amount's label and the first signature through one shared test, so the three
 * agree. Optional records that are absent either print dashes, as in the party box, or drop their
 * lines, as in the amount box.
 */
#include "documents/receipt_document.h"

#include "documents/printed_text.h"
#include "core/build_settings.h"
#include "core/date_utils.h"
#include "core/number_utils.h"
#include "ledger/invoice_kind.h"

namespace kalvora::documents {

using namespace kalvora::print;

namespace {

constexpr double kMargin = 16;

// The single test for the direction of the money. Any type other than exactly "receive", an empty
// one included, is worded as a payment out.
bool isReceipt(const QString& type) { return type == QLatin1String("receive"); }


// The title stands above the store's name in the middle third, with the document's number and date
// in the last. Without a store, or with a blank name, the middle holds the title alone.
Widget header(const ReceiptPrintout& receipt, const std::optional<data::StoreInfo>& store, const QByteArray& logo) {
  // Three equal thirds keep the title in the middle of the page with or without a logo.
  Widget logoBox = logo.isEmpty()
                       ? Widget(space(0))
                       : Widget(Container{.alignment = HAlign::Start,
                                          .child = Container{.width = 60, .height = 60, .child = Picture{logo, 60.0, 60.0}}});
  Column middle{.crossAlignment = CrossAlign::Center};
  middle.children.emplace_back(
      Text{ReceiptDocument::title(receipt.payment.type), {11, FontWeight::Bold}, HAlign::Center});
  const QString storeName = store ? store->storeName.trimmed() : QString();
  if (!storeName.isEmpty()) {
    middle.children.push_back(space(3));
    middle.children.emplace_back(Text{storeName, {12, FontWeight::Bold}, HAlign::Center});
  }
  // The number printed is the payment's own id, not that of the cheque or of the linked invoice.
  Column numbers{.crossAlignment = CrossAlign::End};
  numbers.children.emplace_back(
      Text{QStringLiteral("شماره سند: ") + core::toPersianDigits(QString::number(receipt.payment.id)), {10}});
  numbers.children.push_back(space(4));
  numbers.children.emplace_back(Text{QStringLiteral("تاریخ: ") + core::formatJalali(receipt.payment.date), {10}});
  return Row{{Expanded{1, std::move(logoBox)}, Expanded{1, std::move(middle)}, Expanded{1, std::move(numbers)}}};
}

// A missing party and a party with blank fields look the same: each value falls back to an empty
// string and orDash prints "-". The box therefore keeps all its labels and can be completed by
// hand.
Widget partyBox(const std::optional<data::Party>& party) {
  const QString name = party ? party->name.trimmed() : QString();
  const QString mobile = party ? core::toPersianDigits(trimmed(party->mobile)) : QString();
  const QString nationalCode = party ? core::toPersianDigits(trimmed(party->nationalCode)) : QString();
  const QString address = party ? core::toPersianDigits(trimmed(party->address)) : QString();

  Row first;
  first.children.emplace_back(
      Expanded{1, Text{QStringLiteral("نام: ") + orDash(name), {10, FontWeight::Bold}, HAlign::Right}});
  // Mobile and national code go through labelled, which gives the value its own left-to-right
  // text; joined to the label in one string, a value written in groups could show them in the
  // wrong order.
  first.children.emplace_back(Expanded{1, labelled(QStringLiteral("موبایل: "), orDash(mobile), {10})});
  first.children.emplace_back(Expanded{1, labelled(QStringLiteral("کد ملی: "), orDash(nationalCode), {10})});

  // Stretch gives the turned word's cell and the details the same height, whichever of the two is
  // taller.
  Row inside{.crossAlignment = CrossAlign::Stretch};
  // The turned word needs its length in height: padded, so it never touches the border.
  // The box is at least as tall as the turned word is long, so the word stays inside it.
  inside.children.emplace_back(Container{.padding = EdgeInsets::symmetric(0, 6),
                                         .width = 25,
                                         .height = 58,
                                         .alignment = HAlign::Center,
                                         .verticalAlignment = VAlign::Middle,
                                         .child = RotatedText{QStringLiteral("طرف حساب"), {9, FontWeight::Bold}, -90}});
  inside.children.emplace_back(Expanded{
      1, Container{.padding = EdgeInsets::symmetric(6, 4),
                   .child = Column{{std::move(first), space(2),
                                    Text{QStringLiteral("آدرس: ") + orDash(address), {9}}}}}});
  return Box{.borderColor = Color::black(), .borderWidth = 0.8, .radius = 8, .child = std::move(inside)};
}

// Gathers the lines from top to bottom and skips those whose record or text is missing. Only the
// amount and the way of paying print on every receipt.
Widget amountBox(const ReceiptPrintout& receipt) {
  const TextStyle plain{10};
  Column lines;
  // Appends to `lines` by reference. A gap of 0 adds no spacer at all, so such a line follows
  // directly on the one before it.
  const auto add = [&](double gap, const QString& text, TextStyle style) {
    if (gap > 0) lines.children.push_back(space(gap));
    lines.children.emplace_back(Text{text, style});
  };
  add(0,
      QStringLiteral("مبلغ ") + (isReceipt(receipt.payment.type) ? QStringLiteral("دریافتی") : QStringLiteral("پرداختی")) +
          QStringLiteral(": ") + core::formatRial(receipt.payment.amount),
      {11, FontWeight::Bold});
  add(4, QStringLiteral("روش پرداخت: ") + ReceiptDocument::methodLabel(receipt.method), plain);
  if (receipt.cashbox) add(2, QStringLiteral("صندوق: ") + receipt.cashbox->name, plain);
  // This part depends on the cheque record, not on receipt.method: with the method set to Cheque
  // but no record, only the line naming the method prints. Number, bank and owner are each left
  // out when blank, whereas the due date prints with every cheque.
  if (const auto& cheque = receipt.cheque) {
    add(4, QStringLiteral("پرداخت به صورت چک"), {10, FontWeight::Bold});
    add(0, QStringLiteral("تاریخ سررسید: ") + core::formatJalali(cheque->dueDate), plain);
    if (const QString number = trimmed(cheque->chequeNumber); !number.isEmpty())
      lines.children.push_back(labelled(QStringLiteral("شماره چک: "), core::toPersianDigits(number), plain));
    if (const QString bank = trimmed(cheque->bankName); !bank.isEmpty()) add(0, QStringLiteral("بانک: ") + bank, plain);
    if (const QString owner = trimmed(cheque->accountOwner); !owner.isEmpty())
      add(0, QStringLiteral("صاحب حساب: ") + owner, plain);
  }
  if (const QString note = trimmed(receipt.payment.note); !note.isEmpty()) add(4, QStringLiteral("بابت: ") + core::toPersianDigits(note), plain);
  // Tested apart from the cheque, so the link prints whenever an invoice is present. A sale with
  // id 12 reads "مرتبط با فاکتور: فروش ۱۲ به مبلغ ..." followed by its total.
  if (const auto& invoice = receipt.chequeInvoice) {
    add(4,
        QStringLiteral("مرتبط با فاکتور: ") + ReceiptDocument::invoiceTypeLabel(invoice->type) + QLatin1Char(' ') +
            core::toPersianDigits(QString::number(invoice->id)) + QStringLiteral(" به مبلغ ") +
            core::formatRial(invoice->totalAmount),
        plain);
  }
  return Box{.borderColor = Color::rgb(0xBDBDBD), .borderWidth = 0.8, .radius = 6, .padding = EdgeInsets::all(6),
             .child = std::move(lines)};
}

}  // namespace

// Copies the values, and an optional that is empty in the stored payment stays empty here. The
// method is taken as given and not worked out again from the cheque.
ReceiptPrintout ReceiptPrintout::fromStored(const ledger::StoredPayment& stored) {
  ReceiptPrintout out;
  out.payment = stored.payment;
  out.party = stored.party;
  out.cashbox = stored.cashbox;
  out.cheque = stored.pendingCheque;
  out.chequeInvoice = stored.chequeInvoice;
  out.method = stored.method;
  return out;
}

QString ReceiptDocument::title(const QString& type) {
  return isReceipt(type) ? QStringLiteral("رسید دریافت وجه") : QStringLiteral("رسید پرداخت وجه");
}

// There is no default label, so a compiler that warns about unhandled enumerators points here when
// a new one is added. The return after the switch serves a value outside the enumeration and words
// it as cash.
QString ReceiptDocument::methodLabel(ledger::PaymentMethod method) {
  switch (method) {
    case ledger::PaymentMethod::Cash: return QStringLiteral("نقد");
    case ledger::PaymentMethod::Pos: return QStringLiteral("کارت‌خوان");
    case ledger::PaymentMethod::Transfer: return QStringLiteral("انتقال بانکی");
    case ledger::PaymentMethod::Cheque: return QStringLiteral("چک");
  }
  return QStringLiteral("نقد");
}

// Text that invoiceKindOf does not recognise gives the general word for an invoice, so the linked
// invoice's line still reads as a sentence.
QString ReceiptDocument::invoiceTypeLabel(const QString& type) {
  const std::optional<ledger::InvoiceKind> kind = ledger::invoiceKindOf(type);
  if (!kind) return QStringLiteral("فاکتور");
  switch (*kind) {
    case ledger::InvoiceKind::Sale: return QStringLiteral("فروش");
    case ledger::InvoiceKind::SaleReturn: return QStringLiteral("برگشت از فروش");
    case ledger::InvoiceKind::Purchase: return QStringLiteral("خرید");
    case ledger::InvoiceKind::PurchaseReturn: return QStringLiteral("برگشت از خرید");
  }
  return QStringLiteral("فاکتور");
}

QString ReceiptDocument::shareName(qint64 paymentId) {
  return QStringLiteral("payment_") + QString::number(paymentId) + QStringLiteral(".pdf");
}

// The body's order is the printed order from top to bottom. The logo bytes are passed on as they
// are; only an empty array is told apart here, by header().
Document ReceiptDocument::build(const ReceiptPrintout& receipt, const std::optional<data::StoreInfo>& store,
                                const QByteArray& logo) {
  FlowPages pages;
  pages.format = PageFormat::a5();
  pages.margins = EdgeInsets::all(kMargin);
  pages.direction = Direction::RightToLeft;
  std::vector<Widget>& body = pages.body;
  body.push_back(header(receipt, store, logo));
  body.push_back(space(8));
  body.push_back(partyBox(receipt.party));
  body.push_back(space(8));
  body.push_back(amountBox(receipt));
  body.push_back(space(3));
  body.emplace_back(Text{QStringLiteral("دانلود رایگان نرم\u200cافزار Kalvora - ") + QLatin1String(core::build::kMakerWebsite),
                         {6}, HAlign::Center});
  body.push_back(space(2));
  // The gap of 8 is handed over, not pushed here, because appendStoreContact adds it only when it
  // has an address or a phone to print. Without them no blank band is left above the signatures.
  appendStoreContact(body, store, 8);
  body.push_back(space(16));
  const TextStyle sign{10};
  // The first signature is the other party's, so its wording turns with the direction: the payer
  // signs when the store receives money, the receiver signs when the store pays it out. The
  // store's stamp and signature stay in the second half either way.
  body.emplace_back(Row{{Expanded{1, Text{isReceipt(receipt.payment.type) ? QStringLiteral("امضای پرداخت‌کننده")
                                                                          : QStringLiteral("امضای دریافت‌کننده"),
                                          sign, HAlign::Center}},
                         Expanded{1, Text{QStringLiteral("مهر و امضای فروشگاه"), sign, HAlign::Center}}}});
  Document document;
  document.title = title(receipt.payment.type);
  document.add(std::move(pages));
  return document;
}

}  // namespace kalvora::documents
