// AutoBackup: its names, the rotation that keeps the newest automatic copies and nothing else,
// "today" by the injected clock, the manager-only settings, the remembered failure and what a
// killed backup leaves behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

  AutoBackup::rotate(folder, 3, {}, kNoon);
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

  // A clock set back names the new copy older than the rest: it is kept all the same, and the
  // two named after the new now are neither counted nor removed.
  now = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
  const QString early = AutoBackup::run(backup.job());
  EXPECT_TRUE(QFileInfo::exists(early));
  EXPECT_EQ(AutoBackup::list(folder).size(), 3);
  EXPECT_TRUE(QFileInfo::exists(autos[5]));
}

TEST_F(AutoBackupTest, NamesDatedAfterNowNeitherTakeThePlaceOfRealBackupsNorGo) {
  const QString folder = backup.folder();
  ASSERT_TRUE(QDir().mkpath(folder));
  auto in = [&](const QDateTime& at) { return QDir(folder).filePath(AutoBackup::fileName(at)); };
  // Thirty names from the future dropped into the folder, one of them later today.
  QStringList future{in(kNoon.addSecs(3600))};
  for (int day = 1; day < 30; ++day) future << in(kNoon.addDays(day * 40));
  for (const QString& f : future) touch(f);
  const QStringList real = {in(kNoon.addDays(-1)), in(kNoon.addDays(-2)), in(kNoon.addDays(-3))};
  for (const QString& f : real) touch(f);

  EXPECT_FALSE(backup.hasTodays()) << "a name later today stands for no backup taken today";
  settings.setValue("auto_backup/keep", 2);
  const QString written = AutoBackup::run(backup.job());
  EXPECT_TRUE(QFileInfo::exists(written));
  EXPECT_TRUE(QFileInfo::exists(real[0]));
  EXPECT_FALSE(QFileInfo::exists(real[1]));
  EXPECT_FALSE(QFileInfo::exists(real[2]));
  for (const QString& f : future) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
  EXPECT_TRUE(backup.hasTodays());

  // However small the count, the newest real backup stays beside the copy just written.
  AutoBackup::rotate(folder, 1, real[0], kNoon);
  EXPECT_TRUE(QFileInfo::exists(real[0]));
  EXPECT_TRUE(QFileInfo::exists(written));
}

namespace {

// Books of a few megabytes: the copy takes several steps and spills to its file on the way.
void addBulk(data::AppDatabase& db, int rows) {
  db.transaction([&] {
    for (int i = 0; i < rows; ++i) {
      data::ProductsCompanion p;
      p.name = QStringLiteral("کالا ") + QString(1500, QChar('x'));
      db.insert(p);
    }
  });
}

QStringList partsIn(const QString& folder) {
  return QDir(folder).entryList({"*.part", "*.part-*"}, QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

TEST_F(AutoBackupTest, WhatAKilledBackupLeftIsGoneAfterTheNextRunAndNothingElse) {
  addBulk(db, 4000);
  db.close();  // the child opens the books afresh; no connection crosses the fork
  const QString folder = backup.folder();
  ASSERT_TRUE(QDir().mkpath(folder));
  // Names that are not the automatic backup's own: never touched.
  const QStringList others = {"notes.sqlite.part", "store_backup_۱۴۰۵-۰۹-۰۱_1000.sqlite.part",
                              "my_kalvora_auto_۱۴۰۵-۰۹-۰۱_100000.sqlite.part", "kalvora_auto_copy.sqlite.part-journal"};
  for (const QString& name : others) touch(QDir(folder).filePath(name));

  const AutoBackup::Job job = backup.job();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Killed half way through the copy, as by a power cut or the task manager.
    try {
      AutoBackup::run(job, [](int done, int total) {
        if (total > 0 && done * 2 >= total) raise(SIGKILL);
      });
    } catch (...) {
    }
    _exit(3);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  const QString part = AutoBackup::fileName(kNoon) + ".part";
  ASSERT_TRUE(partsIn(folder).contains(part)) << partsIn(folder).join(' ').toStdString();
  EXPECT_TRUE(AutoBackup::list(folder).isEmpty());

  // Another Kalvora sharing the folder is writing its copy right now: that one is not stale.
  const QString busyPart = QDir(folder).filePath(AutoBackup::fileName(kNoon.addSecs(-60)) + ".part");
  SQLite::Database writing(busyPart.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  writing.exec("BEGIN EXCLUSIVE; CREATE TABLE t (x); INSERT INTO t VALUES (1);");

  now = kNoon.addSecs(3600);
  const QString written = AutoBackup::run(backup.job());
  QStringList expected = others;
  expected << QFileInfo(busyPart).fileName();
  expected.sort();
  QStringList left = partsIn(folder);
  left.sort();
  left.removeAll(QFileInfo(busyPart).fileName() + "-journal");
  EXPECT_EQ(left, expected);
  ASSERT_EQ(AutoBackup::list(folder).size(), 1);
  EXPECT_EQ(AutoBackup::list(folder).first().path, written);
  writing.exec("ROLLBACK");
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
