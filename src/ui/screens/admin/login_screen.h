// LoginScreen: asks for a user name and password and hands them to AuthProvider.
#pragma once

#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kalvora::state {
class AuthProvider;
}

namespace kalvora::ui {

class BusyIndicator;

class LoginScreen : public QWidget {
  Q_OBJECT
 public:
  explicit LoginScreen(state::AuthProvider& auth, QWidget* parent = nullptr);

  bool isBusy() const { return _busy; }
  int cardWidth() const;

 signals:
  void forgotPasswordRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _submit();
  void _runLogin(const QString& username, const QString& password);
  bool _validate();
  void _setBusy(bool busy);
  void _setError(const QString& text);
  void _togglePasswordVisibility();
  void _updateCardWidth();

  // Not owned; it must outlive the screen, as a queued login still uses it.
  state::AuthProvider& _auth;
  bool _busy = false;
  // Must agree with the echo mode the constructor sets on _password, because the toggle flips this
  // flag and derives the mode from it.
  bool _passwordHidden = true;
  // The widget pointers have no defaults, so the constructor must assign them. _card has to be set
  // before _updateCardWidth runs, which resizeEvent also calls.
  QFrame* _card;
  QLineEdit* _username;
  QLineEdit* _password;
  QAction* _eye;
  QLabel* _usernameError;
  QLabel* _passwordError;
  QLabel* _error;
  QPushButton* _loginButton;
  BusyIndicator* _buttonBusy;
  QPushButton* _forgotButton;
};

}  // namespace kalvora::ui
