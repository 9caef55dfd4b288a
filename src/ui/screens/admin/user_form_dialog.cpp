#include "ui/screens/admin/user_form_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "state/auth_provider.h"
#include "ui/screens/admin/form_field.h"
#include "ui/widgets/busy_indicator.h"

Q_LOGGING_CATEGORY(lcUserForm, "kalvora.users")

namespace kalvora::ui {

UserFormDialog::UserFormDialog(state::AuthProvider& auth, const std::optional<data::User>& user, QWidget* parent)
    : QDialog(parent), _auth(auth), _user(user) {
  setObjectName(user ? QStringLiteral("editUserDialog") : QStringLiteral("addUserDialog"));
  const QString title = user ? QStringLiteral("ویرایش کاربر") : QStringLiteral("افزودن کاربر جدید");
  setWindowTitle(title);
  setLayoutDirection(Qt::RightToLeft);
  setModal(true);
  setStyleSheet(QStringLiteral("QDialog { background: #FFFFFF; }"));
  setMinimumWidth(380);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(8);
  auto* heading = new QLabel(title, this);
  heading->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
  layout->addWidget(heading);

  _username = new FormField(QStringLiteral("نام کاربری"), QStringLiteral("usernameField"), false, this);
  layout->addWidget(_username);
  if (!user) {
    _password = new FormField(QStringLiteral("رمز عبور"), QStringLiteral("passwordField"), true, this);
    _confirm = new FormField(QStringLiteral("تکرار رمز عبور"), QStringLiteral("confirmField"), true, this);
    layout->addWidget(_password);
    layout->addWidget(_confirm);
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
  layout->addLayout(roleRow);

  _error = new QLabel(this);
  _error->setObjectName(QStringLiteral("errorText"));
  _error->setWordWrap(true);
  _error->setVisible(false);
  layout->addWidget(_error);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  _cancel = new QPushButton(QStringLiteral("انصراف"), this);
  _cancel->setObjectName(QStringLiteral("cancelButton"));
  _cancel->setProperty("variant", "text");
  _saveButton = new QPushButton(QStringLiteral("ذخیره"), this);
  _saveButton->setObjectName(QStringLiteral("saveButton"));
  _saveButton->setMinimumWidth(100);
  auto* busyLayout = new QHBoxLayout(_saveButton);
  busyLayout->setContentsMargins(0, 0, 0, 0);
  _saveBusy = new BusyIndicator(18, Qt::white, 2.0, _saveButton);
  _saveBusy->setVisible(false);
  busyLayout->addWidget(_saveBusy, 0, Qt::AlignCenter);
  buttons->addWidget(_cancel);
  buttons->addWidget(_saveButton);
  layout->addLayout(buttons);

  if (user) {
    _username->edit()->setText(user->username);
    _role->setCurrentIndex(user->role == QLatin1String("manager") ? 0 : 1);
    _active->setChecked(user->isActive);
  } else {
    _role->setCurrentIndex(1);
    _active->setChecked(true);
  }
  connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(_saveButton, &QPushButton::clicked, this, &UserFormDialog::_save);
  _saveButton->setDefault(true);
}

QString UserFormDialog::errorText() const { return _error->isVisible() ? _error->text() : QString(); }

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

void UserFormDialog::_save() {
  if (_busy || !_validate()) return;
  _setBusy(true);
  _setError({});
  QTimer::singleShot(0, this, &UserFormDialog::_run);
}

void UserFormDialog::_run() {
  QPointer<UserFormDialog> self(this);
  state::Refusal refusal;
  const QString role = _role->currentData().toString();
  try {
    refusal = _user ? _auth.updateUser(_user->id, _username->text(), role, _active->isChecked())
                    : _auth.createUser(_username->text(), _password->text(), role, _active->isChecked());
  } catch (const std::exception& e) {
    qCWarning(lcUserForm) << "User save error:" << e.what();
    refusal = QString::fromUtf8(e.what());
  }
  if (!self) return;
  _setBusy(false);
  if (refusal) {
    _setError(*refusal);
    return;
  }
  accept();
}

void UserFormDialog::_setBusy(bool busy) {
  _busy = busy;
  _saveButton->setEnabled(!busy);
  _cancel->setEnabled(!busy);
  _saveButton->setText(busy ? QString() : QStringLiteral("ذخیره"));
  _saveBusy->setVisible(busy);
}

void UserFormDialog::_setError(const QString& text) {
  _error->setText(text);
  _error->setVisible(!text.isEmpty());
}

}  // namespace kalvora::ui
