// The invoice preview: its pages, the saved file's name, and the automatic copy's name and place in the store's invoice folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "data/app_database.h"
#include "print/pdf_tools.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/invoices/invoice_preview_dialog.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {
namespace {

using documents::InvoicePrintout;

// Keeps what the dialog prints and saves in memory. Printing reports success, while saving returns
// no path.
class SavingPrintService : public PrintService {
 public:
  bool print(QWidget*, const QByteArray& pdf) override {
    printed.push_back(pdf);
    return true;
  }
  std::optional<QString> saveAs(QWidget*, const QByteArray& pdf, const QString& name) override {
    saved.push_back({name, pdf});
    return std::nullopt;  // the user cancelled: the copy is written all the same
  }
  std::vector<QByteArray> printed;
  std::vector<std::pair<QString, QByteArray>> saved;
};

// Each test stores the shop's settings, opens the dialog on a printout built in memory and clicks
// its buttons. The dialog is the last member, so it is destroyed before the printer and the
// database it was given.
class InvoicePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { applyTheme(*qApp); }

  // Tests call this once, before open(). With nullopt the store has no folder for copies.
  void setStore(const std::optional<QString>& folder) {
    data::StoreInfosCompanion s;
    s.storeName = QStringLiteral("فروشگاه نمونه");
    s.invoicePdfDir = folder;
    db.insert(s);
  }

  // An empty party name leaves the party unset instead of nameless. The gross has to agree with
  // the single line, so it is worked out from the same quantity: 7 pieces give 350,000.
  InvoicePrintout invoice(const QString& type, const QString& partyName, int qty) {
    InvoicePrintout inv;
    inv.type = type;
    inv.title = documents::InvoiceDocument::defaultTitle(type);
    inv.number = QStringLiteral("۴۲");
    inv.date = QDateTime(QDate(2024, 3, 20), QTime(18, 30));  // 1403/01/01
    if (!partyName.isEmpty()) {
      inv.party.emplace();
      inv.party->name = partyName;
    }
    inv.lines = {{QStringLiteral("چای"), QStringLiteral("بسته"), double(qty), 50000}};
    inv.gross = qty * 50000;
    return inv;
  }

  // The toast is looked up on the dialog, not on a main window; an empty string means that none is
  // showing.
  QString toastText() {
    Toast* t = Toast::current(dialog.get());
    return t ? t->text() : QString();
  }

  // Uses show(), which returns at once, so the test itself can go on to click the buttons.
  void open(const InvoicePrintout& inv) {
    dialog = std::make_unique<InvoicePreviewDialog>(db, printer, inv);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }));
  }

  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  QTemporaryDir folder;
  SavingPrintService printer;
  std::unique_ptr<InvoicePreviewDialog> dialog;
};

// Two saves for one party on one day share the copy's name: the second replaces the first.
TEST_F(InvoicePreviewTest, TheCopyGoesIntoTheStoreFolderUnderThePartyAndTheDay) {
  const QString invoices = QDir(folder.path()).filePath(QStringLiteral("فاکتورها/۱۴۰۳"));  // made on the first save
  // The spaces around the path must be dropped, since the copy is looked for under the path
  // without them.
  setStore(QStringLiteral("  ") + invoices + QStringLiteral("  "));
  // The party's name holds a slash and a colon, which cannot stand in a Windows file name, and a
  // Persian digit.
  open(invoice("sale", QStringLiteral("شرکت آ/ب: ۲"), 1));
  EXPECT_EQ(dialog->windowTitle(), "پیش\u200cنمایش فاکتور");
  EXPECT_GE(dialog->findChildren<QLabel*>("previewPage").size(), 1);
  saveScreenshot(dialog.get(), QStringLiteral("invoice_preview"));

  QTest::mouseClick(dialog->findChild<QPushButton*>("saveA4Button"), Qt::LeftButton);
  ASSERT_EQ(printer.saved.size(), 1u);
  EXPECT_EQ(printer.saved[0].first, "invoice_42.pdf");
  // The slash and the colon have each become an underscore, the Persian ۲ a Latin 2, and
  // 2024-03-20 is written as its Jalali day with hyphens.
  const QString copy = QDir(invoices).filePath(QStringLiteral("شرکت آ_ب_ 2_1403-01-01.pdf"));
  ASSERT_TRUE(QFile::exists(copy)) << QDir(invoices).entryList().join(',').toStdString();
  // The first line names the copy that was written, the second says that the chosen format is
  // ready.
  EXPECT_EQ(toastText(), QStringLiteral("فاکتور PDF در \"%1\" ذخیره شد.\nفایل PDF (A4) آماده شد.").arg(QDir::toNativeSeparators(copy)));
  EXPECT_TRUE(dialog->isVisible());  // only "بستن" closes it

  // Closes the first dialog before the next is built; assigning in open() would have both alive
  // for a moment.
  dialog.reset();
  open(invoice("sale", QStringLiteral("شرکت آ/ب: ۲"), 7));
  QTest::mouseClick(dialog->findChild<QPushButton*>("saveA5Button"), Qt::LeftButton);
  // Still one file. The checks below show that it is the second save: the same bytes as were
  // handed over, an A5 page, and 7 × 50,000 = 350,000.
  EXPECT_EQ(QDir(invoices).entryList(QDir::Files).size(), 1);
  QFile file(copy);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  EXPECT_EQ(written, printer.saved[1].second);
  EXPECT_NEAR(print::testing::pdfPageSizes(written).front().width(), print::PageFormat::a5().width, 0.5);
  EXPECT_TRUE(print::testing::pdfTextCompact(written).contains("۳۵۰,۰۰۰ریال"));
}

// The till receipt: saved under the invoice's name with "_80mm", copied beside the invoice's
// copy without replacing it, printed on the roll, and shown on request.
TEST_F(InvoicePreviewTest, ReceiptIsSavedPrintedAndShownOnTheRoll) {
  const QString invoices = QDir(folder.path()).filePath(QStringLiteral("فاکتورها"));
  setStore(invoices);
  for (const char* type : {"sale", "sale_return"}) {
    SCOPED_TRACE(type);
    // The printer outlives each round, so its records are emptied for the counts below to hold.
    printer.saved.clear();
    printer.printed.clear();
    dialog.reset();
    open(invoice(QString::fromLatin1(type), QStringLiteral("علی رضایی"), 3));
    auto* save = dialog->findChild<QPushButton*>("saveRollButton");
    auto* print = dialog->findChild<QPushButton*>("printRollButton");
    ASSERT_NE(save, nullptr);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(save->text(), "ذخیره PDF ۸۰ میلی\u200cمتری");
    EXPECT_EQ(print->text(), "چاپ ۸۰ میلی\u200cمتری");

    // The A4 save comes first: it makes saved[1] the receipt and puts the full-page copy in the
    // folder, which the receipt must leave in place.
    QTest::mouseClick(dialog->findChild<QPushButton*>("saveA4Button"), Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(printer.saved.size(), 2u);
    EXPECT_EQ(printer.saved[1].first, QString::fromLatin1(type) == "sale" ? "invoice_42_80mm.pdf"
                                                                           : "sale_return_invoice_42_80mm.pdf");
    const QByteArray receipt = printer.saved[1].second;
    const auto sizes = print::testing::pdfPageSizes(receipt);
    // A receipt is one page on a roll: 80 mm / 25.4 × 72 = 226.77 points wide.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0].width(), 226.77, 1);
    const QString text = print::testing::pdfTextCompact(receipt);
    // The number, the Jalali date, the time, the product and the total of 3 × 50,000.
    for (const QString& t : {QStringLiteral("۴۲"), QStringLiteral("۱۴۰۳/۰۱/۰۱"), QStringLiteral("۱۸:۳۰"), QStringLiteral("چای"),
                             QStringLiteral("۱۵۰,۰۰۰ریال")})
      EXPECT_TRUE(text.contains(t)) << t.toStdString() << " in " << text.toStdString();
    const QString copy = QDir(invoices).filePath(QStringLiteral("علی رضایی_1403-01-01_80mm.pdf"));
    ASSERT_TRUE(QFile::exists(copy)) << QDir(invoices).entryList().join(',').toStdString();
    EXPECT_TRUE(QFile::exists(QDir(invoices).filePath(QStringLiteral("علی رضایی_1403-01-01.pdf"))));
    EXPECT_EQ(toastText(), QStringLiteral("فاکتور PDF در \"%1\" ذخیره شد.\nفایل PDF (۸۰ میلی\u200cمتری) آماده شد.")
                               .arg(QDir::toNativeSeparators(copy)));

    // The printer gets exactly the bytes that were saved, so the paper and the file cannot differ.
    QTest::mouseClick(print, Qt::LeftButton);
    ASSERT_EQ(printer.printed.size(), 1u);
    EXPECT_EQ(printer.printed[0], receipt);
  }

  // The shown page switches to the receipt, about as wide as it is held, and back.
  auto* show = dialog->findChild<QPushButton*>("showRollButton");
  ASSERT_NE(show, nullptr);
  // The width does not depend on the screen's pixel density. It is -1 unless exactly one page is
  // there and visible, as may happen while the pages are being swapped.
  const auto shownWidth = [&] {
    const auto pages = dialog->findChildren<QLabel*>("previewPage");
    return pages.size() == 1 && pages[0]->isVisible() ? pages[0]->pixmap().deviceIndependentSize().width() : -1.0;
  };
  EXPECT_LE(dialog->width(), 960);  // the receipt's buttons do not widen the dialog
  EXPECT_GT(shownWidth(), 800);
  QTest::mouseClick(show, Qt::LeftButton);
  // The test for more than 0 is needed because the -1 of a page not yet shown would also pass as
  // less than 500.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownWidth() > 0 && shownWidth() < 500; }));
  EXPECT_NEAR(shownWidth(), 420, 2);
  saveScreenshot(dialog.get(), QStringLiteral("invoice_preview_receipt"));
  // The same button leads back to the full page.
  QTest::mouseClick(show, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownWidth() > 800; }));
}

TEST_F(InvoicePreviewTest, WithoutAFolderOnlyTheReadyLineAndThePurchaseName) {
  setStore(std::nullopt);
  // The empty name means that the printout has no party at all.
  open(invoice("purchase", QString(), 1));
  EXPECT_EQ(dialog->windowTitle(), "پیش\u200cنمایش فاکتور خرید");
  QTest::mouseClick(dialog->findChild<QPushButton*>("saveA4Button"), Qt::LeftButton);
  ASSERT_EQ(printer.saved.size(), 1u);
  EXPECT_EQ(printer.saved[0].first, "purchase_invoice_42.pdf");
  // One line only: with no folder set, no copy is written and none is named.
  EXPECT_EQ(toastText(), "فایل PDF (A4) آماده شد.");
  EXPECT_TRUE(QDir(folder.path()).isEmpty());
  // Receipts are for customers: a purchase has none.
  EXPECT_EQ(dialog->findChild<QPushButton*>("saveRollButton"), nullptr);
  EXPECT_EQ(dialog->findChild<QPushButton*>("printRollButton"), nullptr);
  EXPECT_EQ(dialog->findChild<QPushButton*>("showRollButton"), nullptr);

  // Printing goes to the print service's other method, so this is its first record, and the page
  // must be A5 in width.
  QTest::mouseClick(dialog->findChild<QPushButton*>("printA5Button"), Qt::LeftButton);
  ASSERT_EQ(printer.printed.size(), 1u);
  EXPECT_NEAR(print::testing::pdfPageSizes(printer.printed[0]).front().width(), print::PageFormat::a5().width, 0.5);
  QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
}  // namespace kalvora::ui
