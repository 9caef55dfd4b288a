// AutoBackup: the program's own backups, taken when it closes and at the first start of a day,
// into the folder the manager chose, the newest few kept. They go through the same consistent
// copy as the manager's backups, but no user asks for them: the folder, the name and the time
// are the program's, so nobody signed in can steer them. Only files named like an automatic
// backup are ever listed or removed; manual backups and anything else in the folder are left.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "state/backup_service.h"

class QSettings;

namespace kalvora::state {

class AuthProvider;

// One automatic backup found in the folder.
struct AutoBackupFile {
  QString path;
  QString jalaliDate;  // "۱۴۰۵/۰۹/۲۴"
  QString time;        // "۱۰:۳۰:۰۵"
  qint64 size = 0;
  // Sorts the files by when they were taken.
  QString sortKey;
};

class AutoBackup {
 public:
  using Clock = std::function<QDateTime()>;

  static constexpr int kDefaultKeep = 30;
  static constexpr int kMaxKeep = 999;

  // `settings` holds the folder, the count and a remembered failure; `dbPath` the open books.
  AutoBackup(QSettings& settings, QString dbPath, Clock now = {});

  // "kalvora_auto_" + Jalali date in Persian digits with "-" + "_" + HHMMSS in ASCII + ".sqlite".
  static QString fileName(const QDateTime& at);
  // The default folder: "پشتیبان" beside the books.
  static QString defaultFolder(const QString& dbPath);

  QString folder() const;
  int keep() const;
  // The manager's change of folder and count; otherwise the Persian refusal and nothing changes.
  std::optional<QString> saveSettings(const AuthProvider& auth, const QString& folder, int keep);

  // Whether an automatic backup of today (by the clock) is in the folder.
  bool hasTodays() const;
  // The automatic backups in `folder`, newest first.
  static QList<AutoBackupFile> list(const QString& folder);

  // Takes one backup now and removes the automatic ones beyond the count. Safe on a worker
  // thread (its own connection; the settings are read before). Gives the file written; a
  // failure throws BackupError.
  struct Job {
    QString dbPath;
    QString folder;
    int keep = kDefaultKeep;
    QDateTime at;
  };
  Job job() const;
  static QString run(const Job& job, const BackupService::Progress& progress = {});
  // Keeps the newest `keep` automatic backups in `folder` dated up to `now` (the system clock
  // when invalid), removing older automatic ones only. `written`, the copy just taken, and the
  // newest one are always kept, even when a clock set back names `written` older than the
  // rest. Ones named after `now` are neither counted nor removed: a folder full of names from
  // the future never makes the real backups go.
  static void rotate(const QString& folder, int keep, const QString& written = {}, const QDateTime& now = {});
  // Removes what automatic backups cut short (a killed program, a power cut) left in `folder`:
  // their ".part" copies and the journals beside them. Only names of automatic backups are
  // touched, and never a copy another program is writing at the moment.
  static void removeStaleParts(const QString& folder);

  // A failed automatic backup is remembered until the next start shows it.
  void rememberFailure(const QString& text);
  // The remembered failure's message, cleared once taken.
  std::optional<QString> takeFailure();

 private:
  QSettings& _settings;
  QString _dbPath;
  Clock _now;
};

}  // namespace kalvora::state
