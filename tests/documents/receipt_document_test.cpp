// The A5 receipt: its texts for a cash receipt and a cheque payment, what is left out when
// blank, and the PDF's page, fonts and text layer (a 15-digit amount printed whole).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "documents/receipt_document.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"
#include "print/pdf_tools.h"

namespace kalvora::documents {
namespace {

using ledger::PaymentMethod;
using print::testing::pdfTextCompact;

// Walks the widget tree depth first and appends its texts in stored order, a table row by row. A
// picture has no text, so it leaves the marker "<picture>" that a test can look for.
void collect(const print::Widget& w, QStringList& out) {
  std::visit(
      [&](const auto& n) {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, print::Text> || std::is_same_v<N, print::RotatedText>) {
          out << n.text;
        } else if constexpr (std::is_same_v<N, print::Row> || std::is_same_v<N, print::Column>) {
          for (const auto& c : n.children) collect(c, out);
        } else if constexpr (std::is_same_v<N, print::Table>) {
          for (const auto& r : n.rows)
            for (const auto& c : r.cells) collect(c, out);
        } else if constexpr (std::is_same_v<N, print::Picture>) {
          out << QStringLiteral("<picture>");
        } else {
          // The remaining node kinds are taken to wrap one child, which may be null. A new kind
          // without a child member doesn't compile here until it gets a branch of its own.
          if (n.child) collect(*n.child, out);
        }
      },
      w.node);
}

// The texts, with a label and its left-to-right value (a mobile, a cheque number) joined.
QString joinedTexts(const print::Document& document) {
  QStringList out;
  // Reads the first page set only, and throws std::bad_variant_access if that isn't a FlowPages.
  for (const auto& w : std::get<print::FlowPages>(document.pages.front()).body) collect(w, out);
  // The bar shows where one text widget ends and the next begins. A name is one widget with its
  // label, "نام: علی رضایی", while a mobile has its own and reads "موبایل: |۰۹۱۲…", so the
  // expected strings below also fix that split.
  return out.join(QLatin1Char('|'));
}

// Money received, paid by card terminal into a named cashbox. The party has no address, and there
// is neither a cheque nor a linked invoice. The Latin 12 in the note is expected back in Persian
// digits.
ReceiptPrintout cashReceipt() {
  ReceiptPrintout r;
  r.payment.id = 27;
  r.payment.type = QStringLiteral("receive");
  r.payment.date = QDateTime(QDate(2025, 3, 21), QTime(10, 0));  // 1404/01/01
  r.payment.amount = 1250000;
  r.payment.note = QStringLiteral("بابت فاکتور 12");
  data::Party p;
  p.id = 3;
  p.name = QStringLiteral("علی رضایی");
  p.mobile = QStringLiteral("09121234567");
  p.nationalCode = QStringLiteral("0012345678");
  r.party = p;
  data::Cashbox box;
  box.name = QStringLiteral("صندوق اصلی");
  r.cashbox = box;
  r.method = PaymentMethod::Pos;
  return r;
}

// Money paid out by a cheque linked to purchase invoice 14. The party has no mobile or national
// code, and the payment has no cashbox or note, so this receipt exercises the blanks that
// cashReceipt() fills.
ReceiptPrintout chequePayment() {
  ReceiptPrintout r;
  r.payment.id = 31;
  r.payment.type = QStringLiteral("pay");
  r.payment.date = QDateTime(QDate(2025, 3, 21), QTime(10, 0));
  r.payment.amount = 999999999999999;  // fifteen digits
  data::Party p;
  p.name = QStringLiteral("پخش البرز");
  p.address = QStringLiteral("تهران، خیابان ۱۲");
  r.party = p;
  data::Cheque c;
  c.dueDate = QDateTime(QDate(2025, 4, 20), QTime(0, 0));  // 1404/01/31
  c.chequeNumber = QStringLiteral("778899");
  c.bankName = QStringLiteral("ملت");
  // Set on purpose though it isn't printed: the cheque case lists it among the absent texts.
  c.branchName = QStringLiteral("شعبه مرکزی");
  c.accountOwner = QStringLiteral("رضا کریمی");
  r.cheque = c;
  data::Invoice inv;
  inv.id = 14;
  inv.type = QStringLiteral("purchase");
  inv.totalAmount = 5000000;
  r.chequeInvoice = inv;
  r.method = PaymentMethod::Cheque;
  return r;
}

// The mobile is in Latin digits and the address already has a Persian one; both are expected in
// Persian on the receipt.
data::StoreInfo store() {
  data::StoreInfo s;
  s.storeName = QStringLiteral("فروشگاه نمونه");
  s.address = QStringLiteral("میدان ۷ تیر");
  s.mobile = QStringLiteral("09350001122");
  return s;
}

TEST(ReceiptDocumentTest, EachLineOfTheReceiptAndPaymentVariants) {
  struct Case {
    const char* name;
    ReceiptPrintout receipt;
    QStringList present;
    QStringList absent;
  };
  // Two rules for blanks meet here. The party's lines stay and show a dash, as in "آدرس: -", while
  // the cashbox, note, cheque and invoice lines disappear with their labels. The payment's type
  // picks the title, the amount's label and who signs: the payer when money is received, the
  // receiver when it is paid out.
  const std::vector<Case> cases{
      {"cash receipt",
       cashReceipt(),
       {"رسید دریافت وجه", "فروشگاه نمونه", "شماره سند: ۲۷", "تاریخ: ۱۴۰۴/۰۱/۰۱", "طرف حساب", "نام: علی رضایی",
        "موبایل: |۰۹۱۲۱۲۳۴۵۶۷", "کد ملی: |۰۰۱۲۳۴۵۶۷۸", "آدرس: -", "مبلغ دریافتی: ۱,۲۵۰,۰۰۰ ریال",
        "روش پرداخت: کارت‌خوان", "صندوق: صندوق اصلی", "بابت: بابت فاکتور ۱۲", "آدرس فروشگاه: میدان ۷ تیر",
        "شماره تماس فروشگاه: |۰۹۳۵۰۰۰۱۱۲۲", "امضای پرداخت‌کننده", "مهر و امضای فروشگاه"},
       {"پرداخت به صورت چک", "مرتبط با فاکتور", "امضای دریافت‌کننده"}},
      {"cheque payment",
       chequePayment(),
       {"رسید پرداخت وجه", "شماره سند: ۳۱", "موبایل: |-", "کد ملی: |-", "آدرس: تهران، خیابان ۱۲",
        "مبلغ پرداختی: ۹۹۹,۹۹۹,۹۹۹,۹۹۹,۹۹۹ ریال", "روش پرداخت: چک", "پرداخت به صورت چک",
        "تاریخ سررسید: ۱۴۰۴/۰۱/۳۱", "شماره چک: |۷۷۸۸۹۹", "بانک: ملت", "صاحب حساب: رضا کریمی",
        "مرتبط با فاکتور: خرید ۱۴ به مبلغ ۵,۰۰۰,۰۰۰ ریال", "امضای دریافت‌کننده"},
       {"شعبه مرکزی", "صندوق:", "بابت:", "امضای پرداخت‌کننده"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString texts = joinedTexts(ReceiptDocument::build(c.receipt, store(), {}));
    // These are substring searches in the joined text, so an absent entry must be specific. The
    // cash receipt's note contains "فاکتور" itself, which is why its absent list names the whole
    // label "مرتبط با فاکتور".
    for (const QString& t : c.present) EXPECT_TRUE(texts.contains(t)) << t.toStdString() << "\n" << texts.toStdString();
    for (const QString& t : c.absent) EXPECT_FALSE(texts.contains(t)) << t.toStdString();
  }
}

TEST(ReceiptDocumentTest, StoreLinesOnlyWhenTheStoreHasThemAndTheFileName) {
  // The same receipt without a store: its address and phone lines go, labels included, where a
  // blank party field would have kept its label.
  const QString bare = joinedTexts(ReceiptDocument::build(cashReceipt(), std::nullopt, {}));
  EXPECT_FALSE(bare.contains(QStringLiteral("آدرس فروشگاه")));
  EXPECT_FALSE(bare.contains(QStringLiteral("شماره تماس فروشگاه")));
  EXPECT_FALSE(bare.contains(QStringLiteral("<picture>")));
  // The file name keeps the payment's number in Latin digits, unlike the printed document number.
  EXPECT_EQ(ReceiptDocument::shareName(27), QStringLiteral("payment_27.pdf"));
}

TEST(ReceiptDocumentTest, OneA5PageWhoseTextLayerReadsTheReceipt) {
  const auto fonts = print::PdfFonts::load();
  const QByteArray pdf = print::PdfRenderer(fonts).render(ReceiptDocument::build(chequePayment(), store(), {}));
  // An unset variable reads as an empty string, so nothing is written unless a directory is named.
  if (const QString dir = qEnvironmentVariable("KALVORA_SCREENSHOT_DIR"); !dir.isEmpty()) {
    QFile f(dir + QStringLiteral("/receipt_a5.pdf"));
    if (f.open(QIODevice::WriteOnly)) f.write(pdf);
  }
  EXPECT_EQ(print::testing::pdfPageCount(pdf), 1);
  const auto sizes = print::testing::pdfPageSizes(pdf);
  // Stops the test before sizes[0] is read from an empty list.
  ASSERT_EQ(sizes.size(), 1u);
  // A5 is 148 × 210 mm, and at 72 points to 25.4 mm that is 419.53 × 595.28. Half a point is
  // allowed for rounding.
  EXPECT_NEAR(sizes[0].width(), 419.53, 0.5);
  EXPECT_NEAR(sizes[0].height(), 595.28, 0.5);
  EXPECT_TRUE(print::testing::pdfFonts(pdf).contains(QStringLiteral("Vazirmatn")));
  const QString text = pdfTextCompact(pdf);
  // The words are joined because the compact text drops spaces; the commas stay, so the
  // fifteen-digit amount must come back in one piece with its grouping.
  for (const QString& expected :
       {QStringLiteral("رسیدپرداختوجه"), QStringLiteral("پخشالبرز"), QStringLiteral("۹۹۹,۹۹۹,۹۹۹,۹۹۹,۹۹۹"),
        QStringLiteral("پرداختبهصورتچک"), QStringLiteral("۷۷۸۸۹۹"), QStringLiteral("مهروامضایفروشگاه")})
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

}  // namespace
}  // namespace kalvora::documents
