/*
 * Takes a new password twice and sets it for one user through AuthProvider. _validate refuses an
 * empty or differing pair with a message; _perform checks nothing itself, so it must run after
 * _validate has returned true.
 */
#include "ui/screens/admin/user_password_dialog.h"

#include <QVBoxLayout>

#include "ui/forms/field_form.h"

namespace kalvora::ui {

UserPasswordDialog::UserPasswordDialog(state::AuthProvider& auth, const data::User& user, QWidget* parent)
    : ServiceFormDialog(QStringLiteral("تغییر رمز کاربر \"%1\"").arg(user.username), QStringLiteral("passwordDialog"),
                        "Password reset error:", parent),
      _auth(auth),
      _user(user) {
  std::vector<FieldRow> rows(2);
  rows[0] = {.caption = QStringLiteral("رمز جدید"), .name = QStringLiteral("newPasswordField"), .password = true};
  rows[1] = {.caption = QStringLiteral("تکرار رمز جدید"), .name = QStringLiteral("confirmField"), .password = true};
  _form = new FieldForm(std::move(rows), this);
  _form->layOut(form());
}

bool UserPasswordDialog::_validate() {
  const QString password = _form->text(QStringLiteral("newPasswordField"));
  const QString confirm = _form->text(QStringLiteral("confirmField"));
  if (password.isEmpty() || confirm.isEmpty()) {
    _setError(QStringLiteral("رمز جدید و تکرار آن را وارد کنید"));
    return false;
  }
  if (password != confirm) {
    _setError(QStringLiteral("تکرار رمز جدید مطابقت ندارد"));
    return false;
  }
  return true;
}

state::Refusal UserPasswordDialog::_perform() {
  // _user is a copy taken at construction, so the id stays usable even if the caller's record is
  // gone or its list is rebuilt.
  return _auth.resetUserPassword(_user.id, _form->text(QStringLiteral("newPasswordField")));
}

}  // namespace kalvora::ui
