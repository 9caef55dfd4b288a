/*
 * Builds the login form and runs the login: _submit checks the fields, turns the busy state on and
 * queues _runLogin, which asks the provider and shows its refusal if there is one. The screen
 * sends no signal of its own for an accepted login; its one signal is the request for the
 * forgotten password. The provider call may lead to this screen being deleted, so members are used
 * after it only once a guard pointer has been tested. The card's width follows the width of the
 * screen.
 */
#include "ui/screens/admin/login_screen.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "data/database_error.h"
#include "state/auth_provider.h"
#include "ui/icons.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/card.h"
#include "ui/widgets/screen_frame.h"

Q_LOGGING_CATEGORY(lcLogin, "kalvora.login")

namespace kalvora::ui {

namespace {

QLabel* fieldLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setProperty("role", "fieldLabel");
  return l;
}

QLabel* fieldError(const QString& name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setProperty("role", "fieldError");
  l->setVisible(false);
  return l;
}

}  // namespace

LoginScreen::LoginScreen(state::AuthProvider& auth, QWidget* parent) : QWidget(parent), _auth(auth) {
  setObjectName(QStringLiteral("loginScreen"));
  setLayoutDirection(Qt::RightToLeft);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new ScreenFrame(QStringLiteral("ورود به سیستم"), this);
  outer->addWidget(frame);

  _card = makeCard(frame);

  auto* form = new QVBoxLayout(_card);
  form->setContentsMargins(20, 20, 20, 20);
  form->setSpacing(8);

  auto* title = new QLabel(QStringLiteral("Kalvora"), _card);
  title->setObjectName(QStringLiteral("programTitle"));
  title->setAlignment(Qt::AlignCenter);
  QFont tf = title->font();
  tf.setPointSizeF(20);
  tf.setBold(true);
  title->setFont(tf);
  title->setProperty("role", "accentTitle");
  form->addWidget(title);
  form->addSpacing(8);

  form->addWidget(fieldLabel(QStringLiteral("نام کاربری"), _card));
  _username = new QLineEdit(_card);
  _username->setObjectName(QStringLiteral("usernameField"));
  _username->setAccessibleName(QStringLiteral("نام کاربری"));
  _username->addAction(makeIcon(IconKind::Person), QLineEdit::LeadingPosition);
  form->addWidget(_username);
  _usernameError = fieldError(QStringLiteral("usernameError"), _card);
  form->addWidget(_usernameError);

  form->addWidget(fieldLabel(QStringLiteral("رمز عبور"), _card));
  _password = new QLineEdit(_card);
  _password->setObjectName(QStringLiteral("passwordField"));
  _password->setAccessibleName(QStringLiteral("رمز عبور"));
  _password->setEchoMode(QLineEdit::Password);
  _password->addAction(makeIcon(IconKind::Lock), QLineEdit::LeadingPosition);
  _eye = _password->addAction(makeIcon(IconKind::Eye), QLineEdit::TrailingPosition);
  _eye->setObjectName(QStringLiteral("passwordVisibilityToggle"));
  connect(_eye, &QAction::triggered, this, &LoginScreen::_togglePasswordVisibility);
  form->addWidget(_password);
  _passwordError = fieldError(QStringLiteral("passwordError"), _card);
  form->addWidget(_passwordError);

  _error = new QLabel(_card);
  _error->setObjectName(QStringLiteral("errorText"));
  _error->setWordWrap(true);
  _error->setVisible(false);
  form->addWidget(_error);
  form->addSpacing(6);

  _loginButton = new QPushButton(QStringLiteral("ورود"), _card);
  _loginButton->setObjectName(QStringLiteral("loginButton"));
  _loginButton->setMinimumHeight(44);
  auto* buttonLayout = new QHBoxLayout(_loginButton);
  buttonLayout->setContentsMargins(0, 0, 0, 0);
  _buttonBusy = new BusyIndicator(20, Qt::white, 2.0, _loginButton);
  _buttonBusy->setVisible(false);
  buttonLayout->addWidget(_buttonBusy, 0, Qt::AlignCenter);
  form->addWidget(_loginButton);

  _forgotButton = new QPushButton(QStringLiteral("فراموشی نام کاربری / رمز مدیر"), _card);
  _forgotButton->setObjectName(QStringLiteral("forgotPasswordButton"));
  _forgotButton->setProperty("variant", "text");
  _forgotButton->setProperty("role", "small");
  form->addWidget(_forgotButton, 0, Qt::AlignCenter);

  auto* hint = new QLabel(QStringLiteral("کاربر اولیه: ") + QString::fromLatin1(state::AuthProvider::kInitialAdminName), _card);
  hint->setObjectName(QStringLiteral("initialUserHint"));
  hint->setProperty("role", "hint");
  hint->setProperty("role", "caption");
  hint->setAlignment(Qt::AlignCenter);
  form->addWidget(hint);

  // Equal stretches on opposite sides keep the card in the middle; its width comes from
  // _updateCardWidth, not from these layouts.
  auto* center = new QVBoxLayout();
  center->addStretch(1);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(_card);
  row->addStretch(1);
  center->addLayout(row);
  center->addStretch(1);
  frame->body()->addLayout(center);

  // Enter in the user name moves on; Enter in the password submits.
  connect(_username, &QLineEdit::returnPressed, this, [this] { _password->setFocus(Qt::OtherFocusReason); });
  connect(_password, &QLineEdit::returnPressed, this, &LoginScreen::_submit);
  connect(_loginButton, &QPushButton::clicked, this, &LoginScreen::_submit);
  connect(_forgotButton, &QPushButton::clicked, this, &LoginScreen::forgotPasswordRequested);
  setTabOrder(_username, _password);
  setTabOrder(_password, _loginButton);
  setTabOrder(_loginButton, _forgotButton);
  // Focus given to the screen as a whole lands in the user name field.
  setFocusProxy(_username);
  _updateCardWidth();
}

int LoginScreen::cardWidth() const { return _card->width(); }

void LoginScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _updateCardWidth();
}

// From 1200 pixels up the card is 380 wide; below that it takes nine tenths of the screen, but not
// less than 200. So 1000 gives 900, and 200 would give 180 but is raised to 200. Just under the
// limit the card is wider than above it: 1199 gives 1079.
void LoginScreen::_updateCardWidth() {
  const int w = width();
  _card->setFixedWidth(w >= 1200 ? 380 : qMax(200, int(w * 0.9)));
}

// Flips the flag, then sets both echo mode and icon from it, so the two stay in step: Eye while
// the text is hidden, EyeOff while it is readable.
void LoginScreen::_togglePasswordVisibility() {
  _passwordHidden = !_passwordHidden;
  _password->setEchoMode(_passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
  _eye->setIcon(makeIcon(_passwordHidden ? IconKind::Eye : IconKind::EyeOff));
}

// Checks both fields before returning, so both errors can show at once. The name is judged without
// its outer spaces, while the password counts as typed: three spaces pass, "ab" fails with the
// length message.
bool LoginScreen::_validate() {
  QString userError, passError;
  if (_username->text().trimmed().isEmpty()) userError = QStringLiteral("نام کاربری را وارد کنید");
  const QString pass = _password->text();
  if (pass.isEmpty()) passError = QStringLiteral("رمز عبور را وارد کنید");
  else if (pass.size() < 3) passError = QStringLiteral("رمز عبور باید حداقل ۳ کاراکتر باشد");
  // Fields without an error go through the loop too, which clears the message and mark left by an
  // earlier try.
  for (auto [label, field, text] : {std::tuple{_usernameError, _username, userError}, std::tuple{_passwordError, _password, passError}}) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
    field->setProperty("invalid", !text.isEmpty());
    // Changing a dynamic property doesn't restyle a widget by itself; taking the style off and
    // putting it on again makes style sheet rules that test the property apply.
    field->style()->unpolish(field);
    field->style()->polish(field);
  }
  return userError.isEmpty() && passError.isEmpty();
}

void LoginScreen::_submit() {
  // Enter in the password field calls this too, even while the button is disabled, so the flag is
  // what stops a second login.
  if (_busy) return;
  if (!_validate()) return;
  _setBusy(true);
  _setError({});
  // Let the busy state paint before the check runs.
  QTimer::singleShot(0, this, [this, user = _username->text().trimmed(), pass = _password->text()] { _runLogin(user, pass); });
}

void LoginScreen::_runLogin(const QString& username, const QString& password) {
  // An accepted login may delete this screen inside attemptLogin, so the guard has to be made
  // before the call.
  QPointer<LoginScreen> self(this);
  state::Refusal refusal;
  try {
    // Wrong names and passwords, and attempts during the wait after too many of them, come
    // back as the sentence to show.
    refusal = _auth.attemptLogin(username, password);
  } catch (const data::DataError& e) {
    // Logging touches no member, so it can come before the self test; showing the error can't.
    // Only data::DataError is caught here, and other exceptions leave the function.
    qCWarning(lcLogin) << "Login check failed:" << e.what();
    if (!self) return;
    _setError(QStringLiteral("ورود بررسی نشد؛ پایگاه داده در دسترس نیست: ") + e.text());
    _setBusy(false);
    return;
  }
  if (!self) return;  // the dashboard replaced this screen
  // An empty refusal means the login was accepted; if the screen is still there, it just leaves
  // the busy state.
  if (refusal) _setError(*refusal);
  _setBusy(false);
}

// Only the two buttons are disabled and the text fields stay editable. _submit has already copied
// their values, so typing now doesn't affect the running check.
void LoginScreen::_setBusy(bool busy) {
  _busy = busy;
  _loginButton->setEnabled(!busy);
  _forgotButton->setEnabled(!busy);
  _loginButton->setText(busy ? QString() : QStringLiteral("ورود"));
  _buttonBusy->setVisible(busy);
}

void LoginScreen::_setError(const QString& text) {
  _error->setText(text);
  _error->setVisible(!text.isEmpty());
}

}  // namespace kalvora::ui
