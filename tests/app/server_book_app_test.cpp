// Start-up with a server book: its location is taken as it is, never as a file (no lock, no
// "books gone" screen); a server that does not answer is worth trying again, and the form for
// another one starts from the remembered address.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/app_services.h"
#include "app/my_app.h"
#include "app/root_screen.h"
#include "data/book_location.h"
#include "data/sql_value.h"
#include "state/server_book_setup.h"
#include "support/pg_test_address.h"
#include "support/pg_test_database.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "data/book_transfer.h"
#include "ui/screens/dashboard/dashboard_screen.h"
#include "ui/screens/dashboard/dashboard_sidebar.h"
#include "ui/screens/settings/server_book_dialog.h"
#include "ui/widgets/persian_spin_box.h"
#include "ui/theme.h"

using namespace kalvora;
using namespace kalvora::app;

namespace {

class ServerBookAppTest : public testing::Test {
 protected:
  TempDatabase tmp;
  QSettings settings{tmp.dir() + "/settings.ini", QSettings::IniFormat};

  std::unique_ptr<MyApp> startApp() {
    AppConfig config;
    config.adBanner = false;  // no network in tests
    config.autoBackup = false;
    auto app = std::make_unique<MyApp>(settings, config);
    app->resize(1400, 900);
    app->show();
    app->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->isReady(); }, 20000));
    return app;
  }
  QString storedPath() { return settings.value("db_path").toString(); }
  static QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }
};

}  // namespace

TEST_F(ServerBookAppTest, ASilentServerOffersRetryAndAnotherPlaceAndStaysRemembered) {
  ui::applyTheme(*qApp);
  QTemporaryDir nothingThere;  // a socket folder with no server in it
  ASSERT_TRUE(nothingThere.isValid());
  const data::ServerBookAddress address{nothingThere.path(), 5432, "kalvora", "till", {}};
  const QString location = data::serverBookLocation(address);
  settings.setValue("db_path", location);

  auto app = startApp();
  ASSERT_TRUE(app->blockedScreen());
  EXPECT_FALSE(app->setupScreen());
  const QString told = app->blockedScreen()->message();
  EXPECT_TRUE(told.contains("پاسخ نداد")) << told.toStdString();
  EXPECT_FALSE(told.contains("فایل")) << told.toStdString();
  EXPECT_TRUE(QDir(nothingThere.path()).isEmpty());  // no lock, nothing made
  QTest::qWait(30);  // laid out and painted
  saveScreenshot(app.get(), "server_book_silent");

  // The retry replaces the screen once its turn comes: the old one going is the sign.
  QPointer<DbBlockedScreen> first = app->blockedScreen();
  QTest::mouseClick(button(first, "retryButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !first && app->isReady() && app->blockedScreen(); }, 20000));
  EXPECT_EQ(storedPath(), location);

  QTest::mouseClick(button(app->blockedScreen(), "elsewhereButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->setupScreen() != nullptr; }, 5000));
  DbPathSetupScreen* setup = app->setupScreen();
  QPushButton* server = button(setup, "serverBookButton");
  ASSERT_TRUE(server);
  QTest::qWait(30);
  saveScreenshot(app.get(), "server_book_choice");
  // The form opens on the remembered server; cancelled, it says so and changes nothing.
  QString host, user;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<ui::ServerBookDialog*>(QApplication::activeModalWidget()); },
                                5000));
    auto* dialog = qobject_cast<ui::ServerBookDialog*>(QApplication::activeModalWidget());
    host = dialog->findChild<QLineEdit*>("serverHostField")->text();
    user = dialog->findChild<QLineEdit*>("serverUserField")->text();
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
  });
  // A failed step inside the dialog's loop must not leave it open for ever.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(QDialog::Rejected);
  });
  watchdog.start(10000);
  QTest::mouseClick(server, Qt::LeftButton);
  EXPECT_EQ(host, nothingThere.path());
  EXPECT_EQ(user, "till");
  EXPECT_EQ(setup->errorText(), "دفتری روی سرور انتخاب نشد.");
  EXPECT_TRUE(server->isEnabled());
  EXPECT_EQ(storedPath(), location);
}

TEST_F(ServerBookAppTest, RememberedServerBooksThatAreNoBookOrEmptiedAreToldAndNothingIsMade) {
  if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
  const struct {
    const char* what;
    const char* table;  // made beforehand, when given
    const char* says;
  } cases[] = {
      {"another program's database", "CREATE TABLE customers (id bigint PRIMARY KEY)", "دفتر Kalvora نیست"},
      {"an emptied database", nullptr, "دفتری ندارد"},
  };
  for (const auto& c : cases) {
    PgTestDatabase db;
    if (c.table) db.connection().exec(QString::fromUtf8(c.table));
    const QString location = data::serverBookLocation(pgTestAddress(db.name()));
    settings.setValue("db_path", location);
    auto app = startApp();
    ASSERT_TRUE(app->setupScreen()) << c.what;
    EXPECT_FALSE(app->rootScreen()) << c.what;
    EXPECT_TRUE(app->setupScreen()->errorText().contains(QString::fromUtf8(c.says)))
        << c.what << ": " << app->setupScreen()->errorText().toStdString();
    EXPECT_EQ(storedPath(), location) << c.what;
    EXPECT_EQ(data::FieldType<qint64>::fromSql(db.connection().scalar(
                  "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()")),
              c.table ? 1 : 0)
        << c.what;
  }
}

// The whole way on the test server: chosen on the first start, opened, remembered as it is,
// and opened again at the next start.
TEST_F(ServerBookAppTest, AServerBookChosenAtTheFirstStartIsOpenedAndRemembered) {
  if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
  PgTestDatabase db;
  const data::ServerBookAddress address = pgTestAddress(db.name());
  const QString location = data::serverBookLocation(address);
  {
    auto app = startApp();
    DbPathSetupScreen* setup = app->setupScreen();
    ASSERT_TRUE(setup);
    // What the form does on confirm: the check, which makes the book.
    setup->setServerBookSource([&](QWidget*) {
      EXPECT_EQ(state::ServerBookSetup().check(address), std::nullopt);
      return location;
    });
    QTest::mouseClick(button(setup, "serverBookButton"), Qt::LeftButton);
    ASSERT_TRUE(app->rootScreen()) << setup->errorText().toStdString();
    EXPECT_EQ(storedPath(), location);
    EXPECT_EQ(app->services()->database().path(), location);
  }
  auto again = startApp();
  ASSERT_TRUE(again->rootScreen());
  EXPECT_TRUE(again->rootScreen()->showsLogin());
  EXPECT_EQ(again->services()->database().path(), location);
}

// The manager's move of the shop's file book to an empty server book, clicked through the
// settings' card: the server form, the question, the copy; then the books are the server's,
// remembered, and the login is shown on them. The file stays as it was.
TEST_F(ServerBookAppTest, TheManagerMovesTheFileBookToAnEmptyServerBookAndTheBooksOpenThere) {
  if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
  ui::applyTheme(*qApp);
  PgTestDatabase server;
  const data::ServerBookAddress address = pgTestAddress(server.name());
  const QString location = data::serverBookLocation(address);
  auto app = startApp();
  DbPathSetupScreen* setup = app->setupScreen();
  ASSERT_TRUE(setup);
  const QString folder = tmp.dir() + "/books";
  QDir().mkpath(folder);
  setup->setFolderPicker([&](QWidget*) { return folder; });
  QTest::mouseClick(button(setup, "chooseFolderButton"), Qt::LeftButton);
  const QString file = storedPath();
  ASSERT_TRUE(app->rootScreen());
  auto* name = app->rootScreen()->findChild<QLineEdit*>("usernameField");
  auto* password = app->rootScreen()->findChild<QLineEdit*>("passwordField");
  ASSERT_TRUE(name && password);
  QTest::keyClicks(name, "admin");
  QTest::keyClick(name, Qt::Key_Return);
  QTest::keyClicks(password, "pevko");
  QTest::keyClick(password, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app->rootScreen()->showsLogin(); }, 5000));
  QTest::mouseClick(app->rootScreen()->dashboard()->sidebar()->entryButton("storeSettings"), Qt::LeftButton);
  QPushButton* move = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (move = button(app->rootScreen(), "moveToServerButton")) != nullptr; }, 5000));

  // The modal windows come one after the other, each in its own loop: a robot that never
  // blocks answers each as it appears.
  QStringList seen;
  QTimer robot;
  QObject::connect(&robot, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* dialog = qobject_cast<ui::ServerBookDialog*>(modal)) {
      if (seen.contains("form")) return;
      seen << "form";
      dialog->findChild<QLineEdit*>("serverHostField")->setText(address.host);
      dialog->findChild<ui::PersianSpinBox*>("serverPortField")->setValue(address.port);
      dialog->findChild<QLineEdit*>("serverDatabaseField")->setText(address.database);
      auto* user = dialog->findChild<QLineEdit*>("serverUserField");
      user->setText(address.user);
      QTest::keyClick(user, Qt::Key_Return);
    } else if (auto* yes = modal->findChild<QPushButton*>("yesButton")) {
      if (seen.contains("question")) return;
      seen << "question";
      QTest::mouseClick(yes, Qt::LeftButton);
    }
  });
  robot.start(20);
  // A step that fails inside a modal loop must not leave it open for ever.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(QDialog::Rejected);
  });
  watchdog.start(20000);
  QTest::mouseClick(move, Qt::LeftButton);
  EXPECT_EQ(seen, (QStringList{"form", "question"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->services()->database().path() == location; }, 10000));
  robot.stop();
  EXPECT_EQ(storedPath(), location);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->rootScreen() && app->rootScreen()->showsLogin(); }, 5000));
  EXPECT_EQ(data::compareBooks(file, server.connection()), std::vector<QString>{});
  EXPECT_TRUE(QFile::exists(file));
}
