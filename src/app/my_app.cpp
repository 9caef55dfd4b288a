#include "app/my_app.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QLoggingCategory>
#include <QProgressBar>
#include <algorithm>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "app/app_services.h"
#include "app/db_path_setup_screen.h"
#include "app/root_screen.h"
#include "core/number_utils.h"
#include "data/book_location.h"
#include "data/book_preparation.h"
#include "state/auto_backup.h"
#include "state/server_book_setup.h"
#include "state/low_stock_threshold.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcApp, "kalvora.app")

namespace {
constexpr int kBackupFailureMs = 10000;  // long enough to be read at a busy start
constexpr int kSwitchFailureMs = 10000;  // a sentence with a thing to fix on the server
}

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
  if (_backupWorker.joinable()) _backupWorker.join();
  // Screens hold references to the services: remove them first.
  delete takeCentralWidget();
  _services.reset();
}

void MyApp::start() {
  const QString path = _settings.value(QLatin1String(kDbPathKey)).toString();
  // Books that are gone or emptied are refused with their reason, and the entry is kept: once
  // the drive is back, the next start opens them again.
  if (!path.isEmpty()) {
    _openStored(path);
    return;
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
  // A server book is shared by the tills: no lock, and no file to look for.
  const bool server = data::isServerBook(path);
  if (!server && !_lockBook(path)) {
    qCWarning(lcApp) << "The database is open in another Kalvora";
    _showBlocked(inUseByKalvora(path), false);
    _setReady();
    return;
  }
  _showWaiting();
  if (_preparing.joinable()) _preparing.join();
  if (server) {
    // Reaching the server may take its whole timeout: the window keeps painting meanwhile.
    _preparing = std::thread([this, path] {
      std::optional<state::ServerBookRefusal> refusal;
      try {
        // Remembered books are opened, never made: an emptied database is refused.
        refusal = state::ServerBookSetup().examine(path, false);
      } catch (const std::exception& e) {
        refusal = state::ServerBookRefusal{QString::fromUtf8(e.what()), false};
      }
      QMetaObject::invokeMethod(
          this, [this, path, refusal] { refusal ? _serverBookRefused(*refusal) : _finishOpen(path, {}); },
          Qt::QueuedConnection);
    });
    return;
  }
  _preparing = std::thread([this, path, timeout = _config.busyTimeoutMs] {
    try {
      // Stored books are opened, never made: a missing or empty file is refused.
      // A book without its read indexes (or one to upgrade) takes seconds: each step is told.
      const data::PreparedFile file = data::prepareBook(path, timeout, false, [this](const data::PreparationStep& step) {
        QMetaObject::invokeMethod(this, [this, step] { _showOpeningProgress(step); }, Qt::QueuedConnection);
      });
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
  db->setMayCreate(false);
  try {
    // The worker made a file ready; a server book it checked and prepared, and opening it
    // here is quick.
    if (data::isServerBook(path)) db->open();
    else db->openPrepared(file);
  } catch (const data::DatabaseOpenError& e) {
    _openFailed(e);
    return;
  } catch (const std::exception& e) {
    _openFailed(data::DatabaseOpenError(data::DatabaseOpenError::Kind::CannotOpen, QString::fromUtf8(e.what())));
    return;
  }
  _showRoot(std::move(db));
  _setReady();
}

void MyApp::_serverBookRefused(const state::ServerBookRefusal& refusal) {
  qCWarning(lcApp) << "Stored server book could not be taken, retry" << refusal.retry;
  // The location is kept either way: the next start tries it again.
  if (refusal.retry) _showBlocked(refusal.text, true, true);
  else _showSetup(refusal.text);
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

void MyApp::_showBlocked(const QString& message, bool retry, bool elsewhere) {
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
  std::function<void()> onElsewhere;
  if (elsewhere) {
    onElsewhere = [this] {
      QMetaObject::invokeMethod(this, [this] { _showSetup(); }, Qt::QueuedConnection);
    };
  }
  auto* blocked = new DbBlockedScreen(message, std::move(onRetry), this, std::move(onElsewhere));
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
  note->setObjectName(QStringLiteral("openingNote"));
  note->setAlignment(Qt::AlignCenter);
  layout->addWidget(note);
  // Shown only when the book needs seconds of work before it opens.
  auto* bar = new QProgressBar(waiting);
  bar->setObjectName(QStringLiteral("openingProgress"));
  bar->setTextVisible(false);
  bar->setFixedSize(360, 10);
  bar->hide();
  layout->addWidget(bar, 0, Qt::AlignCenter);
  layout->addStretch(1);
  _openingNote = note;
  _openingBar = bar;
  setCentralWidget(waiting);
}

void MyApp::_showOpeningProgress(const data::PreparationStep& step) {
  if (_openingNote) {
    // The step under way, counted from one: "(۳ از ۱۲)"; the last step shows as its own number.
    const QString count = QStringLiteral(" (%1 از %2)").arg(core::toPersianDigits(QString::number(std::min(step.done + 1, step.total))),
                                                            core::toPersianDigits(QString::number(step.total)));
    const QString what = step.upgrading ? QStringLiteral("در حال به‌روزرسانی دفتر به نسخه‌ی جاری…")
                                        : QStringLiteral("در حال آماده‌سازی دفتر برای جست‌وجوی سریع…");
    _openingNote->setText(what + count);
  }
  if (_openingBar) {
    _openingBar->setRange(0, step.total);
    _openingBar->setValue(step.done);
    _openingBar->show();
  }
  emit openingProgress(step.done, step.total);
}

void MyApp::_onDbDirSelected(const QString& folder) {
  // A folder just chosen for the books: new books are made there when it holds none.
  _useBook(QDir::toNativeSeparators(QDir(folder).filePath(QLatin1String(kDbFileName))), true);
}

void MyApp::_onDbFileSelected(const QString& file) {
  _useBook(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()), false);
}

void MyApp::_onServerBookSelected(const QString& location) {
  // The form's check has made the book ready (its tables on an empty database).
  _useBook(location, true);
}

void MyApp::_useBook(const QString& path, bool mayCreate) {
  const bool server = data::isServerBook(path);
  // The lock of the book already open here (after a failed restore) is kept, not taken twice.
  const bool sameBook = !server && _lock && _lock->fileName() == lockPath(path);
  std::unique_ptr<QLockFile> previous = sameBook ? nullptr : std::move(_lock);
  auto restoreLock = [&] {
    if (!sameBook) _lock = std::move(previous);
  };
  if (!server && !_lockBook(path)) {
    restoreLock();
    throw std::runtime_error(inUseByKalvora(path).toStdString());
  }
  // Open first: a location that cannot hold the file is reported and never remembered.
  try {
    _openAndShowRoot(path, mayCreate);
  } catch (...) {
    restoreLock();
    throw;
  }
  _settings.setValue(QLatin1String(kDbPathKey), path);
  _settings.sync();
}

void MyApp::_openAndShowRoot(const QString& path, bool mayCreate) {
  auto db = std::make_unique<data::AppDatabase>(path);
  db->setBusyTimeout(_config.busyTimeoutMs);
  db->setMayCreate(mayCreate);
  db->open();  // throws DatabaseOpenError naming the path
  // Once open, books that later vanish are never made again behind the user's back.
  db->setMayCreate(false);
  _showRoot(std::move(db));
}

void MyApp::_showRoot(std::unique_ptr<data::AppDatabase> db) {
  delete takeCentralWidget();
  _services.reset();
  _services = std::make_unique<AppServices>(std::move(db), _config.initialAdminPassword);
  _services->lowStockThreshold().bindSettings(_settings);
  _services->inStoreCodes().bindSettings(_settings);
  _services->auth().bindSettings(_settings);
  RootScreen::Options options;
  options.adBanner = _config.adBanner;
  options.storedDbPath = [this] { return _settings.value(QLatin1String(kDbPathKey)).toString(); };
  options.settings = &_settings;
  _autoBackup.reset();
  // The automatic copies are of a file; a server book is backed up on its server.
  if (_config.autoBackup && !data::isServerBook(_services->database().path()))
    _autoBackup = std::make_unique<state::AutoBackup>(_settings, _services->database().path(), _config.clock);
  options.autoBackup = _autoBackup.get();
  _root = new RootScreen(*_services, options, this);
  // Queued: the screens that asked are gone before the new connection is made.
  connect(_root, &RootScreen::databaseRestored, this, &MyApp::_reopenAfterRestore, Qt::QueuedConnection);
  connect(_root, &RootScreen::bookLocationChosen, this, &MyApp::_switchBook, Qt::QueuedConnection);
  setCentralWidget(_root);
  _startAutoBackup();
}

void MyApp::_startAutoBackup() {
  if (!_autoBackup) return;
  if (const auto failure = _autoBackup->takeFailure()) {
    // Queued: shown over whichever screen the opening ends on.
    QMetaObject::invokeMethod(
        this, [this, text = *failure] { ui::Toast::show(this, text, kBackupFailureMs); }, Qt::QueuedConnection);
  }
  if (_backupRunning || _autoBackup->hasTodays()) return;
  _runAutoBackup(false);
}

void MyApp::_runAutoBackup(bool closing) {
  if (_backupWorker.joinable()) _backupWorker.join();
  _backupRunning = true;
  _skipBackup = false;
  const state::AutoBackup::Job job = _autoBackup->job();
  // The worker copies through its own connection with SQLite's online backup, so the copy is
  // one committed state however the window goes on writing meanwhile.
  _backupWorker = std::thread([this, job, closing] {
    QString failure;
    int shown = -1;
    try {
      state::AutoBackup::run(job, [this, &shown](int pages, int total) {
        if (_skipBackup) throw state::BackupError(QStringLiteral("کنار گذاشته شد"));
        const int percent = total > 0 ? 100 * pages / total : 0;
        if (percent == shown) return;
        shown = percent;
        QMetaObject::invokeMethod(
            this,
            [this, percent] {
              if (_closingProgress)
                _closingProgress->setText(QStringLiteral("در حال گرفتن پشتیبان خودکار… ") +
                                          core::toPersianDigits(QString::number(percent)) + QStringLiteral("٪"));
            },
            Qt::QueuedConnection);
      });
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
    QMetaObject::invokeMethod(this, [this, failure, closing] { _autoBackupFinished(closing, failure); },
                              Qt::QueuedConnection);
  });
}

void MyApp::_autoBackupFinished(bool closing, const QString& failure) {
  _backupRunning = false;
  const bool skipped = _skipBackup;
  if (!failure.isEmpty() && !skipped) {
    qCWarning(lcApp).noquote() << "Automatic backup error:" << failure;
    // A failure at closing is told at the next start; one at opening is told now.
    if (closing && _autoBackup)
      _autoBackup->rememberFailure(failure);
    else
      ui::Toast::show(this, QStringLiteral("پشتیبان خودکار گرفته نشد: ") + failure, kBackupFailureMs);
  }
  if (!_closeRequested) return;
  if (closing || skipped) {
    _closingBackupDone = true;
    close();
  } else {
    _runAutoBackup(true);  // the day's first backup ended after the window was asked to close
  }
}

void MyApp::closeEvent(QCloseEvent* event) {
  // An unsaved sale is not thrown away by closing the window.
  if (!_closeRequested && !_closingBackupDone && _root && !_root->mayClose()) {
    event->ignore();
    return;
  }
  if (_closingBackupDone || !_config.autoBackup || !_autoBackup || !_services) {
    QMainWindow::closeEvent(event);
    return;
  }
  // The window goes once the copy is written (or skipped); the worker keeps it painting.
  event->ignore();
  if (_closeRequested) return;
  _closeRequested = true;
  _showClosing();
  if (!_backupRunning) _runAutoBackup(true);
}

void MyApp::_showClosing() {
  auto* closing = new QWidget(this);
  closing->setObjectName(QStringLiteral("closingScreen"));
  auto* layout = new QVBoxLayout(closing);
  layout->addStretch(1);
  layout->addWidget(new ui::BusyIndicator(40), 0, Qt::AlignCenter);
  _closingProgress = new QLabel(QStringLiteral("در حال گرفتن پشتیبان خودکار…"), closing);
  _closingProgress->setObjectName(QStringLiteral("closingProgress"));
  _closingProgress->setAlignment(Qt::AlignCenter);
  layout->addWidget(_closingProgress);
  auto* skip = new QPushButton(QStringLiteral("بستن بدون پشتیبان"), closing);
  skip->setObjectName(QStringLiteral("skipBackupButton"));
  skip->setProperty("variant", "outlined");
  connect(skip, &QPushButton::clicked, this, [this] { _skipBackup = true; });
  layout->addWidget(skip, 0, Qt::AlignCenter);
  layout->addStretch(1);
  // The screens go now (later: the close may come from one of them); nothing more is typed
  // into the books while they are copied.
  if (QWidget* screens = takeCentralWidget()) {
    screens->hide();
    screens->deleteLater();
  }
  setCentralWidget(closing);
  closing->show();  // painted at once: the window may be gone before the next layout pass
}

void MyApp::_reopenAfterRestore() {
  if (!_services) return;
  const QString path = _services->database().path();
  _services->database().close();
  try {
    _openAndShowRoot(path, false);
  } catch (const std::exception& e) {
    qCWarning(lcApp) << "Restored database could not be opened";
    delete takeCentralWidget();
    _services.reset();
    _showSetup(QString::fromUtf8(e.what()));
  }
}

void MyApp::_switchBook(const QString& location) {
  if (!_services) return;
  try {
    _useBook(location, true);
  } catch (const std::exception& e) {
    qCWarning(lcApp) << "The chosen books could not be opened";
    // The books open now stay open.
    ui::Toast::show(this, QStringLiteral("دفتر انتخاب‌شده باز نشد: ") + QString::fromUtf8(e.what()), kSwitchFailureMs);
  }
}

void MyApp::_showSetup(const QString& error) {
  auto* setup = new DbPathSetupScreen([this](const QString& folder) { _onDbDirSelected(folder); },
                                      [this](const QString& file) { _onDbFileSelected(file); }, this);
  // The form starts from the server book remembered, when that is where the books were.
  const QString stored = _settings.value(QLatin1String(kDbPathKey)).toString();
  setup->offerServerBook([this](const QString& location) { _onServerBookSelected(location); },
                         data::parseServerBookLocation(stored).value_or(data::ServerBookAddress{}));
  setup->setError(error);
  _setup = setup;
  setCentralWidget(setup);
}

}  // namespace kalvora::app
