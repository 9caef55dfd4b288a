// User management, the manager's account and password recovery, driven through their widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "data/app_database.h"
#include "state/auth_provider.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/admin/admin_account_screen.h"
#include "ui/screens/admin/admin_forgot_password_screen.h"
#include "ui/screens/admin/user_form_dialog.h"
#include "ui/screens/admin/user_management_screen.h"
#include "ui/screens/admin/user_password_dialog.h"
#include "ui/theme.h"
#include "ui/widgets/toast.h"

using namespace kalvora;

namespace {

// Gives each test a new database with the manager already logged in. The members are built in the
// order written, which puts the folder before the database and the database before auth.
class AdminScreensTest : public testing::Test {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.path()};
  state::AuthProvider auth{db, "pevko"};

  // A failed ASSERT here makes GoogleTest skip the test body, so no test runs without its login.
  void SetUp() override {
    ui::applyTheme(*qApp);
    auth.ensureAdminUser();
    ASSERT_TRUE(auth.login("admin", "pevko"));
  }
  // Types over whatever the field holds: insert replaces the selection, so an empty text clears
  // the field. A missing field fails the test, but the ASSERT leaves just this helper and the
  // caller carries on.
  static void set(QWidget* root, const char* name, const QString& text) {
    auto* f = root->findChild<QLineEdit*>(name);
    ASSERT_TRUE(f) << name;
    f->setFocus();
    f->selectAll();
    f->insert(text);
  }
  // Empty when the label is missing, hidden or blank, so comparing with "" means that no message
  // is showing. isVisibleTo asks whether the label would show along with root, whether or not root
  // is on screen itself.
  static QString label(QWidget* root, const char* name) {
    auto* l = root->findChild<QLabel*>(name);
    return l && l->isVisibleTo(root) ? l->text() : QString();
  }
  // The short wait turns the event loop, so work queued by the click gets a chance to run before
  // the next check.
  static void press(QWidget* root, const char* name) {
    QTest::mouseClick(root->findChild<QPushButton*>(name), Qt::LeftButton);
    QTest::qWait(5);
  }
  // Empty when no toast is current for the widget.
  QString toast(QWidget* w) {
    auto* t = ui::Toast::current(w);
    return t ? t->text() : QString();
  }
};

}  // namespace

TEST_F(AdminScreensTest, AddDialogChecksTheFormAndKeepsRefusalsOpen) {
  ui::UserManagementScreen screen(auth);
  screen.resize(1000, 700);
  screen.show();
  press(&screen, "addUserButton");
  auto* dialog = qobject_cast<ui::UserFormDialog*>(screen.openDialog());
  ASSERT_TRUE(dialog);
  // Three blanks count as no name at all. In the second row " ab " is measured without its blanks,
  // 2 characters against the minimum of 3, while the repeat matches and gets no message. The third
  // row leaves just the mismatch, and its empty expectations also prove that the messages of the
  // row before were cleared.
  struct Case {
    QString name, pass, repeat, nameError, passError, repeatError;
  } cases[] = {
      {"   ", "", "", "نام کاربری را وارد کنید", "رمز عبور را وارد کنید", "تکرار رمز عبور را وارد کنید"},
      {" ab ", "12", "12", "نام کاربری باید حداقل ۳ کاراکتر باشد", "رمز عبور باید حداقل ۳ کاراکتر باشد", ""},
      {"sara", "abc", "abd", "", "", "تکرار رمز عبور مطابقت ندارد"},
  };
  for (const Case& c : cases) {
    set(dialog, "usernameField", c.name);
    set(dialog, "passwordField", c.pass);
    set(dialog, "confirmField", c.repeat);
    press(dialog, "saveButton");
    EXPECT_EQ(label(dialog, "usernameFieldError"), c.nameError);
    EXPECT_EQ(label(dialog, "passwordFieldError"), c.passError);
    EXPECT_EQ(label(dialog, "confirmFieldError"), c.repeatError);
  }
  // The manager alone: none of the refused forms wrote a user.
  EXPECT_EQ(db.select<data::User>().size(), 1u);

  // A name that is taken: the service's sentence, the dialog stays with what was typed.
  set(dialog, "usernameField", "admin");
  set(dialog, "passwordField", "   ");
  set(dialog, "confirmField", "   ");
  // The password of three blanks passes the form, which leaves the taken name as the reason for
  // the refusal. That answer comes after the click, hence the wait on isBusy.
  press(dialog, "saveButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isBusy(); }, 1000));
  EXPECT_FALSE(dialog->errorText().isEmpty());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->findChild<QLineEdit*>("usernameField")->text(), "admin");
  // The dialog grew with the sentence: every field and the save button keep their full height.
  QTest::qWait(5);
  // A field squeezed by the added sentence would be lower than its size hint. The second check
  // maps the widget's bottom edge into the dialog, so a button pushed out below the frame fails as
  // well.
  for (QWidget* w : std::initializer_list<QWidget*>{dialog->findChild<QPushButton*>("saveButton"),
                                                     dialog->findChild<QLineEdit*>("confirmField")}) {
    EXPECT_GE(w->height(), w->sizeHint().height()) << w->objectName().toStdString();
    EXPECT_LE(w->mapTo(dialog, QPoint(0, w->height())).y(), dialog->height());
  }
  saveScreenshot(dialog, "user_dialog_refusal");

  // Three spaces are a valid password; the new user shows in the table at once.
  set(dialog, "usernameField", "sara");
  // Just the name was changed: both password fields still hold the three blanks from the refused
  // attempt.
  press(dialog, "saveButton");
  // A successful save closes the dialog, so the pointer to it is not used after this.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.openDialog(); }, 1000));
  QTest::qWait(5);
  ASSERT_EQ(screen.table()->rowCount(), 2);
  // The number column counts from one in Persian digits, so the row at index 1 shows ۲. The
  // manager holds row 0.
  EXPECT_EQ(screen.table()->item(1, 0)->text(), "۲");
  EXPECT_EQ(screen.table()->item(1, 1)->text(), "sara");
  EXPECT_EQ(screen.table()->item(1, 2)->text(), "کاربر");
  EXPECT_EQ(screen.table()->item(1, 3)->text(), "فعال");
  saveScreenshot(&screen, "user_management");

  // Switched off through the edit dialog.
  press(&screen, "editUserButton_1");
  // The number in the button's name is the row's index from 0, so editUserButton_1 is sara's and
  // the manager's would end in 0.
  auto* edit = qobject_cast<ui::UserFormDialog*>(screen.openDialog());
  ASSERT_TRUE(edit);
  edit->findChild<QCheckBox*>("activeSwitch")->setChecked(false);
  press(edit, "saveButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.openDialog(); }, 1000));
  QTest::qWait(5);
  // The same row is read again: the table has to follow the change without being reopened.
  EXPECT_EQ(screen.table()->item(1, 3)->text(), "غیرفعال");
}

// Enter presses a focused button on a screen as Space does, and in a dialog presses the
// focused button, not the default one.
TEST_F(AdminScreensTest, EnterPressesTheFocusedButton) {
  ui::UserManagementScreen screen(auth);
  screen.show();
  auto* add = screen.findChild<QPushButton*>("addUserButton");
  add->setFocus();
  QTest::keyClick(add, Qt::Key_Return);
  // A dialog is open only if Return was taken as a press of the add button.
  auto* dialog = qobject_cast<ui::UserFormDialog*>(screen.openDialog());
  ASSERT_TRUE(dialog);
  auto* cancel = dialog->findChild<QPushButton*>("cancelButton");
  cancel->setFocus();
  QTest::keyClick(cancel, Qt::Key_Return);
  // This tells the two buttons apart. Had Return gone to the save button, the empty form would
  // have been refused and the dialog would still be open.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.openDialog(); }, 1000));
  EXPECT_EQ(db.select<data::User>().size(), 1u);
}

// Goes through the refusals in turn: empty fields, then a repeat that differs, both answered by
// the dialog at once, and at last a pair that matches but is too short, which goes on to the
// service.
TEST_F(AdminScreensTest, PasswordDialogChecksThenShowsTheServiceRefusal) {
  ui::UserManagementScreen screen(auth);
  screen.show();
  press(&screen, "resetPasswordButton_0");
  auto* dialog = qobject_cast<ui::UserPasswordDialog*>(screen.openDialog());
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->windowTitle(), "تغییر رمز کاربر \"admin\"");
  press(dialog, "saveButton");
  EXPECT_EQ(dialog->errorText(), "رمز جدید و تکرار آن را وارد کنید");
  set(dialog, "newPasswordField", "abc");
  set(dialog, "confirmField", "abd");
  press(dialog, "saveButton");
  EXPECT_EQ(dialog->errorText(), "تکرار رمز جدید مطابقت ندارد");
  set(dialog, "newPasswordField", "ab");
  set(dialog, "confirmField", "ab");
  press(dialog, "saveButton");
  // "ab" and "ab" agree, so the dialog's own checks pass and the answer has to be waited for. Its
  // wording is left open; it must just not be empty.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isBusy(); }, 1000));
  EXPECT_FALSE(dialog->errorText().isEmpty());
  EXPECT_TRUE(dialog->isVisible());
  // The old password still logs in, so none of the three attempts changed it.
  EXPECT_TRUE(auth.login("admin", "pevko"));
}

TEST_F(AdminScreensTest, PlainUsersSeeOnlyTheRefusalSentence) {
  // createUser returns a value when it refuses, so an empty result means the user was made. It has
  // to come before the logout, while the manager is still the one logged in.
  ASSERT_FALSE(auth.createUser("kasra", "123", "user", true).has_value());
  auth.logout();
  ASSERT_TRUE(auth.login("kasra", "123"));
  // Both screens are built after the change of login, so they start out with a plain user.
  ui::UserManagementScreen users(auth);
  users.show();
  EXPECT_TRUE(users.findChild<QLabel*>("notManagerText")->isVisible());
  // The table still exists for such a user and is merely hidden, which is why its visibility is
  // checked and not its presence.
  EXPECT_FALSE(users.table()->isVisible());
  ui::AdminAccountScreen account(auth);
  account.show();
  EXPECT_TRUE(account.findChild<QLabel*>("notManagerText")->isVisible());
}

TEST_F(AdminScreensTest, AccountScreenFormsAndResults) {
  QWidget window;
  window.resize(900, 900);
  // The window owns the screen and deletes it. There is no layout between them, so the size is set
  // by hand.
  auto* screen = new ui::AdminAccountScreen(auth, &window);
  screen->resize(window.size());
  window.show();
  EXPECT_EQ(label(screen, "currentUsername"), "نام کاربری فعلی: admin");

  set(screen, "newPasswordField", "newpass");
  // One press reports both gaps, the missing current password and the missing repeat, instead of
  // stopping at the first.
  press(screen, "saveCredentialsButton");
  EXPECT_EQ(label(screen, "credCurrentPasswordFieldError"), "رمز عبور فعلی را وارد کنید");
  EXPECT_EQ(label(screen, "repeatPasswordFieldError"), "تکرار رمز عبور جدید را وارد کنید");
  set(screen, "newPasswordField", "");
  set(screen, "repeatPasswordField", "x");
  // A repeat without a new password counts as a mismatch, "x" against an empty field, and is not
  // ignored.
  press(screen, "saveCredentialsButton");
  EXPECT_EQ(label(screen, "repeatPasswordFieldError"), "تکرار رمز عبور جدید مطابقت ندارد");

  // Only the current password: passes, changes neither name nor password.
  set(screen, "repeatPasswordField", "");
  set(screen, "credCurrentPasswordField", "pevko");
  press(screen, "saveCredentialsButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->credentialsBusy(); }, 1000));
  EXPECT_EQ(toast(screen), "نام کاربری / رمز عبور با موفقیت تغییر کرد.");
  // Success empties the current password, so it has to be typed again for the next change.
  EXPECT_TRUE(screen->findChild<QLineEdit*>("credCurrentPasswordField")->text().isEmpty());

  set(screen, "credCurrentPasswordField", "pevko");
  set(screen, "newUsername" "Field", "  modir  ");
  // The blanks around the name are dropped: "  modir  " becomes modir. No new password is given,
  // so the security card below still takes the old one.
  press(screen, "saveCredentialsButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->credentialsBusy(); }, 1000));
  EXPECT_EQ(label(screen, "currentUsername"), "نام کاربری فعلی: modir");

  // Security card: blanks refused for the question, an answer of blanks left to the service.
  set(screen, "secCurrentPasswordField", "pevko");
  set(screen, "questionField", "   ");
  set(screen, "answerField", "  ");
  press(screen, "saveSecurityButton");
  EXPECT_EQ(label(screen, "questionFieldError"), "سؤال امنیتی را وارد کنید");
  // Two blanks as an answer bring no message from the form, unlike the question's three.
  EXPECT_EQ(label(screen, "answerFieldError"), "");
  set(screen, "questionField", "نام اولین مدرسه؟");
  set(screen, "answerField", "فردوسی");
  press(screen, "saveSecurityButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->securityBusy(); }, 1000));
  EXPECT_EQ(toast(screen), "سؤال امنیتی با موفقیت ذخیره شد.");
  // After a save the question stays in its field, while the answer is cleared from the screen.
  EXPECT_EQ(screen->findChild<QLineEdit*>("questionField")->text(), "نام اولین مدرسه؟");
  EXPECT_TRUE(screen->findChild<QLineEdit*>("answerField")->text().isEmpty());
  // Read back through auth, which shows that the question was stored and not just left in the
  // field.
  EXPECT_EQ(auth.getManagerUser()->securityQuestion, QString("نام اولین مدرسه؟"));
}

TEST_F(AdminScreensTest, RecoveryScreenPagesAndChecks) {
  auth.logout();
  {
    ui::AdminForgotPasswordScreen screen(auth);
    screen.show();
    // The page is Loading at first, so the check waits for whichever page follows. With no
    // question saved yet that must be NoQuestion.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.page() != ui::AdminForgotPasswordScreen::Page::Loading; }, 1000));
    EXPECT_EQ(screen.page(), ui::AdminForgotPasswordScreen::Page::NoQuestion);
  }
  ASSERT_TRUE(auth.login("admin", "pevko"));
  // Setting the question takes the manager's login and current password, so the test logs in for
  // it and out again. A second screen is then built, since the first one had found no question.
  ASSERT_FALSE(auth.setManagerSecurityQuestion("رنگ محبوب؟", " آبی ", "pevko").has_value());
  auth.logout();
  ui::AdminForgotPasswordScreen screen(auth);
  screen.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.page() == ui::AdminForgotPasswordScreen::Page::Form; }, 1000));
  EXPECT_EQ(label(&screen, "questionText"), "رنگ محبوب؟");
  set(&screen, "answerField", "آبی");
  set(&screen, "newPasswordField", "abc");
  set(&screen, "repeatPasswordField", "abd");
  // The form finds the mismatch itself: the message is there right after the press, and the screen
  // never became busy.
  press(&screen, "confirmResetButton");
  EXPECT_EQ(screen.errorText(), "تکرار رمز جدید مطابقت ندارد.");
  EXPECT_FALSE(screen.isBusy());
  set(&screen, "answerField", "سبز");
  set(&screen, "repeatPasswordField", "abc");
  // The passwords now agree at "abc", so the request goes through to the answer check, and the
  // wrong answer is what stops it.
  press(&screen, "confirmResetButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.isBusy(); }, 1000));
  EXPECT_FALSE(screen.errorText().isEmpty());
  // The refused answer stays in its field to be corrected.
  EXPECT_EQ(screen.findChild<QLineEdit*>("answerField")->text(), "سبز");
  // Neither attempt changed the password.
  EXPECT_TRUE(auth.login("admin", "pevko"));
}

TEST_F(AdminScreensTest, RecoveryScreenShowsTheWaitAfterFiveWrongAnswers) {
  ASSERT_FALSE(auth.setManagerSecurityQuestion("رنگ محبوب؟", "آبی", "pevko").has_value());
  auth.logout();
  // The test's own clock stands still at 0, so the waiting time cannot run down while the widgets
  // work, and the sentence below names the same number of seconds on a slow machine.
  qint64 now = 0;
  auth.setClock([&] { return now; });
  ui::AdminForgotPasswordScreen screen(auth);
  screen.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.page() == ui::AdminForgotPasswordScreen::Page::Form; }, 1000));
  set(&screen, "newPasswordField", "tazeh");
  set(&screen, "repeatPasswordField", "tazeh");
  // Types an answer, sends it and returns the sentence shown once the screen is free again. The
  // two password fields were filled once above and keep their text between attempts.
  auto attempt = [&](const QString& answer) {
    set(&screen, "answerField", answer);
    press(&screen, "confirmResetButton");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.isBusy(); }, 1000));
    return screen.errorText();
  };
  // All five wrong answers, the fifth included, get the ordinary sentence; the wait shows from the
  // sixth attempt.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(attempt("سبز"), "پاسخ امنیتی اشتباه است.");
  // The right answer this time, which proves that the wait is checked ahead of the answer: it is
  // refused like any other.
  EXPECT_EQ(attempt("آبی"), "تلاش‌های نادرست زیاد بود؛ ۲ ثانیه دیگر دوباره تلاش کنید.");
  EXPECT_TRUE(auth.login("admin", "pevko"));  // the password was not changed
}
