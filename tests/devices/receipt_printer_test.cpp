// The counter's receipt printer end to end: sales posted on a small book, the printer station
// sending each receipt to a fake network printer, the stream read back as a printer would, and
// its picture compared with the same receipt's PDF rasterised at the printer's dots.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "devices/receipt_printer.h"
#include "documents/pdf_output.h"
#include "ledger/cashbox_posting.h"
#include "ledger/invoice_posting.h"
#include "ledger/sale_posting.h"
#include "ledger_fixture.h"
#include "print/pdf_renderer.h"
#include "state/auth_provider.h"
#include "support/escpos_reader.h"
#include "support/fake_receipt_printer.h"

using namespace kalvora;
using namespace kalvora::devices;
using namespace kalvora::ledger::testing;
using kalvora::ledger::InvoiceDraft;

namespace {

// The PDF's page as pdftoppm draws it at the printer's 203.2 dots to the inch, cut to the
// printable strip: the same dots the printer's picture should have.
QImage pdfStrip(const QByteArray& pdf, const RollPaper& paper) {
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("r.pdf")));
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(pdf);
  file.close();
  const double dpi = paper.dots / paper.printableMm * 25.4;
  QProcess tool;
  tool.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi, 'f', 4), QStringLiteral("-gray"),
                                          QStringLiteral("-png"), QStringLiteral("-singlefile"), file.fileName(),
                                          dir.filePath(QStringLiteral("page"))});
  if (!tool.waitForFinished(60000) || tool.exitCode() != 0) return {};
  const QImage page(dir.filePath(QStringLiteral("page.png")));
  const int left = qRound((paper.rollMm - paper.printableMm) / 2 / 25.4 * dpi);
  return page.copy(left, 0, paper.dots, page.height()).convertToFormat(QImage::Format_Grayscale8);
}

struct Agreement {
  double equal = 0;        // share of all dots that agree
  double printedNear = 0;  // of the printed black dots, the share with PDF ink at most a dot away
  double pdfNear = 0;      // and the other way round
};

// Two rasterisers draw a letter's edge a dot apart here and there, so ink is matched within one dot.
Agreement compare(const escpos::Raster& printed, const QImage& pdf) {
  const int w = printed.width, h = std::min(printed.height, pdf.height());
  const auto pdfInk = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && pdf.constScanLine(y)[x] < 128; };
  const auto printedInk = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && printed.dot(x, y); };
  const auto near = [](auto ink, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (ink(x + dx, y + dy)) return true;
    return false;
  };
  qint64 same = 0, all = 0, printedBlack = 0, printedMatched = 0, pdfBlack = 0, pdfMatched = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool a = printedInk(x, y), b = pdfInk(x, y);
      ++all;
      same += a == b;
      if (a) ++printedBlack, printedMatched += near(pdfInk, x, y);
      if (b) ++pdfBlack, pdfMatched += near(printedInk, x, y);
    }
  }
  return {all ? double(same) / all : 0, printedBlack ? double(printedMatched) / printedBlack : 0,
          pdfBlack ? double(pdfMatched) / pdfBlack : 0};
}

class ReceiptPrinterTest : public LedgerTest {
 protected:
  void SetUp() override {
    customer = addParty(db, "مشتری گذری");
    tea = addProduct(db, "چای سیاه ممتاز ۵۰۰ گرمی", 100, 800000, 1250000);
    rice = addProduct(db, "برنج هاشمی", 100, 900000, 1100000);
    cash = ledger::CashboxPosting(db).add({QStringLiteral("صندوق پیشخوان"), QStringLiteral("نقد"), {}});
    card = ledger::CashboxPosting(db).add({QStringLiteral("کارت‌خوان ملت"), QStringLiteral("کارت‌خوان"), {}});
    auth.ensureAdminUser();
    ASSERT_TRUE(auth.login("admin", "pevko"));
  }

  ReceiptPrinterSettings networkAt(quint16 port, PaperWidth paper = PaperWidth::Mm80) const {
    ReceiptPrinterSettings s;
    s.connection = PrinterConnection::Network;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.paper = paper;
    return s;
  }

  qint64 sale(std::optional<qint64> cashbox, double paid) {
    InvoiceDraft d = invoice(customer, {{tea, 2, 1250000}, {rice, 1.5, 1100000}}, 0, 0, paid);
    d.cashboxId = cashbox;
    d.date = at(++_day);  // another sale, not the same form saved twice
    return ledger::SalePosting(db).save(d);
  }

  state::AuthProvider auth{db, "pevko"};
  QTemporaryDir home;
  QSettings settings{home.filePath(QStringLiteral("kalvora.ini")), QSettings::IniFormat};
  qint64 customer = 0, tea = 0, rice = 0, cash = 0, card = 0;
  int _day = 0;
};

}  // namespace

TEST_F(ReceiptPrinterTest, EachSaleSendsItsReceiptAndOnlyDrawerMoneyOpensTheDrawer) {
  for (const PaperWidth width : {PaperWidth::Mm80, PaperWidth::Mm58}) {
    const RollPaper paper = rollPaper(width);
    SCOPED_TRACE(paper.dots);
    FakeReceiptPrinter fake;
    ASSERT_TRUE(fake.listening());
    networkAt(fake.port(), width).write(settings);
    ReceiptPrinter printer(db, settings, documents::documentFonts());
    QSignalSpy finished(&printer, &ReceiptPrinter::finished);

    const qint64 intoCash = sale(cash, 3000000);
    const qint64 intoCard = sale(card, 3000000);
    const qint64 onCredit = sale(std::nullopt, 0);
    for (qint64 id : {intoCash, intoCard, onCredit}) EXPECT_TRUE(printer.afterSale(id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.jobs.size() == 3 && finished.size() == 3; }, 20000));
    for (const QList<QVariant>& answer : finished) EXPECT_TRUE(answer.at(0).toBool()) << answer.at(1).toString().toStdString();
    EXPECT_EQ(printer.lastReceipt(), onCredit);

    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const ReceiptStream stream = readReceiptStream(fake.jobs[i]);
      ASSERT_TRUE(stream.error.isEmpty()) << stream.error.toStdString();
      EXPECT_TRUE(stream.initialised);
      EXPECT_EQ(stream.picture.width, paper.dots);
      EXPECT_GT(stream.picture.height, 300);
      EXPECT_GE(stream.bands, (stream.picture.height + 127) / 128);
      EXPECT_GT(stream.fed, 0);
      EXPECT_EQ(stream.cut, std::optional<int>(1));
      EXPECT_EQ(stream.drawer.has_value(), i == 0);  // only the money paid into the cash box
    }

    // The printed picture is the receipt's PDF, dot for dot but for the edges of the letters.
    const ReceiptStream first = readReceiptStream(fake.jobs[0]);
    const QByteArray pdf = print::PdfRenderer(documents::documentFonts()).render(printer.receiptDocument(intoCash));
    const QImage strip = pdfStrip(pdf, paper);
    ASSERT_FALSE(strip.isNull());
    EXPECT_NEAR(strip.height(), first.picture.height, 2);
    const Agreement agreement = compare(first.picture, strip);
    std::cout << "dots agreeing: " << agreement.equal << ", printed ink near the PDF's: " << agreement.printedNear
              << ", the PDF's ink near the printed: " << agreement.pdfNear << '\n';
    EXPECT_GT(agreement.equal, 0.97);
    EXPECT_GT(agreement.printedNear, 0.98);
    EXPECT_GT(agreement.pdfNear, 0.98);

    // A sale return neither prints here nor opens the drawer.
    InvoiceDraft back = invoice(customer, {{tea, 1, 1250000}}, 0, 0, 0);
    const qint64 returned = ledger::InvoicePosting(db, ledger::InvoiceKind::SaleReturn).save(back);
    EXPECT_FALSE(printer.afterSale(returned));
  }
}

TEST_F(ReceiptPrinterTest, WhatTheSettingsAskDecidesTheJob) {
  FakeReceiptPrinter fake;
  ReceiptPrinterSettings s = networkAt(fake.port());
  s.printAfterSale = false;
  s.cut = false;
  s.drawerPin = escpos::DrawerPin::Pin5;
  s.drawerCashboxes = QList<qint64>{card};  // the manager marked the card reader's box instead
  s.write(settings);
  ReceiptPrinter printer(db, settings, documents::documentFonts());
  EXPECT_EQ(printer.drawerCashboxes(), std::vector<qint64>{card});
  EXPECT_FALSE(printer.afterSale(sale(cash, 100)));  // no receipt asked, no drawer money
  EXPECT_TRUE(printer.afterSale(sale(card, 100)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.jobs.size() == 1; }, 20000));
  const ReceiptStream pulse = readReceiptStream(fake.jobs[0]);
  EXPECT_TRUE(pulse.error.isEmpty()) << pulse.error.toStdString();
  EXPECT_EQ(pulse.picture.height, 0);
  EXPECT_EQ(pulse.drawer, std::optional<int>(1));  // pin 5
  EXPECT_FALSE(pulse.cut.has_value());
  EXPECT_FALSE(printer.lastReceipt().has_value());

  // With the system's printer nothing is sent from here.
  ReceiptPrinterSettings system;
  system.write(settings);
  ReceiptPrinter dialogOnly(db, settings, documents::documentFonts());
  EXPECT_FALSE(dialogOnly.afterSale(sale(cash, 100)));
  EXPECT_FALSE(dialogOnly.reprintLast());
}

TEST_F(ReceiptPrinterTest, APrinterThatRefusesLeavesTheSaleAndSaysSo) {
  networkAt(refusingPrinterPort()).write(settings);
  ReceiptPrinter printer(db, settings, documents::documentFonts());
  QSignalSpy finished(&printer, &ReceiptPrinter::finished);
  const qint64 id = sale(cash, 3000000);
  const QString before = dumpAll(db);
  ASSERT_TRUE(printer.afterSale(id));
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 20000));
  EXPECT_FALSE(finished[0][0].toBool());
  const QString message = finished[0][1].toString();
  EXPECT_TRUE(message.startsWith(QStringLiteral("فاکتور ذخیره شده است"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("پاسخ نداد"))) << message.toStdString();
  EXPECT_EQ(dumpAll(db), before);
  EXPECT_EQ(printer.pending(), 0);

  // The reprint key then prints it once the printer answers.
  FakeReceiptPrinter fake;
  ASSERT_EQ(printer.change(networkAt(fake.port()), auth), std::nullopt);
  ASSERT_TRUE(printer.reprintLast());
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.jobs.size() == 1; }, 20000));
  const ReceiptStream again = readReceiptStream(fake.jobs[0]);
  EXPECT_TRUE(again.error.isEmpty());
  EXPECT_GT(again.picture.height, 300);
  EXPECT_FALSE(again.drawer.has_value());  // a reprint never opens the drawer
}

TEST_F(ReceiptPrinterTest, SettingsAreKeptHereAndChangedByTheManagerOnly) {
  ReceiptPrinter printer(db, settings, documents::documentFonts());
  EXPECT_EQ(printer.settings(), ReceiptPrinterSettings{});  // nothing stored: the system's printer
  EXPECT_EQ(printer.drawerCashboxes(), std::vector<qint64>{cash});  // the boxes typed as cash

  ReceiptPrinterSettings device;
  device.connection = PrinterConnection::Device;
  device.device = QStringLiteral("/dev/usb/lp1");
  device.paper = PaperWidth::Mm58;
  device.cut = false;
  device.printAfterSale = false;
  device.drawerPin.reset();
  device.drawerCashboxes = QList<qint64>{};
  ASSERT_EQ(printer.change(device, auth), std::nullopt);
  EXPECT_EQ(ReceiptPrinterSettings::read(settings), device);
  EXPECT_TRUE(printer.drawerCashboxes().empty());  // marked: none

  ReceiptPrinterSettings blank = networkAt(9100);
  blank.host = QStringLiteral("  ");
  EXPECT_EQ(printer.change(blank, auth), std::optional<QString>(QStringLiteral("نشانی چاپگر رسید را وارد کنید.")));
  ASSERT_FALSE(auth.createUser("sara", "1234", "user", true));
  auth.logout();
  ASSERT_TRUE(auth.login("sara", "1234"));
  EXPECT_EQ(printer.change(networkAt(9100), auth),
            std::optional<QString>(QStringLiteral("فقط مدیر می‌تواند چاپگر رسید را تنظیم کند.")));
  EXPECT_EQ(printer.settings(), device);
  EXPECT_EQ(ReceiptPrinterSettings::read(settings), device);
}
