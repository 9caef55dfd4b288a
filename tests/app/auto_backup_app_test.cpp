// The program's own backups around opening and closing: one at the first start of a day (by the
// test's clock), one at every closing, and a failure at closing told at the next start.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#include "app/my_app.h"
#include "data/app_database.h"
#include "state/auto_backup.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/theme.h"
#include "ui/widgets/toast.h"

using kalvora::app::AppConfig;
using kalvora::app::MyApp;
using kalvora::state::AutoBackup;

namespace {

class AutoBackupAppTest : public testing::Test {
 protected:
  TempDatabase tmp;
  QSettings settings{tmp.dir() + "/settings.ini", QSettings::IniFormat};
  QDateTime now{QDate(2026, 12, 15), QTime(9, 0, 0)};

  void SetUp() override {
    kalvora::ui::applyTheme(*qApp);
    kalvora::data::AppDatabase(tmp.path()).open();
    settings.setValue("db_path", tmp.path());
  }

  std::unique_ptr<MyApp> startApp() {
    AppConfig config;
    config.adBanner = false;
    config.busyTimeoutMs = 50;
    config.clock = [this] { return now; };
    auto app = std::make_unique<MyApp>(settings, config);
    app->resize(1200, 800);
    app->show();
    app->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->isReady() && !app->isBackingUp(); }, 10000));
    return app;
  }

  void closeApp(MyApp& app, const char* screenshot = nullptr) {
    app.close();
    // The window stays, showing the copy's progress, until it is written.
    ASSERT_TRUE(app.findChild<QWidget*>("closingScreen"));
    if (screenshot) saveScreenshot(&app, screenshot);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.isVisible(); }, 10000));
  }

  QString folder() const { return QDir(tmp.dir()).filePath("پشتیبان"); }
  QStringList names() const {
    QStringList out;
    for (const auto& f : AutoBackup::list(folder())) out << QFileInfo(f.path).fileName();
    return out;
  }
  static QString toastText(QWidget* window) {
    auto* toast = kalvora::ui::Toast::current(window);
    return toast && toast->isVisible() ? toast->text() : QString();
  }
};

TEST_F(AutoBackupAppTest, TheFirstStartOfADayTakesOneAndALaterStartThatDayDoesNot) {
  startApp();
  EXPECT_EQ(names(), QStringList{AutoBackup::fileName(now)});
  now = now.addSecs(3 * 3600);
  startApp();
  EXPECT_EQ(names().size(), 1);
  now = now.addDays(1);
  startApp();
  EXPECT_EQ(names(), QStringList({AutoBackup::fileName(now), AutoBackup::fileName(now.addDays(-1).addSecs(-3 * 3600))}));
}

TEST_F(AutoBackupAppTest, ClosingTakesOneAndKeepsTheSetCount) {
  settings.setValue("auto_backup/keep", 2);
  auto app = startApp();
  ASSERT_EQ(names().size(), 1);
  for (int hour : {12, 18}) {
    now.setTime(QTime(hour, 30, 0));
    closeApp(*app, "closing_backup");
    EXPECT_EQ(names().first(), AutoBackup::fileName(now));
    app.reset();  // the book's lock goes with the window
    app = startApp();
  }
  EXPECT_EQ(names(), QStringList({AutoBackup::fileName(now), AutoBackup::fileName(QDateTime(now.date(), QTime(12, 30)))}));
}

TEST_F(AutoBackupAppTest, AFailureAtClosingIsShownAtTheNextStart) {
  // A file where the folder should be: nothing can be written there.
  const QString blocker = tmp.dir() + "/blocked";
  QFile(blocker).open(QIODevice::WriteOnly);
  settings.setValue("auto_backup/folder", blocker + "/inside");
  {
    auto app = startApp();
    EXPECT_TRUE(toastText(app.get()).startsWith("پشتیبان خودکار گرفته نشد")) << toastText(app.get()).toStdString();
    // Its cause in Persian, before what the system said.
    EXPECT_TRUE(toastText(app.get()).contains(
        "پشتیبان خودکار گرفته نشد: " + kalvora::state::causeText(kalvora::state::BackupCause::FolderMissing)))
        << toastText(app.get()).toStdString();
    closeApp(*app);
  }
  EXPECT_TRUE(settings.contains("auto_backup/failure"));
  QFile::remove(blocker);  // the folder can be made again
  auto app = startApp();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toastText(app.get()).isEmpty(); }, 5000));
  EXPECT_TRUE(toastText(app.get()).startsWith("پشتیبان خودکار قبلی گرفته نشد")) << toastText(app.get()).toStdString();
  EXPECT_FALSE(settings.contains("auto_backup/failure"));
  EXPECT_EQ(AutoBackup::list(blocker + "/inside").size(), 1);
}

}  // namespace
