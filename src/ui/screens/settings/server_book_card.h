// The store settings' card of the book shared by several tills: where this computer's books
// are (a file here or a server book) and, for the manager, the switch to a server book.
#pragma once

#include <QObject>
#include <functional>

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

 private:
  ServerBookCard(StoreSettingsScreen& screen, const QString& location, const state::AuthProvider& auth, Switch onSwitch,
                 ServerBookDialog::Checker checker);
  void _choose();

  QWidget* _screen;
  QString _location;
  const state::AuthProvider& _auth;
  Switch _onSwitch;
  ServerBookDialog::Checker _checker;
};

}  // namespace kalvora::ui
