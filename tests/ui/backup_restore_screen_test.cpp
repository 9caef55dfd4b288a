// BackupRestoreScreen: dated backups, cancelled pickers, refused files and a restore.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "data/app_database.h"
#include "state/backup_service.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/backup_restore_screen.h"
#include "ui/theme.h"
#include "ui/widgets/toast.h"

using namespace kalvora;
using ui::BackupRestoreScreen;

namespace {

class BackupRestoreScreenTest : public testing::Test {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.path()};
  QWidget window;
  BackupRestoreScreen* screen = nullptr;
  int confirmations = 0;
  QString informed;

  void SetUp() override {
    ui::applyTheme(*qApp);
    db.open();
    window.resize(1000, 800);
    window.show();
    screen = new BackupRestoreScreen(db, [this] { return db.path(); }, &window);
    screen->resize(window.size());
    screen->show();
    auto& p = screen->platform();
    p.now = [] { return QDateTime(QDate(2024, 3, 20), QTime(9, 5)); };
    p.confirmRestore = [this](QWidget*) { return ++confirmations > 0; };
    p.inform = [this](QWidget*, const QString& title, const QString&) { informed = title; };
  }
  void TearDown() override { delete screen; }
  void click(const char* name) { QTest::mouseClick(screen->findChild<QPushButton*>(name), Qt::LeftButton); }
  QString toast() {
    auto* t = ui::Toast::current(&window);
    return t ? t->text() : QString();
  }
  int products(data::AppDatabase& d) { return int(d.select<data::Product>().size()); }
  void addProduct(const QString& name) {
    data::ProductsCompanion p;
    p.name = name;
    db.insert(p);
  }
};

}  // namespace

TEST_F(BackupRestoreScreenTest, BackupWritesTheDatedFileAndTheSecondOfTheMinuteReplacesIt) {
  EXPECT_EQ(screen->findChild<QLabel*>("dbPathText")->text(), db.path());
  saveScreenshot(&window, "backup_restore");
  const QString folder = tmp.dir() + "/backups";
  QDir().mkpath(folder);
  screen->platform().pickFolder = [&](QWidget*) {
    EXPECT_TRUE(screen->isBusy());
    return folder;
  };
  addProduct("اول");
  click("backupButton");
  const QString target = QDir::toNativeSeparators(folder + "/store_backup_۱۴۰۳-۰۱-۰۱_0905.sqlite");
  EXPECT_EQ(toast(), "بکاپ با موفقیت ذخیره شد:\n" + target);
  EXPECT_FALSE(screen->isBusy());
  addProduct("دوم");
  click("backupButton");
  data::AppDatabase copy(target);
  EXPECT_EQ(products(copy), 2);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

TEST_F(BackupRestoreScreenTest, CancelledPickersLeaveTheScreenIdleAndSilent) {
  screen->platform().pickFolder = [](QWidget*) { return QString(); };
  screen->platform().pickBackupFile = [](QWidget*) { return QString(); };
  click("backupButton");
  click("restoreButton");
  EXPECT_FALSE(screen->isBusy());
  EXPECT_TRUE(screen->findChild<QPushButton*>("restoreButton")->isEnabled());
  EXPECT_EQ(toast(), QString());
  EXPECT_EQ(confirmations, 0);
}

TEST_F(BackupRestoreScreenTest, AWrongFileNeverReplacesTheBooks) {
  addProduct("دفتر امروز");
  const QString notes = tmp.dir() + "/notes.sqlite";
  {
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("یادداشت");
  }
  screen->platform().pickBackupFile = [&](QWidget*) { return notes; };
  QSignalSpy restored(screen, &BackupRestoreScreen::restored);
  click("restoreButton");
  EXPECT_TRUE(toast().startsWith("خطا در بازیابی از بکاپ: "));
  EXPECT_EQ(confirmations, 0);
  EXPECT_EQ(restored.count(), 0);
  EXPECT_EQ(products(db), 1);

  screen->platform().pickBackupFile = [&](QWidget*) { return tmp.dir() + "/missing.sqlite"; };
  click("restoreButton");
  EXPECT_EQ(toast(), "فایل بکاپ انتخابشده یافت نشد:\n" + tmp.dir() + "/missing.sqlite");
  EXPECT_EQ(products(db), 1);
}

TEST_F(BackupRestoreScreenTest, RestoreAsksThenReplacesTheBooksAndAsksForAReopen) {
  const QString backup = tmp.dir() + "/saved.sqlite";
  addProduct("در بکاپ");
  state::BackupService::createBackup(db.path(), backup);
  addProduct("بعد از بکاپ");
  screen->platform().pickBackupFile = [&](QWidget*) { return backup; };

  screen->platform().confirmRestore = [](QWidget*) { return false; };
  click("restoreButton");
  EXPECT_EQ(products(db), 2);

  screen->platform().confirmRestore = [](QWidget*) { return true; };
  QSignalSpy restored(screen, &BackupRestoreScreen::restored);
  click("restoreButton");
  EXPECT_EQ(informed, "بازیابی انجام شد");
  EXPECT_EQ(restored.count(), 1);
  data::AppDatabase reopened(db.path());
  EXPECT_EQ(products(reopened), 1);
}
