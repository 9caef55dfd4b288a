#include "state/backup_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "core/date_utils.h"
#include "core/owner_only_file.h"
#include "data/database_error.h"
#include "state/auth_provider.h"
#include "state/backup_files.h"

Q_LOGGING_CATEGORY(lcBackup, "kalvora.backup")

namespace kalvora::state {

namespace {

constexpr int kPagesPerStep = 256;
constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusyPauseMs = 20;

QString shown(const QString& path) { return data::ltr(QDir::toNativeSeparators(path)); }

// The error number behind a failed opening of `path`, found by opening it the same way again
// (SQLite closes its handle, and the number with it, before it reports the failure).
int openError(const QString& path, bool write) {
#ifdef Q_OS_WIN
  QFile f(path);
  if (f.open(write ? QIODevice::ReadWrite | QIODevice::ExistingOnly : QIODevice::ReadOnly)) return 0;
  return f.exists() ? EACCES : ENOENT;
#else
  const int fd = ::open(QFile::encodeName(path).constData(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return 0;
  }
  return errno;
#endif
}

// The error number the last failed read or write of `db`'s file met, 0 when none is known.
int osErrorOf(SQLite::Database& db) {
  int error = 0;
  if (sqlite3_file_control(db.getHandle(), "main", SQLITE_FCNTL_LAST_ERRNO, &error) != SQLITE_OK) error = 0;
  return error != 0 ? error : sqlite3_system_errno(db.getHandle());
}

BackupError sqliteFailure(const SQLite::Exception& e, int osError, const QString& what) {
  return BackupError::fromSqlite(e.getErrorCode(), osError, what, QString::fromUtf8(e.what()));
}

// Opens `path` for the copy; a failure is told by its cause.
SQLite::Database openForCopy(const QString& path, bool write, const QString& what) {
  try {
    return SQLite::Database(path.toStdString(), write ? SQLite::OPEN_READWRITE : SQLite::OPEN_READONLY, kBusyTimeoutMs);
  } catch (const SQLite::Exception& e) {
    throw sqliteFailure(e, openError(path, write), what);
  }
}

// Copies everything from `from` into `to` with the online backup API, a slice at a time.
// The destination is written in one transaction: it is either the old file or the new one.
// A lock another program keeps is waited for at most kBusyTimeoutMs in all, in short pauses
// that let the progress callback (and with it a cancel) run.
void copyPages(SQLite::Database& to, SQLite::Database& from, const BackupService::Progress& progress,
               const QString& what) {
  auto failed = [&](int rc) {
    int osError = osErrorOf(to);
    if (osError == 0) osError = osErrorOf(from);
    return BackupError::fromSqlite(rc, osError, what, QString::fromUtf8(sqlite3_errstr(rc)));
  };
  std::optional<SQLite::Backup> backup;
  try {
    backup.emplace(to, from);
  } catch (const SQLite::Exception& e) {
    throw failed(e.getErrorCode());
  }
  // The waiting is done here, not inside SQLite, so it stays short and can be cancelled.
  to.setBusyTimeout(0);
  from.setBusyTimeout(0);
  // Books with a write-ahead log are copied from one moment: a read transaction held on the
  // source for the whole copy. Sales go on meanwhile (they add to the log), and the copy never
  // starts over. Books with a rollback journal cannot be held so without stopping every sale
  // for the copy's length; there a write between two slices starts the copy over.
  struct Snapshot {
    SQLite::Database& db;
    bool held = false;
    ~Snapshot() {
      if (!held) return;
      try {
        db.exec("COMMIT");
      } catch (const SQLite::Exception&) {
      }
    }
  } snapshot{from};
  try {
    if (from.execAndGet("PRAGMA journal_mode").getString() == "wal") {
      from.exec("BEGIN");
      snapshot.held = true;
      from.execAndGet("SELECT COUNT(*) FROM sqlite_master");
    }
  } catch (const SQLite::Exception& e) {
    throw failed(e.getErrorCode());
  }
  int rc = SQLITE_OK;
  std::optional<std::chrono::steady_clock::time_point> busySince;
  do {
    try {
      rc = backup->executeStep(kPagesPerStep);
    } catch (const SQLite::Exception& e) {
      throw failed(e.getErrorCode());
    }
    if (progress) progress(backup->getTotalPageCount() - backup->getRemainingPageCount(), backup->getTotalPageCount());
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      const auto now = std::chrono::steady_clock::now();
      if (!busySince) busySince = now;
      if (now - *busySince > std::chrono::milliseconds(kBusyTimeoutMs)) break;  // another program holds the file
      sqlite3_sleep(kBusyPauseMs);
    } else {
      busySince.reset();
    }
  } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
  if (rc != SQLITE_DONE) throw failed(rc);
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
  copyDatabase(from, to, progress, QStringLiteral("فایل بکاپ «%1» نوشته نشد").arg(shown(to)));
}

void BackupService::copyDatabase(const QString& from, const QString& to, const Progress& progress, const QString& what) {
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

  // Created owner-only before anything is written into it: it holds password hashes.
  if (const int error = core::createOwnerOnly(partial)) {
    if (error == EEXIST) cleanup.armed = false;  // not ours: left as it is
    throw BackupError::fromOsError(error, what);
  }
  {
    SQLite::Database source =
        openForCopy(from, false, QStringLiteral("پایگاه داده «%1» خوانده نشد و %2").arg(shown(from), what));
    SQLite::Database target = openForCopy(partial, true, what);
    copyPages(target, source, progress, what);
    // A copy of WAL books would otherwise need a log beside it; a backup is one file.
    try {
      target.execAndGet("PRAGMA journal_mode = DELETE");
    } catch (const SQLite::Exception& e) {
      throw sqliteFailure(e, osErrorOf(target), what);
    }
  }
  syncFile(partial, what);
  renameOver(partial, to, what);
  cleanup.armed = false;
  syncFolderOf(to);
  core::restrictToOwner(to);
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
    } catch (const SQLite::Exception& e) {
      throw sqliteFailure(e, openError(databasePath, false),
                          QStringLiteral("پایگاه داده‌ی فعلی خوانده نشد و بازیابی انجام نشد"));
    }
    safetyCopy = freeName(QFileInfo(databasePath).absolutePath(), safetyCopyName(now));
    copyDatabase(databasePath, safetyCopy, {},
                 QStringLiteral("نسخه‌ی ایمنی «%1» از اطلاعات فعلی ساخته نشد و بازیابی انجام نشد؛ اطلاعات فعلی دست‌نخورده است")
                     .arg(shown(safetyCopy)));
  }
  const QString notRestored = QStringLiteral("بازیابی انجام نشد و اطلاعات فعلی همان‌طور که بود ماند");
  const bool created = !QFileInfo::exists(databasePath);
  if (created) {
    // No books were there: they are made owner-only before SQLite writes into them.
    if (const int error = core::createOwnerOnly(databasePath); error != 0 && error != EEXIST)
      throw BackupError::fromOsError(error, notRestored);
  }
  try {
    SQLite::Database source = openForCopy(candidate.path(), false, notRestored);
    SQLite::Database target = openForCopy(databasePath, true, notRestored);
    copyPages(target, source, progress, notRestored);
    try {
      if (target.execAndGet("PRAGMA journal_mode").getString() != journalMode)
        target.execAndGet("PRAGMA journal_mode = " + journalMode);
    } catch (const SQLite::Exception& e) {
      throw sqliteFailure(e, osErrorOf(target), notRestored);
    }
  } catch (const BackupError&) {
    // An empty file left where no books were would later read as books emptied by accident.
    if (created && QFileInfo(databasePath).size() == 0) removeWithCompanions(databasePath);
    throw;
  }
  qCInfo(lcBackup) << "backup restored";
  return safetyCopy;
}

}  // namespace kalvora::state
