#include "app/my_app.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QVBoxLayout>

#include "app/app_services.h"
#include "app/db_path_setup_screen.h"
#include "app/root_screen.h"
#include "state/low_stock_threshold.h"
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
  _showWaiting();
}

MyApp::~MyApp() {
  // The worker posts its answer to this window: let it finish before the window goes.
  if (_preparing.joinable()) _preparing.join();
  // Screens hold references to the services: remove them first.
  delete takeCentralWidget();
  _services.reset();
}

void MyApp::start() {
  const QString path = _settings.value(QLatin1String(kDbPathKey)).toString();
  if (!path.isEmpty()) {
    if (QFileInfo::exists(path)) {
      _openStored(path);
      return;
    }
    _settings.remove(QLatin1String(kDbPathKey));
    _settings.sync();
  }
  _showSetup();
  _setReady();
}

void MyApp::_setReady() {
  _ready = true;
  emit startFinished();
}

bool MyApp::_lockBook(const QString& path) {
  const QString lockFile = lockPath(path);
  if (_lock && _lock->fileName() == lockFile) return true;
  auto lock = std::make_unique<QLockFile>(lockFile);
  // Only a lock whose process is gone is stale, however long a live Kalvora has held it.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    if (lock->error() == QLockFile::LockFailedError) return false;
    // A folder we may not write in (a read-only copy) cannot hold the lock: go on without it.
    qCWarning(lcApp) << "No lock beside the database file, error" << lock->error();
    _lock.reset();
    return true;
  }
  _lock = std::move(lock);
  return true;
}

namespace {

QString inUseByKalvora(const QString& path) {
  return QStringLiteral("پایگاه داده «%1» هم‌اکنون در برنامه‌ی Kalvora دیگری باز است. "
                        "برای آن‌که دو برنامه هم‌زمان در یک دفتر ثبت نکنند، این پنجره آن را باز نمی‌کند؛ "
                        "از همان پنجره‌ی باز استفاده کنید.")
      .arg(data::ltr(path));
}

}  // namespace

// The file is checked and upgraded on a worker with its own connection, so a large older
// file keeps the window alive; the real connection is then opened here, on this thread.
void MyApp::_openStored(const QString& path) {
  _ready = false;
  if (!_lockBook(path)) {
    qCWarning(lcApp) << "The database is open in another Kalvora";
    _showBlocked(inUseByKalvora(path), false);
    _setReady();
    return;
  }
  _showWaiting();
  if (_preparing.joinable()) _preparing.join();
  _preparing = std::thread([this, path, timeout = _config.busyTimeoutMs] {
    try {
      const data::PreparedFile file = data::AppDatabase::prepare(path, timeout);
      QMetaObject::invokeMethod(this, [this, path, file] { _finishOpen(path, file); }, Qt::QueuedConnection);
    } catch (const data::DatabaseOpenError& e) {
      QMetaObject::invokeMethod(this, [this, e] { _openFailed(e); }, Qt::QueuedConnection);
    } catch (const std::exception& e) {
      const data::DatabaseOpenError error(data::DatabaseOpenError::Kind::CannotOpen, QString::fromUtf8(e.what()));
      QMetaObject::invokeMethod(this, [this, error] { _openFailed(error); }, Qt::QueuedConnection);
    }
  });
}

void MyApp::_finishOpen(const QString& path, const data::PreparedFile& file) {
  auto db = std::make_unique<data::AppDatabase>(path);
  db->setBusyTimeout(_config.busyTimeoutMs);
  try {
    db->openPrepared(file);
  } catch (const data::DatabaseOpenError& e) {
    _openFailed(e);
    return;
  }
  _showRoot(std::move(db));
  _setReady();
}

void MyApp::_openFailed(const data::DatabaseOpenError& error) {
  qCWarning(lcApp) << "Stored database could not be opened, kind" << int(error.kind());
  // A busy file is a good file another program is using: never offer to replace it.
  if (error.kind() == data::DatabaseOpenError::Kind::Busy) {
    _showBlocked(error.text(), true);
  } else {
    // The file is kept as it is; the user may choose another folder.
    _lock.reset();
    _showSetup(error.text());
  }
  _setReady();
}

void MyApp::_showBlocked(const QString& message, bool retry) {
  std::function<void()> onRetry;
  if (retry) {
    // Queued: the screen whose button was pressed is replaced by the retry.
    onRetry = [this] {
      QMetaObject::invokeMethod(
          this,
          [this] {
            const QString path = _settings.value(QLatin1String(kDbPathKey)).toString();
            if (path.isEmpty()) return;
            _openStored(path);
          },
          Qt::QueuedConnection);
    };
  }
  auto* blocked = new DbBlockedScreen(message, std::move(onRetry), this);
  _blocked = blocked;
  setCentralWidget(blocked);
}

void MyApp::_showWaiting() {
  auto* waiting = new QWidget(this);
  waiting->setObjectName(QStringLiteral("openingScreen"));
  auto* layout = new QVBoxLayout(waiting);
  layout->addStretch(1);
  layout->addWidget(new ui::BusyIndicator(40), 0, Qt::AlignCenter);
  auto* note = new QLabel(QStringLiteral("در حال باز کردن پایگاه داده…"), waiting);
  note->setAlignment(Qt::AlignCenter);
  layout->addWidget(note);
  layout->addStretch(1);
  setCentralWidget(waiting);
}

void MyApp::_onDbDirSelected(const QString& folder) {
  const QString path = QDir::toNativeSeparators(QDir(folder).filePath(QLatin1String(kDbFileName)));
  // The lock of the book already open here (after a failed restore) is kept, not taken twice.
  const bool sameBook = _lock && _lock->fileName() == lockPath(path);
  std::unique_ptr<QLockFile> previous = sameBook ? nullptr : std::move(_lock);
  auto restoreLock = [&] {
    if (!sameBook) _lock = std::move(previous);
  };
  if (!_lockBook(path)) {
    restoreLock();
    throw std::runtime_error(inUseByKalvora(path).toStdString());
  }
  // Open first: a location that cannot hold the file is reported and never remembered.
  try {
    _openAndShowRoot(path);
  } catch (...) {
    restoreLock();
    throw;
  }
  _settings.setValue(QLatin1String(kDbPathKey), path);
  _settings.sync();
}

void MyApp::_openAndShowRoot(const QString& path) {
  auto db = std::make_unique<data::AppDatabase>(path);
  db->setBusyTimeout(_config.busyTimeoutMs);
  db->open();  // throws DatabaseOpenError naming the path
  _showRoot(std::move(db));
}

void MyApp::_showRoot(std::unique_ptr<data::AppDatabase> db) {
  delete takeCentralWidget();
  _services.reset();
  _services = std::make_unique<AppServices>(std::move(db), _config.initialAdminPassword);
  state::LowStockThreshold::of(_services->database()).bindSettings(_settings);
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
