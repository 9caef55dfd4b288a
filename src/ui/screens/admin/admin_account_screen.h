// AdminAccountScreen: the manager changes the manager's user name and password and sets the
// security question used for recovery.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace kalvora::state {
class AuthProvider;
}

namespace kalvora::ui {

class BusyIndicator;
class FormField;

class AdminAccountScreen : public QWidget {
  Q_OBJECT
 public:
  explicit AdminAccountScreen(state::AuthProvider& auth, QWidget* parent = nullptr);

  // The two flags are stored separately, so one can be true while the other is false; both start
  // false.
  bool credentialsBusy() const { return _credentialsBusy; }
  bool securityBusy() const { return _securityBusy; }

 signals:
  void backRequested();

 private:
  void _rebuild();
  bool _validateCredentials();
  bool _validateSecurity();
  void _saveCredentials();
  void _saveSecurityQuestion();
  void _setCredentialsBusy(bool busy);
  void _setSecurityBusy(bool busy);
  QWidget* _buildCredentialsCard(QWidget* parent);
  QWidget* _buildSecurityCard(QWidget* parent);

  // Held by reference and not owned, so the provider has to outlive this screen.
  state::AuthProvider& _auth;
  bool _credentialsBusy = false;
  bool _securityBusy = false;
  // Has no default here, unlike the widget pointers below it, so the constructor has to assign it
  // before anything reads it.
  QStackedWidget* _pages;
  // From here on the pointers start null, so code that runs before the matching widgets are built
  // must not dereference them.
  QLabel* _currentName = nullptr;
  FormField* _credPassword = nullptr;
  FormField* _newUsername = nullptr;
  FormField* _newPassword = nullptr;
  FormField* _repeatPassword = nullptr;
  QPushButton* _credButton = nullptr;
  BusyIndicator* _credBusy = nullptr;
  FormField* _secPassword = nullptr;
  FormField* _question = nullptr;
  FormField* _answer = nullptr;
  QPushButton* _secButton = nullptr;
  BusyIndicator* _secBusy = nullptr;
};

}  // namespace kalvora::ui
