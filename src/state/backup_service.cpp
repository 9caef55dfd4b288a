#include "state/backup_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "core/date_utils.h"
#include "data/app_database.h"

Q_LOGGING_CATEGORY(lcBackup, "kalvora.backup")

namespace kalvora::state {

namespace {

constexpr int kPagesPerStep = 256;
constexpr int kBusyTimeoutMs = 5000;

QString sqliteText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Copies everything from `from` into `to` with the online backup API, a slice at a time.
void copyPages(SQLite::Database& to, SQLite::Database& from, const BackupService::Progress& progress) {
  SQLite::Backup backup(to, from);
  int rc = SQLITE_OK;
  int busyRounds = 0;
  do {
    rc = backup.executeStep(kPagesPerStep);
    if (progress) progress(backup.getTotalPageCount() - backup.getRemainingPageCount(), backup.getTotalPageCount());
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      if (++busyRounds * 20 > kBusyTimeoutMs) break;  // another program holds the file
      sqlite3_sleep(20);
    } else {
      busyRounds = 0;
    }
  } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
  if (rc != SQLITE_DONE) throw SQLite::Exception(sqlite3_errstr(rc), rc);
}

}  // namespace

QString BackupService::backupFileName(const QDateTime& now) {
  const QString date = core::formatJalali(now).replace(QLatin1Char('/'), QLatin1Char('-'));
  const QTime t = now.toLocalTime().time();
  return QStringLiteral("store_backup_%1_%2%3.sqlite")
      .arg(date)
      .arg(t.hour(), 2, 10, QLatin1Char('0'))
      .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

bool BackupService::sameFile(const QString& a, const QString& b) {
  const QFileInfo fa(a), fb(b);
  if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
  return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

void BackupService::createBackup(const QString& databasePath, const QString& targetPath, const Progress& progress) {
  if (sameFile(databasePath, targetPath))
    throw BackupError(QStringLiteral("فایل بکاپ نمی‌تواند همان فایل پایگاه داده باشد."));
  const QString partial = targetPath + QStringLiteral(".part");
  QFile::remove(partial);
  try {
    SQLite::Database source(databasePath.toStdString(), SQLite::OPEN_READONLY, kBusyTimeoutMs);
    SQLite::Database target(partial.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
    copyPages(target, source, progress);
  } catch (const std::exception& e) {
    QFile::remove(partial);
    throw BackupError(sqliteText(e));
  }
  // Put the finished copy in place; an older backup of the same name is replaced.
  if (QFileInfo::exists(targetPath) && !QFile::remove(targetPath)) {
    QFile::remove(partial);
    throw BackupError(QStringLiteral("فایل قبلی «%1» جایگزین نشد.").arg(targetPath));
  }
  if (!QFile::rename(partial, targetPath)) {
    QFile::remove(partial);
    throw BackupError(QStringLiteral("فایل «%1» نوشته نشد.").arg(targetPath));
  }
  qCInfo(lcBackup) << "backup written";
}

std::optional<QString> BackupService::checkRestorable(const QString& file) {
  const QString notOurs = QStringLiteral("فایل انتخاب‌شده بکاپ این برنامه نیست.");
  QFile raw(file);
  if (!raw.open(QIODevice::ReadOnly)) return QStringLiteral("فایل بکاپ خوانده نشد.");
  // Every SQLite 3 file starts with this header; anything else is refused before SQLite sees it.
  if (raw.read(16) != QByteArray("SQLite format 3\0", 16))
    return QStringLiteral("فایل انتخاب‌شده یک پایگاه داده SQLite نیست.");
  raw.close();
  try {
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY, kBusyTimeoutMs);
    SQLite::Statement check(db, "PRAGMA integrity_check");
    if (!check.executeStep() || check.getColumn(0).getString() != "ok")
      return QStringLiteral("فایل بکاپ آسیب دیده است و قابل بازیابی نیست.");
    QSet<QString> tables;
    SQLite::Statement names(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (names.executeStep()) tables.insert(QString::fromStdString(names.getColumn(0).getString()));
    const int version = db.execAndGet("PRAGMA user_version").getInt();
    // The users and products tables are in every version of the file, from the first.
    if (version < 1 || !tables.contains(QStringLiteral("users")) || !tables.contains(QStringLiteral("products")))
      return notOurs;
    if (version > data::kSchemaVersion)
      return QStringLiteral("فایل بکاپ با نسخه جدیدتری از برنامه ساخته شده است و با این نسخه بازیابی نمی‌شود.");
  } catch (const std::exception& e) {
    qCWarning(lcBackup) << "backup file check failed:" << e.what();
    return QStringLiteral("فایل انتخاب‌شده یک پایگاه داده SQLite سالم نیست.");
  }
  return std::nullopt;
}

void BackupService::restoreBackup(const QString& backupFile, const QString& databasePath, const Progress& progress) {
  if (sameFile(backupFile, databasePath))
    throw BackupError(QStringLiteral("فایل انتخاب‌شده همان پایگاه داده فعلی است."));
  try {
    SQLite::Database source(backupFile.toStdString(), SQLite::OPEN_READONLY, kBusyTimeoutMs);
    SQLite::Database target(databasePath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
    copyPages(target, source, progress);
  } catch (const std::exception& e) {
    throw BackupError(sqliteText(e));
  }
  qCInfo(lcBackup) << "backup restored";
}

}  // namespace kalvora::state
