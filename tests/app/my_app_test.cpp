// Start-up: the stored database path, the folder choice and the switch between login and home.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "app/app_services.h"
#include "app/my_app.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/screens/login_screen.h"
#include "ui/theme.h"

using namespace kalvora::app;

namespace {

class MyAppTest : public testing::Test {
 protected:
  TempDatabase tmp;
  QSettings settings{tmp.dir() + "/settings.ini", QSettings::IniFormat};

  std::unique_ptr<MyApp> startApp() {
    AppConfig config;
    config.adBanner = false;  // no network in tests
    auto app = std::make_unique<MyApp>(settings, config);
    app->resize(1400, 900);
    app->start();
    app->show();
    return app;
  }
  QString storedPath() { return settings.value("db_path").toString(); }

  static QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }
};

void logIn(QWidget* root, const QString& user, const QString& password) {
  auto* name = root->findChild<QLineEdit*>("usernameField");
  auto* pass = root->findChild<QLineEdit*>("passwordField");
  ASSERT_TRUE(name && pass);
  name->setFocus();
  QTest::keyClicks(name, user);
  QTest::keyClick(name, Qt::Key_Return);
  QTest::keyClicks(pass, password);
  QTest::keyClick(pass, Qt::Key_Return);
  QTest::qWait(20);
}

}  // namespace

TEST_F(MyAppTest, FirstStartAsksForAFolderThenTheNextStartGoesToLogin) {
  kalvora::ui::applyTheme(*qApp);  // the look a shopkeeper sees
  {
    auto app = startApp();
    ASSERT_TRUE(app->isReady());
    DbPathSetupScreen* setup = app->setupScreen();
    ASSERT_TRUE(setup);
    saveScreenshot(app.get(), "folder_choice");
    const QString folder = tmp.dir() + "/books";
    QDir().mkpath(folder);
    setup->setFolderPicker([&](QWidget*) { return folder; });
    QTest::mouseClick(button(setup, "chooseFolderButton"), Qt::LeftButton);

    const QString expected = QDir::toNativeSeparators(folder + "/kalvora.sqlite");
    EXPECT_EQ(storedPath(), expected);
    EXPECT_TRUE(QFile::exists(expected));
    ASSERT_TRUE(app->rootScreen());
    EXPECT_TRUE(app->rootScreen()->showsLogin());
    QTest::qWait(30);
    saveScreenshot(app.get(), "login");

    logIn(app->rootScreen(), "admin", "pevko");
    EXPECT_FALSE(app->rootScreen()->showsLogin());
    EXPECT_TRUE(app->rootScreen()->findChild<kalvora::ui::DashboardScreen*>());
    QTest::qWait(30);
    saveScreenshot(app.get(), "home");
    QTest::mouseClick(button(app->rootScreen(), "logoutButton"), Qt::LeftButton);
    QTest::qWait(5);
    EXPECT_TRUE(app->rootScreen()->showsLogin());
  }
  auto again = startApp();
  EXPECT_FALSE(again->setupScreen());
  ASSERT_TRUE(again->rootScreen());
  EXPECT_TRUE(again->rootScreen()->showsLogin());
  EXPECT_EQ(again->services()->database().select<kalvora::data::User>().size(), 1u);
}

TEST_F(MyAppTest, VanishedFileForgetsThePathAndAsksAgain) {
  settings.setValue("db_path", tmp.dir() + "/gone/kalvora.sqlite");
  auto app = startApp();
  ASSERT_TRUE(app->setupScreen());
  EXPECT_FALSE(settings.contains("db_path"));
  EXPECT_TRUE(app->setupScreen()->errorText().isEmpty());

  settings.setValue("db_path", "");
  auto second = startApp();
  EXPECT_TRUE(second->setupScreen());
  EXPECT_TRUE(settings.contains("db_path"));  // an empty entry is left in place
}

TEST_F(MyAppTest, CancelledPickerSaysSoAndReenablesBothButtons) {
  auto app = startApp();
  DbPathSetupScreen* setup = app->setupScreen();
  int calls = 0;
  setup->setFolderPicker([&](QWidget*) {
    ++calls;
    EXPECT_FALSE(button(setup, "chooseFolderButton")->isEnabled());
    EXPECT_FALSE(button(setup, "defaultFolderButton")->isEnabled());
    return QString();
  });
  QTest::mouseClick(button(setup, "chooseFolderButton"), Qt::LeftButton);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(setup->errorText(), "هیچ پوشهای انتخاب نشد.");
  EXPECT_TRUE(button(setup, "chooseFolderButton")->isEnabled());
  EXPECT_TRUE(button(setup, "defaultFolderButton")->isEnabled());
  EXPECT_FALSE(settings.contains("db_path"));
}

TEST_F(MyAppTest, UnusableFilesAreReportedWithTheirPathAndNeverTouched) {
  const QString bad = tmp.dir() + "/notes.sqlite";
  {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("شنبه: خرید ۲۰ کیلو برنج\n");
  }
  settings.setValue("db_path", bad);
  auto app = startApp();
  ASSERT_TRUE(app->setupScreen());
  EXPECT_TRUE(app->setupScreen()->errorText().contains(bad));
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), "شنبه: خرید ۲۰ کیلو برنج\n");

  // A folder where the file cannot be made: told, and the entry is not changed.
  DbPathSetupScreen* setup = app->setupScreen();
  setup->setDocumentsFolder([&](QWidget*) { return tmp.dir() + "/no/such/folder"; });
  QTest::mouseClick(button(setup, "defaultFolderButton"), Qt::LeftButton);
  EXPECT_TRUE(setup->errorText().startsWith("خطا در استفاده از پوشه پیشفرض: "));
  EXPECT_TRUE(setup->errorText().contains(tmp.dir() + "/no/such/folder"));
  EXPECT_EQ(storedPath(), bad);
  EXPECT_TRUE(button(setup, "defaultFolderButton")->isEnabled());

  // Another folder then works.
  setup->setDocumentsFolder([&](QWidget*) { return tmp.dir(); });
  QTest::mouseClick(button(setup, "defaultFolderButton"), Qt::LeftButton);
  ASSERT_TRUE(app->rootScreen());
  EXPECT_EQ(storedPath(), QDir::toNativeSeparators(tmp.dir() + "/kalvora.sqlite"));
}
