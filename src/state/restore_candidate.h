// RestoreCandidate: a backup file copied into a private temporary folder, opened through the
// program's own opening path (which upgrades an older file) and checked to be books this
// program can work with. Only such a checked copy ever replaces the books.
#pragma once

#include <QString>
#include <memory>

#include "state/backup_error.h"

class QTemporaryDir;

namespace kalvora::state {

class RestoreCandidate {
 public:
  RestoreCandidate(RestoreCandidate&&) noexcept;
  RestoreCandidate& operator=(RestoreCandidate&&) noexcept;
  ~RestoreCandidate();

  // Copies and checks `backupFile`; the file itself is only read. Throws BackupError naming,
  // in Persian, why it may not be restored: not an SQLite database, damaged, made by a newer
  // version, a table or column of the program missing or defined otherwise, a schema object
  // that is not the program's (trigger, view, unknown table or unique index), or no active
  // manager to log in with.
  static RestoreCandidate check(const QString& backupFile);

  const QString& source() const { return _source; }  // the file that was picked
  const QString& path() const { return _path; }      // the checked, upgraded copy

 private:
  RestoreCandidate();

  std::unique_ptr<QTemporaryDir> _dir;
  QString _source;
  QString _path;
};

}  // namespace kalvora::state
