// The store settings' card of the book shared by several tills: where this computer's books
// are (a file here or a server book) and, for the manager, the switch to a server book.
#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "state/book_move.h"

#include "ui/screens/settings/server_book_dialog.h"

class QLabel;
class QPushButton;

namespace kalvora::state {
class AuthProvider;
}

namespace kalvora::ui {

class StoreSettingsScreen;

class ServerBookCard : public QObject {
  Q_OBJECT
 public:
  // Told the chosen location once the dialog's check passed; the books are reopened there.
  using Switch = std::function<void(const QString& location)>;

  // Builds the card into `screen` for the books at `location`; `auth` outlives the screen.
  // Without `checker` the dialog runs the real check.
  static ServerBookCard* addTo(StoreSettingsScreen& screen, const QString& location, const state::AuthProvider& auth,
                               Switch onSwitch, ServerBookDialog::Checker checker = {});

  // The questions the card asks, replaceable by tests. A picker gives nothing (or an empty
  // text) when cancelled; a question false for no.
  struct Platform {
    std::function<std::optional<QString>(QWidget*, const QString& note)> askServer;
    std::function<bool(QWidget*, const QString& serverShown)> confirmMove;
    std::function<QString(QWidget*)> pickSaveFile;
    std::function<bool(QWidget*, const QString& file)> confirmReplace;
  };
  Platform& platform() { return _platform; }

 private:
  ServerBookCard(StoreSettingsScreen& screen, const QString& location, const state::AuthProvider& auth, Switch onSwitch,
                 ServerBookDialog::Checker checker);
  void _choose();
  // The file book copied into an empty server book, then the books reopened there.
  void _moveToServer();
  // The server book written into a file the manager picks; the tills stay on the server.
  void _saveServerAsFile();
  bool _runJob(const state::BookMoveService::Job& job, const QString& title, const QString& cancelled,
               const QString& failed);

  QWidget* _screen;
  QString _location;
  const state::AuthProvider& _auth;
  Switch _onSwitch;
  ServerBookDialog::Checker _checker;
  state::BookMoveService _moves;
  Platform _platform;
  bool _busy = false;
};

}  // namespace kalvora::ui
