// UserPasswordDialog: sets a new password for one user.
#pragma once

#include <QDialog>

#include "data/records.h"

class QLabel;
class QPushButton;

namespace kalvora::state {
class AuthProvider;
}

namespace kalvora::ui {

class BusyIndicator;
class FormField;

class UserPasswordDialog : public QDialog {
  Q_OBJECT
 public:
  UserPasswordDialog(state::AuthProvider& auth, const data::User& user, QWidget* parent = nullptr);

  bool isBusy() const { return _busy; }
  QString errorText() const;

 private:
  void _save();
  void _run();
  void _setBusy(bool busy);
  void _setError(const QString& text);

  state::AuthProvider& _auth;
  data::User _user;
  bool _busy = false;
  FormField* _password;
  FormField* _confirm;
  QLabel* _error;
  QPushButton* _cancel;
  QPushButton* _saveButton;
  BusyIndicator* _saveBusy;
};

}  // namespace kalvora::ui
