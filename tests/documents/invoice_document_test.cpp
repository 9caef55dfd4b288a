// The printed invoice: its texts for a sale, a purchase and a sale return, the item and totals cells, the PDF text layer on A4 and A5, and the automatic copy's name.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "documents/invoice_document.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"
#include "print/pdf_tools.h"

namespace kalvora::documents {
namespace {

using print::PageFormat;

// Every text of a widget tree, depth first, as the builder placed them.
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
        } else if constexpr (!std::is_same_v<N, print::Picture>) {
          if (n.child) collect(*n.child, out);
        }
      },
      w.node);
}

QStringList texts(const print::Document& document) {
  QStringList out;
  for (const auto& w : std::get<print::FlowPages>(document.pages.front()).body) collect(w, out);
  return out;
}

// The rows of the body's tables, each row in reading order (tables run from the left).
std::vector<QStringList> tableRows(const print::Document& document) {
  std::vector<QStringList> rows;
  for (const auto& w : std::get<print::FlowPages>(document.pages.front()).body) {
    const auto* table = std::get_if<print::Table>(&w.node);
    if (!table) continue;
    for (const auto& r : table->rows) {
      QStringList cells;
      for (const auto& c : r.cells) cells.prepend(std::get<print::Text>(c.node).text);
      rows.push_back(cells);
    }
  }
  return rows;
}

data::Party customer() {
  data::Party p;
  p.id = 4;
  p.name = QStringLiteral("علی رضایی");
  p.type = "customer";
  p.mobile = QStringLiteral("0912 345 6789");
  p.nationalCode = QStringLiteral("0012345678");
  p.address = QStringLiteral("تهران، خیابان ۱۲");
  p.openingDebit = 1000000;
  return p;
}

InvoicePrintout sample(const QString& type) {
  InvoicePrintout inv;
  inv.type = type;
  inv.title = InvoiceDocument::defaultTitle(type);
  inv.number = QStringLiteral("۴۲");
  inv.date = QDateTime(QDate(2024, 3, 20), QTime(10, 0));  // 1403/01/01
  inv.party = customer();
  inv.previousBalance = 1000000;
  inv.lines = {{QStringLiteral("پنیر لیقوان"), QStringLiteral("کیلوگرم"), 2.7, 125000.5},
               {QStringLiteral("شیر"), QStringLiteral("عدد"), 3, 40000}};
  inv.gross = 2.7 * 125000.5 + 120000;  // 457,501.35
  inv.discount = 7501.35;
  inv.taxPercent = 9;
  inv.paid = 100000;
  inv.note = QStringLiteral("  تحویل فردا  ");
  return inv;
}

data::StoreInfo store() {
  data::StoreInfo s;
  s.storeName = QStringLiteral("فروشگاه نمونه");
  s.address = QStringLiteral("میدان ۷ تیر");
  s.mobile = QStringLiteral("0935 111 2222");
  return s;
}

TEST(InvoiceDocument, SaleTextsAndCells) {
  const print::Document doc = InvoiceDocument::build(sample("sale"), store(), {}, PageFormat::a4());
  const QStringList all = texts(doc);
  for (const QString& t :
       {QStringLiteral("فاکتور فروش"), QStringLiteral("فروشگاه نمونه"), QStringLiteral("تاریخ: ۱۴۰۳/۰۱/۰۱"),
        QStringLiteral("شماره فاکتور: ۴۲"), QStringLiteral("خریدار"), QStringLiteral("نام: علی رضایی"),
        QStringLiteral("موبایل: "), QStringLiteral("۰۹۱۲ ۳۴۵ ۶۷۸۹"), QStringLiteral("کد ملی: "), QStringLiteral("۰۰۱۲۳۴۵۶۷۸"),
        QStringLiteral("آدرس: تهران، خیابان ۱۲"), QStringLiteral("مانده قبلی: ۱,۰۰۰,۰۰۰ ریال بدهکار"),
        QStringLiteral("دانلود رایگان نرم\u200cافزار Kalvora - https://kalvora.ir"),
        QStringLiteral("آدرس فروشگاه: میدان ۷ تیر"), QStringLiteral("شماره تماس فروشگاه: "), QStringLiteral("۰۹۳۵ ۱۱۱ ۲۲۲۲"),
        QStringLiteral("توضیحات: تحویل فردا"), QStringLiteral("امضا خریدار"), QStringLiteral("مهر و امضا فروشنده")}) {
    EXPECT_TRUE(all.contains(t)) << t.toStdString();
  }
  EXPECT_FALSE(all.contains("<picture>"));
  // Signatures: the buyer at the right, i.e. first in the row's reading order.
  EXPECT_LT(all.indexOf("امضا خریدار"), all.indexOf("مهر و امضا فروشنده"));

  const auto rows = tableRows(doc);
  ASSERT_EQ(rows.size(), 3u + 3u);  // header, two items; three totals rows
  EXPECT_EQ(rows[0], (QStringList{"ردیف", "کالا", "واحد", "تعداد", "فی (ریال)", "جمع (ریال)"}));
  // The quantity is cut to a whole number; the line total uses the real one and is rounded.
  EXPECT_EQ(rows[1], (QStringList{"۱", "پنیر لیقوان", "کیلوگرم", "۲", "۱۲۵,۰۰۱ ریال", "۳۳۷,۵۰۱ ریال"}));
  EXPECT_EQ(rows[2], (QStringList{"۲", "شیر", "عدد", "۳", "۴۰,۰۰۰ ریال", "۱۲۰,۰۰۰ ریال"}));
  // base 450,000, tax 40,500, net 390,500; balance after 1,390,500 owed.
  EXPECT_EQ(rows[3], (QStringList{"تخفیف: ۷,۵۰۱ ریال", "جمع این فاکتور: ۴۵۷,۵۰۱ ریال"}));
  EXPECT_EQ(rows[4], (QStringList{"مالیات (۹.۰%): ۴۰,۵۰۰ ریال", "جمع نهایی فاکتور: ۳۹۰,۵۰۰ ریال"}));
  EXPECT_EQ(rows[5], (QStringList{"مبلغ پرداختی: ۱۰۰,۰۰۰ ریال", "مانده بعد از فاکتور: ۱,۳۹۰,۵۰۰ ریال بدهکار"}));
}

// The kinds differ in the party's word, the national code, the signatures and the direction
// the net amount moves the balance.
TEST(InvoiceDocument, PurchaseAndReturnVariants) {
  struct Case {
    const char* type;
    const char* partyWord;
    bool nationalCode;
    const char* signRight;
    const char* signLeft;
    const char* balanceAfter;
  };
  const Case cases[] = {
      {"purchase", "فروشنده", false, "امضا فروشنده", "مهر و امضا خریدار", "مانده بعد از فاکتور: ۶۰۹,۵۰۰ ریال بدهکار"},
      {"sale_return", "مشتری", true, "امضا مشتری", "مهر و امضا فروشنده", "مانده بعد از فاکتور: ۶۰۹,۵۰۰ ریال بدهکار"},
      {"purchase_return", "فروشنده", false, "امضا فروشنده", "مهر و امضا خریدار",
       "مانده بعد از فاکتور: ۱,۳۹۰,۵۰۰ ریال بدهکار"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const print::Document doc = InvoiceDocument::build(sample(c.type), std::nullopt, {}, PageFormat::a5());
    const QStringList all = texts(doc);
    EXPECT_TRUE(all.contains(QString::fromUtf8(c.partyWord)));
    EXPECT_FALSE(all.contains("خریدار"));
    EXPECT_EQ(all.contains("کد ملی: "), c.nationalCode);
    EXPECT_LT(all.indexOf(QString::fromUtf8(c.signRight)), all.indexOf(QString::fromUtf8(c.signLeft)));
    EXPECT_EQ(tableRows(doc).back().back(), QString::fromUtf8(c.balanceAfter));
    // No store row: no store name, address or contact line.
    EXPECT_FALSE(all.contains("شماره تماس فروشگاه: "));
  }
}

TEST(InvoiceDocument, WithoutPartyOrTaxEverythingIsDashedOrZero) {
  InvoicePrintout inv = sample("sale");
  inv.party.reset();
  inv.previousBalance = 0;
  inv.number.clear();
  inv.taxPercent = 0;
  inv.note = QStringLiteral("   ");
  const print::Document doc = InvoiceDocument::build(inv, std::nullopt, QByteArray("not a picture"), PageFormat::a4());
  const QStringList all = texts(doc);
  for (const QString& t : {QStringLiteral("شماره فاکتور: -"), QStringLiteral("نام: -"), QStringLiteral("آدرس: -"),
                           QStringLiteral("مانده قبلی: تسویه")})
    EXPECT_TRUE(all.contains(t)) << t.toStdString();
  EXPECT_EQ(all.count("-"), 2);  // mobile and national code
  EXPECT_FALSE(all.filter("توضیحات").size());
  EXPECT_EQ(tableRows(doc)[4][0], "مالیات (۰.۰%): ۰ ریال");
  EXPECT_EQ(InvoiceDocument::taxLabel(9.5), "مالیات (۹.۵%): ");
}

TEST(InvoiceDocument, StoredInvoiceTakesItsOwnTotalOutOfThePreviousBalance) {
  ledger::StoredInvoice stored;
  stored.invoice.id = 17;
  stored.invoice.type = "purchase";
  stored.invoice.totalAmount = 300000;
  stored.invoice.date = QDateTime(QDate(2024, 3, 20), QTime(9, 0));
  stored.party = customer();
  stored.party->openingDebit = 0;
  stored.party->openingCredit = 300000;  // the purchase left the store owing 300,000
  data::Product p;
  p.name = "چای";
  stored.lines.push_back({{0, 17, 1, 2, 150000, 300000}, p});
  const InvoicePrintout out = InvoicePrintout::fromStored(stored, "فاکتور خرید");
  EXPECT_EQ(out.number, "17");
  EXPECT_DOUBLE_EQ(out.gross, 300000);
  EXPECT_DOUBLE_EQ(out.previousBalance, 0);
}

TEST(InvoiceDocument, PdfTextLayerOnA4AndA5) {
  const auto fonts = print::PdfFonts::load();
  InvoicePrintout inv = sample("sale");
  inv.lines.resize(2);
  inv.lines[1] = {QStringLiteral("یخچال"), QStringLiteral("عدد"), 1, 1033548000};
  inv.gross = 2.7 * 125000.5 + 1033548000;
  for (const PageFormat format : {PageFormat::a4(), PageFormat::a5()}) {
    const QByteArray pdf = print::PdfRenderer(fonts).render(InvoiceDocument::build(inv, store(), {}, format));
    if (qEnvironmentVariableIsSet("KALVORA_KEEP_PDF")) {
      QFile f(qEnvironmentVariable("KALVORA_KEEP_PDF") + QStringLiteral("/invoice-%1.pdf").arg(int(format.width)));
      if (f.open(QIODevice::WriteOnly)) f.write(pdf);
    }
    ASSERT_EQ(print::testing::pdfPageCount(pdf), 1);
    EXPECT_NEAR(print::testing::pdfPageSizes(pdf).front().width(), format.width, 0.5);
    const QString raw = print::testing::runTool(QStringLiteral("pdftotext"), {}, pdf);
    const QString text = print::testing::compact(raw);
    for (const QString& t : {QStringLiteral("فاکتورفروش"), QStringLiteral("خریدار"), QStringLiteral("علیرضایی"),
                             QStringLiteral("۱,۰۳۳,۵۴۸,۰۰۰ریال"), QStringLiteral("جمعنهاییفاکتور"),
                             QStringLiteral("مهروامضافروشنده"), QStringLiteral("kalvora.ir")})
      EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << raw.toStdString();
    // Mobiles keep their groups in order.
    EXPECT_TRUE(raw.contains(QStringLiteral("۰۹۱۲ ۳۴۵ ۶۷۸۹"))) << raw.toStdString();
    EXPECT_TRUE(raw.contains(QStringLiteral("۰۹۳۵ ۱۱۱ ۲۲۲۲"))) << raw.toStdString();
  }
}

// The form's draft: a line without a product counts in the gross but is not printed.
TEST(InvoiceDocument, FromTheFormsDraft) {
  ledger::InvoiceDraft draft;
  draft.date = QDateTime(QDate(2024, 3, 20), QTime(9, 0));
  draft.lines = {{7, 2, 1000}, {std::nullopt, 3, 500}, {8, 0, 900}};
  draft.discount = 100;
  draft.note = QStringLiteral("یادداشت");
  data::Product tea;
  tea.name = QStringLiteral("چای");
  tea.unit = QStringLiteral("بسته");
  const InvoicePrintout out = InvoicePrintout::fromDraft("sale", draft, {{7, tea}}, customer(), "فاکتور فروش", "۵");
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_EQ(out.lines[0].name, "چای");
  EXPECT_EQ(out.lines[0].unit, "بسته");
  EXPECT_DOUBLE_EQ(out.gross, 3500);
  EXPECT_DOUBLE_EQ(out.previousBalance, 1000000);
  EXPECT_EQ(out.note, "یادداشت");
  EXPECT_DOUBLE_EQ(InvoicePrintout::fromDraft("sale", draft, {}, std::nullopt, "", "").previousBalance, 0);
}

// The logo prints only when its file can be read; a missing file prints the header without it.
TEST(InvoiceDocument, LogoOnlyFromAReadableFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("logo.png");
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::blue);
  ASSERT_TRUE(logo.save(path));
  data::StoreInfo s = store();
  s.logoPath = path;
  const QByteArray bytes = InvoiceDocument::readLogo(s);
  EXPECT_FALSE(bytes.isEmpty());
  const print::Document withLogo = InvoiceDocument::build(sample("sale"), s, bytes, PageFormat::a5());
  EXPECT_TRUE(texts(withLogo).contains("<picture>"));
  if (qEnvironmentVariableIsSet("KALVORA_KEEP_PDF")) {
    QFile f(qEnvironmentVariable("KALVORA_KEEP_PDF") + QStringLiteral("/invoice-logo.pdf"));
    if (f.open(QIODevice::WriteOnly)) f.write(print::PdfRenderer(print::PdfFonts::load()).render(withLogo));
  }
  s.logoPath = dir.filePath("gone.png");
  EXPECT_TRUE(InvoiceDocument::readLogo(s).isEmpty());
  s.logoPath = std::nullopt;
  EXPECT_TRUE(InvoiceDocument::readLogo(s).isEmpty());
  const QByteArray pdf =
      print::PdfRenderer(print::PdfFonts::load()).render(InvoiceDocument::build(sample("sale"), s, {}, PageFormat::a4()));
  EXPECT_EQ(print::testing::pdfPageCount(pdf), 1);
}

TEST(InvoiceDocument, FileNames) {
  EXPECT_EQ(InvoiceDocument::shareName("sale", "۱۲"), "invoice_12.pdf");
  EXPECT_EQ(InvoiceDocument::shareName("purchase", ""), "purchase_invoice_no_number.pdf");
  const QDateTime date(QDate(2024, 3, 20), QTime(23, 59));
  data::Party p;
  p.name = QStringLiteral("شرکت آ/ب: \"۲\"*?<>|\\");
  EXPECT_EQ(InvoiceDocument::copyFileName(p, date), QStringLiteral("شرکت آ_ب_ _2") + QString(8, QLatin1Char('_')) + QStringLiteral("1403-01-01.pdf"));
  EXPECT_EQ(InvoiceDocument::copyFileName(std::nullopt, date), "بدون_نام_1403-01-01.pdf");

  data::StoreInfo s;
  EXPECT_EQ(InvoiceDocument::copyPath(std::nullopt, p, date), std::nullopt);
  s.invoicePdfDir = QStringLiteral("  ");
  EXPECT_EQ(InvoiceDocument::copyPath(s, p, date), std::nullopt);
  s.invoicePdfDir = QStringLiteral("/tmp/فاکتورها");
  EXPECT_EQ(InvoiceDocument::copyPath(s, std::nullopt, date), "/tmp/فاکتورها/بدون_نام_1403-01-01.pdf");
}

}  // namespace
}  // namespace kalvora::documents
