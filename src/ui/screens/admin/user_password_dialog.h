// UserPasswordDialog: sets a new password for one user.
#pragma once

#include "data/records.h"
#include "ui/forms/service_form_dialog.h"

namespace kalvora::ui {

class FieldForm;

class UserPasswordDialog : public ServiceFormDialog {
  Q_OBJECT
 public:
  UserPasswordDialog(state::AuthProvider& auth, const data::User& user, QWidget* parent = nullptr);

 protected:
  bool _validate() override;
  state::Refusal _perform() override;

 private:
  state::AuthProvider& _auth;
  data::User _user;
  FieldForm* _form;
};

}  // namespace kalvora::ui
