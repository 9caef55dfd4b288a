/*
 * Turns SQLite codes and caught exceptions into Persian error messages, keeping the primary result
 * code in the error so that callers can still test for a busy database.
 */
#include "data/database_error.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace kalvora::data {

// Compares whole values, so the stored code must already be a primary one: 517
// (SQLITE_BUSY_SNAPSHOT) would not match.
bool DataError::isBusy() const { return _sqliteCode == SQLITE_BUSY || _sqliteCode == SQLITE_LOCKED; }

QString ltr(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }

QString sqliteReason(int sqliteCode) {
  // The low byte of an extended code is its primary code: 266 (SQLITE_IOERR_READ) gives 10,
  // SQLITE_IOERR.
  switch (sqliteCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return QStringLiteral("پایگاه داده مشغول است و برنامه‌ی دیگری از آن استفاده می‌کند");
    case SQLITE_FULL:
      return QStringLiteral("فضای دیسک پر است");
    case SQLITE_CORRUPT:
      return QStringLiteral("پایگاه داده آسیب دیده است");
    case SQLITE_NOTADB:
      return QStringLiteral("فایل یک پایگاه داده معتبر نیست");
    case SQLITE_READONLY:
      return QStringLiteral("فایل پایگاه داده فقط‌خواندنی است");
    case SQLITE_IOERR:
      return QStringLiteral("خواندن یا نوشتن فایل پایگاه داده ممکن نشد");
    case SQLITE_CANTOPEN:
      return QStringLiteral("فایل پایگاه داده باز نشد");
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return QStringLiteral("اجازه‌ی دسترسی به فایل پایگاه داده داده نشده است");
    case SQLITE_NOMEM:
      return QStringLiteral("حافظه‌ی کافی در دسترس نیست");
    case SQLITE_CONSTRAINT:
      return QStringLiteral("این اطلاعات با داده‌های موجود سازگار نیست");
    default:
      return QStringLiteral("خطای پایگاه داده");
  }
}

DataError sqliteError(const std::exception& e) {
  // Already worded, so wrapping it again would put a second reason around the first.
  if (const auto* own = dynamic_cast<const DataError*>(&e)) return *own;
  int code = SQLITE_ERROR;
  // SQLiteCpp's own errors can carry -1, which would mask to 255; they stay SQLITE_ERROR.
  if (const auto* s = dynamic_cast<const SQLite::Exception*>(&e); s && s->getErrorCode() > 0) code = s->getErrorCode();
  const QString reason = sqliteReason(code);
  return DataError(reason + QStringLiteral(" (") + ltr(QString::fromUtf8(e.what())) + QStringLiteral(")"), code & 0xff);
}

}  // namespace kalvora::data
