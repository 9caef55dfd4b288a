// ServerBackupService: the manager's backups and restores of a PostgreSQL server book. A
// backup is pg_dump's custom-format archive, written beside its target and renamed over it,
// readable by its owner only. A restore takes only a checked archive and replaces the book's
// rows in one transaction, after a safety copy of the rows it replaces.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

#include "state/backup_error.h"
#include "state/backup_service.h"

class QTemporaryDir;

namespace kalvora::state {

class AuthProvider;

// A backup archive copied into a private temporary folder and checked: only the program's own
// objects in its table of contents, the program's schema version, and rows that load into a
// fresh book as one a till can work with. Only such a checked copy is ever restored.
class ServerRestoreCandidate {
 public:
  ServerRestoreCandidate(ServerRestoreCandidate&&) noexcept;
  ServerRestoreCandidate& operator=(ServerRestoreCandidate&&) noexcept;
  ~ServerRestoreCandidate();

  const QString& source() const { return _source; }  // the file that was picked
  const QString& path() const { return _path; }      // the checked copy

 private:
  friend class ServerBackupService;
  ServerRestoreCandidate();

  std::unique_ptr<QTemporaryDir> _dir;
  QString _source;
  QString _path;
};

class ServerBackupService {
 public:
  // Called again and again while the work goes on, always with (0, 0): how far pg_dump and
  // pg_restore are is not known. A callback that throws stops the work; nothing is left behind
  // and nothing is changed.
  using Progress = BackupService::Progress;

  // Every operation asks `auth` who is logged in: only a manager may take or restore backups.
  explicit ServerBackupService(const AuthProvider& auth);

  // BackupService's names with the ".dump" extension of the server's archives.
  static QString backupFileName(const QDateTime& now);
  static QString safetyCopyName(const QDateTime& now);
  // Where a restore from the archive `pickedFile` keeps its safety copy: the archive's own
  // folder, where the manager keeps the book's backups and has just looked, when it may be
  // written there; else `dataFolder` (the program's own folder), since a server book has no
  // folder beside it.
  static QString safetyFolderFor(const QString& pickedFile, const QString& dataFolder);

  // Nothing for a manager; otherwise the Persian refusal.
  std::optional<QString> refusal() const;

  // Writes an archive of the server book `conninfo` names (a libpq connection string or service
  // name, never with a password: libpq takes it from its password or service file) to
  // `targetPath`, replacing a file of that name. Throws BackupError.
  void createBackup(const QString& conninfo, const QString& targetPath, const Progress& progress = {}) const;

  // Copies and checks the archive `dumpFile`; its rows are tried in a scratch database made on
  // the server `conninfo` names (its user may create databases) and dropped again. Throws
  // BackupError naming, in Persian, why it may not be restored: not an archive at all (or the
  // file book's backup), made by another version of the program, an object the program does
  // not make (named), rows the book's tables refuse, no manager who could log in, an id counter
  // that could not go on.
  ServerRestoreCandidate checkBackup(const QString& conninfo, const QString& dumpFile, const Progress& progress = {}) const;

  // Replaces the rows of the server book `conninfo` names with the checked archive's, in one
  // transaction: the other tills wait and then see the restored book, never a part of it, and
  // a failure leaves the old book whole. The rows it replaces are first written as a safety copy
  // into `safetyFolder` (a server book has no folder of its own), from the same moment the
  // restore replaces: no sale posted meanwhile is missing from it. A database without a book
  // gets one, without a safety copy. Gives the safety copy's path (empty when there was no book).
  // Throws BackupError.
  QString restore(const ServerRestoreCandidate& candidate, const QString& conninfo, const QString& safetyFolder,
                  const QDateTime& now, const Progress& progress = {}) const;

 private:
  void requireManager() const;

  const AuthProvider& _auth;
};

}  // namespace kalvora::state
