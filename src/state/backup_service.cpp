#include "state/backup_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "core/date_utils.h"
#include "state/auth_provider.h"

Q_LOGGING_CATEGORY(lcBackup, "kalvora.backup")

namespace kalvora::state {

namespace {

constexpr int kPagesPerStep = 256;
constexpr int kBusyTimeoutMs = 5000;
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString sqliteText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Copies everything from `from` into `to` with the online backup API, a slice at a time.
// The destination is written in one transaction: it is either the old file or the new one.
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

// The date-and-time part of the names of backups and safety copies.
QString stamp(const QDateTime& now) {
  const QString date = core::formatJalali(now).replace(QLatin1Char('/'), QLatin1Char('-'));
  const QTime t = now.toLocalTime().time();
  return QStringLiteral("%1_%2%3").arg(date).arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

void removeWithCompanions(const QString& file) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(file + QLatin1String(suffix));
}

void syncFile(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadWrite)) throw BackupError(QStringLiteral("فایل «%1» روی دیسک نوشته نشد.").arg(file));
#ifdef Q_OS_WIN
  FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(f.handle())));
#else
  if (::fsync(f.handle()) != 0) throw BackupError(QStringLiteral("فایل «%1» روی دیسک نوشته نشد.").arg(file));
#endif
}

// Puts `from` in the place of `to` in one step: a crash leaves either the old file or the new.
void renameOver(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
  const bool ok = MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                              reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
  const bool ok = std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
  if (!ok) throw BackupError(QStringLiteral("فایل «%1» نوشته نشد.").arg(to));
}

// Makes the rename itself survive a power cut.
void syncFolderOf(const QString& file) {
#ifndef Q_OS_WIN
  const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#else
  Q_UNUSED(file);
#endif
}

// A name in `folder` not taken yet: an earlier safety copy of the same minute is never replaced.
QString freeName(const QString& folder, const QString& name) {
  const QString base = QFileInfo(name).completeBaseName();
  QString candidate = QDir(folder).filePath(name);
  for (int n = 2; QFileInfo::exists(candidate); ++n)
    candidate = QDir(folder).filePath(QStringLiteral("%1_%2.sqlite").arg(base).arg(n));
  return candidate;
}

std::string persistentJournalMode(const QString& file) {
  SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY, kBusyTimeoutMs);
  // Only WAL is kept in the file; every other mode reads back as the default.
  return db.execAndGet("PRAGMA journal_mode").getString() == "wal" ? "wal" : "delete";
}

}  // namespace

BackupService::BackupService(const AuthProvider& auth) : _auth(auth) {}

QString BackupService::backupFileName(const QDateTime& now) {
  return QStringLiteral("store_backup_%1.sqlite").arg(stamp(now));
}

QString BackupService::safetyCopyName(const QDateTime& now) {
  return QStringLiteral("kalvora_before_restore_%1.sqlite").arg(stamp(now));
}

bool BackupService::sameFile(const QString& a, const QString& b) {
  const QFileInfo fa(a), fb(b);
  if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
  return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

std::optional<QString> BackupService::refusal() const {
  if (_auth.isManager()) return std::nullopt;
  return QStringLiteral("فقط مدیر می‌تواند از اطلاعات بکاپ بگیرد یا بکاپ را بازیابی کند.");
}

void BackupService::requireManager() const {
  if (auto r = refusal()) throw BackupError(*r);
}

void BackupService::copyDatabase(const QString& from, const QString& to, const Progress& progress) {
  if (sameFile(from, to)) throw BackupError(QStringLiteral("فایل بکاپ نمی‌تواند همان فایل پایگاه داده باشد."));
  const QString partial = to + QStringLiteral(".part");
  removeWithCompanions(partial);
  // Whatever happens before the rename, the half-written copy goes.
  struct Cleanup {
    QString file;
    bool armed = true;
    ~Cleanup() {
      if (armed) removeWithCompanions(file);
    }
  } cleanup{partial};

  {
    // Created owner-only before anything is written into it: it holds password hashes.
    QFile created(partial);
    if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
      throw BackupError(QStringLiteral("فایل «%1» ساخته نشد: %2").arg(to, created.errorString()));
  }
  try {
    SQLite::Database source(from.toStdString(), SQLite::OPEN_READONLY, kBusyTimeoutMs);
    SQLite::Database target(partial.toStdString(), SQLite::OPEN_READWRITE, kBusyTimeoutMs);
    copyPages(target, source, progress);
    // A copy of WAL books would otherwise need a log beside it; a backup is one file.
    target.execAndGet("PRAGMA journal_mode = DELETE");
  } catch (const SQLite::Exception& e) {
    throw BackupError(sqliteText(e));
  }
  syncFile(partial);
  renameOver(partial, to);
  cleanup.armed = false;
  syncFolderOf(to);
  QFile::setPermissions(to, kOwnerOnly);
}

void BackupService::createBackup(const QString& databasePath, const QString& targetPath, const Progress& progress) const {
  requireManager();
  copyDatabase(databasePath, targetPath, progress);
  qCInfo(lcBackup) << "backup written";
}

RestoreCandidate BackupService::checkBackup(const QString& backupFile) const {
  requireManager();
  return RestoreCandidate::check(backupFile);
}

std::optional<QString> BackupService::checkRestorable(const QString& file) {
  try {
    RestoreCandidate::check(file);
  } catch (const BackupError& e) {
    return e.text();
  }
  return std::nullopt;
}

QString BackupService::restore(const RestoreCandidate& candidate, const QString& databasePath, const QDateTime& now,
                               const Progress& progress) const {
  requireManager();
  if (sameFile(candidate.source(), databasePath))
    throw BackupError(QStringLiteral("فایل انتخاب‌شده همان پایگاه داده فعلی است."));
  std::string journalMode = "delete";
  QString safetyCopy;
  if (QFileInfo::exists(databasePath)) {
    try {
      journalMode = persistentJournalMode(databasePath);
    } catch (const std::exception& e) {
      throw BackupError(QStringLiteral("پایگاه داده فعلی خوانده نشد: ") + sqliteText(e));
    }
    safetyCopy = freeName(QFileInfo(databasePath).absolutePath(), safetyCopyName(now));
    try {
      copyDatabase(databasePath, safetyCopy);
    } catch (const BackupError& e) {
      throw BackupError(QStringLiteral("نسخه ایمنی از اطلاعات فعلی ساخته نشد و بازیابی انجام نشد: ") + e.text());
    }
  }
  try {
    SQLite::Database source(candidate.path().toStdString(), SQLite::OPEN_READONLY, kBusyTimeoutMs);
    SQLite::Database target(databasePath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
    copyPages(target, source, progress);
    if (target.execAndGet("PRAGMA journal_mode").getString() != journalMode)
      target.execAndGet("PRAGMA journal_mode = " + journalMode);
  } catch (const SQLite::Exception& e) {
    throw BackupError(sqliteText(e));
  }
  qCInfo(lcBackup) << "backup restored";
  return safetyCopy;
}

}  // namespace kalvora::state
