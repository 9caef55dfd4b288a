/*
 * Builds one form for two jobs: without a user it adds an account, with one it edits that
 * account's name, role and active flag. Whether the optional holds a user decides this, and _user
 * keeps the answer for the later steps: _validate skips the password checks on an edit, and
 * _perform calls updateUser instead of createUser. Fields are found by name, so the names given in
 * the rows must match those used in the lookups.
 */
#include "ui/screens/admin/user_form_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/forms/field_form.h"

namespace kalvora::ui {

UserFormDialog::UserFormDialog(state::AuthProvider& auth, const std::optional<data::User>& user, QWidget* parent)
    : ServiceFormDialog(user ? QStringLiteral("ویرایش کاربر") : QStringLiteral("افزودن کاربر جدید"),
                        user ? QStringLiteral("editUserDialog") : QStringLiteral("addUserDialog"), "User save error:",
                        parent),
      _auth(auth),
      _user(user) {
  std::vector<FieldRow> rows(5);
  rows[0] = {.caption = QStringLiteral("نام کاربری"), .name = QStringLiteral("usernameField")};
  // A password is set when the user is added; an edit leaves it to the password dialog.
  rows[1] = {.caption = QStringLiteral("رمز عبور"), .name = QStringLiteral("passwordField"), .hidden = user.has_value(),
             .password = true};
  rows[2] = {.caption = QStringLiteral("تکرار رمز عبور"), .name = QStringLiteral("confirmField"),
             .hidden = user.has_value(), .password = true};
  rows[3] = {.caption = QStringLiteral("نقش:"), .name = QStringLiteral("roleCombo"), .kind = FieldKind::Combo,
             .captionBeside = true, .stretch = 0};
  rows[4] = {.caption = QStringLiteral("فعال"), .name = QStringLiteral("activeSwitch"), .kind = FieldKind::Check,
             .beside = true, .gapBefore = true, .stretch = 0};
  _form = new FieldForm(std::move(rows), this);
  _form->layOut(form());
  _role = _form->field<QComboBox>(QStringLiteral("roleCombo"));
  // The item data is the role code handed to the provider; the label is only for display. The
  // order matters, because the constructor selects by index: 0 is manager, 1 is user.
  _role->addItem(QStringLiteral("مدیر"), QStringLiteral("manager"));
  _role->addItem(QStringLiteral("کاربر"), QStringLiteral("user"));
  _active = _form->field<QCheckBox>(QStringLiteral("activeSwitch"));

  if (user) {
    _form->edit(QStringLiteral("usernameField"))->setText(user->username);
    // Any stored role other than manager selects the user entry.
    _role->setCurrentIndex(user->role == QLatin1String("manager") ? 0 : 1);
    _active->setChecked(user->isActive);
  } else {
    _role->setCurrentIndex(1);
    _active->setChecked(true);
  }
}

bool UserFormDialog::_validate() {
  const QString name = _form->text(QStringLiteral("usernameField"));
  QString nameError;
  if (name.trimmed().isEmpty()) nameError = QStringLiteral("نام کاربری را وارد کنید");
  else if (name.trimmed().size() < 3) nameError = QStringLiteral("نام کاربری باید حداقل ۳ کاراکتر باشد");
  bool ok = _form->setError(QStringLiteral("usernameField"), nameError);
  if (!_user) {
    // Passwords are taken as typed: no trimming.
    const QString pass = _form->text(QStringLiteral("passwordField"));
    const QString confirm = _form->text(QStringLiteral("confirmField"));
    QString passError;
    if (pass.isEmpty()) passError = QStringLiteral("رمز عبور را وارد کنید");
    else if (pass.size() < 3) passError = QStringLiteral("رمز عبور باید حداقل ۳ کاراکتر باشد");
    // setError stands to the left of && so that it runs even when an earlier field has failed; the
    // other way round, this field's message would not be updated.
    ok = _form->setError(QStringLiteral("passwordField"), passError) && ok;
    QString confirmError;
    // Compared with the password as typed: "abc" and "abc " do not match, while "ab" twice raises
    // only the length error above.
    if (confirm.isEmpty()) confirmError = QStringLiteral("تکرار رمز عبور را وارد کنید");
    else if (confirm != pass) confirmError = QStringLiteral("تکرار رمز عبور مطابقت ندارد");
    ok = _form->setError(QStringLiteral("confirmField"), confirmError) && ok;
  }
  return ok;
}

state::Refusal UserFormDialog::_perform() {
  const QString role = _role->currentData().toString();
  const QString name = _form->text(QStringLiteral("usernameField"));
  // The stored id picks the account, so an edited user name still updates the same one.
  return _user ? _auth.updateUser(_user->id, name, role, _active->isChecked())
               : _auth.createUser(name, _form->text(QStringLiteral("passwordField")), role, _active->isChecked());
}

}  // namespace kalvora::ui
