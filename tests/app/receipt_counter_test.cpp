// The counter's receipt printer through the whole program: a sale rung up and saved in the sale
// form reaches a fake network printer as one receipt with the drawer's pulse; a printer that
// refuses leaves the sale saved and says so at the bottom of the window; F12 prints it again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest/QTest>

#include "app/my_app.h"
#include "app/root_screen.h"
#include "data/app_database.h"
#include "devices/receipt_printer.h"
#include "ledger/cashbox_posting.h"
#include "support/escpos_reader.h"
#include "support/fake_receipt_printer.h"
#include "support/key_input.h"
#include "support/temp_database.h"
#include "ui/screens/invoices/invoice_form_screen.h"
#include "ui/widgets/scan_burst_filter.h"
#include "ui/widgets/toast.h"

using namespace kalvora;

namespace {

// Drives the whole program against a temporary database and whichever printer port the test passes
// in. start() seeds the books and the settings, shows the window and logs in. sellMilk() then
// enters one sale with key presses, after which the test reads the fake printer's jobs or the
// toast. start() has to run first: it leaves the cash box id in cash and the window in
// keyWindow(), and sellMilk() relies on both.
class ReceiptCounterTest : public testing::Test {
 protected:
  // Declaration order matters: settings builds its path from tmp, and members are destroyed in
  // reverse, so the app goes first and the temporary directory last.
  TempDatabase tmp;
  QSettings settings{tmp.dir() + "/settings.ini", QSettings::IniFormat};
  std::unique_ptr<app::MyApp> app;
  qint64 cash = 0;
  qint64 now = 1000;

  void start(quint16 printerPort) {
    {
      // The inner scope destroys this connection before the program opens the same path.
      data::AppDatabase db(tmp.path());
      data::ProductsCompanion p;
      p.name = QStringLiteral("شیر پرچرب ۱ لیتری");
      p.code = std::optional<QString>(QStringLiteral("6264230411447"));
      p.unit = QStringLiteral("عدد");
      // sellMilk() types this same 52000 as the amount paid, so the two figures change together.
      p.sellPrice = 52000.0;
      p.buyPrice = 40000.0;
      p.stockQty = 10.0;
      db.insert(p);
      data::PartiesCompanion walkIn;
      walkIn.name = QStringLiteral("مشتری گذری");
      walkIn.type = QStringLiteral("customer");
      db.insert(walkIn);
      cash = ledger::CashboxPosting(db).add({QStringLiteral("صندوق پیشخوان"), QStringLiteral("نقد"), {}});
    }
    // The path and the printer go into the settings before MyApp is built on them.
    settings.setValue("db_path", tmp.path());
    devices::ReceiptPrinterSettings printer;
    printer.connection = devices::PrinterConnection::Network;
    printer.host = QStringLiteral("127.0.0.1");
    printer.port = printerPort;
    printer.write(settings);
    app::AppConfig config;
    config.adBanner = false;
    app = std::make_unique<app::MyApp>(settings, config);
    app->resize(1200, 800);
    app->show();
    app->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->isReady(); }, 10000));
    auto* root = app->rootScreen();
    root->findChild<QLineEdit*>("usernameField")->setText("admin");
    root->findChild<QLineEdit*>("passwordField")->setText("pevko");
    QTest::mouseClick(root->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->rootScreen()->showsLogin(); }, 2000));
    app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    test::keyWindow() = app.get();
  }
  // TearDown runs before the fixture's members are destroyed, so the shared pointer is cleared
  // while the window still exists.
  void TearDown() override { test::keyWindow() = nullptr; }

  // F4, the walk-in customer, the milk scanned, 52,000 paid into the counter's cash box, F2.
  void sellMilk() {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : app->rootScreen(), Qt::Key_F4);
    auto* form = qobject_cast<ui::InvoiceFormScreen*>(app->rootScreen()->navigation()->top());
    ASSERT_TRUE(form);
    // The typing helpers are given no target field, so the letters must wait until a line edit
    // holds the focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }));
    // The keys' own clock: a hand leaves 150 ms between keys, a scanner 4.
    form->scanFilter()->setClock([this] { return now; });
    for (const QChar c : QStringLiteral("گذری")) {
      now += 150;
      test::type(QString(c));
    }
    now += 150;
    test::enter();
    // A full second separates the hand's Enter from the scan. The clock reads 1750 at that Enter,
    // 2754 at the first digit and 2806 at the scanner's Enter, so the burst spans 52 ms.
    now += 1000;
    for (const QChar c : QStringLiteral("6264230411447")) {
      now += 4;
      test::type(QString(c));
    }
    now += 4;
    test::enter();
    // On failure the message names the focused widget and the toast, which helps to see where the
    // scanned keys went.
    ASSERT_EQ(form->lineCount(), 2) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none") << " / " << toast().toStdString();
    auto* paid = form->findChild<QLineEdit*>("paidField");
    paid->setFocus();
    test::type(QStringLiteral("52000"));
    auto* cashbox = form->findChild<QComboBox*>("cashboxField");
    // The box is chosen by its id, not its position; findData gives -1 for an id it lacks, which
    // would clear the choice.
    cashbox->setCurrentIndex(cashbox->findData(cash));
    std::vector<test::SeenDialog> seen;
    // The answer is set up before F2, since a modal dialog would hold up the key press until it is
    // answered.
    test::answerDialogs({"Enter"}, &seen);
    test::press(Qt::Key_F2);
    ASSERT_EQ(seen.size(), 1u);
  }
  // Counts through a connection of its own, so it sees what was committed to the file and not what
  // the form holds.
  int sales() { return int(data::AppDatabase(tmp.path()).select<data::Invoice>().size()); }
  QString toast() {
    ui::Toast* t = ui::Toast::current(app.get());
    return t && t->isVisible() ? t->text() : QString();
  }
};

}  // namespace

TEST_F(ReceiptCounterTest, ASaleSavedAtTheCounterPrintsItsReceiptAndOpensTheDrawer) {
  FakeReceiptPrinter fake;
  start(fake.port());
  sellMilk();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.jobs.size() == 1; }, 20000));
  const ReceiptStream stream = readReceiptStream(fake.jobs[0]);
  EXPECT_TRUE(stream.error.isEmpty()) << stream.error.toStdString();
  EXPECT_EQ(stream.picture.width, 576);
  EXPECT_GT(stream.picture.height, 300);
  EXPECT_EQ(stream.drawer, std::optional<int>(0));
  EXPECT_EQ(stream.cut, std::optional<int>(1));
  EXPECT_EQ(sales(), 1);

  // The reprint key: the same receipt again, the drawer left shut.
  test::press(app::RootScreen::kReprintKey);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.jobs.size() == 2; }, 20000));
  const ReceiptStream again = readReceiptStream(fake.jobs[1]);
  // The picture is compared bit for bit, so a reprint that differed in one dot would fail here.
  EXPECT_EQ(again.picture.bits, stream.picture.bits);
  EXPECT_FALSE(again.drawer.has_value());
  ASSERT_TRUE(QTest::qWaitFor([&] { return toast() == QStringLiteral("رسید دوباره چاپ شد."); }, 5000)) << toast().toStdString();
}

TEST_F(ReceiptCounterTest, APrinterThatRefusesLeavesTheSaleSavedAndSaysSo) {
  start(refusingPrinterPort());
  sellMilk();
  ASSERT_TRUE(QTest::qWaitFor([&] { return toast().contains(QStringLiteral("پاسخ نداد")); }, 20000))
      << toast().toStdString();
  EXPECT_TRUE(toast().startsWith(QStringLiteral("فاکتور ذخیره شده است، اما چاپگر رسید"))) << toast().toStdString();
  EXPECT_EQ(sales(), 1);
  // Nothing stays queued after the refusal; the sale counted above is kept without its receipt.
  EXPECT_EQ(app->rootScreen()->receiptPrinter().pending(), 0);
}
