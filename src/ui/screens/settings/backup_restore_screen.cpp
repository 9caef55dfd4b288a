/*
 * Lets the user write a backup of the current book and restore the book from a backup, with one
 * path for a book in a file and another for a book on a server. _loadDbPath decides which applies,
 * and the two buttons branch on that. A restore runs in a fixed order: choose a file, check a copy
 * of it, ask for confirmation, then replace the book with the checked copy. _busy spans each of
 * these runs and keeps a second one from starting. Dialogs and progress reports let events run, so
 * the methods hold a guarded pointer to the screen and test it before going on.
 */
#include "ui/widgets/file_dialogs.h"
#include "ui/screens/settings/backup_restore_screen.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/number_utils.h"
#include "data/app_database.h"
#include "data/book_location.h"
#include "data/database_error.h"
#include "state/auto_backup.h"
#include "state/backup_service.h"
#include "ui/icons.h"
#include "ui/widgets/back_button.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/work_progress.h"

Q_LOGGING_CATEGORY(lcBackupScreen, "kalvora.backup")

namespace kalvora::ui {

namespace {

// Runs its own event loop and returns when the user closes it, so callers have to expect that time
// has passed and the screen may be gone. The text can be selected, which lets the user copy the
// paths in it.
void informDialog(QWidget* parent, const QString& title, const QString& text) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("infoDialog"));
  dialog.setWindowTitle(title);
  dialog.setLayoutDirection(Qt::RightToLeft);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(24, 20, 24, 16);
  auto* heading = new QLabel(title, &dialog);
  heading->setProperty("role", "dialogTitle");
  layout->addWidget(heading);
  auto* body = new QLabel(text, &dialog);
  body->setWordWrap(true);
  body->setMinimumWidth(380);
  body->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(body);
  auto* ok = new QPushButton(QStringLiteral("باشه"), &dialog);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignLeft);
  dialog.exec();
}

// "۱٫۲ مگابایت", "۳۴۰ کیلوبایت": enough to tell a grown book from an empty one.
QString sizeText(qint64 bytes) {
  // From one megabyte up, one decimal is kept and the point becomes the Persian decimal separator:
  // 1,572,864 bytes is 1.5 megabytes.
  if (bytes >= 1024 * 1024) {
    const QString mb = QString::number(double(bytes) / (1024 * 1024), 'f', 1).replace(QLatin1Char('.'), QChar(0x066B));
    return core::toPersianDigits(mb) + QStringLiteral(" مگابایت");
  }
  // Kilobytes are rounded up and start at one: 1024 bytes give 1, 1025 give 2, and an empty file
  // also shows 1 instead of 0.
  return core::toPersianDigits(QString::number(qMax<qint64>(1, (bytes + 1023) / 1024))) + QStringLiteral(" کیلوبایت");
}

}  // namespace

BackupRestoreScreen::BackupRestoreScreen(data::AppDatabase& db, const state::AuthProvider& auth,
                                         std::function<QString()> storedDbPath, QWidget* parent)
    : QWidget(parent), _db(db), _service(auth), _serverService(auth), _storedDbPath(std::move(storedDbPath)) {
  setObjectName(QStringLiteral("backupRestoreScreen"));
  setLayoutDirection(Qt::RightToLeft);
  // The pickers, the restore question, the final message, the data folder and the clock are held
  // as functions in _platform, and the methods below call them from there. These are the defaults.
  _platform.pickFolder = [](QWidget* p) {
    return pickFolder(p, QStringLiteral("انتخاب پوشه برای ذخیره فایل بکاپ"));
  };
  _platform.pickBackupFile = [](QWidget* p) {
    return pickOpenFile(p, QStringLiteral("انتخاب فایل بکاپ برای بازیابی"), QStringLiteral("SQLite (*.sqlite)"));
  };
  _platform.confirmRestore = [](QWidget* p) {
    Question q;
    q.title = QStringLiteral("بازیابی اطلاعات");
    q.text = QStringLiteral("با بازیابی از بکاپ، تمام اطلاعات فعلی برنامه با محتوای فایل بکاپ جایگزین می‌شود.\n"
                            "این عملیات قابل بازگشت نیست.\n\nآیا از ادامه مطمئن هستید؟");
    q.noText = QStringLiteral("انصراف");
    q.yesText = QStringLiteral("بله، بازیابی کن");
    // Marks the yes answer as the destructive one, since it replaces the whole book.
    q.yesIsDestructive = true;
    return askYesNo(p, q);
  };
  _platform.pickServerBackupFile = [](QWidget* p) {
    return pickOpenFile(p, QStringLiteral("انتخاب فایل بکاپ دفتر سرور برای بازیابی"),
                        QStringLiteral("بکاپ دفتر سرور (*.dump)"));
  };
  _platform.dataFolder = [] { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); };
  _platform.inform = informDialog;
  _platform.now = [] { return core::now(); };

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new ScreenFrame(QStringLiteral("بکاپ و بازیابی اطلاعات"), this);
  outer->addWidget(frame);
  addBackButton(frame, this, [this] {
    // Going back is ignored while a backup or restore runs, so the user does not leave the screen
    // in the middle of one.
    if (!_busy) emit backRequested();
  });

  auto* card = new QFrame(frame);
  card->setObjectName(QStringLiteral("card"));
  card->setMaximumWidth(600);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(12);
  auto* heading = new QLabel(QStringLiteral("پشتیبان‌گیری و بازیابی اطلاعات برنامه"), card);
  heading->setAlignment(Qt::AlignCenter);
  heading->setProperty("role", "screenHeading");
  layout->addWidget(heading);
  auto* intro = new QLabel(QStringLiteral("در این بخش می‌توانید از اطلاعات فعلی برنامه یک فایل بکاپ تهیه کنید، یا از یک فایل بکاپ قبلی، اطلاعات را بازیابی نمایید."), card);
  intro->setWordWrap(true);
  
  layout->addWidget(intro);
  _pathTitle = new QLabel(QStringLiteral("مسیر فعلی پایگاه داده:"), card);
  _pathTitle->setProperty("role", "cardTitle");
  _pathText = new QLabel(card);
  _pathText->setObjectName(QStringLiteral("dbPathText"));
  _pathText->setWordWrap(true);
  _pathText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  _pathText->setProperty("role", "bodyLarge");
  // Paths and server addresses read left to right even though the rest of the screen runs the
  // other way.
  _pathText->setLayoutDirection(Qt::LeftToRight);
  layout->addWidget(_pathTitle);
  layout->addWidget(_pathText);
  auto* divider = new QFrame(card);
  divider->setFixedHeight(1);
  divider->setProperty("role", "divider");
  layout->addWidget(divider);

  _backupButton = new QPushButton(makeIcon(IconKind::Backup, Qt::white), QStringLiteral("گرفتن بکاپ جدید"), card);
  _backupButton->setObjectName(QStringLiteral("backupButton"));
  _backupButton->setMinimumHeight(46);
  
  connect(_backupButton, &QPushButton::clicked, this, &BackupRestoreScreen::_createBackup);
  layout->addWidget(_backupButton);
  _restoreButton = new QPushButton(makeIcon(IconKind::Restore, QColor(0xB7, 0x1C, 0x1C)), QStringLiteral("بازیابی از فایل بکاپ"), card);
  _restoreButton->setObjectName(QStringLiteral("restoreButton"));
  _restoreButton->setMinimumHeight(46);
  _restoreButton->setProperty("variant", "dangerOutlined");
  connect(_restoreButton, &QPushButton::clicked, this, &BackupRestoreScreen::_restoreFromBackup);
  layout->addWidget(_restoreButton);
  _busyRing = new BusyIndicator(32, QColor(0x21, 0x96, 0xF3), 3.0, card);
  _busyRing->setObjectName(QStringLiteral("busyIndicator"));
  _busyRing->setVisible(false);
  layout->addWidget(_busyRing, 0, Qt::AlignHCenter);
  _progress = new QLabel(card);
  _progress->setObjectName(QStringLiteral("progressText"));
  _progress->setAlignment(Qt::AlignCenter);
  _progress->setProperty("role", "muted");
  _progress->setVisible(false);
  layout->addWidget(_progress);
  _serverNote = new QLabel(QStringLiteral("دفتر روی سرور است: بکاپ آن با %1 در فایلی از نوع %2 نوشته می‌شود "
                                          "و بازیابی فقط از چنین فایلی است. پشتیبان‌های خودکار کنار فایل دفتر، "
                                          "برای دفتر روی سرور نیست.")
                               .arg(data::ltr(QStringLiteral("pg_dump")), data::ltr(QStringLiteral("dump"))),
                           card);
  _serverNote->setObjectName(QStringLiteral("serverBookBackupNote"));
  _serverNote->setWordWrap(true);
  _serverNote->setProperty("role", "muted");
  _serverNote->setVisible(false);
  layout->addWidget(_serverNote);
  // The program's own backups, restorable without hunting for the file.
  auto* autoDivider = new QFrame(card);
  autoDivider->setFixedHeight(1);
  autoDivider->setProperty("role", "divider");
  layout->addWidget(autoDivider);
  _autoTitle = new QLabel(QStringLiteral("پشتیبان‌های خودکار"), card);
  _autoTitle->setProperty("role", "cardTitle");
  layout->addWidget(_autoTitle);
  _autoList = new QListWidget(card);
  _autoList->setObjectName(QStringLiteral("autoBackupList"));
  _autoList->setAccessibleName(QStringLiteral("پشتیبان‌های خودکار"));
  _autoList->setMinimumHeight(160);
  _autoList->setLayoutDirection(Qt::RightToLeft);
  layout->addWidget(_autoList);
  _autoEmpty = new QLabel(QStringLiteral("هنوز پشتیبان خودکاری در پوشه پشتیبان نیست."), card);
  _autoEmpty->setObjectName(QStringLiteral("autoBackupEmpty"));
  _autoEmpty->setProperty("role", "muted");
  layout->addWidget(_autoEmpty);
  _autoRestoreButton = new QPushButton(makeIcon(IconKind::Restore, QColor(0xB7, 0x1C, 0x1C)),
                                       QStringLiteral("بازیابی از پشتیبان انتخاب‌شده"), card);
  _autoRestoreButton->setObjectName(QStringLiteral("autoRestoreButton"));
  _autoRestoreButton->setMinimumHeight(40);
  _autoRestoreButton->setProperty("variant", "dangerOutlined");
  _autoRestoreButton->setEnabled(false);
  connect(_autoRestoreButton, &QPushButton::clicked, this, &BackupRestoreScreen::_restoreSelectedAutoBackup);
  // Picking a row enables the button only when nothing is running; the list itself stays usable
  // while busy, so the row can change then.
  connect(_autoList, &QListWidget::currentRowChanged, this,
          [this](int row) { _autoRestoreButton->setEnabled(!_busy && row >= 0); });
  // Activating a row takes the same way as the button. It can happen while busy, which is why the
  // called method tests _busy itself.
  connect(_autoList, &QListWidget::itemActivated, this, [this] { _restoreSelectedAutoBackup(); });
  layout->addWidget(_autoRestoreButton);
  // The whole section starts hidden and appears when setAutoBackupFolder names a folder and the
  // book is a file.
  for (QWidget* w : {static_cast<QWidget*>(autoDivider), static_cast<QWidget*>(_autoTitle),
                     static_cast<QWidget*>(_autoList), static_cast<QWidget*>(_autoEmpty),
                     static_cast<QWidget*>(_autoRestoreButton)})
    w->setVisible(false);
  _autoDivider = autoDivider;

  auto* advice = new QLabel(QStringLiteral("توصیه می‌شود به‌طور منظم (مثلاً روزانه یا هفتگی) از اطلاعات خود بکاپ بگیرید و فایل‌های بکاپ را در یک درایو یا حافظه امن نگهداری کنید."), card);
  advice->setWordWrap(true);
  advice->setProperty("role", "caption");
  layout->addWidget(advice);

  auto* centre = new QHBoxLayout();
  centre->addStretch(1);
  centre->addWidget(card, 6);
  centre->addStretch(1);
  frame->body()->addSpacing(24);
  frame->body()->addLayout(centre);
  frame->body()->addStretch(1);

  // Has to come last: it sets the path labels and the server note, and for a server book also
  // refills the automatic backup section, so those widgets must exist.
  _loadDbPath();
}

// Sorts the stored location into three cases: unknown, which hides the path lines, a file, or a
// server book. _server set here decides which backup and restore path the buttons take.
void BackupRestoreScreen::_loadDbPath() {
  _dbPath = _storedDbPath ? _storedDbPath() : QString();
  // Both an unset and an empty location count as unknown; the backup and restore methods make the
  // same test before they dereference _dbPath.
  const bool known = _dbPath && !_dbPath->isEmpty();
  _server = known && data::isServerBook(*_dbPath);
  _pathTitle->setText(_server ? QStringLiteral("دفتر روی سرور:") : QStringLiteral("مسیر فعلی پایگاه داده:"));
  _pathTitle->setVisible(known);
  _pathText->setVisible(known);
  // A server book's address is shown short, as everywhere else.
  _pathText->setText(_server ? data::bookLocationDisplay(*_dbPath) : _dbPath.value_or(QString()));
  _serverNote->setVisible(_server);
  // Hides the automatic backups if a folder was already given. For a file book the list is filled
  // by setAutoBackupFolder instead.
  if (_server) _fillAutoBackups();
}

// An empty folder hides the section of automatic backups.
void BackupRestoreScreen::setAutoBackupFolder(const QString& folder) {
  _autoFolder = folder;
  _fillAutoBackups();
}

// Rebuilds the list from the folder and settles what is visible. It also runs after a chosen file
// turns out to be missing, so that stale rows go away.
void BackupRestoreScreen::_fillAutoBackups() {
  // The automatic backups lie beside a file book; a server book has none here.
  const bool shown = !_autoFolder.isEmpty() && !_server;
  for (QWidget* w : {_autoDivider, static_cast<QWidget*>(_autoTitle), static_cast<QWidget*>(_autoList),
                     static_cast<QWidget*>(_autoRestoreButton)})
    w->setVisible(shown);
  _autoList->clear();
  const auto files = state::AutoBackup::list(_autoFolder);
  for (const state::AutoBackupFile& f : files) {
    auto* item = new QListWidgetItem(
        QStringLiteral("%1   ساعت %2   —   %3").arg(f.jalaliDate, f.time, sizeText(f.size)), _autoList);
    // The full path travels with the row, since the visible text holds only date, time and size;
    // _restoreSelectedAutoBackup reads it back from this role.
    item->setData(Qt::UserRole, f.path);
    item->setToolTip(QDir::toNativeSeparators(f.path));
    item->setIcon(makeIcon(IconKind::Backup, QColor(0x19, 0x76, 0xD2)));
  }
  // With the section shown, either the list or the "none yet" note is visible, not both.
  _autoList->setVisible(shown && !files.isEmpty());
  _autoEmpty->setVisible(shown && files.isEmpty());
  // The rebuilt list has no chosen row, so the button waits for a new choice.
  _autoRestoreButton->setEnabled(false);
}

void BackupRestoreScreen::_message(const QString& text, int msecs) { Toast::show(this, text, msecs); }

// Checks what can be refused without asking the user anything, then asks for a folder and writes
// the backup there. A server book goes on to _createServerBackup once the folder is known.
void BackupRestoreScreen::_createBackup() {
  if (_busy) return;
  if (const auto refusal = _service.refusal()) {
    _message(*refusal);
    return;
  }
  if (!_dbPath || _dbPath->isEmpty()) {
    _message(QStringLiteral("مسیر پایگاه داده یافت نشد."));
    return;
  }
  // Only a file book can be tested this way; a server book's location is not a path on this disk.
  if (!_server && !QFileInfo(*_dbPath).isFile()) {
    _message(QStringLiteral("فایل پایگاه داده یافت نشد:") + QLatin1Char('\n') + *_dbPath);
    return;
  }
  // Busy goes on before the folder dialog opens, because the dialog runs an event loop of its own.
  // If the screen is destroyed during it, self turns null and no member may be touched.
  _setBusy(true);
  QPointer<BackupRestoreScreen> self(this);
  const QString folder = _platform.pickFolder(this);
  if (!self) return;
  // An empty folder means that the user cancelled, so the screen is freed again without a message.
  if (folder.isEmpty()) {
    _setBusy(false);
    return;
  }
  if (_server) {
    _createServerBackup(folder);
    return;
  }
  // The file name is made from the current time after the folder is chosen, so it carries the time
  // of the backup and not of the click.
  const QString target = QDir::toNativeSeparators(QDir(folder).filePath(state::BackupService::backupFileName(_platform.now())));
  try {
    // Runs in this call. The reporter serves events between steps, so the screen may have gone by
    // the time it returns, and self is tested again before each use.
    _service.createBackup(*_dbPath, target, _progressReporter());
    if (self) _message(QStringLiteral("بکاپ با موفقیت ذخیره شد:") + QLatin1Char('\n') + target, Toast::kFilePathMs);
  } catch (const std::exception& e) {
    qCWarning(lcBackupScreen).noquote() << "Backup error: " + QString::fromUtf8(e.what());
    if (self) _message(QStringLiteral("خطا در تهیه بکاپ: ") + QString::fromUtf8(e.what()));
  }
  if (self) _setBusy(false);
}

// Returns true when a restore may not start, and has then already told the user why, so callers
// just return. After false, _dbPath is set and not empty.
bool BackupRestoreScreen::_restoreRefused() {
  if (const auto refusal = _service.refusal()) {
    _message(*refusal);
    return true;
  }
  if (!_dbPath || _dbPath->isEmpty()) {
    _message(QStringLiteral("مسیر پایگاه داده یافت نشد."));
    return true;
  }
  return false;
}

void BackupRestoreScreen::_restoreFromBackup() {
  if (_busy || _restoreRefused()) return;
  _setBusy(true);
  QPointer<BackupRestoreScreen> self(this);
  // The two kinds of book take different backup files, a .sqlite file or a .dump archive, so each
  // has its own picker.
  const QString file = _server ? _platform.pickServerBackupFile(this) : _platform.pickBackupFile(this);
  if (!self) return;
  if (file.isEmpty()) {
    _setBusy(false);
    return;
  }
  // Busy is already on here; the method called next switches it off when it ends.
  if (_server)
    _restoreServerFile(file);
  else
    _restoreFile(file);
}

void BackupRestoreScreen::_restoreSelectedAutoBackup() {
  if (_busy) return;
  const QListWidgetItem* item = _autoList->currentItem();
  // The item is tested before the refusal, so activating with no row chosen stays silent.
  if (!item || _restoreRefused()) return;
  _setBusy(true);
  // Automatic backups exist only for file books here, so this goes straight to the file path and
  // gets the same check and confirmation as a picked file.
  _restoreFile(item->data(Qt::UserRole).toString());
}

// Expects busy to be on and _dbPath to be set. Up to the confirmation the book is untouched and a
// return only frees the screen; after it the connection is closed and the file replaced.
void BackupRestoreScreen::_restoreFile(const QString& file) {
  QPointer<BackupRestoreScreen> self(this);
  if (!QFileInfo(file).isFile()) {
    _setBusy(false);
    _message(QStringLiteral("فایل بکاپ انتخاب‌شده یافت نشد:") + QLatin1Char('\n') + file);
    // The file may have been a row of the automatic list that was deleted since, so the list is
    // read again.
    _fillAutoBackups();
    return;
  }
  // A wrong file must never replace the books: a copy of it is checked before anything is
  // touched, and that checked copy is what gets restored.
  std::optional<state::RestoreCandidate> candidate;
  QString refusal;
  // Restoring the book from itself is refused before any check. candidate then stays empty, and
  // the refusal is reported at the same place as a failed check.
  if (state::BackupService::sameFile(file, *_dbPath)) {
    refusal = QStringLiteral("فایل انتخاب‌شده همان پایگاه داده فعلی است.");
  } else {
    _progress->setText(QStringLiteral("بررسی فایل بکاپ..."));
    // Lets the window paint the new text before the check holds up this thread. User input is left
    // out so that no click is handled in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!self) return;
    try {
      candidate = _service.checkBackup(file);
    } catch (const state::BackupError& e) {
      refusal = e.text();
    }
  }
  if (!self) return;
  // An empty candidate covers both refusals, the same file and a failed check, with the reason in
  // refusal.
  if (!candidate) {
    _setBusy(false);
    _message(QStringLiteral("خطا در بازیابی از بکاپ: ") + refusal);
    return;
  }
  // Asked after the check, so the user confirms only for a file that has passed it.
  const bool yes = _platform.confirmRestore(this);
  if (!self) return;
  if (!yes) {
    _setBusy(false);
    return;
  }
  try {
    // The connection has to let go of the file before it is replaced. A failure to close is logged
    // and the restore goes on to report its own result.
    _db.close();
  } catch (const std::exception& e) {
    qCWarning(lcBackupScreen) << "Closing the database before a restore failed:" << e.what();
  }
  // Holds three outcomes: unset means that the restore threw, empty means that it succeeded with
  // no safety copy to name, and a path names the copy made of the earlier data.
  std::optional<QString> safetyCopy;
  try {
    // No events are served meanwhile: a live query would open the books again mid-copy.
    safetyCopy = _service.restore(*candidate, *_dbPath, _platform.now());
  } catch (const std::exception& e) {
    qCWarning(lcBackupScreen).noquote() << "Restore error: " + QString::fromUtf8(e.what());
    if (self) _message(QStringLiteral("خطا در بازیابی از بکاپ: ") + QString::fromUtf8(e.what()));
  }
  if (!self) return;
  _setBusy(false);
  // The error was already shown in the handler above, so only the success message is skipped.
  if (!safetyCopy) return;
  QString text = QStringLiteral("بازیابی اطلاعات با موفقیت انجام شد.\n"
                                "برای اعمال کامل تغییرات، لطفاً برنامه را بسته و دوباره اجرا کنید.\n\n"
                                "مسیر پایگاه داده:\n") +
                 *_dbPath;
  if (!safetyCopy->isEmpty())
    text += QStringLiteral("\n\nنسخه ایمنی اطلاعات پیش از بازیابی:\n") + QDir::toNativeSeparators(*safetyCopy);
  _platform.inform(this, QStringLiteral("بازیابی انجام شد"), text);
  // Sent after the message is closed, and only after a success. The dialog may have outlived the
  // screen, hence the test.
  if (self) emit restored();
}

namespace {

// pg_dump and pg_restore do not say how far they are: the window shows the stage and a bar
// that only says it is working.
state::ServerBackupService::Progress busyReport(const WorkReport& report, const QString& stage) {
  // The two counts are ignored and -1 is passed in place of a percentage. report is held by
  // reference, so the callback must not outlive the work function that received it; the stage text
  // is copied.
  return [&report, stage](int, int) { report(stage, -1); };
}

}  // namespace

// Entered with busy on and a folder chosen. The work runs inside runWithProgress, and its outcome
// is turned into one of three messages afterwards.
void BackupRestoreScreen::_createServerBackup(const QString& folder) {
  QPointer<BackupRestoreScreen> self(this);
  const QString target =
      QDir::toNativeSeparators(QDir(folder).filePath(state::ServerBackupService::backupFileName(_platform.now())));
  // The location is copied so that the work uses a value of its own and does not read _dbPath from
  // the screen.
  const QString location = *_dbPath;
  const state::ServerBackupService& service = _serverService;
  const WorkOutcome outcome =
      runWithProgress(this, QStringLiteral("بکاپ دفتر سرور"), [&service, location, target](const WorkReport& report) {
        service.createBackup(location, target, busyReport(report, QStringLiteral("نوشتن بکاپ دفتر سرور…")));
      });
  // The progress window may have let the screen be destroyed, so this test comes before busy is
  // cleared.
  if (!self) return;
  _setBusy(false);
  if (outcome.kind == WorkOutcome::Kind::Done)
    _message(QStringLiteral("بکاپ با موفقیت ذخیره شد:") + QLatin1Char('\n') + target, Toast::kFilePathMs);
  else if (outcome.kind == WorkOutcome::Kind::Cancelled)
    _message(QStringLiteral("بکاپ لغو شد و فایلی نوشته نشد."));
  else
    _message(QStringLiteral("خطا در تهیه بکاپ: ") + outcome.error);
}

// Follows the order of _restoreFile, but checking and restoring each run under a progress window
// and report through an outcome, not an exception caught here.
void BackupRestoreScreen::_restoreServerFile(const QString& file) {
  QPointer<BackupRestoreScreen> self(this);
  if (!QFileInfo(file).isFile()) {
    _setBusy(false);
    _message(QStringLiteral("فایل بکاپ انتخاب‌شده یافت نشد:") + QLatin1Char('\n') + file);
    return;
  }
  const QString location = *_dbPath;
  const state::ServerBackupService& service = _serverService;
  // A wrong archive must never replace the books: it is copied and tried first, and only that
  // checked copy is restored.
  std::optional<state::ServerRestoreCandidate> candidate;
  WorkOutcome outcome = runWithProgress(
      this, QStringLiteral("بررسی فایل بکاپ"), [&service, &candidate, location, file](const WorkReport& report) {
        // The result leaves the work through the captured reference, so candidate is filled only
        // if the check returned normally.
        candidate.emplace(service.checkBackup(location, file, busyReport(report, QStringLiteral("بررسی فایل بکاپ…"))));
      });
  if (!self) return;
  // A cancelled check ends quietly, since the user asked for it; only a failure gets a message,
  // shown for longer because its text may need reading.
  if (!outcome.done() || !candidate) {
    _setBusy(false);
    if (outcome.kind == WorkOutcome::Kind::Failed)
      _message(QStringLiteral("خطا در بازیابی از بکاپ: ") + outcome.error, Toast::kImportMs);
    return;
  }
  const bool yes = _platform.confirmRestore(this);
  if (!self) return;
  if (!yes) {
    _setBusy(false);
    return;
  }
  // The folder for the safety copy is worked out from the chosen file and the program's data
  // folder; without a dataFolder function an empty text is passed for the latter.
  const QString safetyFolder =
      state::ServerBackupService::safetyFolderFor(file, _platform.dataFolder ? _platform.dataFolder() : QString());
  // Taken once before the work starts, so the time passed to the restore does not depend on how
  // long it runs.
  const QDateTime now = _platform.now();
  QString safetyCopy;
  outcome = runWithProgress(this, QStringLiteral("بازیابی دفتر سرور"),
                            [&service, &candidate, &safetyCopy, location, safetyFolder, now](const WorkReport& report) {
                              // candidate was tested before the confirmation, so it can be
                              // dereferenced here. The returned path reaches the message below
                              // through the captured reference.
                              safetyCopy = service.restore(*candidate, location, safetyFolder, now,
                                                           busyReport(report, QStringLiteral("بازیابی دفتر سرور…")));
                            });
  if (!self) return;
  _setBusy(false);
  if (outcome.kind == WorkOutcome::Kind::Cancelled) {
    _message(QStringLiteral("بازیابی لغو شد و دفتر سرور همان‌طور که بود ماند."));
    return;
  }
  if (outcome.kind == WorkOutcome::Kind::Failed) {
    _message(QStringLiteral("خطا در بازیابی از بکاپ: ") + outcome.error, Toast::kImportMs);
    return;
  }
  QString text = QStringLiteral("بازیابی دفتر سرور با موفقیت انجام شد.\n"
                                "صندوق‌های دیگر از این پس دفتر بازیابی‌شده را می‌بینند.\n\n"
                                "دفتر روی سرور:\n") +
                 data::bookLocationDisplay(location);
  // An empty path means that there is no safety copy to name, so the paragraph is left out.
  if (!safetyCopy.isEmpty())
    text += QStringLiteral("\n\nنسخه ایمنی اطلاعات پیش از بازیابی:\n") + QDir::toNativeSeparators(safetyCopy);
  _platform.inform(this, QStringLiteral("بازیابی انجام شد"), text);
  if (self) emit restored();
}

state::BackupService::Progress BackupRestoreScreen::_progressReporter() {
  QPointer<BackupRestoreScreen> self(this);
  return [this, self](int done, int total) {
    // The guarded pointer covers a report that arrives after the screen is gone, and a total of
    // zero would divide by zero below.
    if (!self || total <= 0) return;
    // Whole percent, rounded down: 1 of 3 gives 33.
    _progress->setText(core::toPersianDigits(QString::number(100 * done / total)) + QStringLiteral("٪"));
    // Keeps the window painting; a backup restarts by itself if a write lands meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
}

// Switches the controls between idle and running in one place. Every run that turns busy on has to
// turn it off again, or the buttons and the way back stay blocked.
void BackupRestoreScreen::_setBusy(bool busy) {
  _busy = busy;
  _backupButton->setEnabled(!busy);
  _restoreButton->setEnabled(!busy);
  _backupButton->setText(busy ? QStringLiteral("لطفاً صبر کنید...") : QStringLiteral("گرفتن بکاپ جدید"));
  _busyRing->setVisible(busy);
  // Unlike the other two buttons this one also needs a chosen row, so ending a run does not enable
  // it by itself.
  _autoRestoreButton->setEnabled(!busy && _autoList->currentRow() >= 0);
  _progress->setVisible(busy);
  // Clears the text of the last run in both directions, so a caller that wants a stage shown has
  // to set it after this call, as _restoreFile does.
  _progress->clear();
}

}  // namespace kalvora::ui
