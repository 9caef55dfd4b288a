/*
 * Lets the manager change the login name or password and set the security question, on two cards
 * that save independently; other users see a refusal text instead. Each save runs the same path:
 * check the fields, mark the card busy, call AuthProvider from a zero timer, then show a toast
 * with the refusal or the success. The provider's changed() signal brings the screen back in line
 * with the current user through _rebuild.
 */
#include "ui/widgets/card.h"
#include "ui/screens/admin/admin_account_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "state/auth_provider.h"
#include "ui/forms/form_field.h"
#include "ui/widgets/back_button.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcAdminAccount, "kalvora.admin")

namespace kalvora::ui {

namespace {

// The indicator is a child laid out inside the button and starts hidden. The caller gets it
// through `busy` and shows it in place of the text while a save runs.
QPushButton* busyButton(const QString& text, const QString& name, QWidget* parent, BusyIndicator** busy) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setMinimumHeight(44);
  auto* layout = new QHBoxLayout(button);
  layout->setContentsMargins(0, 0, 0, 0);
  *busy = new BusyIndicator(20, Qt::white, 2.0, button);
  (*busy)->setVisible(false);
  layout->addWidget(*busy, 0, Qt::AlignCenter);
  return button;
}

}  // namespace

// Both pages are built whoever is logged in, and _rebuild chooses between them. It has to come
// last, since it uses the stack and the name label created before it.
AdminAccountScreen::AdminAccountScreen(state::AuthProvider& auth, QWidget* parent) : QWidget(parent), _auth(auth) {
  setObjectName(QStringLiteral("adminAccountScreen"));
  setLayoutDirection(Qt::RightToLeft);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new ScreenFrame(QStringLiteral("حساب مدیر سیستم"), this);
  outer->addWidget(frame);
  addBackButton(frame, this, [this] { emit backRequested(); });

  // The order of insertion matters: _rebuild selects by index, 0 for the refusal text and 1 for
  // the forms.
  _pages = new QStackedWidget(frame);
  auto* refused = new QLabel(QStringLiteral("فقط مدیر سیستم به این بخش دسترسی دارد."), _pages);
  refused->setObjectName(QStringLiteral("notManagerText"));
  refused->setAlignment(Qt::AlignCenter);
  refused->setProperty("role", "refusal");
  _pages->addWidget(refused);

  auto* scroll = new QScrollArea(_pages);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget();
  auto* centre = new QHBoxLayout(page);
  centre->setContentsMargins(16, 16, 16, 16);
  auto* column = new QWidget(page);
  // The column gets four of six shares of the width up to this limit. With 1200 pixels inside the
  // margins its share would be 800, so it stops at 640 and the side stretches take the rest.
  column->setMaximumWidth(640);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(16);
  columnLayout->addWidget(_buildCredentialsCard(column));
  columnLayout->addWidget(_buildSecurityCard(column));
  columnLayout->addStretch(1);
  centre->addStretch(1);
  centre->addWidget(column, 4);
  centre->addStretch(1);
  scroll->setWidget(page);
  _pages->addWidget(scroll);
  frame->body()->addWidget(_pages);

  // Follows a login, logout or rename while the screen is open, so the page and the name shown
  // don't go stale.
  connect(&_auth, &state::AuthProvider::changed, this, &AdminAccountScreen::_rebuild);
  _rebuild();
}

// Both new values are optional, and the current password is required whichever of them is filled
// in. The name label stays empty until _rebuild sets it.
QWidget* AdminAccountScreen::_buildCredentialsCard(QWidget* parent) {
  QVBoxLayout* body = nullptr;
  QFrame* frame = makeTitledCard(QStringLiteral("تغییر نام کاربری / رمز عبور مدیر"), parent, &body);
  frame->setProperty("section", "credentials");
  _currentName = new QLabel(frame);
  _currentName->setObjectName(QStringLiteral("currentUsername"));
  
  body->addWidget(_currentName);
  _credPassword = new FormField(QStringLiteral("رمز عبور فعلی"), QStringLiteral("credCurrentPasswordField"), true, frame);
  _newUsername = new FormField(QStringLiteral("نام کاربری جدید (اختیاری)"), QStringLiteral("newUsernameField"), false, frame);
  _newPassword = new FormField(QStringLiteral("رمز عبور جدید (اختیاری)"), QStringLiteral("newPasswordField"), true, frame);
  _repeatPassword = new FormField(QStringLiteral("تکرار رمز عبور جدید"), QStringLiteral("repeatPasswordField"), true, frame);
  for (FormField* f : {_credPassword, _newUsername, _newPassword, _repeatPassword}) body->addWidget(f);
  _credButton = busyButton(QStringLiteral("ذخیره تغییرات"), QStringLiteral("saveCredentialsButton"), frame, &_credBusy);
  connect(_credButton, &QPushButton::clicked, this, &AdminAccountScreen::_saveCredentials);
  // Enter in the last field saves too. This path doesn't pass through the button, so disabling the
  // button alone would not stop a second save.
  connect(_repeatPassword->edit(), &QLineEdit::returnPressed, this, &AdminAccountScreen::_saveCredentials);
  body->addWidget(_credButton);
  return frame;
}

QWidget* AdminAccountScreen::_buildSecurityCard(QWidget* parent) {
  QVBoxLayout* body = nullptr;
  QFrame* frame = makeTitledCard(QStringLiteral("تنظیم سؤال امنیتی مدیر"), parent, &body);
  frame->setProperty("section", "security");
  auto* note = new QLabel(QStringLiteral("در صورت فراموشی نام کاربری/رمز مدیر، از این سؤال برای بازیابی استفاده می‌شود."), frame);
  note->setWordWrap(true);
  note->setProperty("role", "muted");
  body->addWidget(note);
  _secPassword = new FormField(QStringLiteral("رمز عبور فعلی"), QStringLiteral("secCurrentPasswordField"), true, frame);
  _question = new FormField(QStringLiteral("سؤال امنیتی"), QStringLiteral("questionField"), false, frame);
  _answer = new FormField(QStringLiteral("پاسخ امنیتی"), QStringLiteral("answerField"), true, frame);
  for (FormField* f : {_secPassword, _question, _answer}) body->addWidget(f);
  _secButton = busyButton(QStringLiteral("ذخیره سؤال امنیتی"), QStringLiteral("saveSecurityButton"), frame, &_secBusy);
  connect(_secButton, &QPushButton::clicked, this, &AdminAccountScreen::_saveSecurityQuestion);
  connect(_answer->edit(), &QLineEdit::returnPressed, this, &AdminAccountScreen::_saveSecurityQuestion);
  body->addWidget(_secButton);
  return frame;
}

// Runs at construction, on every change the provider reports and after a successful credentials
// save. It leaves the form fields alone, so text being typed survives a change signal.
void AdminAccountScreen::_rebuild() {
  _pages->setCurrentIndex(_auth.isManager() ? 1 : 0);
  // With nobody logged in there is no user to read, and the label shows a dash.
  const auto& user = _auth.currentUser();
  _currentName->setText(QStringLiteral("نام کاربری فعلی: ") + (user ? user->username : QStringLiteral("-")));
}

// The repeat is checked once either password field has text, so a repeat typed without a new
// password is a mismatch. With both empty the password is taken as not being changed. Having
// neither a new name nor a new password is not refused here; the provider then gets two empty
// options.
bool AdminAccountScreen::_validateCredentials() {
  bool ok = _credPassword->setError(_credPassword->text().isEmpty() ? QStringLiteral("رمز عبور فعلی را وارد کنید") : QString());
  QString repeatError;
  if (!_newPassword->text().isEmpty() || !_repeatPassword->text().isEmpty()) {
    if (_repeatPassword->text().isEmpty()) repeatError = QStringLiteral("تکرار رمز عبور جدید را وارد کنید");
    else if (_repeatPassword->text() != _newPassword->text()) repeatError = QStringLiteral("تکرار رمز عبور جدید مطابقت ندارد");
  }
  // setError stands before `ok` so that it runs even when the current password is missing.
  // Reversed, the short circuit would leave an old message under the repeat field.
  return _repeatPassword->setError(repeatError) && ok;
}

bool AdminAccountScreen::_validateSecurity() {
  bool ok = _secPassword->setError(_secPassword->text().isEmpty() ? QStringLiteral("رمز عبور فعلی را وارد کنید") : QString());
  // The call comes before `&& ok` here and below, so one attempt marks every field that is wrong.
  ok = _question->setError(_question->text().trimmed().isEmpty() ? QStringLiteral("سؤال امنیتی را وارد کنید") : QString()) && ok;
  // An answer of blanks passes here; the service decides about it.
  ok = _answer->setError(_answer->text().isEmpty() ? QStringLiteral("پاسخ امنیتی را وارد کنید") : QString()) && ok;
  return ok;
}

void AdminAccountScreen::_saveCredentials() {
  // The busy flag also stops Enter in the repeat field, which would otherwise queue a second save.
  if (_credentialsBusy || !_validateCredentials()) return;
  _setCredentialsBusy(true);
  // Returning to the event loop first gives the busy state a chance to be painted, since the
  // provider call then holds this thread. With `this` as context, the timer is dropped if the
  // screen is destroyed before it fires.
  QTimer::singleShot(0, this, [this] {
    // The provider call can run slots that destroy this screen, so the pointer is tested before
    // any member is touched again.
    QPointer<AdminAccountScreen> self(this);
    // The name is trimmed, so one of blanks alone counts as not given. Passwords are passed
    // exactly as typed.
    const QString name = _newUsername->text().trimmed();
    const QString pass = _newPassword->text();
    state::Refusal refusal;
    try {
      refusal = _auth.changeManagerCredentials(_credPassword->text(), name.isEmpty() ? std::nullopt : std::optional(name),
                                               pass.isEmpty() ? std::nullopt : std::optional(pass));
    } catch (const std::exception& e) {
      qCWarning(lcAdminAccount) << "Manager credentials error:" << e.what();
      // An exception is turned into a refusal, so both kinds of failure release the button and
      // reach the user the same way.
      refusal = QString::fromUtf8(e.what());
    }
    if (!self) return;
    _setCredentialsBusy(false);
    if (refusal) {
      // The fields keep their text after a refusal, so the user can correct one and try again.
      Toast::show(this, *refusal);
      return;
    }
    Toast::show(this, QStringLiteral("نام کاربری / رمز عبور با موفقیت تغییر کرد."));
    // Only the password fields are emptied; the new name stays in its field.
    _credPassword->clear();
    _newPassword->clear();
    _repeatPassword->clear();
    _rebuild();
  });
}

// Works like _saveCredentials, with its own busy flag, so a save on one card doesn't block the
// other.
void AdminAccountScreen::_saveSecurityQuestion() {
  if (_securityBusy || !_validateSecurity()) return;
  _setSecurityBusy(true);
  QTimer::singleShot(0, this, [this] {
    QPointer<AdminAccountScreen> self(this);
    state::Refusal refusal;
    try {
      // The question goes to the provider untrimmed; trimming was only used to check that it isn't
      // blank.
      refusal = _auth.setManagerSecurityQuestion(_question->text(), _answer->text(), _secPassword->text());
    } catch (const std::exception& e) {
      qCWarning(lcAdminAccount) << "Security question error:" << e.what();
      refusal = QString::fromUtf8(e.what());
    }
    if (!self) return;
    _setSecurityBusy(false);
    if (refusal) {
      Toast::show(this, *refusal);
      return;
    }
    Toast::show(this, QStringLiteral("سؤال امنیتی با موفقیت ذخیره شد."));
    // The question stays visible after saving, while the password and the answer are emptied.
    _secPassword->clear();
    _answer->clear();
  });
}

void AdminAccountScreen::_setCredentialsBusy(bool busy) {
  _credentialsBusy = busy;
  _credButton->setEnabled(!busy);
  // The text is removed while busy because the indicator sits in the centre of the button, where
  // the text would be drawn.
  _credButton->setText(busy ? QString() : QStringLiteral("ذخیره تغییرات"));
  _credBusy->setVisible(busy);
}

void AdminAccountScreen::_setSecurityBusy(bool busy) {
  _securityBusy = busy;
  _secButton->setEnabled(!busy);
  _secButton->setText(busy ? QString() : QStringLiteral("ذخیره سؤال امنیتی"));
  _secBusy->setVisible(busy);
}

}  // namespace kalvora::ui
