// UserFormDialog: adds a user or edits a user's name, role and active flag.
#pragma once

#include <optional>

#include "data/records.h"
#include "ui/forms/service_form_dialog.h"

class QCheckBox;
class QComboBox;

namespace kalvora::ui {

class FieldForm;

class UserFormDialog : public ServiceFormDialog {
  Q_OBJECT
 public:
  // Without a user: the add dialog; with one: the edit dialog filled with its stored values.
  UserFormDialog(state::AuthProvider& auth, const std::optional<data::User>& user, QWidget* parent = nullptr);

 protected:
  bool _validate() override;
  state::Refusal _perform() override;

 private:
  state::AuthProvider& _auth;
  std::optional<data::User> _user;
  FieldForm* _form;
  QComboBox* _role;
  QCheckBox* _active;
};

}  // namespace kalvora::ui
