#include "ui/screens/admin/user_form_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/forms/form_field.h"

namespace kalvora::ui {

UserFormDialog::UserFormDialog(state::AuthProvider& auth, const std::optional<data::User>& user, QWidget* parent)
    : ServiceFormDialog(user ? QStringLiteral("ویرایش کاربر") : QStringLiteral("افزودن کاربر جدید"),
                        user ? QStringLiteral("editUserDialog") : QStringLiteral("addUserDialog"), "User save error:",
                        parent),
      _auth(auth),
      _user(user) {
  _username = new FormField(QStringLiteral("نام کاربری"), QStringLiteral("usernameField"), false, this);
  form()->addWidget(_username);
  if (!user) {
    _password = new FormField(QStringLiteral("رمز عبور"), QStringLiteral("passwordField"), true, this);
    _confirm = new FormField(QStringLiteral("تکرار رمز عبور"), QStringLiteral("confirmField"), true, this);
    form()->addWidget(_password);
    form()->addWidget(_confirm);
  }

  auto* roleRow = new QHBoxLayout();
  roleRow->addWidget(new QLabel(QStringLiteral("نقش:"), this));
  _role = new QComboBox(this);
  _role->setObjectName(QStringLiteral("roleCombo"));
  _role->addItem(QStringLiteral("مدیر"), QStringLiteral("manager"));
  _role->addItem(QStringLiteral("کاربر"), QStringLiteral("user"));
  roleRow->addWidget(_role);
  roleRow->addStretch(1);
  _active = new QCheckBox(QStringLiteral("فعال"), this);
  _active->setObjectName(QStringLiteral("activeSwitch"));
  roleRow->addWidget(_active);
  form()->addLayout(roleRow);

  if (user) {
    _username->edit()->setText(user->username);
    _role->setCurrentIndex(user->role == QLatin1String("manager") ? 0 : 1);
    _active->setChecked(user->isActive);
  } else {
    _role->setCurrentIndex(1);
    _active->setChecked(true);
  }
}

bool UserFormDialog::_validate() {
  const QString name = _username->text();
  QString nameError;
  if (name.trimmed().isEmpty()) nameError = QStringLiteral("نام کاربری را وارد کنید");
  else if (name.trimmed().size() < 3) nameError = QStringLiteral("نام کاربری باید حداقل ۳ کاراکتر باشد");
  bool ok = _username->setError(nameError);
  if (_password) {
    // Passwords are taken as typed: no trimming.
    const QString pass = _password->text();
    QString passError;
    if (pass.isEmpty()) passError = QStringLiteral("رمز عبور را وارد کنید");
    else if (pass.size() < 3) passError = QStringLiteral("رمز عبور باید حداقل ۳ کاراکتر باشد");
    ok = _password->setError(passError) && ok;
    QString confirmError;
    if (_confirm->text().isEmpty()) confirmError = QStringLiteral("تکرار رمز عبور را وارد کنید");
    else if (_confirm->text() != pass) confirmError = QStringLiteral("تکرار رمز عبور مطابقت ندارد");
    ok = _confirm->setError(confirmError) && ok;
  }
  return ok;
}

state::Refusal UserFormDialog::_perform() {
  const QString role = _role->currentData().toString();
  return _user ? _auth.updateUser(_user->id, _username->text(), role, _active->isChecked())
               : _auth.createUser(_username->text(), _password->text(), role, _active->isChecked());
}

}  // namespace kalvora::ui
