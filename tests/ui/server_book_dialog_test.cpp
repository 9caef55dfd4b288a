// The server book's form, typed into as a shopkeeper would: the test and the confirm run the
// check on a worker while the window stays alive, a refusal keeps the form open, bad fields
// never reach the server; and the settings' card that opens it for the manager only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <mutex>

#include "data/app_database.h"
#include "state/auth_provider.h"
#include "state/low_stock_threshold.h"
#include "state/store_info_provider.h"
#include "support/key_input.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/settings/server_book_card.h"
#include "ui/screens/settings/server_book_dialog.h"
#include "ui/screens/settings/store_settings_screen.h"
#include "ui/theme.h"
#include "ui/widgets/persian_spin_box.h"

using namespace kalvora;
using data::ServerBookAddress;
using test::press;
using test::type;

namespace {

// A server that answers as the test says, and remembers what it was asked (on the worker).
struct FakeServer {
  std::mutex mutex;
  std::vector<ServerBookAddress> asked;
  std::optional<QString> answer;
  QSemaphore* hold = nullptr;  // when set, each check waits for a release (a few seconds at most)
  bool onWindowThread = false;

  ui::ServerBookDialog::Checker checker() {
    return [this](const ServerBookAddress& a) {
      if (hold) hold->tryAcquire(1, 3000);
      std::lock_guard lock(mutex);
      onWindowThread = onWindowThread || QThread::currentThread() == qApp->thread();
      asked.push_back(a);
      return answer;
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return asked.size();
  }
  ServerBookAddress last() {
    std::lock_guard lock(mutex);
    return asked.back();
  }
};

class ServerBookDialogTest : public testing::Test {
 protected:
  FakeServer server;

  void SetUp() override { ui::applyTheme(*qApp); }
  static void showActive(QWidget* w) {
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    test::keyWindow() = w;
  }
  static QString error(QWidget* root, const QString& name) {
    auto* l = root->findChild<QLabel*>(name);
    return l && l->isVisibleTo(root) ? l->text() : QString();
  }
};

}  // namespace

TEST_F(ServerBookDialogTest, TheShopkeeperTypesTheServerTestsItAndTakesIt) {
  ui::ServerBookDialog dialog({}, QStringLiteral("پس از تأیید، برنامه دفتر روی سرور را باز می‌کند."), server.checker());
  showActive(&dialog);
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "serverHostField");
  // The suggested names of the set-up, and the port in Persian digits.
  EXPECT_EQ(dialog.findChild<QLineEdit*>("serverDatabaseField")->text(), "kalvora");
  auto* port = dialog.findChild<ui::PersianSpinBox*>("serverPortField");
  ASSERT_TRUE(port);
  EXPECT_EQ(port->text(), "۵۴۳۲");

  type("192.168.1.10");
  press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), port);
  port->selectAll();
  type(QStringLiteral("۶۵۴۳"));
  press(Qt::Key_Tab);
  type("shop");  // the field's text is selected on Tab: typed over
  press(Qt::Key_Tab);
  type("till1");
  const ServerBookAddress typed{"192.168.1.10", 6543, "shop", "till1", {}};
  EXPECT_EQ(dialog.address(), typed);

  QTest::mouseClick(dialog.findChild<QPushButton*>("testConnectionButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.statusText().isEmpty(); }, 5000));
  EXPECT_EQ(server.last(), typed);
  EXPECT_TRUE(dialog.statusText().contains("اتصال برقرار شد"));
  EXPECT_TRUE(dialog.isVisible());  // a test never takes the book

  // A refusal on confirm keeps the form, with the sentence under it.
  server.answer = QStringLiteral("سرور پایگاه داده پاسخ نداد.");
  dialog.findChild<QLineEdit*>("serverUserField")->setFocus();
  press(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.errorText().isEmpty(); }, 5000));
  EXPECT_EQ(dialog.errorText(), "سرور پایگاه داده پاسخ نداد.");
  EXPECT_TRUE(dialog.statusText().isEmpty());
  EXPECT_TRUE(dialog.isVisible());
  saveScreenshot(&dialog, "server_book_dialog_refused");

  server.answer.reset();
  press(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(server.count(), 3u);
  EXPECT_EQ(dialog.location(), data::serverBookLocation(typed));
}

TEST_F(ServerBookDialogTest, TheCheckRunsOffTheWindowThreadAndTheFormWaitsForIt) {
  QSemaphore hold;
  server.hold = &hold;
  ui::ServerBookDialog dialog({"10.0.0.5", 5432, "kalvora", "kalvora", {}}, {}, server.checker());
  showActive(&dialog);
  auto* test = dialog.findChild<QPushButton*>("testConnectionButton");
  auto* save = dialog.findChild<QPushButton*>("saveButton");
  QTest::mouseClick(save, Qt::LeftButton);
  // The server has not answered; the window goes on handling events meanwhile.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isBusy(); }, 2000));
  QTest::qWait(50);
  EXPECT_FALSE(test->isEnabled());
  EXPECT_FALSE(save->isEnabled());
  press(Qt::Key_Escape);  // not taken while the check runs
  EXPECT_TRUE(dialog.isVisible());
  hold.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(server.last(), (ServerBookAddress{"10.0.0.5", 5432, "kalvora", "kalvora", {}}));
  EXPECT_FALSE(server.onWindowThread);
}

TEST_F(ServerBookDialogTest, FieldsThatCannotNameAServerAreToldAndNeverTried) {
  ui::ServerBookDialog dialog({}, {}, server.checker());
  showActive(&dialog);
  const struct {
    const char* host;
    const char* database;
    const char* field;
    const char* message;
  } cases[] = {
      {"", "kalvora", "serverHostFieldError", "نشانی سرور را وارد کنید"},
      {"192.168.1.10 ", "", "serverDatabaseFieldError", "نام پایگاه داده را وارد کنید"},
      {"server one", "kalvora", "serverHostFieldError", "نشانی سرور فاصله یا ویرگول ندارد"},
      {"a,b", "kalvora", "serverHostFieldError", "نشانی سرور فاصله یا ویرگول ندارد"},
  };
  for (const auto& c : cases) {
    dialog.findChild<QLineEdit*>("serverHostField")->setText(QString::fromUtf8(c.host));
    dialog.findChild<QLineEdit*>("serverDatabaseField")->setText(QString::fromUtf8(c.database));
    dialog.findChild<QLineEdit*>("serverUserField")->setFocus();
    press(Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(error(&dialog, c.field), QString::fromUtf8(c.message)) << c.host;
    QTest::mouseClick(dialog.findChild<QPushButton*>("testConnectionButton"), Qt::LeftButton);
    QTest::qWait(20);
  }
  EXPECT_EQ(server.count(), 0u);
  EXPECT_TRUE(dialog.isVisible());
}

namespace {

class ServerBookCardTest : public ServerBookDialogTest {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.path()};
  state::AuthProvider auth{db, "pevko"};
  state::LowStockThreshold lowStock;
  state::StoreInfoProvider provider{db, auth};
  QWidget window;
  QStringList switched;

  void SetUp() override {
    ServerBookDialogTest::SetUp();
    auth.ensureAdminUser();
    ASSERT_TRUE(auth.login("admin", "pevko"));
    window.resize(1100, 900);
    showActive(&window);
  }
  ui::StoreSettingsScreen* open(const QString& location) {
    auto* s = new ui::StoreSettingsScreen(provider, lowStock, &window);
    ui::ServerBookCard::addTo(*s, location, auth, [this](const QString& l) { switched << l; }, server.checker());
    s->resize(window.size());
    s->show();
    EXPECT_TRUE(QTest::qWaitFor([s] { return !s->isLoading(); }, 2000));
    return s;
  }
  static QWidget* card(QWidget* s) {
    for (QWidget* w : s->findChildren<QWidget*>())
      if (w->property("section").toString() == QLatin1String("serverBookSection")) return w;
    return nullptr;
  }
};

}  // namespace

TEST_F(ServerBookCardTest, TheManagerMovesTheBooksToAServerThroughTheSameForm) {
  ui::StoreSettingsScreen* screen = open(tmp.path());
  QWidget* section = card(screen);
  ASSERT_TRUE(section);
  EXPECT_TRUE(section->findChild<QLabel*>("bookLocationText")->text().contains(tmp.path()));
  EXPECT_FALSE(section->findChild<QLabel*>("serverBookManagerOnly"));
  // The dialog is modal: it is typed into from inside its own loop.
  bool typed = false;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<ui::ServerBookDialog*>(QApplication::activeModalWidget()); },
                                5000));
    auto* dialog = qobject_cast<ui::ServerBookDialog*>(QApplication::activeModalWidget());
    EXPECT_TRUE(dialog->findChild<QLabel*>("changeNote"));
    // Keys go to the field the form focuses first, whether or not the window manager has
    // made the dialog active yet.
    QWidget* host = dialog->focusWidget();
    ASSERT_TRUE(host);
    ASSERT_EQ(host->objectName(), "serverHostField");
    QTest::keyClicks(host, "192.168.1.10");
    QTest::keyClick(host, Qt::Key_Return);
    typed = true;
  });
  // A failed step inside the dialog's loop must not leave it open for ever.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(QDialog::Rejected);
  });
  watchdog.start(10000);
  QTest::mouseClick(section->findChild<QPushButton*>("chooseServerBookButton"), Qt::LeftButton);
  ASSERT_TRUE(typed);
  ASSERT_EQ(switched.size(), 1);
  EXPECT_EQ(switched.front(), data::serverBookLocation({"192.168.1.10", 5432, "kalvora", "kalvora", {}}));
  saveScreenshot(section, "server_book_card");
}

TEST_F(ServerBookCardTest, AServerBookIsShownShortAndOnlyTheManagerMayChangeIt) {
  const QString location = data::serverBookLocation({"192.168.1.10", 5432, "kalvora", "till", {}});
  ASSERT_FALSE(auth.createUser("sara", "1234", "user", true));
  auth.logout();
  ASSERT_TRUE(auth.login("sara", "1234"));
  ui::StoreSettingsScreen* screen = open(location);
  QWidget* section = card(screen);
  ASSERT_TRUE(section);
  EXPECT_TRUE(section->findChild<QLabel*>("bookLocationText")->text().contains("kalvora @ 192.168.1.10:5432"));
  EXPECT_TRUE(section->findChild<QLabel*>("serverBookManagerOnly"));
  auto* choose = section->findChild<QPushButton*>("chooseServerBookButton");
  EXPECT_FALSE(choose->isEnabled());
  QTest::mouseClick(choose, Qt::LeftButton);
  QTest::qWait(20);
  EXPECT_FALSE(QApplication::activeModalWidget());
  EXPECT_TRUE(switched.isEmpty());
}
