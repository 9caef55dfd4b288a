// UserFormDialog: adds a user or edits a user's name, role and active flag.
#pragma once

#include <QDialog>
#include <optional>

#include "data/records.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kalvora::state {
class AuthProvider;
}

namespace kalvora::ui {

class BusyIndicator;
class FormField;

class UserFormDialog : public QDialog {
  Q_OBJECT
 public:
  // Without a user: the add dialog; with one: the edit dialog filled with its stored values.
  UserFormDialog(state::AuthProvider& auth, const std::optional<data::User>& user, QWidget* parent = nullptr);

  bool isBusy() const { return _busy; }
  QString errorText() const;

 private:
  void _save();
  void _run();
  bool _validate();
  void _setBusy(bool busy);
  void _setError(const QString& text);

  state::AuthProvider& _auth;
  std::optional<data::User> _user;
  bool _busy = false;
  FormField* _username;
  FormField* _password = nullptr;
  FormField* _confirm = nullptr;
  QComboBox* _role;
  QCheckBox* _active;
  QLabel* _error;
  QPushButton* _cancel;
  QPushButton* _saveButton;
  BusyIndicator* _saveBusy;
};

}  // namespace kalvora::ui
