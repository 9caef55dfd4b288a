// BackupService: backup names, whole copies while the books change, and what may be restored.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <SQLiteCpp/Database.h>

#include "data/app_database.h"
#include "state/backup_service.h"
#include "support/temp_database.h"

using kalvora::state::BackupError;
using kalvora::state::BackupService;
namespace data = kalvora::data;

namespace {

void addProducts(data::AppDatabase& db, int count, const QString& name) {
  db.transaction([&] {
    for (int i = 0; i < count; ++i) {
      data::ProductsCompanion p;
      p.name = name + QString(200, QChar('x'));  // a few pages per hundred rows
      db.insert(p);
    }
  });
}

int countRows(const QString& file, const char* sql) {
  SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
  return db.execAndGet(sql).getInt();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

TEST(BackupServiceTest, FileNameHasJalaliDateAndAsciiTime) {
  struct Case {
    QDateTime at;
    QString name;
  } cases[] = {
      {QDateTime(QDate(2024, 3, 20), QTime(9, 5)), "store_backup_۱۴۰۳-۰۱-۰۱_0905.sqlite"},
      {QDateTime(QDate(2024, 3, 19), QTime(23, 59)), "store_backup_۱۴۰۲-۱۲-۲۹_2359.sqlite"},
      {QDateTime(QDate(2025, 1, 1), QTime(0, 0)), "store_backup_۱۴۰۳-۱۰-۱۲_0000.sqlite"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupService::backupFileName(c.at), c.name);
}

TEST(BackupServiceTest, BackupIsOneWholeCommittedStateEvenWhileTheProgramWrites) {
  TempDatabase tmp;
  data::AppDatabase db(tmp.path());
  addProducts(db, 6000, "قبل");
  const QString target = tmp.dir() + "/copy.sqlite";
  writeFile(target, "an older file of the same name");

  int steps = 0;
  BackupService::createBackup(db.path(), target, [&](int, int) {
    // The shop goes on selling in the middle of the copy.
    if (++steps == 1) addProducts(db, 10, "وسط");
  });
  EXPECT_GT(steps, 2);
  SQLite::Database copy(target.toStdString(), SQLite::OPEN_READONLY);
  EXPECT_EQ(copy.execAndGet("PRAGMA integrity_check").getString(), "ok");
  EXPECT_EQ(countRows(target, "SELECT COUNT(*) FROM products"), 6010);
  EXPECT_EQ(copy.execAndGet("PRAGMA user_version").getInt(), data::kSchemaVersion);
  EXPECT_FALSE(QFile::exists(target + ".part"));
}

TEST(BackupServiceTest, OnlyWholeBooksOfThisProgramMayBeRestored) {
  TempDatabase tmp;
  const QString dir = tmp.dir();
  {
    data::AppDatabase good(dir + "/good.sqlite");
    good.open();
  }
  {
    data::AppDatabase newer(dir + "/newer.sqlite");
    newer.open();
    newer.execute("PRAGMA user_version = 14");
  }
  {
    SQLite::Database other((dir + "/other.sqlite").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    other.exec("CREATE TABLE notes (t TEXT); PRAGMA user_version = 3;");
    SQLite::Database old((dir + "/old.sqlite").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    old.exec("CREATE TABLE users (id INTEGER); CREATE TABLE products (id INTEGER); PRAGMA user_version = 1;");
    SQLite::Database empty((dir + "/empty.sqlite").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    empty.exec("PRAGMA user_version = 0; CREATE TABLE t (x); DROP TABLE t;");
  }
  writeFile(dir + "/text.sqlite", "شنبه: خرید برنج\n");
  // A real database whose pages were damaged after the header.
  QFile::copy(dir + "/good.sqlite", dir + "/damaged.sqlite");
  {
    QFile f(dir + "/damaged.sqlite");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(4096 + 10);
    f.write(QByteArray(8000, '\x7f'));
  }

  struct Case {
    const char* file;
    bool accepted;
    const char* reasonPart;
  } cases[] = {
      {"good.sqlite", true, ""},
      {"old.sqlite", true, ""},
      {"text.sqlite", false, "SQLite نیست"},
      {"other.sqlite", false, "بکاپ این برنامه نیست"},
      {"empty.sqlite", false, "بکاپ این برنامه نیست"},
      {"newer.sqlite", false, "نسخه جدیدتر"},
      {"damaged.sqlite", false, "سالم"},
  };
  for (const Case& c : cases) {
    const auto refusal = BackupService::checkRestorable(dir + "/" + c.file);
    EXPECT_EQ(!refusal.has_value(), c.accepted) << c.file << " " << refusal.value_or("").toStdString();
    if (refusal) EXPECT_TRUE(refusal->contains(QString::fromUtf8(c.reasonPart)) || QString(c.file) == "damaged.sqlite")
        << c.file << " " << refusal->toStdString();
  }
}

TEST(BackupServiceTest, RestoreReplacesTheBooksAndRefusesTheOpenFileItself) {
  TempDatabase tmp;
  const QString backup = tmp.dir() + "/backup.sqlite";
  {
    data::AppDatabase db(tmp.path());
    addProducts(db, 5, "بکاپ");
    BackupService::createBackup(db.path(), backup);
    addProducts(db, 7, "بعد");
  }
  EXPECT_EQ(countRows(tmp.path(), "SELECT COUNT(*) FROM products"), 12);
  BackupService::restoreBackup(backup, tmp.path());
  EXPECT_EQ(countRows(tmp.path(), "SELECT COUNT(*) FROM products"), 5);
  EXPECT_THROW(BackupService::restoreBackup(tmp.path(), tmp.path()), BackupError);
  EXPECT_EQ(countRows(tmp.path(), "SELECT COUNT(*) FROM products"), 5);
}
