#include "app/my_app.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QVBoxLayout>

#include "app/app_services.h"
#include "app/db_path_setup_screen.h"
#include "app/root_screen.h"
#include "ui/widgets/busy_indicator.h"

Q_LOGGING_CATEGORY(lcApp, "kalvora.app")

namespace kalvora::app {

AppConfig AppConfig::fromEnvironment() {
  AppConfig config;
  // Never logged or shown: it only seeds the administrator of an empty database.
  const QByteArray password = qgetenv("KALVORA_INITIAL_ADMIN_PASSWORD");
  if (!password.isEmpty()) config.initialAdminPassword = QString::fromUtf8(password);
  return config;
}

MyApp::MyApp(QSettings& settings, AppConfig config, QWidget* parent)
    : QMainWindow(parent), _settings(settings), _config(std::move(config)) {
  setWindowTitle(QStringLiteral("Kalvora"));
  setLayoutDirection(Qt::RightToLeft);
  auto* waiting = new QWidget(this);
  auto* layout = new QVBoxLayout(waiting);
  layout->addWidget(new ui::BusyIndicator(40), 0, Qt::AlignCenter);
  setCentralWidget(waiting);
}

MyApp::~MyApp() {
  // Screens hold references to the services: remove them first.
  delete takeCentralWidget();
}

void MyApp::start() {
  const QString path = _settings.value(QLatin1String(kDbPathKey)).toString();
  if (!path.isEmpty()) {
    if (QFileInfo::exists(path)) {
      try {
        _openAndShowRoot(path);
      } catch (const std::exception& e) {
        // The file is kept as it is; the user may choose another folder.
        qCWarning(lcApp) << "Stored database could not be opened";
        _showSetup(QString::fromUtf8(e.what()));
      }
      _ready = true;
      return;
    }
    _settings.remove(QLatin1String(kDbPathKey));
    _settings.sync();
  }
  _showSetup();
  _ready = true;
}

void MyApp::_onDbDirSelected(const QString& folder) {
  const QString path = QDir::toNativeSeparators(QDir(folder).filePath(QLatin1String(kDbFileName)));
  // Open first: a location that cannot hold the file is reported and never remembered.
  _openAndShowRoot(path);
  _settings.setValue(QLatin1String(kDbPathKey), path);
  _settings.sync();
}

void MyApp::_openAndShowRoot(const QString& path) {
  auto db = std::make_unique<data::AppDatabase>(path);
  db->open();  // throws DatabaseOpenError naming the path
  delete takeCentralWidget();
  _services = std::make_unique<AppServices>(std::move(db), _config.initialAdminPassword);
  RootScreen::Options options;
  options.adBanner = _config.adBanner;
  options.storedDbPath = [this] { return _settings.value(QLatin1String(kDbPathKey)).toString(); };
  _root = new RootScreen(*_services, options, this);
  // Queued: the screens that asked are gone before the new connection is made.
  connect(_root, &RootScreen::databaseRestored, this, &MyApp::_reopenAfterRestore, Qt::QueuedConnection);
  setCentralWidget(_root);
}

void MyApp::_reopenAfterRestore() {
  if (!_services) return;
  const QString path = _services->database().path();
  _services->database().close();
  try {
    _openAndShowRoot(path);
  } catch (const std::exception& e) {
    qCWarning(lcApp) << "Restored database could not be opened";
    delete takeCentralWidget();
    _services.reset();
    _showSetup(QString::fromUtf8(e.what()));
  }
}

void MyApp::_showSetup(const QString& error) {
  auto* setup = new DbPathSetupScreen([this](const QString& folder) { _onDbDirSelected(folder); }, this);
  setup->setError(error);
  _setup = setup;
  setCentralWidget(setup);
}

}  // namespace kalvora::app
