// LoginScreen driven with real key and mouse events.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "state/auth_provider.h"
#include "support/temp_database.h"
#include "ui/screens/admin/login_screen.h"

using namespace kalvora;

namespace {

// The screen holds on to auth and auth to db, so the member order is a rule: members are destroyed
// in reverse, which takes the screen down first and the temporary database last. SetUp creates the
// admin user before the screen exists and waits for exposure, because focus and key events need a
// window that is really shown.
class LoginScreenTest : public testing::Test {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.path()};
  state::AuthProvider auth{db, "pevko"};
  std::unique_ptr<ui::LoginScreen> screen;

  void SetUp() override {
    auth.ensureAdminUser();
    screen = std::make_unique<ui::LoginScreen>(auth);
    screen->resize(1400, 900);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
  }
  QLineEdit* field(const char* name) { return screen->findChild<QLineEdit*>(name); }
  // Gives an empty string for a label that is missing, hidden or blank, so an isEmpty() check
  // passes in all three cases.
  QString label(const char* name) {
    auto* l = screen->findChild<QLabel*>(name);
    return l && l->isVisibleTo(screen.get()) ? l->text() : QString();
  }
  void type(const char* name, const QString& text) {
    field(name)->clear();
    QTest::keyClicks(field(name), text);
  }
  // The click only starts the login. The short wait runs the event loop so that the result has
  // arrived before a test reads labels or the current user.
  void submit() {
    QTest::mouseClick(screen->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
    QTest::qWait(10);
  }
};

}  // namespace

TEST_F(LoginScreenTest, CardWidthFollowsTheWindow) {
  EXPECT_EQ(screen->cardWidth(), 380);
  screen->resize(1000, 800);
  QTest::qWait(1);
  // The card is wider in the narrower window: 380 at a width of 1400, but 900 at 1000.
  EXPECT_EQ(screen->cardWidth(), 900);
}

TEST_F(LoginScreenTest, FieldChecksRunOnSubmitOnlyAndNeverCallTheService) {
  QSignalSpy spy(&auth, &state::AuthProvider::changed);
  type("usernameField", "  ");
  EXPECT_TRUE(label("usernameError").isEmpty());  // not while typing
  submit();
  EXPECT_EQ(label("usernameError"), "نام کاربری را وارد کنید");
  EXPECT_EQ(label("passwordError"), "رمز عبور را وارد کنید");

  type("usernameField", "admin");
  // Two characters, one short of the minimum of three that the message names.
  type("passwordField", "pe");
  submit();
  EXPECT_TRUE(label("usernameError").isEmpty());
  EXPECT_EQ(label("passwordError"), "رمز عبور باید حداقل ۳ کاراکتر باشد");
  EXPECT_EQ(spy.count(), 0);
  EXPECT_TRUE(label("errorText").isEmpty());
}

TEST_F(LoginScreenTest, KeyboardFlowWrongPasswordAndSuccess) {
  field("usernameField")->setFocus();
  QTest::keyClicks(field("usernameField"), " admin ");
  QTest::keyClick(field("usernameField"), Qt::Key_Return);
  EXPECT_TRUE(field("passwordField")->hasFocus());
  EXPECT_FALSE(auth.currentUser());

  QTest::keyClicks(field("passwordField"), "wrong");
  QTest::keyClick(field("passwordField"), Qt::Key_Return);
  // Checked before the event loop runs again, while the login is still pending; after the wait
  // below, busy must be over.
  EXPECT_TRUE(screen->isBusy());
  EXPECT_FALSE(screen->findChild<QPushButton*>("loginButton")->isEnabled());
  EXPECT_FALSE(screen->findChild<QPushButton*>("forgotPasswordButton")->isEnabled());
  QTest::qWait(10);
  EXPECT_FALSE(screen->isBusy());
  EXPECT_EQ(label("errorText"), "نام کاربری یا رمز عبور اشتباه است.");
  EXPECT_EQ(field("usernameField")->text(), " admin ");  // kept after a failure

  type("passwordField", "pevko");
  QTest::keyClick(field("passwordField"), Qt::Key_Return);
  QTest::qWait(10);
  ASSERT_TRUE(auth.currentUser());
  EXPECT_EQ(auth.currentUser()->username, "admin");  // the screen trims the name
}

TEST_F(LoginScreenTest, EyeButtonShowsAndHidesThePassword) {
  EXPECT_EQ(field("passwordField")->echoMode(), QLineEdit::Password);
  auto* eye = screen->findChild<QAction*>("passwordVisibilityToggle");
  ASSERT_TRUE(eye);
  eye->trigger();
  EXPECT_EQ(field("passwordField")->echoMode(), QLineEdit::Normal);
  eye->trigger();
  EXPECT_EQ(field("passwordField")->echoMode(), QLineEdit::Password);
}

TEST_F(LoginScreenTest, DatabaseFailureEndsBusyAndSaysTheLoginWasNotChecked) {
  // Dropped only after SetUp has stored the admin, so it is the login's own query that fails.
  db.execute("DROP TABLE users");
  type("usernameField", "admin");
  type("passwordField", "pevko");
  submit();
  EXPECT_FALSE(screen->isBusy());
  EXPECT_TRUE(label("errorText").startsWith("ورود بررسی نشد"));
  EXPECT_TRUE(screen->findChild<QPushButton*>("loginButton")->isEnabled());
}

TEST_F(LoginScreenTest, HintNamesTheInitialUserButNeverThePassword) {
  const QString hint = label("initialUserHint");
  EXPECT_EQ(hint, "کاربر اولیه: admin");
  // findChildren also returns hidden labels, so the password may not sit in one of those either.
  for (QLabel* l : screen->findChildren<QLabel*>()) EXPECT_FALSE(l->text().contains("pevko"));
}

TEST_F(LoginScreenTest, AfterFiveWrongPasswordsTheScreenTellsTheWaitAndLetsNoOneIn) {
  qint64 now = 0;
  // The clock stands still until the test moves it, so real time spent in submit() never shortens
  // the wait.
  auth.setClock([&] { return now; });
  type("usernameField", "admin");
  for (int i = 0; i < 5; ++i) {
    type("passwordField", "guess" + QString::number(i));
    submit();
    ASSERT_EQ(label("errorText"), "نام کاربری یا رمز عبور اشتباه است.");
  }
  // The right password is refused too while the wait runs. The fifth failure still gave the
  // ordinary message; this sixth try is the first to hear of the wait.
  type("passwordField", "pevko");
  submit();
  EXPECT_EQ(label("errorText"), "تلاش‌های نادرست زیاد بود؛ ۲ ثانیه دیگر دوباره تلاش کنید.");
  EXPECT_FALSE(auth.currentUser());
  EXPECT_FALSE(screen->isBusy());
  // The wait ends at exactly 2000 ms, matching the two seconds in the message. The password is not
  // typed again, as the refusal left it in the field.
  now += 2000;
  submit();
  EXPECT_TRUE(auth.currentUser());
}
