#include "ui/screens/admin/user_password_dialog.h"

#include <QVBoxLayout>

#include "ui/forms/form_field.h"

namespace kalvora::ui {

UserPasswordDialog::UserPasswordDialog(state::AuthProvider& auth, const data::User& user, QWidget* parent)
    : ServiceFormDialog(QStringLiteral("تغییر رمز کاربر \"%1\"").arg(user.username), QStringLiteral("passwordDialog"),
                        "Password reset error:", parent),
      _auth(auth),
      _user(user) {
  _password = new FormField(QStringLiteral("رمز جدید"), QStringLiteral("newPasswordField"), true, this);
  _confirm = new FormField(QStringLiteral("تکرار رمز جدید"), QStringLiteral("confirmField"), true, this);
  form()->addWidget(_password);
  form()->addWidget(_confirm);
}

bool UserPasswordDialog::_validate() {
  if (_password->text().isEmpty() || _confirm->text().isEmpty()) {
    _setError(QStringLiteral("رمز جدید و تکرار آن را وارد کنید"));
    return false;
  }
  if (_password->text() != _confirm->text()) {
    _setError(QStringLiteral("تکرار رمز جدید مطابقت ندارد"));
    return false;
  }
  return true;
}

state::Refusal UserPasswordDialog::_perform() { return _auth.resetUserPassword(_user.id, _password->text()); }

}  // namespace kalvora::ui
