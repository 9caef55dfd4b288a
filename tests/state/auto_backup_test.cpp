// AutoBackup: its names, the rotation that keeps the newest automatic copies and nothing else,
// "today" by the injected clock, the manager-only settings and the remembered failure.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <SQLiteCpp/Database.h>

#include "data/app_database.h"
#include "state/auth_provider.h"
#include "state/auto_backup.h"
#include "support/temp_database.h"

using kalvora::state::AuthProvider;
using kalvora::state::AutoBackup;
using kalvora::state::BackupError;
namespace data = kalvora::data;

namespace {

const QDateTime kNoon(QDate(2026, 12, 15), QTime(12, 0, 5));  // ۱۴۰۵/۰۹/۲۴

void touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
}

class AutoBackupTest : public testing::Test {
 protected:
  TempDatabase tmp;
  QSettings settings{tmp.dir() + "/settings.ini", QSettings::IniFormat};
  QDateTime now = kNoon;
  data::AppDatabase db{tmp.path()};
  AuthProvider auth{db, "pevko"};
  AutoBackup backup{settings, tmp.path(), [this] { return now; }};

  void SetUp() override {
    auth.ensureAdminUser();
    db.transaction([&] {
      data::ProductsCompanion p;
      p.name = "کالا";
      db.insert(p);
    });
  }
};

TEST_F(AutoBackupTest, NameCarriesTheJalaliDateAndTheSecond) {
  EXPECT_EQ(AutoBackup::fileName(kNoon), "kalvora_auto_۱۴۰۵-۰۹-۲۴_120005.sqlite");
  EXPECT_EQ(backup.folder(), QDir(tmp.dir()).filePath("پشتیبان"));
  EXPECT_EQ(backup.keep(), 30);
}

TEST_F(AutoBackupTest, RunWritesAWholeCopyAndTodayIsByTheClock) {
  EXPECT_FALSE(backup.hasTodays());
  const QString written = AutoBackup::run(backup.job());
  EXPECT_EQ(QFileInfo(written).fileName(), AutoBackup::fileName(kNoon));
  SQLite::Database copy(written.toStdString(), SQLite::OPEN_READONLY);
  EXPECT_EQ(copy.execAndGet("SELECT count(*) FROM products").getInt(), 1);
  EXPECT_TRUE(backup.hasTodays());
  now = kNoon.addSecs(12 * 3600);  // just past midnight: another day
  EXPECT_FALSE(backup.hasTodays());
}

TEST_F(AutoBackupTest, RotationKeepsTheNewestAutomaticOnesAndNothingElseIsTouched) {
  const QString folder = backup.folder();
  ASSERT_TRUE(QDir().mkpath(folder));
  // Older days first, across a Jalali month end.
  QStringList autos;
  for (int day = 0; day < 6; ++day) {
    autos << QDir(folder).filePath(AutoBackup::fileName(QDateTime(QDate(2026, 11, 19 + day), QTime(9, 0))));
    touch(autos.last());
  }
  const QStringList others = {"store_backup_۱۴۰۵-۰۹-۰۱_1000.sqlite", "notes.txt", "kalvora_auto_copy.sqlite",
                              "my_kalvora_auto_۱۴۰۵-۰۹-۰۱_100000.sqlite", "kalvora_before_restore_۱۴۰۵-۰۹-۰۱_1000.sqlite"};
  for (const QString& name : others) touch(QDir(folder).filePath(name));

  AutoBackup::rotate(folder, 3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(QFileInfo::exists(autos[i]), i >= 3) << autos[i].toStdString();
  for (const QString& name : others) EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(name))) << name.toStdString();

  // A run counts itself among the kept.
  settings.setValue("auto_backup/keep", 2);
  AutoBackup::run(backup.job());
  const auto left = AutoBackup::list(folder);
  ASSERT_EQ(left.size(), 2);
  EXPECT_EQ(QFileInfo(left[0].path).fileName(), AutoBackup::fileName(kNoon));
  EXPECT_EQ(left[1].path, autos[5]);
  EXPECT_EQ(left[1].jalaliDate, "۱۴۰۵/۰۹/۰۳");
  EXPECT_EQ(left[1].time, "۰۹:۰۰:۰۰");

  // A clock set back names the new copy older than the rest: it is kept all the same.
  now = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
  const QString early = AutoBackup::run(backup.job());
  EXPECT_TRUE(QFileInfo::exists(early));
  EXPECT_EQ(AutoBackup::list(folder).size(), 2);
}

TEST_F(AutoBackupTest, OnlyTheManagerChangesTheSettings) {
  const QString chosen = tmp.dir() + "/elsewhere";
  EXPECT_TRUE(backup.saveSettings(auth, chosen, 5).has_value());  // nobody logged in
  EXPECT_EQ(backup.keep(), 30);
  ASSERT_TRUE(auth.login(AuthProvider::kInitialAdminName, "pevko"));
  ASSERT_TRUE(auth.isManager());
  EXPECT_TRUE(backup.saveSettings(auth, chosen, 0).has_value());
  EXPECT_FALSE(backup.saveSettings(auth, chosen, 5).has_value());
  EXPECT_EQ(backup.folder(), chosen);
  EXPECT_EQ(backup.keep(), 5);
}

TEST_F(AutoBackupTest, AnUnwritableFolderFailsAndTheFailureIsKeptUntilTaken) {
  touch(tmp.dir() + "/blocker");
  settings.setValue("auto_backup/folder", tmp.dir() + "/blocker/inside");  // a file where a folder should be
  EXPECT_THROW(AutoBackup::run(backup.job()), BackupError);
  backup.rememberFailure("پوشه ساخته نشد.");
  const auto shown = backup.takeFailure();
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(shown->contains("پوشه ساخته نشد.")) << shown->toStdString();
  EXPECT_TRUE(shown->contains("۱۴۰۵/۰۹/۲۴")) << shown->toStdString();
  EXPECT_FALSE(backup.takeFailure().has_value());
}

}  // namespace
