/*
 * Lays out a card of buttons for picking where the books live and passes the picked path or
 * location to a callback supplied by the owner. The button slots share one route, _obtain: it
 * marks the screen busy, asks a replaceable source for a string and hands that to the callback. A
 * cancelled choice or an exception ends the busy state and leaves a message on the card. The file
 * button exists only when a file callback was given, the server button only once offerServerBook
 * has been called.
 */
#include "app/db_path_setup_screen.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "ui/widgets/file_dialogs.h"
#include "ui/icons.h"
#include "ui/screens/settings/server_book_dialog.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/card.h"
#include "ui/widgets/screen_frame.h"

namespace kalvora::app {

DbPathSetupScreen::DbPathSetupScreen(FolderCallback onFolder, FolderCallback onFile, QWidget* parent)
    : QWidget(parent), _onFolder(std::move(onFolder)), _onFile(std::move(onFile)) {
  setObjectName(QStringLiteral("dbPathSetupScreen"));
  setLayoutDirection(Qt::RightToLeft);
  _pickFolder = [](QWidget* p) {
    return ui::pickFolder(p, QStringLiteral("پوشه‌ای برای ذخیره پایگاه داده انتخاب کنید"));
  };
  _pickFile = [](QWidget* p) {
    return ui::pickOpenFile(p, QStringLiteral("فایل دفتر حساب‌ها را انتخاب کنید"),
                            QStringLiteral("پایگاه داده (*.sqlite *.db);;همه‌ی فایل‌ها (*)"));
  };
  // Throws instead of returning an empty path, so a missing Documents folder reaches the catch in
  // _obtain and is shown, not handed on as a folder.
  _documentsFolder = [](QWidget*) {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty()) throw std::runtime_error("پوشه Documents در این سیستم پیدا نشد.");
    return docs;
  };
  // Captures this and reads _serverInitial at the time of the press, so an address set later by
  // offerServerBook still fills the form. A cancelled form becomes an empty string, the answer
  // _obtain takes as cancelled.
  _askServerBook = [this](QWidget* p) { return ui::ServerBookDialog::ask(p, _serverInitial).value_or(QString()); };

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new ui::ScreenFrame(QStringLiteral("تنظیم محل ذخیره پایگاه داده"), this);
  outer->addWidget(frame);

  auto* card = ui::makeCard(frame);
  card->setMaximumWidth(500);
  auto* col = new QVBoxLayout(card);
  // Kept because offerServerBook adds its widgets to this column after construction.
  _column = col;
  col->setContentsMargins(24, 24, 24, 24);
  col->setSpacing(12);

  auto* heading = new QLabel(QStringLiteral("محل ذخیره پایگاه داده"), card);
  heading->setObjectName(QStringLiteral("heading"));
  heading->setAlignment(Qt::AlignCenter);
  heading->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1A1C1E;"));
  col->addWidget(heading);

  auto* explanation = new QLabel(
      QStringLiteral("برای نگهداری بهتر اطلاعات، لطفاً پوشه‌ای را برای ذخیره فایل پایگاه داده انتخاب کنید.\n"
                     "می‌توانید یک پوشه دلخواه (مثلاً روی یک درایو پشتیبان) انتخاب کنید یا از پوشه پیش‌فرض (Documents) استفاده نمایید.\n"
                     "اخطار: این پیام فقط یک‌بار در هنگام انتخاب مسیر پایگاه داده به شما نمایش داده می‌شود و بعد از انتخاب مسیر دیگر قابل مشاهده نیست."),
      card);
  explanation->setObjectName(QStringLiteral("explanation"));
  explanation->setWordWrap(true);
  // Without AlignAbsolute, Qt would mirror AlignRight to the left edge under the right-to-left
  // layout set above.
  explanation->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
  explanation->setStyleSheet(QStringLiteral("color: #37474F; line-height: 150%;"));
  col->addWidget(explanation);

  _error = new QLabel(card);
  _error->setObjectName(QStringLiteral("errorText"));
  _error->setWordWrap(true);
  _error->setStyleSheet(QStringLiteral("color: #C62828; font-size: 12pt;"));
  _error->setVisible(false);
  col->addWidget(_error);

  _chooseButton = new QPushButton(ui::makeIcon(ui::IconKind::FolderOpen, Qt::white),
                                  QStringLiteral("انتخاب پوشه دلخواه"), card);
  _chooseButton->setObjectName(QStringLiteral("chooseFolderButton"));
  col->addWidget(_chooseButton);
  _defaultButton = new QPushButton(ui::makeIcon(ui::IconKind::Folder, QColor(0x19, 0x76, 0xD2)),
                                   QStringLiteral("استفاده از پوشه پیش‌فرض (Documents)"), card);
  _defaultButton->setObjectName(QStringLiteral("defaultFolderButton"));
  _defaultButton->setProperty("variant", "outlined");
  col->addWidget(_defaultButton);
  // An empty callback leaves _fileButton null, which _setBusy checks for.
  if (_onFile) {
    _fileButton = new QPushButton(ui::makeIcon(ui::IconKind::FolderOpen, QColor(0x19, 0x76, 0xD2)),
                                  QStringLiteral("انتخاب فایل دفتر موجود"), card);
    _fileButton->setObjectName(QStringLiteral("chooseFileButton"));
    _fileButton->setProperty("variant", "outlined");
    col->addWidget(_fileButton);
    connect(_fileButton, &QPushButton::clicked, this, &DbPathSetupScreen::_chooseFile);
  }

  _busyIndicator = new ui::BusyIndicator(32, QColor(0x21, 0x96, 0xF3), 3.0, card);
  _busyIndicator->setVisible(false);
  col->addWidget(_busyIndicator, 0, Qt::AlignCenter);

  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(card, 10);
  row->addStretch(1);
  frame->body()->addStretch(1);
  frame->body()->addLayout(row);
  frame->body()->addStretch(1);

  connect(_chooseButton, &QPushButton::clicked, this, &DbPathSetupScreen::_chooseFolder);
  connect(_defaultButton, &QPushButton::clicked, this, &DbPathSetupScreen::_useDefaultFolder);
}

// Empty text hides the label as well as clearing it, so setError({}) removes an earlier message
// and its space in the column.
void DbPathSetupScreen::setError(const QString& text) {
  _error->setText(text);
  _error->setVisible(!text.isEmpty());
}

// Asks isHidden, not isVisible: a message set before the window is on show is already reported,
// since only the label's own hidden flag counts.
QString DbPathSetupScreen::errorText() const { return _error->isHidden() ? QString() : _error->text(); }

void DbPathSetupScreen::_setBusy(bool busy) {
  _busy = busy;
  _chooseButton->setEnabled(!busy);
  _defaultButton->setEnabled(!busy);
  if (_fileButton) _fileButton->setEnabled(!busy);
  if (_serverButton) _serverButton->setEnabled(!busy);
  _busyIndicator->setVisible(busy);
}

// Gets a folder or file from `source` and hands it to `use`; any failure on the way is shown
// after `errorPrefix`. An empty answer from a picker means the user cancelled (told with
// `cancelText`; with none, the empty answer is handed on).
void DbPathSetupScreen::_obtain(const FolderSource& source, const FolderCallback& use, const QString& errorPrefix,
                                const QString& cancelText) {
  // Keeps a second choice from starting while one is under way, even if a slot is reached by some
  // way other than a disabled button.
  if (_busy) return;
  _setBusy(true);
  setError({});
  // A source may run an event loop of its own, and the screen can be deleted meanwhile. The guard
  // turns null then, and it is tested before members are touched again.
  QPointer<DbPathSetupScreen> self(this);
  try {
    const QString folder = source(this);
    if (!self) return;
    if (folder.isEmpty() && !cancelText.isEmpty()) {
      _setBusy(false);
      setError(cancelText);
      return;
    }
    // The callback may delete this screen before returning, as MyApp does when it shows the root
    // screen, so nothing after this call may use a member on the success path.
    use(folder);
  } catch (const std::exception& e) {
    // If the screen was already gone when the exception came, there is no label left to show it on
    // and the error is dropped here.
    if (!self) return;
    _setBusy(false);
    setError(errorPrefix + QString::fromUtf8(e.what()));
  }
  // On success the application replaces this screen; busy stays on until then.
}

void DbPathSetupScreen::_chooseFolder() {
  _obtain(_pickFolder, _onFolder, QStringLiteral("خطا در انتخاب پوشه: "), QStringLiteral("هیچ پوشه‌ای انتخاب نشد."));
}

void DbPathSetupScreen::_chooseFile() {
  _obtain(_pickFile, _onFile, QStringLiteral("خطا در باز کردن فایل دفتر: "), QStringLiteral("هیچ فایلی انتخاب نشد."));
}

// May be called again: the callback and the initial address are replaced, while the button and
// hint are made only once.
void DbPathSetupScreen::offerServerBook(FolderCallback onServer, const data::ServerBookAddress& initial) {
  _onServer = std::move(onServer);
  _serverInitial = initial;
  if (_serverButton) return;
  _serverButton = new QPushButton(ui::makeIcon(ui::IconKind::Link, QColor(0x19, 0x76, 0xD2)),
                                  QStringLiteral("دفتر روی سرور"), _chooseButton->parentWidget());
  _serverButton->setObjectName(QStringLiteral("serverBookButton"));
  _serverButton->setProperty("variant", "outlined");
  _serverButton->setToolTip(QStringLiteral("دفتر مشترک چند صندوق روی سروری با PostgreSQL"));
  // The offer can arrive while a choice is under way, so the new button takes on the current busy
  // state.
  _serverButton->setEnabled(!_busy);
  auto* hint = new QLabel(QStringLiteral("فروشگاه چند صندوق دارد؟ دفتر مشترک همه‌ی صندوق‌ها را روی سروری با PostgreSQL بگذارید."),
                          _chooseButton->parentWidget());
  hint->setObjectName(QStringLiteral("serverBookHint"));
  hint->setWordWrap(true);
  hint->setProperty("role", "muted");
  // Below the file choices, above the busy ring.
  _column->insertWidget(_column->indexOf(_busyIndicator), hint);
  // The ring's index is looked up afresh because the hint has just moved it. With the file button
  // present the ring starts at 6, the hint takes 6 and pushes it to 7, then this button takes 7
  // and the ring ends at 8.
  _column->insertWidget(_column->indexOf(_busyIndicator), _serverButton);
  connect(_serverButton, &QPushButton::clicked, this, &DbPathSetupScreen::_chooseServerBook);
}

void DbPathSetupScreen::_chooseServerBook() {
  _obtain(_askServerBook, _onServer, QStringLiteral("خطا در باز کردن دفتر روی سرور: "),
          QStringLiteral("دفتری روی سرور انتخاب نشد."));
}

// No cancel text is given, as there is no dialog to cancel. An empty answer from a replaced source
// would therefore go on to _onFolder.
void DbPathSetupScreen::_useDefaultFolder() {
  _obtain(_documentsFolder, _onFolder, QStringLiteral("خطا در استفاده از پوشه پیش‌فرض: "), {});
}

}  // namespace kalvora::app
