// BackupService: the manager's backups and restores of the shop's database file: whole,
// consistent copies taken with SQLite's online backup API, written beside their target and
// renamed over it, readable by their owner only; restores only of checked copies, after a
// safety copy of the books being replaced.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "state/backup_error.h"
#include "state/restore_candidate.h"

namespace kalvora::state {

class AuthProvider;

class BackupService {
 public:
  // Called between steps with the pages copied and the pages in all; long copies stay
  // responsive. A callback that throws stops the copy and nothing is left behind.
  using Progress = std::function<void(int done, int total)>;

  // Every operation asks `auth` who is logged in: only a manager may take or restore backups.
  explicit BackupService(const AuthProvider& auth);

  // "store_backup_" + Jalali date in Persian digits with "-" + "_" + HHMM in ASCII + ".sqlite".
  static QString backupFileName(const QDateTime& now);
  // "kalvora_before_restore_" + the same date and time + ".sqlite".
  static QString safetyCopyName(const QDateTime& now);

  // Nothing for a manager; otherwise the Persian refusal.
  std::optional<QString> refusal() const;

  // Copies the database at `databasePath` into `targetPath`, replacing a file of that name.
  // Throws BackupError (also when the user is not a manager).
  void createBackup(const QString& databasePath, const QString& targetPath, const Progress& progress = {}) const;

  // Copies and checks a backup file (see RestoreCandidate). Throws BackupError.
  RestoreCandidate checkBackup(const QString& backupFile) const;

  // Replaces the books at `databasePath` with the checked copy, in one SQLite transaction (a
  // failure leaves the old books whole), after keeping a safety copy of the old books in their
  // folder. The books keep their journal mode. The caller closes its own connection first.
  // Gives the safety copy's path (empty when there were no books). Throws BackupError.
  QString restore(const RestoreCandidate& candidate, const QString& databasePath, const QDateTime& now,
                  const Progress& progress = {}) const;

  // The copy itself, without the role check: one committed state of `from` written to `to`
  // (mode 0600) beside it first and renamed over it, the folder flushed. Throws BackupError.
  static void copyDatabase(const QString& from, const QString& to, const Progress& progress = {});
  // The same; a failure names its cause in Persian, then `what` (what did not happen), then the
  // technical text.
  static void copyDatabase(const QString& from, const QString& to, const Progress& progress, const QString& what);

  // Nothing when `file` may be restored; otherwise the Persian reason it may not.
  static std::optional<QString> checkRestorable(const QString& file);

  // Whether two paths name the same file.
  static bool sameFile(const QString& a, const QString& b);

 private:
  void requireManager() const;

  const AuthProvider& _auth;
};

}  // namespace kalvora::state
