// BackupError: a backup or restore that could not be done or was refused, and the causes a
// failed write of a backup, a restore or a safety copy is told by. The causes are read from
// SQLite's result codes and the operating system's error numbers in this one place.
#pragma once

#include <QString>
#include <stdexcept>

namespace kalvora::state {

enum class BackupCause {
  Other,
  DiskFull,
  NoPermission,
  FolderMissing,
  Busy,       // another program has the file open and locked
  ReadOnly,   // the disk or folder cannot be written at all
  DiskError,  // the disk failed to read or write (or was removed)
  CannotOpen, // SQLite could not open the file and did not say why
  Damaged,
};

// The cause of an SQLite result code (primary or extended); `osError`, the error number SQLite
// met (0 when unknown), names the cause where SQLite's code alone does not.
BackupCause causeOfSqlite(int sqliteCode, int osError = 0);
// The cause of an operating-system error number (errno).
BackupCause causeOfOsError(int osError);
// The Persian sentence of a cause, without a closing full stop.
QString causeText(BackupCause cause);

// `text()` is the Persian sentence the user reads.
class BackupError : public std::runtime_error {
 public:
  explicit BackupError(const QString& message, BackupCause cause = BackupCause::Other)
      : std::runtime_error(message.toStdString()), _cause(cause) {}
  QString text() const { return QString::fromUtf8(what()); }
  BackupCause cause() const { return _cause; }

  // "<the cause in Persian>؛ <what did not happen> (<SQLite's or the system's own text>)".
  static BackupError failed(BackupCause cause, const QString& what, const QString& technical);
  static BackupError fromSqlite(int sqliteCode, int osError, const QString& what, const QString& technical);
  // The system's own text is its description of `osError`.
  static BackupError fromOsError(int osError, const QString& what);

 private:
  BackupCause _cause;
};

}  // namespace kalvora::state
