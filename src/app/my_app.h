// MyApp: the main window; finds or asks for the database file, opens it and shows the root.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "app/db_path_setup_screen.h"
#include "app/root_screen.h"

class QSettings;

namespace kalvora::app {

class AppServices;

struct AppConfig {
  QString initialAdminPassword = QStringLiteral("pevko");
  bool adBanner = true;  // the dashboard's advertisement strip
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

  // Examines the stored path and shows the folder choice or the root screen.
  void start();
  bool isReady() const { return _ready; }
  AppServices* services() const { return _services.get(); }
  DbPathSetupScreen* setupScreen() const { return _setup; }
  RootScreen* rootScreen() const { return _root; }

  // Called with the folder the user chose; throws with a readable text when the file there
  // cannot be opened, so the folder-choice screen can show it.
  void _onDbDirSelected(const QString& folder);

 private:
  void _showSetup(const QString& error = {});
  // After a restore: the restored file is opened afresh and the login screen shown.
  void _reopenAfterRestore();
  void _openAndShowRoot(const QString& path);

  QSettings& _settings;
  AppConfig _config;
  bool _ready = false;
  std::unique_ptr<AppServices> _services;
  QPointer<DbPathSetupScreen> _setup;
  QPointer<RootScreen> _root;
};

}  // namespace kalvora::app
