// The receipt printer's card in the store settings: the manager sets a network printer, marks the
// drawer's cashboxes and prints the test page on a fake printer; anyone else sees it locked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "core/number_utils.h"
#include "data/app_database.h"
#include "devices/receipt_printer.h"
#include "documents/pdf_output.h"
#include "ledger/cashbox_posting.h"
#include "state/auth_provider.h"
#include "state/low_stock_threshold.h"
#include "state/store_info_provider.h"
#include "support/escpos_reader.h"
#include "support/fake_receipt_printer.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/settings/receipt_printer_card.h"
#include "ui/screens/settings/store_settings_screen.h"
#include "ui/theme.h"

using namespace kalvora;

namespace {

// Drives the printer card inside the real store settings screen, over a temporary database and
// settings file. The set-up logs in as admin, saves the store and adds a cash and a card cashbox,
// whose ids later find their check boxes. Each test makes its own ReceiptPrinter and hands it to
// open(), which builds the screen, adds the card and waits out the loading. Whoever is to look at
// the card logs in before open().
class ReceiptPrinterCardTest : public testing::Test {
 protected:
  // Members are built top to bottom and destroyed in reverse: the database needs the temporary
  // path, and the window goes, with its screens, before the providers they were given.
  TempDatabase tmp;
  data::AppDatabase db{tmp.path()};
  state::AuthProvider auth{db, "pevko"};
  state::LowStockThreshold lowStock;
  state::StoreInfoProvider provider{db, auth};
  QSettings settings{tmp.dir() + "/settings.ini", QSettings::IniFormat};
  QWidget window;
  qint64 cash = 0, card = 0;

  void SetUp() override {
    ui::applyTheme(*qApp);
    auth.ensureAdminUser();
    ASSERT_TRUE(auth.login("admin", "pevko"));
    ASSERT_FALSE(provider.save(QStringLiteral("فروشگاه نمونه"), {}, {}, {}, {}, {}, {}, {}).has_value());
    cash = ledger::CashboxPosting(db).add({QStringLiteral("صندوق پیشخوان"), QStringLiteral("نقد"), {}});
    card = ledger::CashboxPosting(db).add({QStringLiteral("کارت‌خوان ملت"), QStringLiteral("کارت‌خوان"), {}});
    window.resize(1100, 900);
    window.show();
  }
  // The window is the screen's parent and deletes it, so tests don't free it. The wait is an
  // EXPECT because a fatal ASSERT can't stand in a function that returns a value.
  ui::StoreSettingsScreen* open(devices::ReceiptPrinter& printer) {
    auto* s = new ui::StoreSettingsScreen(provider, lowStock, &window);
    ui::ReceiptPrinterCard::addTo(*s, printer, auth);
    s->resize(window.size());
    s->show();
    EXPECT_TRUE(QTest::qWaitFor([s] { return !s->isLoading(); }, 2000));
    return s;
  }
  // Finds a cashbox's tick by the id in its cashboxId property. A check box without the property
  // reads as 0, so 0 is no id to ask for; an unknown id gives null.
  static QCheckBox* boxFor(QWidget* s, qint64 id) {
    for (QCheckBox* b : s->findChildren<QCheckBox*>())
      if (b->property("cashboxId").toLongLong() == id) return b;
    return nullptr;
  }
  static QWidget* cardOf(QWidget* s) {
    for (QWidget* w : s->findChildren<QWidget*>())
      if (w->property("section").toString() == QLatin1String("receiptPrinterSection")) return w;
    return nullptr;
  }
};

}  // namespace

TEST_F(ReceiptPrinterCardTest, TheManagerSetsANetworkPrinterMarksTheDrawerAndPrintsTheTestPage) {
  FakeReceiptPrinter fake;
  devices::ReceiptPrinter printer(db, settings, documents::documentFonts());
  auto* s = open(printer);
  auto* host = s->findChild<QLineEdit*>("receiptPrinterHostField");
  auto* port = s->findChild<QLineEdit*>("receiptPrinterPortField");
  auto* test = s->findChild<QPushButton*>("receiptPrinterTestButton");
  ASSERT_TRUE(host && port && test);
  EXPECT_FALSE(host->isVisibleTo(s));  // the system's printer: nothing to reach
  EXPECT_FALSE(test->isEnabled());
  EXPECT_TRUE(boxFor(s, cash)->isChecked());  // typed as cash: the drawer's by default
  EXPECT_FALSE(boxFor(s, card)->isChecked());

  auto* connection = s->findChild<QComboBox*>("receiptPrinterConnectionField");
  ASSERT_TRUE(connection);
  connection->setCurrentIndex(connection->findData(int(devices::PrinterConnection::Network)));
  EXPECT_TRUE(host->isVisibleTo(s));
  EXPECT_TRUE(test->isEnabled());
  host->setText(QStringLiteral("127.0.0.1"));
  port->setText(core::toPersianDigits(QString::number(fake.port())));  // typed in Persian digits
  boxFor(s, card)->setChecked(true);
  QTest::mouseClick(s->findChild<QPushButton*>("saveReceiptPrinterButton"), Qt::LeftButton);
  auto* status = s->findChild<QLabel*>("receiptPrinterStatus");
  EXPECT_EQ(status->text(), QStringLiteral("تنظیمات چاپگر رسید ذخیره شد."));
  const devices::ReceiptPrinterSettings stored = devices::ReceiptPrinterSettings::read(settings);
  EXPECT_EQ(stored.connection, devices::PrinterConnection::Network);
  EXPECT_EQ(stored.port, fake.port());
  // Lists compare in order, so the cash box's id has to come before the card's.
  EXPECT_EQ(stored.drawerCashboxes, std::optional(QList<qint64>{cash, card}));

  QTest::mouseClick(test, Qt::LeftButton);
  // The job reaching the fake and the card's message are separate events, so each has its own
  // wait; both keep the event loop running.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.jobs.size() == 1; }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return status->text() == QStringLiteral("صفحه‌ی آزمایشی چاپ شد."); }, 5000))
      << status->text().toStdString();
  const ReceiptStream page = readReceiptStream(fake.jobs[0]);
  EXPECT_TRUE(page.error.isEmpty()) << page.error.toStdString();
  EXPECT_EQ(page.picture.width, 576);
  EXPECT_GT(page.picture.height, 150);
  // Both cashboxes are marked for the drawer by now, yet the test page must carry no drawer
  // command.
  EXPECT_FALSE(page.drawer.has_value());
  QTest::qWait(20);
  saveScreenshot(cardOf(s), "receipt_printer_settings");
}

TEST_F(ReceiptPrinterCardTest, AnyoneButTheManagerSeesTheCardLocked) {
  // Added while the set-up's admin is still logged in; the session changes afterwards, and before
  // the card is built.
  ASSERT_FALSE(auth.createUser("sara", "1234", "user", true));
  auth.logout();
  ASSERT_TRUE(auth.login("sara", "1234"));
  devices::ReceiptPrinter printer(db, settings, documents::documentFonts());
  auto* s = open(printer);
  EXPECT_TRUE(s->findChild<QLabel*>("receiptPrinterManagerOnly"));
  // isEnabled() is also false when a parent is disabled, so these checks hold whether the card
  // locks as a whole or field by field.
  EXPECT_FALSE(s->findChild<QPushButton*>("saveReceiptPrinterButton")->isEnabled());
  EXPECT_FALSE(s->findChild<QComboBox*>("receiptPrinterConnectionField")->isEnabled());
  EXPECT_FALSE(boxFor(s, cash)->isEnabled());
}
