// MyApp: the main window; finds or asks for the database file, opens it and shows the root.
#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "data/app_database.h"

#include "app/db_blocked_screen.h"
#include "app/db_path_setup_screen.h"
#include "app/root_screen.h"

class QLabel;
class QLockFile;
class QProgressBar;
class QSettings;

namespace kalvora::data {
struct PreparationStep;
}

namespace kalvora::state {
class AutoBackup;
struct ServerBookRefusal;
}

namespace kalvora::app {

class AppServices;

struct AppConfig {
  QString initialAdminPassword = QStringLiteral("pevko");
  bool adBanner = true;  // the dashboard's advertisement strip
  int busyTimeoutMs = data::kBusyTimeoutMs;  // how long opening waits for another program's lock
  bool autoBackup = true;  // a backup at closing and at the first start of a day
  std::function<QDateTime()> clock;  // the time automatic backups go by; empty: the system clock
  // Reads the deployment settings from the environment (see README).
  static AppConfig fromEnvironment();
};

class MyApp : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr const char* kDbPathKey = "db_path";
  static constexpr const char* kDbFileName = "kalvora.sqlite";

  MyApp(QSettings& settings, AppConfig config, QWidget* parent = nullptr);
  ~MyApp() override;

  // Examines the stored path and shows the folder choice or, once the file is checked and
  // upgraded on a worker thread (the window shows its busy state meanwhile), the root
  // screen. startFinished() tells when a screen other than the busy state is on show.
  void start();
  bool isReady() const { return _ready; }
  AppServices* services() const { return _services.get(); }
  DbPathSetupScreen* setupScreen() const { return _setup; }
  RootScreen* rootScreen() const { return _root; }
  // Shown when the file is in use by another program or another Kalvora.
  DbBlockedScreen* blockedScreen() const { return _blocked; }
  // Whether an automatic backup is being taken on its worker.
  bool isBackingUp() const { return _backupRunning; }

  // Where the one-Kalvora-per-file lock of `dbPath` lives (a server book has none: its tills
  // share it by design).
  static QString lockPath(const QString& dbPath) { return dbPath + QStringLiteral(".lock"); }

  // Called with the folder the user chose; throws with a readable text when the file there
  // cannot be opened, so the folder-choice screen can show it.
  void _onDbDirSelected(const QString& folder);
  // Called with an existing books file the user chose; never makes new books.
  void _onDbFileSelected(const QString& file);
  // Called with a server book's location whose check has passed; remembered as a file is.
  void _onServerBookSelected(const QString& location);

 signals:
  void startFinished();
  // The schema work of a large book (its integrity check, upgrade and read indexes), step by
  // step while the waiting state is on show: `done` of `total`, the last with done == total.
  void openingProgress(int done, int total);

 protected:
  // Takes the closing backup first, on a worker, the window showing its progress.
  void closeEvent(QCloseEvent* event) override;

 private:
  // Takes the lock beside `path`; false when another Kalvora holds it.
  bool _lockBook(const QString& path);
  void _openStored(const QString& path);
  void _finishOpen(const QString& path, const data::PreparedFile& file);
  void _openFailed(const data::DatabaseOpenError& error);
  // A stored server book that cannot be taken now: a silent server may come back (retry).
  void _serverBookRefused(const state::ServerBookRefusal& refusal);
  void _showBlocked(const QString& message, bool retry, bool elsewhere = false);
  void _showWaiting();
  void _showOpeningProgress(const data::PreparationStep& step);
  void _setReady();
  void _showSetup(const QString& error = {});
  // After a restore: the restored file is opened afresh and the login screen shown.
  void _reopenAfterRestore();
  // The manager chose other books in the settings: they are opened, and remembered once open.
  void _switchBook(const QString& location);
  // Opens the books at `path` (new ones only when `mayCreate`) and remembers the path.
  void _useBook(const QString& path, bool mayCreate);
  void _openAndShowRoot(const QString& path, bool mayCreate);
  void _showRoot(std::unique_ptr<data::AppDatabase> db);
  // At opening: tells of a failed automatic backup and takes the day's first one if missing.
  void _startAutoBackup();
  // Runs one automatic backup on the worker; its end comes back to _autoBackupFinished.
  void _runAutoBackup(bool closing);
  void _autoBackupFinished(bool closing, const QString& failure);
  void _showClosing();

  std::unique_ptr<state::AutoBackup> _autoBackup;
  std::thread _backupWorker;
  bool _backupRunning = false;
  bool _closeRequested = false;
  bool _closingBackupDone = false;
  std::atomic<bool> _skipBackup{false};
  QPointer<QLabel> _closingProgress;
  QPointer<QLabel> _openingNote;
  QPointer<QProgressBar> _openingBar;

  QSettings& _settings;
  AppConfig _config;
  bool _ready = false;
  std::unique_ptr<AppServices> _services;
  QPointer<DbPathSetupScreen> _setup;
  QPointer<RootScreen> _root;
  QPointer<DbBlockedScreen> _blocked;
  std::unique_ptr<QLockFile> _lock;
  std::thread _preparing;
};

}  // namespace kalvora::app
