// BackupRestoreScreen: writes a dated copy of the database into a chosen folder and restores
// the books from such a copy.
#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "state/backup_service.h"
#include "state/server_backup.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace kalvora::data {
class AppDatabase;
}
namespace kalvora::state {
class AuthProvider;
}

namespace kalvora::ui {

class BusyIndicator;

class BackupRestoreScreen : public QWidget {
  Q_OBJECT
 public:
  // Platform pieces, replaceable by tests. A picker gives an empty text when cancelled.
  struct Platform {
    std::function<QString(QWidget*)> pickFolder;
    std::function<QString(QWidget*)> pickBackupFile;
    std::function<bool(QWidget*)> confirmRestore;
    std::function<void(QWidget*, const QString& title, const QString& text)> inform;
    std::function<QDateTime()> now;
    // A server book's backups are pg_dump archives, picked apart from the file's.
    std::function<QString(QWidget*)> pickServerBackupFile;
    // The program's own folder: a server book restore's safety copy goes there when the
    // archive's folder may not be written.
    std::function<QString()> dataFolder;
  };

  // `storedDbPath` reads the "db_path" preference; `db` is closed before a restore; `auth`
  // tells the backup service who is logged in (only a manager may back up or restore).
  BackupRestoreScreen(data::AppDatabase& db, const state::AuthProvider& auth, std::function<QString()> storedDbPath,
                      QWidget* parent = nullptr);

  Platform& platform() { return _platform; }
  // Lists the program's automatic backups in `folder`, newest first, each restorable.
  void setAutoBackupFolder(const QString& folder);
  QListWidget* autoBackupList() const { return _autoList; }
  bool isBusy() const { return _busy; }
  QString dbPath() const { return _dbPath.value_or(QString()); }
  // Whether the books are a server book (backups by pg_dump, no automatic backups here).
  bool isServerBook() const { return _server; }

 signals:
  void backRequested();
  // The books were replaced: the owner opens the restored file again and shows the login.
  void restored();

 private:
  void _loadDbPath();
  void _createBackup();
  // Says why no restore can start now (a refusal of the service, no book path); true when refused.
  bool _restoreRefused();
  void _restoreFromBackup();
  void _restoreSelectedAutoBackup();
  // The checks, the question and the restore of `file`, the screen already busy.
  void _restoreFile(const QString& file);
  void _fillAutoBackups();
  // A server book's backup into `folder` and restore from `file`, the screen already busy.
  void _createServerBackup(const QString& folder);
  void _restoreServerFile(const QString& file);
  void _setBusy(bool busy);
  state::BackupService::Progress _progressReporter();
  void _message(const QString& text, int msecs = 4000);

  data::AppDatabase& _db;
  state::BackupService _service;
  state::ServerBackupService _serverService;
  bool _server = false;
  std::function<QString()> _storedDbPath;
  Platform _platform;
  std::optional<QString> _dbPath;
  bool _busy = false;
  QLabel* _pathTitle;
  QLabel* _pathText;
  QPushButton* _backupButton;
  QPushButton* _restoreButton;
  BusyIndicator* _busyRing;
  QLabel* _progress;
  QLabel* _serverNote;
  QString _autoFolder;
  QWidget* _autoDivider;
  QLabel* _autoTitle;
  QListWidget* _autoList;
  QLabel* _autoEmpty;
  QPushButton* _autoRestoreButton;
};

}  // namespace kalvora::ui
