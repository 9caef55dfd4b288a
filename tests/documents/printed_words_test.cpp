// The words of every printed document read and search as written in the PDF's text layer: half-spaces,
// "لا", "هٔ", Persian digits and a phone number, through two readers, poppler's pdftotext and MuPDF.
//
// How the two readers read right-to-left lines: pdftotext gives the logical order of a line.
// MuPDF (1.21) turns each right-to-left stretch into logical order but leaves the stretches of a
// line with mixed directions in their order on the page, left to right. So words are compared
// one by one, each a whole stretch of one direction; the order of words within a line is not.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "documents/day_close_document.h"
#include "documents/invoice_document.h"
#include "documents/invoice_list_document.h"
#include "documents/invoice_receipt_document.h"
#include "documents/money_list_documents.h"
#include "documents/party_list_document.h"
#include "documents/product_list_document.h"
#include "documents/receipt_document.h"
#include "documents/report_documents.h"
#include "print/pdf_fonts.h"
#include "print/pdf_renderer.h"
#include "print/pdf_tools.h"

namespace kalvora::documents {
namespace {

using print::PageFormat;
using print::testing::compact;
using print::testing::mupdfTextCompact;
using print::testing::pdfTextCompact;

// A word and how each reader gives it back. Where a reader's text differs from the word, the
// control file below shows the reader does the same with a file written by hand.
struct Word {
  QString text;
  QString pdftotext;  // pdftotext writes the letters of one glyph in reverse in right-to-left lines
  QString mupdf;      // MuPDF 1.21 ignores marked-content ActualText and reads the glyph's map
};
const std::vector<Word>& wordTable() {
  static const std::vector<Word> table{
      {"علی‌اکبر", "علی‌اکبر", "علی‌اکبر"},  // half-spaces (U+200C)
      {"می‌شود", "می‌شود", "می‌شود"},
      {"حساب‌ها", "حساب‌ها", "حساب‌ها"},
      {"کلا", "کال", "کلا"},  // the lam-alef ligature, at the end and at the start of a word
      {"لاستیک", "الستیک", "لاستیک"},
      // Heh and hamza above (U+0654): joined to the letter before, one glyph of its own, named
      // by the two letters; standing alone, the glyph of "ۀ" (U+06C0), named "ۀ" by the font's
      // map and "هٔ" by an ActualText span around it.
      {"خانهٔ", "خانٔه", "خانهٔ"},
      {"دورهٔ", "دورٔه", "دورۀ"},
      {"۱۲۳۴۵۶", "۱۲۳۴۵۶", "۱۲۳۴۵۶"},
  };
  return table;
}
// Names, notes and descriptions.
const QStringList& words() {
  static const QStringList list = [] {
    QStringList out;
    for (const Word& w : wordTable()) out << w.text;
    return out;
  }();
  return list;
}
// Stored in Latin digits, printed in Persian ones, read left to right in groups.
const QString kPhone = QStringLiteral("0912 000 1111");
const QString kPhonePrinted = QStringLiteral("۰۹۱۲ ۰۰۰ ۱۱۱۱");

QString joinedWords() { return words().join(QLatin1Char(' ')); }

const QDateTime kDate(QDate(2025, 3, 21), QTime(10, 0));

data::Party party() {
  data::Party p;
  p.id = 4;
  p.name = words().front();
  p.type = QStringLiteral("customer");
  p.mobile = kPhone;
  p.address = words().at(2);
  return p;
}

data::StoreInfo store() {
  data::StoreInfo s;
  s.storeName = words().at(1);
  s.address = words().at(5);
  s.mobile = kPhone;
  return s;
}

InvoicePrintout invoice() {
  InvoicePrintout inv;
  inv.type = QStringLiteral("sale");
  inv.title = InvoiceDocument::defaultTitle(inv.type);
  inv.number = QStringLiteral("۴۲");
  inv.date = kDate;
  inv.party = party();
  for (const QString& word : words()) inv.lines.push_back({word, QStringLiteral("عدد"), 2, 1000});
  inv.gross = 2000.0 * double(words().size());
  inv.note = joinedWords();
  return inv;
}

ReceiptPrintout receipt() {
  ReceiptPrintout r;
  r.payment.id = 27;
  r.payment.type = QStringLiteral("receive");
  r.payment.date = kDate;
  r.payment.amount = 1250000;
  r.payment.note = joinedWords();
  r.party = party();
  r.method = ledger::PaymentMethod::Cash;
  return r;
}

reports::DayCloseFigures day() {
  reports::DayCloseFigures f;
  f.day = kDate.date();
  f.from = f.day.startOfDay();
  f.to = f.day.addDays(1).startOfDay();
  f.sales = {1, 1000, 100, 90, 990, 400};
  qint64 id = 0;
  for (const QString& word : words()) f.cashboxes.push_back({++id, word, 1000, 400, 150, 1250, 0, 150});
  return f;
}

reports::AccountReportResult accountResult(reports::AccountReportType type) {
  using namespace reports;
  switch (type) {
    case AccountReportType::Statement: {
      StatementResult s{0, 0, {}};
      for (const QString& word : words()) s.rows.push_back({kDate, word, 1000, 0, 1000});
      return s;
    }
    case AccountReportType::Invoices: {
      std::vector<InvoiceSummaryRow> rows;
      for (const QString& word : words()) rows.push_back({kDate, 7, word, QStringLiteral("بدهکار"), 1100, 0, 0, 0, 1100, 1100});
      return rows;
    }
    case AccountReportType::Receipts:
    case AccountReportType::Payments: {
      std::vector<MoneyRow> rows;
      for (const QString& word : words()) rows.push_back({kDate, word, 1000});
      return rows;
    }
    case AccountReportType::ItemDetails: break;
  }
  std::vector<InvoiceItemDetailRow> rows;
  for (const QString& word : words()) rows.push_back({kDate, 7, kPhone, word, 2, 1000, 2000, QStringLiteral("فروش")});
  return rows;
}

struct PrintedKind {
  QString name;
  print::Document document;
  bool phone;  // the document prints a phone number or a code read in groups
};

std::vector<PrintedKind> everyKind() {
  std::vector<PrintedKind> kinds;
  const InvoicePrintout inv = invoice();
  kinds.push_back({"invoice A4", InvoiceDocument::build(inv, store(), {}, PageFormat::a4()), true});
  kinds.push_back({"invoice A5", InvoiceDocument::build(inv, store(), {}, PageFormat::a5()), true});
  kinds.push_back({"invoice 80 mm", InvoiceReceiptDocument::build(inv, store(), {}), true});
  kinds.push_back({"payment receipt", ReceiptDocument::build(receipt(), store(), {}), true});
  const DayClosePrintout close{words().at(1), 7, kDate, CountedCash{words().front(), 1250, 1000}};
  kinds.push_back({"day close A4", dayCloseDocument(day(), close, PageFormat::a4()), false});
  kinds.push_back({"day close 80 mm", dayCloseDocument(day(), close, PageFormat::roll(80)), false});
  for (const reports::AccountReportType type : reports::accountReportTypes()) {
    kinds.push_back({"account report " + reports::accountReportLabel(type),
                     customerAccountDocument(type, accountResult(type), words().at(1), party(), kDate.date(), kDate.date()),
                     true});
  }
  std::vector<reports::ProductSaleRow> sales;
  for (const QString& word : words()) sales.push_back({kDate, 7, word, 2, 1000, 2000});
  data::Product product;
  product.name = words().at(4);
  product.code = kPhone;
  kinds.push_back({"product sales", productSalesDocument(sales, words().at(1), product), true});

  std::vector<data::Product> products;
  std::vector<data::Party> parties;
  std::vector<InvoiceListRow> invoiceRows;
  std::vector<state::PaymentEntry> payments;
  std::vector<state::ChequeEntry> cheques;
  for (const QString& word : words()) {
    data::Product p;
    p.name = word;
    p.code = kPhone;
    p.sellPrice = 1000;
    products.push_back(p);
    data::Party party_ = party();
    party_.name = word;
    parties.push_back(party_);
    InvoiceListRow row;
    row.invoice.id = 7;
    row.invoice.date = kDate;
    row.invoice.totalAmount = 1000;
    row.partyName = word;
    invoiceRows.push_back(row);
    state::PaymentEntry payment;
    payment.payment.id = 3;
    payment.payment.date = kDate;
    payment.payment.amount = 1000;
    payment.payment.type = QStringLiteral("receive");
    payment.payment.note = word;
    payment.partyName = word;
    payments.push_back(payment);
    state::ChequeEntry cheque;
    cheque.cheque.id = 5;
    cheque.cheque.amount = 1000;
    cheque.cheque.issueDate = kDate;
    cheque.cheque.dueDate = kDate;
    cheque.cheque.direction = QStringLiteral("in");
    cheque.partyName = word;
    cheques.push_back(cheque);
  }
  kinds.push_back({"product list", ProductListDocument::build(products, PageFormat::a4()), true});
  kinds.push_back({"party list", PartyListDocument::build(parties, PageFormat::a4()), true});
  kinds.push_back({"invoice list", InvoiceListDocument::build("sale", invoiceRows, words().at(1), PageFormat::a4()), false});
  const core::Period period{kDate, kDate.addDays(1)};
  kinds.push_back({"payment list", PaymentListDocument::build("receive", payments, words().at(1), period, PageFormat::a4()), false});
  kinds.push_back({"cheque list", ChequeListDocument::build("in", cheques, words().at(1), period, PageFormat::a4()), false});
  return kinds;
}

// A PDF written byte by byte, without Cairo or Pango, drawn with the standard Helvetica (the shapes
// do not matter, the names do): a line "کلا" and a line "هٔ" whose ToUnicode map gives one code two
// letters in their logical order, as the PDF reference prescribes (<41> is lam then alef, <44>
// heh then hamza above), and a line with a code mapped to "ۀ" inside a marked-content span whose
// ActualText says "هٔ".
QByteArray controlPdf() {
  const QByteArray cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
      "1 begincodespacerange <00> <FF> endcodespacerange\n"
      "4 beginbfchar\n<41> <06440627>\n<42> <06A9>\n<43> <06C0>\n<44> <06470654>\nendbfchar\n"
      "endcmap CMapName currentdict /CMap defineresource pop end end\n";
  // Right to left: the first letter is the rightmost.
  const QByteArray content =
      "BT /F1 18 Tf\n"
      "1 0 0 1 122 700 Tm <42> Tj 1 0 0 1 110 700 Tm <41> Tj\n"
      "1 0 0 1 110 660 Tm <44> Tj\n"
      "1 0 0 1 110 620 Tm /Span << /ActualText <FEFF06470654> >> BDC <43> Tj EMC\n"
      "ET\n";
  const QList<QByteArray> objects{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 800] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>",
      "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap + "endstream",
  };
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    offsets << pdf.size();
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// What the word table expects of each reader where it differs from the word. Should a reader
// lose its fault, this fails first: the table's readings then go back to the words themselves.
TEST(PrintedWords, TheReadersFaultsShowInAFileWrittenByHand) {
  const QByteArray pdf = controlPdf();
  // pdftotext turns the two letters of one code around (the ActualText's too); MuPDF reads the
  // same map as written, so the file is right.
  const QString popplerText = pdfTextCompact(pdf);
  EXPECT_TRUE(popplerText.contains(QStringLiteral("کال"))) << popplerText.toStdString();
  EXPECT_EQ(popplerText.count(QStringLiteral("ٔه")), 2) << popplerText.toStdString();
  const QString mupdf = mupdfTextCompact(pdf);
  EXPECT_TRUE(mupdf.contains(QStringLiteral("لا"))) << mupdf.toStdString();
  EXPECT_TRUE(mupdf.contains(QStringLiteral("هٔ"))) << mupdf.toStdString();
  // MuPDF passes the ActualText by and gives the map's "ۀ".
  EXPECT_TRUE(mupdf.contains(QStringLiteral("ۀ"))) << mupdf.toStdString();
}

TEST(PrintedWords, EveryDocumentReadsItsWordsAsWrittenInBothReaders) {
  const auto fonts = print::PdfFonts::load();
  const QString keep = qEnvironmentVariable("KALVORA_KEEP_PDF");
  for (const PrintedKind& kind : everyKind()) {
    SCOPED_TRACE(kind.name.toStdString());
    const QByteArray pdf = print::PdfRenderer(fonts).render(kind.document);
    if (!keep.isEmpty()) {
      QFile file(QDir(keep).filePath(QString(kind.name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".pdf"));
      if (file.open(QIODevice::WriteOnly)) file.write(pdf);
    }
    const QString poppler = pdfTextCompact(pdf);
    const QString mupdf = mupdfTextCompact(pdf);
    for (const Word& word : wordTable()) {
      EXPECT_TRUE(mupdf.contains(word.mupdf)) << "MuPDF: " << word.text.toStdString() << " not in " << mupdf.toStdString();
      EXPECT_TRUE(poppler.contains(word.pdftotext))
          << "pdftotext: " << word.text.toStdString() << " not in " << poppler.toStdString();
    }
    for (const QString& text : {poppler, mupdf}) {
      for (const QChar c : text) {
        const bool presentationForm = (c >= QChar(0xFB50) && c <= QChar(0xFDFF)) || (c >= QChar(0xFE70) && c <= QChar(0xFEFE));
        EXPECT_FALSE(presentationForm) << "U+" << QString::number(c.unicode(), 16).toStdString();
      }
    }
    if (kind.phone) {
      EXPECT_TRUE(poppler.contains(compact(kPhonePrinted))) << "pdftotext: " << poppler.toStdString();
      EXPECT_TRUE(mupdf.contains(compact(kPhonePrinted))) << "MuPDF: " << mupdf.toStdString();
    }
  }
}

}  // namespace
}  // namespace kalvora::documents
