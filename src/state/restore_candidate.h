// RestoreCandidate: a backup file copied into a private temporary folder, opened through the
// program's own opening path (which upgrades an older file) and checked to be books this
// program could have made and can work with. Only such a checked copy ever replaces the books.
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "state/backup_error.h"

class QTemporaryDir;

namespace kalvora::state {

class RestoreCandidate {
 public:
  RestoreCandidate(RestoreCandidate&&) noexcept;
  RestoreCandidate& operator=(RestoreCandidate&&) noexcept;
  ~RestoreCandidate();

  // Copies and checks `backupFile`; the file itself is only read, and only when it is a
  // regular file that fits into the temporary folder. Throws BackupError naming, in Persian,
  // why it may not be restored: not a regular file, too large for the free space, not an
  // SQLite database, damaged, made by a newer version, a schema object (table, column, index,
  // trigger, view, whatever its name) that the program does not make exactly so, an id
  // counter that could not go on, a value of the wrong kind in a column, no active manager
  // with a password this program could check, or a trial posting that failed. The planner's
  // statistics of the file are dropped from the copy: the program keeps none of its own.
  static RestoreCandidate check(const QString& backupFile);

  // One trial write of every posting kind (a sale and its deletion, a purchase, both returns,
  // a receipt, a cheque payment and its clearing, a cashbox, an income, an expense, a user and
  // the store's details) on the books at `path`, in one transaction that is rolled back:
  // nothing when all went through, otherwise the Persian reason naming the kind that failed.
  static std::optional<QString> trialPostings(const QString& path);

  const QString& source() const { return _source; }  // the file that was picked
  const QString& path() const { return _path; }      // the checked, upgraded copy

 private:
  RestoreCandidate();

  std::unique_ptr<QTemporaryDir> _dir;
  QString _source;
  QString _path;
};

}  // namespace kalvora::state
