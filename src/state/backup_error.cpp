/*
 * Turns SQLite result codes and errno values into a small set of causes, and a cause into the
 * Persian sentence the user reads. fromSqlite and fromOsError pick the cause and pass it to
 * failed(), which builds the whole message. When both numbers are known, causeOfSqlite weighs
 * them: some SQLite codes settle the cause alone, others give way to the system's number.
 */
#include "state/backup_error.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include "data/database_error.h"

namespace kalvora::state {

BackupCause causeOfOsError(int osError) {
  switch (osError) {
    case ENOSPC:
#ifdef EDQUOT
    // A used-up quota is told as a full disk, since freeing space helps in both cases.
    case EDQUOT:
#endif
      return BackupCause::DiskFull;
    case EACCES:
    case EPERM:
      return BackupCause::NoPermission;
    case ENOENT:
    case ENOTDIR:
      return BackupCause::FolderMissing;
    case EROFS:
      return BackupCause::ReadOnly;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return BackupCause::Busy;
    case EIO:
#ifdef ENXIO
    case ENXIO:
#endif
#ifdef ENODEV
    case ENODEV:
#endif
      return BackupCause::DiskError;
    // Zero, meaning no known error, also ends here; causeOfSqlite relies on that to see that the
    // system gave no cause.
    default:
      return BackupCause::Other;
  }
}

BackupCause causeOfSqlite(int sqliteCode, int osError) {
  const BackupCause byOs = causeOfOsError(osError);
  // The low byte drops the extended part: 778 (SQLITE_IOERR_WRITE) & 0xff is 10, SQLITE_IOERR.
  switch (sqliteCode & 0xff) {
    case SQLITE_FULL:
      return BackupCause::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return BackupCause::Busy;
    case SQLITE_READONLY:
      // SQLite also reports a file it lacks the rights to write as read-only; EACCES or EPERM
      // reveals that case.
      return byOs == BackupCause::NoPermission ? byOs : BackupCause::ReadOnly;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return BackupCause::NoPermission;
    case SQLITE_CANTOPEN:
      // The code does not say why opening failed, so a known system cause wins: ENOENT gives
      // FolderMissing, 0 gives CannotOpen.
      return byOs == BackupCause::Other ? BackupCause::CannotOpen : byOs;
    case SQLITE_IOERR:
      // An I/O error with ENOSPC becomes DiskFull; without a recognised number it stays DiskError.
      return byOs == BackupCause::Other ? BackupCause::DiskError : byOs;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return BackupCause::Damaged;
    default:
      return byOs;
  }
}

QString causeText(BackupCause cause) {
  switch (cause) {
    case BackupCause::DiskFull:
      return QStringLiteral("فضای دیسک پر است؛ جایی روی آن خالی کنید یا پوشه‌ی دیگری برگزینید");
    case BackupCause::NoPermission:
      return QStringLiteral("برنامه اجازه‌ی دسترسی به این پوشه یا فایل را ندارد");
    case BackupCause::FolderMissing:
      return QStringLiteral("پوشه یا فایل پیدا نشد؛ شاید پاک شده یا درایو و فلش آن جدا شده باشد");
    case BackupCause::Busy:
      return QStringLiteral("فایل در دست برنامه‌ی دیگری است و قفل شده است؛ آن برنامه را ببندید و دوباره تلاش کنید");
    case BackupCause::ReadOnly:
      return QStringLiteral("دیسک یا پوشه فقط‌خواندنی است و چیزی در آن نوشته نمی‌شود");
    case BackupCause::DiskError:
      return QStringLiteral("خواندن یا نوشتن روی دیسک ممکن نشد؛ شاید دیسک ایراد دارد یا فلش جدا شده است");
    case BackupCause::CannotOpen:
      return QStringLiteral("فایل باز نشد؛ شاید پوشه‌ی آن نیست یا اجازه‌ی دسترسی به آن داده نشده است");
    case BackupCause::Damaged:
      return QStringLiteral("پایگاه داده آسیب دیده است");
    // Leaves the switch for the general sentence below. With no default label, compilers can warn
    // when a new cause has no text.
    case BackupCause::Other:
      break;
  }
  return QStringLiteral("کار با فایل به خطای پیش‌بینی‌نشده‌ای خورد");
}

BackupError BackupError::failed(BackupCause cause, const QString& what, const QString& technical) {
  QString text = causeText(cause);
  if (!what.isEmpty()) text += QStringLiteral("؛ ") + what;
  if (!technical.isEmpty()) text += QStringLiteral(" (") + data::ltr(technical) + QLatin1Char(')');
  return BackupError(text + QLatin1Char('.'), cause);
}

BackupError BackupError::fromSqlite(int sqliteCode, int osError, const QString& what, const QString& technical) {
  return failed(causeOfSqlite(sqliteCode, osError), what, technical);
}

BackupError BackupError::fromOsError(int osError, const QString& what) {
  // strerror answers in the local 8-bit encoding, which need not be UTF-8.
  return failed(causeOfOsError(osError), what, QString::fromLocal8Bit(std::strerror(osError)));
}

}  // namespace kalvora::state
