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

class InvoicePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { applyTheme(*qApp); }

  void setStore(const std::optional<QString>& folder) {
    data::StoreInfosCompanion s;
    s.storeName = QStringLiteral("فروشگاه نمونه");
    s.invoicePdfDir = folder;
    db.insert(s);
  }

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

  QString toastText() {
    Toast* t = Toast::current(dialog.get());
    return t ? t->text() : QString();
  }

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
  setStore(QStringLiteral("  ") + invoices + QStringLiteral("  "));
  open(invoice("sale", QStringLiteral("شرکت آ/ب: ۲"), 1));
  EXPECT_EQ(dialog->windowTitle(), "پیش\u200cنمایش فاکتور");
  EXPECT_GE(dialog->findChildren<QLabel*>("previewPage").size(), 1);
  saveScreenshot(dialog.get(), QStringLiteral("invoice_preview"));

  QTest::mouseClick(dialog->findChild<QPushButton*>("saveA4Button"), Qt::LeftButton);
  ASSERT_EQ(printer.saved.size(), 1u);
  EXPECT_EQ(printer.saved[0].first, "invoice_42.pdf");
  const QString copy = QDir(invoices).filePath(QStringLiteral("شرکت آ_ب_ 2_1403-01-01.pdf"));
  ASSERT_TRUE(QFile::exists(copy)) << QDir(invoices).entryList().join(',').toStdString();
  EXPECT_EQ(toastText(), QStringLiteral("فاکتور PDF در \"%1\" ذخیره شد.\nفایل PDF (A4) آماده شد.").arg(QDir::toNativeSeparators(copy)));
  EXPECT_TRUE(dialog->isVisible());  // only "بستن" closes it

  dialog.reset();
  open(invoice("sale", QStringLiteral("شرکت آ/ب: ۲"), 7));
  QTest::mouseClick(dialog->findChild<QPushButton*>("saveA5Button"), Qt::LeftButton);
  EXPECT_EQ(QDir(invoices).entryList(QDir::Files).size(), 1);
  QFile file(copy);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  EXPECT_EQ(written, printer.saved[1].second);
  EXPECT_NEAR(print::testing::pdfPageSizes(written).front().width(), print::PageFormat::a5().width, 0.5);
  EXPECT_TRUE(print::testing::pdfTextCompact(written).contains("۳۵۰,۰۰۰ریال"));
}

TEST_F(InvoicePreviewTest, WithoutAFolderOnlyTheReadyLineAndThePurchaseName) {
  setStore(std::nullopt);
  open(invoice("purchase", QString(), 1));
  EXPECT_EQ(dialog->windowTitle(), "پیش\u200cنمایش فاکتور خرید");
  QTest::mouseClick(dialog->findChild<QPushButton*>("saveA4Button"), Qt::LeftButton);
  ASSERT_EQ(printer.saved.size(), 1u);
  EXPECT_EQ(printer.saved[0].first, "purchase_invoice_42.pdf");
  EXPECT_EQ(toastText(), "فایل PDF (A4) آماده شد.");
  EXPECT_TRUE(QDir(folder.path()).isEmpty());

  QTest::mouseClick(dialog->findChild<QPushButton*>("printA5Button"), Qt::LeftButton);
  ASSERT_EQ(printer.printed.size(), 1u);
  EXPECT_NEAR(print::testing::pdfPageSizes(printer.printed[0]).front().width(), print::PageFormat::a5().width, 0.5);
  QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
}  // namespace kalvora::ui
