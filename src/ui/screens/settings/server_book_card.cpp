/*
 * Shows where this computer's book is kept and offers two actions on it: choosing a server book,
 * and a transfer whose direction depends on the present location. The card object is no widget
 * itself; it puts its widgets into the screen and lives on as the screen's child to handle their
 * clicks. A transfer asks its questions through _platform, gets a job from _moves and runs it in
 * _runJob. Choosing and moving to a server end in _onSwitch, while saving to a file leaves the
 * location alone. Events can run while a question or progress window is open, so the transfer
 * handlers guard themselves with _busy and a QPointer.
 */
#include "ui/screens/settings/server_book_card.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "data/book_location.h"
#include "data/database_error.h"
#include "state/auth_provider.h"
#include "ui/icons.h"
#include "ui/screens/settings/store_settings_screen.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/work_progress.h"

namespace kalvora::ui {

// The screen owns the new card as its QObject parent, so the caller must not delete the returned
// pointer.
ServerBookCard* ServerBookCard::addTo(StoreSettingsScreen& screen, const QString& location,
                                      const state::AuthProvider& auth, Switch onSwitch,
                                      ServerBookDialog::Checker checker) {
  return new ServerBookCard(screen, location, auth, std::move(onSwitch), std::move(checker));
}

// Sets the default questions first, then builds the widgets. The location and the manager's right
// are read once here for the texts and buttons; nothing in the card refreshes them later.
ServerBookCard::ServerBookCard(StoreSettingsScreen& screen, const QString& location, const state::AuthProvider& auth,
                               Switch onSwitch, ServerBookDialog::Checker checker)
    : QObject(&screen),
      _screen(&screen),
      _location(location),
      _auth(auth),
      _onSwitch(std::move(onSwitch)),
      _checker(std::move(checker)),
      _moves(auth) {
  // Starts from a default address, which makes the dialog propose its suggested database and user
  // names. The checker is read from the member when the question is asked.
  _platform.askServer = [this](QWidget* p, const QString& note) {
    return ServerBookDialog::ask(p, data::ServerBookAddress{}, note, _checker);
  };
  // The server name arrives already passed through data::ltr by _moveToServer, so it is inserted
  // as it is; confirmReplace gets a bare path and does that itself.
  _platform.confirmMove = [](QWidget* p, const QString& serverShown) {
    Question q;
    q.title = QStringLiteral("انتقال دفتر به سرور");
    q.text = QStringLiteral("همه‌ی دفتر این فایل به دفتر خالی روی سرور «%1» رونوشت می‌شود.\n"
                            "فایل همان‌طور که هست می‌ماند، ولی از این پس صندوق‌ها با دفتر روی سرور کار می‌کنند "
                            "و برنامه پس از انتقال دفتر روی سرور را باز می‌کند؛ باید دوباره وارد شوید.\n\n"
                            "ادامه می‌دهید؟")
                 .arg(serverShown);
    q.noText = QStringLiteral("انصراف");
    q.yesText = QStringLiteral("بله، منتقل کن");
    return askYesNo(p, q);
  };
  _platform.pickSaveFile = [](QWidget* p) {
    return pickSaveFile(p, QStringLiteral("ذخیره‌ی دفتر سرور در یک فایل"), QStringLiteral("kalvora.sqlite"),
                        QStringLiteral("SQLite (*.sqlite)"));
  };
  _platform.confirmReplace = [](QWidget* p, const QString& file) {
    Question q;
    q.title = QStringLiteral("جایگزینی فایل");
    q.text = QStringLiteral("فایل «%1» هست و دفتر سرور جای آن نوشته می‌شود.\nجایگزین شود؟").arg(data::ltr(file));
    q.noText = QStringLiteral("انصراف");
    q.yesText = QStringLiteral("بله، جایگزین کن");
    q.yesIsDestructive = true;
    return askYesNo(p, q);
  };
  QWidget* parent = screen.cardParent();
  // This one flag picks the texts, the icon, the object name and the slot of the second button, so
  // they have to be changed together.
  const bool server = data::isServerBook(location);
  auto* where = new QLabel(
      server ? QStringLiteral("دفتر این رایانه روی سرور است: %1").arg(data::ltr(data::bookLocationDisplay(location)))
             : QStringLiteral("دفتر این رایانه در فایلی روی همین رایانه است: %1").arg(data::ltr(location)),
      parent);
  where->setObjectName(QStringLiteral("bookLocationText"));
  where->setTextFormat(Qt::PlainText);  // a path or a name is shown as written
  where->setWordWrap(true);
  where->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* note = new QLabel(QStringLiteral("فروشگاهی با چند صندوق، دفتر را روی سروری با PostgreSQL نگه می‌دارد تا همه‌ی "
                                         "صندوق‌ها در یک دفتر ثبت کنند. پس از تغییر، برنامه دفتر تازه را باز می‌کند و "
                                         "باید دوباره وارد شوید. ") +
                              (server ? QStringLiteral("«تغییر دفتر روی سرور» دفتر فعلی را دست‌نخورده می‌گذارد؛ "
                                                       "«ذخیره‌ی دفتر سرور در یک فایل» رونوشتی از آن در فایلی روی "
                                                       "این رایانه می‌نویسد و صندوق‌ها روی سرور می‌مانند.")
                                      : QStringLiteral("«انتخاب دفتر روی سرور» دفتر فعلی را دست‌نخورده می‌گذارد و "
                                                       "چیزی از آن به سرور نمی‌برد؛ «انتقال این دفتر به سرور» همه‌ی "
                                                       "آن را به دفتری خالی روی سرور می‌برد.")),
                          parent);
  note->setWordWrap(true);
  note->setProperty("role", "muted");

  auto* choose = new QPushButton(makeIcon(IconKind::Link, QColor(0x19, 0x76, 0xD2)),
                                 server ? QStringLiteral("تغییر دفتر روی سرور") : QStringLiteral("انتخاب دفتر روی سرور"),
                                 parent);
  choose->setObjectName(QStringLiteral("chooseServerBookButton"));
  choose->setProperty("variant", "outlined");
  choose->setMinimumHeight(40);
  connect(choose, &QPushButton::clicked, this, &ServerBookCard::_choose);
  auto* buttons = new QWidget(parent);
  auto* buttonsLayout = new QHBoxLayout(buttons);
  buttonsLayout->setContentsMargins(0, 0, 0, 0);
  buttonsLayout->addWidget(choose);
  // A file book moves to a server; a server book can be kept as a file.
  auto* transfer = new QPushButton(
      makeIcon(server ? IconKind::Backup : IconKind::Link, QColor(0x19, 0x76, 0xD2)),
      server ? QStringLiteral("ذخیره‌ی دفتر سرور در یک فایل") : QStringLiteral("انتقال این دفتر به سرور"), parent);
  transfer->setObjectName(server ? QStringLiteral("saveServerAsFileButton") : QStringLiteral("moveToServerButton"));
  transfer->setProperty("variant", "outlined");
  transfer->setMinimumHeight(40);
  // Both handlers have the same signature, so the conditional yields a single member pointer type.
  connect(transfer, &QPushButton::clicked, this,
          server ? &ServerBookCard::_saveServerAsFile : &ServerBookCard::_moveToServer);
  buttonsLayout->addWidget(transfer);
  buttonsLayout->addStretch(1);

  QList<QWidget*> children{where, note, buttons};
  // Disabling the buttons only reflects the login at build time. The click handlers ask again,
  // since the user may change while the card stays on show.
  if (!auth.isManager()) {
    auto* managerOnly = new QLabel(QStringLiteral("فقط مدیر می‌تواند محل دفتر را تغییر دهد."), parent);
    managerOnly->setObjectName(QStringLiteral("serverBookManagerOnly"));
    managerOnly->setProperty("role", "muted");
    children.prepend(managerOnly);
    choose->setEnabled(false);
    transfer->setEnabled(false);
  }
  screen.addSettingsCard(QStringLiteral("دفتر مشترک چند صندوق"), int(IconKind::Link), children,
                         QStringLiteral("serverBookSection"));
}

// Changes only which book is opened; nothing is copied. A location that doesn't parse as a server
// address, such as a file's, opens the dialog with a default address.
void ServerBookCard::_choose() {
  if (!_auth.isManager()) return;
  const std::optional<data::ServerBookAddress> current = data::parseServerBookLocation(_location);
  const std::optional<QString> chosen = ServerBookDialog::ask(
      _screen, current.value_or(data::ServerBookAddress{}),
      QStringLiteral("پس از تأیید، برنامه دفتر روی سرور را باز می‌کند و باید دوباره وارد شوید."), _checker);
  if (!chosen) return;
  // Confirming the unchanged address would reopen the same book and force a new login for nothing.
  if (*chosen == _location) {
    Toast::show(_screen, QStringLiteral("همین دفتر هم‌اکنون باز است."));
    return;
  }
  // The manager may have been logged out while the dialog was open.
  if (!_auth.isManager()) return;
  // Kept as the last step, because the books are reopened by it and the card isn't needed
  // afterwards.
  _onSwitch(*chosen);
}

}  // namespace kalvora::ui

namespace kalvora::ui {

namespace {

// The move's steps as the progress window shows them.
void reportStep(const WorkReport& report, const data::TransferStep& step) {
  report(state::BookMoveService::stepText(step), state::BookMoveService::percent(step));
}

}  // namespace

// Goes from permission to address, confirmation, copying and finally the switch. Leaving at any
// point before the last keeps this computer on its file.
void ServerBookCard::_moveToServer() {
  // Ignores a second click while a question or a running job of the first is still open.
  if (_busy) return;
  // Asked before the questions, so that nobody fills in an address only to be refused.
  if (const auto refusal = _moves.refusal()) {
    Toast::show(_screen, *refusal);
    return;
  }
  QPointer<ServerBookCard> self(this);
  _busy = true;
  const std::optional<QString> chosen = _platform.askServer(
      _screen, QStringLiteral("دفتر این فایل به این پایگاه داده روی سرور رونوشت می‌شود؛ پایگاه داده باید خالی باشد."));
  // Must come before any member is touched: if the card was destroyed while the dialog was open,
  // even resetting _busy would write to freed memory. The same order is kept after each wait
  // below.
  if (!self) return;
  _busy = false;
  if (!chosen) return;
  const QString shown = data::bookLocationDisplay(*chosen);
  _busy = true;
  const bool yes = _platform.confirmMove(_screen, data::ltr(shown));
  if (!self) return;
  _busy = false;
  if (!yes) return;
  // moveFileToServer hands back the work, which _runJob carries out. An exception from this call
  // is shown here; a failure during the run comes back as an outcome instead.
  state::BookMoveService::Job job;
  try {
    // The manager may have been logged out while the questions were open.
    job = _moves.moveFileToServer(_location, *chosen);
  } catch (const std::exception& e) {
    Toast::show(_screen, QString::fromUtf8(e.what()));
    return;
  }
  // _runJob has already told a cancel or failure, so a false result ends the handler without
  // another message.
  if (!_runJob(job, QStringLiteral("انتقال دفتر به سرور"),
               QStringLiteral("انتقال لغو شد؛ چیزی روی سرور نماند و دفتر همین فایل است."),
               QStringLiteral("دفتر به سرور منتقل نشد و دفتر همین فایل ماند: ")) ||
      !self) {
    return;
  }
  Toast::show(_screen, QStringLiteral("دفتر به سرور منتقل شد."));
  // The copy is finished by now. If the manager has been logged out meanwhile, only the switch is
  // left out and this computer stays on its file.
  if (!_auth.isManager()) return;
  _onSwitch(*chosen);
}

// Runs a move with its progress window; a cancel or a failure is told here. True when it was done.
bool ServerBookCard::_runJob(const state::BookMoveService::Job& job, const QString& title, const QString& cancelled,
                             const QString& failed) {
  QPointer<ServerBookCard> self(this);
  _busy = true;
  // The closure holds its own copy of the job. The inner callback may keep report by reference
  // because it is used only while job() is running.
  const WorkOutcome outcome = runWithProgress(_screen, title, [job](const WorkReport& report) {
    job([&report](const data::TransferStep& step) { reportStep(report, step); });
  });
  // A destroyed card also counts as not done, so callers stop without touching their members.
  if (!self) return false;
  _busy = false;
  // Only Done leaves the switch and reaches the true below.
  switch (outcome.kind) {
    case WorkOutcome::Kind::Cancelled:
      Toast::show(_screen, cancelled);
      return false;
    case WorkOutcome::Kind::Failed:
      // The caller's text ends in a colon, and the error is appended to it.
      Toast::show(_screen, failed + outcome.error, Toast::kImportMs);
      return false;
    case WorkOutcome::Kind::Done:
      break;
  }
  return true;
}

// Follows the same pattern as _moveToServer, but ends with a message and never calls _onSwitch, so
// _location stays in force.
void ServerBookCard::_saveServerAsFile() {
  if (_busy) return;
  if (const auto refusal = _moves.refusal()) {
    Toast::show(_screen, *refusal);
    return;
  }
  QPointer<ServerBookCard> self(this);
  _busy = true;
  QString file = _platform.pickSaveFile(_screen);
  if (!self) return;
  _busy = false;
  if (file.isEmpty()) return;
  // Only a name without any suffix is completed: "book" becomes "book.sqlite", while "book.db"
  // stays as typed.
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".sqlite");
  // Checked after the suffix is added, because that is the file to be written: for "book" the
  // question is whether "book.sqlite" exists, even if no file "book" does.
  if (QFileInfo::exists(file)) {
    _busy = true;
    const bool replace = _platform.confirmReplace(_screen, file);
    if (!self) return;
    _busy = false;
    if (!replace) return;
  }
  state::BookMoveService::Job job;
  try {
    job = _moves.saveServerToFile(_location, file);
  } catch (const std::exception& e) {
    Toast::show(_screen, QString::fromUtf8(e.what()));
    return;
  }
  if (!_runJob(job, QStringLiteral("ذخیره‌ی دفتر سرور در فایل"), QStringLiteral("ذخیره لغو شد و فایل دست‌نخورده ماند."),
               QStringLiteral("دفتر سرور در فایل ذخیره نشد: ")) ||
      !self) {
    return;
  }
  Toast::show(_screen, QStringLiteral("دفتر سرور در فایل ذخیره شد:") + QLatin1Char('\n') + file, Toast::kFilePathMs);
}

}  // namespace kalvora::ui
