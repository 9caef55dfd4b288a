#include "ui/screens/admin/user_password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "state/auth_provider.h"
#include "ui/screens/admin/form_field.h"
#include "ui/widgets/busy_indicator.h"

Q_LOGGING_CATEGORY(lcUserPassword, "kalvora.users")

namespace kalvora::ui {

UserPasswordDialog::UserPasswordDialog(state::AuthProvider& auth, const data::User& user, QWidget* parent)
    : QDialog(parent), _auth(auth), _user(user) {
  setObjectName(QStringLiteral("passwordDialog"));
  const QString title = QStringLiteral("تغییر رمز کاربر \"%1\"").arg(user.username);
  setWindowTitle(title);
  setLayoutDirection(Qt::RightToLeft);
  setModal(true);
  setStyleSheet(QStringLiteral("QDialog { background: #FFFFFF; }"));
  setMinimumWidth(380);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(8);
  auto* heading = new QLabel(title, this);
  heading->setObjectName(QStringLiteral("dialogTitle"));
  heading->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
  layout->addWidget(heading);
  _password = new FormField(QStringLiteral("رمز جدید"), QStringLiteral("newPasswordField"), true, this);
  _confirm = new FormField(QStringLiteral("تکرار رمز جدید"), QStringLiteral("confirmField"), true, this);
  layout->addWidget(_password);
  layout->addWidget(_confirm);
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
  connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(_saveButton, &QPushButton::clicked, this, &UserPasswordDialog::_save);
  _saveButton->setDefault(true);
}

QString UserPasswordDialog::errorText() const { return _error->isVisible() ? _error->text() : QString(); }

void UserPasswordDialog::_save() {
  if (_busy) return;
  if (_password->text().isEmpty() || _confirm->text().isEmpty()) {
    _setError(QStringLiteral("رمز جدید و تکرار آن را وارد کنید"));
    return;
  }
  if (_password->text() != _confirm->text()) {
    _setError(QStringLiteral("تکرار رمز جدید مطابقت ندارد"));
    return;
  }
  _setBusy(true);
  _setError({});
  QTimer::singleShot(0, this, &UserPasswordDialog::_run);
}

void UserPasswordDialog::_run() {
  QPointer<UserPasswordDialog> self(this);
  state::Refusal refusal;
  try {
    refusal = _auth.resetUserPassword(_user.id, _password->text());
  } catch (const std::exception& e) {
    qCWarning(lcUserPassword) << "Password reset error:" << e.what();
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

void UserPasswordDialog::_setBusy(bool busy) {
  _busy = busy;
  _saveButton->setEnabled(!busy);
  _cancel->setEnabled(!busy);
  _saveButton->setText(busy ? QString() : QStringLiteral("ذخیره"));
  _saveBusy->setVisible(busy);
}

void UserPasswordDialog::_setError(const QString& text) {
  _error->setText(text);
  _error->setVisible(!text.isEmpty());
}

}  // namespace kalvora::ui
