// BackupService: whole, consistent copies of the shop's database file, taken and restored with
// SQLite's online backup API, and the checks a file must pass before it may replace the books.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace kalvora::state {

// A backup or restore that could not be done; `text()` is what the user reads.
class BackupError : public std::runtime_error {
 public:
  explicit BackupError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString text() const { return QString::fromUtf8(what()); }
};

class BackupService {
 public:
  // Called between steps with the pages copied and the pages in all; long copies stay responsive.
  using Progress = std::function<void(int done, int total)>;

  // "store_backup_" + Jalali date in Persian digits with "-" + "_" + HHMM in ASCII + ".sqlite".
  static QString backupFileName(const QDateTime& now);

  // Copies the database at `databasePath` into `targetPath`, replacing a file of that name.
  // The copy is read through its own connection page by page; a write committed meanwhile
  // restarts it, so the file written is always one committed state. The copy is written
  // beside the target first and only then put in its place. Throws BackupError.
  static void createBackup(const QString& databasePath, const QString& targetPath, const Progress& progress = {});

  // Nothing when `file` may be restored; otherwise the Persian reason it may not: not an SQLite
  // database, damaged, not this program's books, or made by a newer version.
  static std::optional<QString> checkRestorable(const QString& file);

  // Replaces the contents of the database at `databasePath` with those of `backupFile`, in one
  // SQLite transaction: a failure leaves the old books whole. The caller closes its own
  // connection first and checks the file with checkRestorable. Throws BackupError.
  static void restoreBackup(const QString& backupFile, const QString& databasePath, const Progress& progress = {});

  // Whether two paths name the same file.
  static bool sameFile(const QString& a, const QString& b);
};

}  // namespace kalvora::state
