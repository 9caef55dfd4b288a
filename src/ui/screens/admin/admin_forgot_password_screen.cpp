/*
 * Looks up the manager account and shows one of four pages: a spinner, a note that no manager
 * exists, a note that no security question is set, or the form for the answer and a new password.
 * The lookup runs from the event loop after construction and picks the page. Confirming the form
 * checks the two passwords, turns the busy state on, then hands answer and password to the
 * provider through the event loop. A refusal shows its text and repeats the lookup; success shows
 * a toast and emits backRequested.
 */
#include "ui/screens/admin/admin_forgot_password_screen.h"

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

#include "core/number_utils.h"
#include "state/auth_provider.h"
#include "ui/forms/form_field.h"
#include "ui/widgets/back_button.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"

Q_LOGGING_CATEGORY(lcRecovery, "kalvora.admin")

namespace kalvora::ui {

namespace {

const QString kPlainTitle = QStringLiteral("فراموشی رمز مدیر");
const QString kFormTitle = QStringLiteral("فراموشی نام کاربری/رمز مدیر");

QLabel* centred(const QString& text, const QString& name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setProperty("role", "refusal");
  return label;
}

}  // namespace

AdminForgotPasswordScreen::AdminForgotPasswordScreen(state::AuthProvider& auth, QWidget* parent)
    : QWidget(parent), _auth(auth) {
  setObjectName(QStringLiteral("adminForgotPasswordScreen"));
  setLayoutDirection(Qt::RightToLeft);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _frame = new ScreenFrame(kPlainTitle, this);
  outer->addWidget(_frame);
  addBackButton(_frame, this, [this] {
    // Back does nothing while a reset is under way.
    if (!_busy) emit backRequested();
  });

  // Pages must be added in the order of the Page enum, since _readManager uses int(_page) as the
  // index: Loading 0, NoManager 1, NoQuestion 2, Form 3. The first one added is what shows until
  // the lookup ends.
  _pages = new QStackedWidget(_frame);
  auto* loading = new QWidget(_pages);
  auto* loadingLayout = new QVBoxLayout(loading);
  loadingLayout->addWidget(new BusyIndicator(40), 0, Qt::AlignCenter);
  _pages->addWidget(loading);
  _pages->addWidget(centred(QStringLiteral("کاربر مدیر در سیستم تعریف نشده است."), QStringLiteral("noManagerText"), _pages));
  _pages->addWidget(centred(QStringLiteral("سؤال امنیتی برای مدیر تنظیم نشده است.") + QLatin1Char('\n') +
                                QStringLiteral("از مدیر سیستم بخواهید ابتدا سؤال امنیتی را در بخش تنظیمات مدیر ثبت کند."),
                            QStringLiteral("noQuestionText"), _pages));
  _pages->addWidget(_buildForm(_pages));
  _frame->body()->addWidget(_pages);
  // The title stays blank until _readManager knows which of the two titles fits the page.
  _frame->setTitle(QString());

  // The zero timer runs the lookup once control is back in the event loop, so the constructor
  // returns without waiting for it. With this as the context object, the call is dropped if the
  // screen is destroyed first.
  QTimer::singleShot(0, this, &AdminForgotPasswordScreen::_readManager);
}

QWidget* AdminForgotPasswordScreen::_buildForm(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget();
  auto* centre = new QHBoxLayout(page);
  auto* card = new QFrame(page);
  card->setObjectName(QStringLiteral("card"));
  card->setMaximumWidth(460);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(8);
  auto* title = new QLabel(QStringLiteral("پاسخ به سؤال امنیتی مدیر"), card);
  title->setProperty("role", "cardTitle");
  layout->addWidget(title);
  _question = new QLabel(card);
  _question->setObjectName(QStringLiteral("questionText"));
  _question->setWordWrap(true);
  
  layout->addWidget(_question);
  _answer = new FormField(QStringLiteral("پاسخ امنیتی"), QStringLiteral("answerField"), true, card);
  _password = new FormField(QStringLiteral("رمز جدید"), QStringLiteral("newPasswordField"), true, card);
  _repeat = new FormField(QStringLiteral("تکرار رمز جدید"), QStringLiteral("repeatPasswordField"), true, card);
  for (FormField* f : {_answer, _password, _repeat}) layout->addWidget(f);
  _error = new QLabel(card);
  _error->setObjectName(QStringLiteral("errorText"));
  _error->setWordWrap(true);
  _error->setVisible(false);
  layout->addWidget(_error);
  _confirm = new QPushButton(QStringLiteral("تأیید و تغییر رمز"), card);
  _confirm->setObjectName(QStringLiteral("confirmResetButton"));
  _confirm->setMinimumHeight(44);
  auto* busyLayout = new QHBoxLayout(_confirm);
  busyLayout->setContentsMargins(0, 0, 0, 0);
  _confirmBusy = new BusyIndicator(20, Qt::white, 2.0, _confirm);
  _confirmBusy->setVisible(false);
  busyLayout->addWidget(_confirmBusy, 0, Qt::AlignCenter);
  layout->addWidget(_confirm);
  _managerName = new QLabel(card);
  _managerName->setObjectName(QStringLiteral("managerNameText"));
  _managerName->setProperty("role", "caption");
  layout->addWidget(_managerName);
  connect(_confirm, &QPushButton::clicked, this, &AdminForgotPasswordScreen::_reset);
  connect(_answer->edit(), &QLineEdit::returnPressed, this, [this] { _password->edit()->setFocus(); });
  connect(_password->edit(), &QLineEdit::returnPressed, this, [this] { _repeat->edit()->setFocus(); });
  connect(_repeat->edit(), &QLineEdit::returnPressed, this, &AdminForgotPasswordScreen::_reset);
  centre->addStretch(1);
  centre->addWidget(card, 3);
  centre->addStretch(1);
  scroll->setWidget(page);
  return scroll;
}

void AdminForgotPasswordScreen::_readManager() {
  std::optional<data::User> manager;
  try {
    manager = _auth.getManagerUser();
  } catch (const std::exception& e) {
    // More than one manager, or an unreadable table: told as "no manager".
    qCWarning(lcRecovery) << "Manager read error:" << e.what();
  }
  if (!manager) {
    _page = Page::NoManager;
  } else if (!manager->securityQuestion || manager->securityQuestion->trimmed().isEmpty()) {
    // A question made only of spaces counts as not set, so it leads here just as a missing one
    // does.
    _page = Page::NoQuestion;
  } else {
    _page = Page::Form;
    _question->setText(*manager->securityQuestion);
    _managerName->setText(QStringLiteral("نام کاربری مدیر فعلی: ") + core::toPersianDigits(manager->username));
  }
  _frame->setTitle(_page == Page::Form ? kFormTitle : kPlainTitle);
  _pages->setCurrentIndex(int(_page));
  if (_page == Page::Form) _answer->edit()->setFocus(Qt::OtherFocusReason);
}

// isVisible is also false while a parent is hidden, so this gives an empty string unless the form
// page itself is showing, even if the label holds text.
QString AdminForgotPasswordScreen::errorText() const { return _error->isVisible() ? _error->text() : QString(); }

// Runs from the button and from Enter in the repeat field. Disabling the button doesn't stop
// Enter, so the _busy test is what blocks a second reset. An empty answer is not checked here and
// goes on to the provider.
void AdminForgotPasswordScreen::_reset() {
  if (_busy) return;
  _setError({});
  if (_password->text().isEmpty() || _repeat->text().isEmpty()) {
    _setError(QStringLiteral("رمز جدید و تکرار آن را وارد کنید."));
    return;
  }
  if (_password->text() != _repeat->text()) {
    _setError(QStringLiteral("تکرار رمز جدید مطابقت ندارد."));
    return;
  }
  _setBusy(true);
  // The provider call runs on this thread, so going through the event loop first gives the spinner
  // a chance to paint.
  QTimer::singleShot(0, this, [this] {
    // Guards against the screen being deleted during the provider call; after that call no member
    // may be touched until self has been tested.
    QPointer<AdminForgotPasswordScreen> self(this);
    state::Refusal refusal;
    try {
      refusal = _auth.resetManagerPasswordWithAnswer(_answer->text(), _password->text());
    } catch (const std::exception& e) {
      qCWarning(lcRecovery) << "Manager password reset error:" << e.what();
      // A thrown error takes the same path as a refusal, with its message as the text shown.
      refusal = QString::fromUtf8(e.what());
    }
    if (!self) return;
    _setBusy(false);
    if (refusal) {
      _setError(*refusal);
      _readManager();  // read afresh; the typed values stay
      return;
    }
    Toast::show(this, QStringLiteral("رمز مدیر با موفقیت تغییر کرد."));
    emit backRequested();
  });
}

// The button's text is cleared while busy because the spinner sits in the centre of the same
// button.
void AdminForgotPasswordScreen::_setBusy(bool busy) {
  _busy = busy;
  _confirm->setEnabled(!busy);
  _confirm->setText(busy ? QString() : QStringLiteral("تأیید و تغییر رمز"));
  _confirmBusy->setVisible(busy);
}

void AdminForgotPasswordScreen::_setError(const QString& text) {
  _error->setText(text);
  _error->setVisible(!text.isEmpty());
}

}  // namespace kalvora::ui
