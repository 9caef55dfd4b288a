// AuthProvider: the initial administrator, logins, user changes and manager recovery.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "state/auth_provider.h"
#include "support/temp_database.h"

using namespace kalvora::data;
using kalvora::state::AuthProvider;

namespace {

class AuthProviderTest : public testing::Test {
 protected:
  TempDatabase tmp;
  AppDatabase db{tmp.book()};
  AuthProvider auth{db, "pevko"};

  void SetUp() override {
    auth.ensureAdminUser();
    ASSERT_TRUE(auth.login("admin", "pevko"));
  }
  qint64 idOf(const QString& name) { return db.selectSingle<User>(eq("username", name)).id; }
};

}  // namespace

TEST_F(AuthProviderTest, InitialAdministratorLogsInAsManagerOnce) {
  EXPECT_TRUE(auth.isManager());
  auth.ensureAdminUser();
  EXPECT_EQ(db.select<User>().size(), 1u);
  const User admin = db.selectSingle<User>(eq("username", "admin"));
  EXPECT_EQ(admin.role, "manager");
  EXPECT_TRUE(admin.isActive);
  EXPECT_EQ(admin.passwordHash, AuthProvider::hashPassword("pevko"));
  EXPECT_EQ(AuthProvider::hashPassword("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  // Another initial password applies only to an empty database.
  AuthProvider other(db, "other");
  other.ensureAdminUser();
  EXPECT_FALSE(other.login("admin", "other"));
}

TEST_F(AuthProviderTest, LoginRules) {
  ASSERT_FALSE(auth.createUser("sara", "1234", "user", true));
  ASSERT_FALSE(auth.createUser("omid", "1234", "user", false));
  auth.logout();
  EXPECT_FALSE(auth.currentUser());

  struct Case {
    QString name, password;
    bool ok;
  };
  for (const Case& c : std::vector<Case>{{"sara", "1234", true},
                                         {"sara", "12345", false},
                                         {" sara ", "1234", false},  // the service does not trim
                                         {"Sara", "1234", false},
                                         {"omid", "1234", false},  // inactive
                                         {"nobody", "1234", false}}) {
    QSignalSpy spy(&auth, &AuthProvider::changed);
    EXPECT_EQ(auth.login(c.name, c.password), c.ok) << c.name.toStdString();
    EXPECT_EQ(spy.count(), c.ok ? 1 : 0);
    if (c.ok) EXPECT_FALSE(auth.isManager());
    auth.logout();
  }
}

TEST_F(AuthProviderTest, CreateUserChecksInOrder) {
  EXPECT_EQ(auth.createUser(" ab ", "1", "x", true), QString("نام کاربری باید حداقل ۳ کاراکتر باشد."));
  EXPECT_EQ(auth.createUser("abc", "12", "user", true), QString("رمز عبور باید حداقل ۳ کاراکتر باشد."));
  EXPECT_EQ(auth.createUser("abc", "123", "boss", true), QString("نقش کاربر نامعتبر است."));
  EXPECT_EQ(auth.createUser(" admin ", "123", "user", true), QString("این نام کاربری قبلاً استفاده شده است."));
  EXPECT_FALSE(auth.createUser(" abc ", "12 ", "user", true));
  EXPECT_TRUE(db.selectSingleOrNull<User>(eq("username", "abc")).has_value());
  // Over 32 characters: refused by the data layer as a thrown error, nothing written.
  EXPECT_THROW(auth.createUser(QString(33, 'x'), "123", "user", true), RecordRefusedError);
  EXPECT_EQ(db.select<User>().size(), 2u);

  ASSERT_TRUE(auth.login("abc", "12 "));
  EXPECT_EQ(auth.createUser("def", "123", "user", true), QString("فقط مدیر می‌تواند کاربر جدید اضافه کند."));
  EXPECT_EQ(auth.updateUser(1, "x", "user", true), QString("فقط مدیر می‌تواند کاربران را ویرایش کند."));
  EXPECT_EQ(auth.resetUserPassword(1, "123"), QString("فقط مدیر می‌تواند رمز کاربران را تغییر دهد."));
}

TEST_F(AuthProviderTest, LastActiveManagerRuleAndSelfUpdates) {
  const qint64 admin = idOf("admin");
  EXPECT_EQ(auth.updateUser(admin, "", "user", true), QString("نمی‌توان آخرین مدیر فعال را غیرفعال یا به کاربر عادی تبدیل کرد."));
  EXPECT_EQ(auth.updateUser(admin, "", "", false), QString("نمی‌توان آخرین مدیر فعال را غیرفعال یا به کاربر عادی تبدیل کرد."));
  ASSERT_FALSE(auth.createUser("boss2", "123", "manager", true));
  EXPECT_THROW(auth.updateUser(999, "", "", true), DataError);  // a vanished id
  EXPECT_EQ(auth.updateUser(admin, "boss2", "", true), QString("این نام کاربری قبلاً استفاده شده است."));

  QSignalSpy spy(&auth, &AuthProvider::changed);
  EXPECT_FALSE(auth.updateUser(admin, "  chief ", "user", true));
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(auth.currentUser()->username, "chief");
  EXPECT_FALSE(auth.isManager());  // still logged in, with the new role
}

TEST_F(AuthProviderTest, ResettingOwnPasswordLogsOut) {
  ASSERT_FALSE(auth.createUser("sara", "1234", "user", true));
  EXPECT_EQ(auth.resetUserPassword(idOf("sara"), "12"), QString("رمز جدید باید حداقل ۳ کاراکتر باشد."));
  EXPECT_FALSE(auth.resetUserPassword(idOf("sara"), "abcd"));
  EXPECT_TRUE(auth.currentUser());
  EXPECT_FALSE(auth.resetUserPassword(idOf("admin"), "newpass"));
  EXPECT_FALSE(auth.currentUser());
  EXPECT_TRUE(auth.login("sara", "abcd"));
}

TEST_F(AuthProviderTest, ManagerCredentialsAndSecurityQuestion) {
  EXPECT_EQ(auth.setManagerSecurityQuestion("q", "a", "wrong"), QString("رمز عبور فعلی اشتباه است."));
  EXPECT_EQ(auth.setManagerSecurityQuestion(" ", "a", "pevko"), QString("سؤال و پاسخ امنیتی نمی‌توانند خالی باشند."));
  EXPECT_FALSE(auth.setManagerSecurityQuestion(" نام اولین معلم؟ ", "  Ali Rezaei ", "pevko"));
  const User stored = db.selectSingle<User>(eq("username", "admin"));
  EXPECT_EQ(stored.securityQuestion, QString("نام اولین معلم؟"));
  EXPECT_EQ(stored.securityAnswerHash, AuthProvider::hashPassword("Ali Rezaei"));

  EXPECT_EQ(auth.changeManagerCredentials("nope", QString("x"), std::nullopt), QString("رمز عبور فعلی اشتباه است."));
  EXPECT_FALSE(auth.changeManagerCredentials("pevko", QString(" owner "), QString("")));
  EXPECT_EQ(auth.currentUser()->username, "owner");
  auth.logout();
  EXPECT_TRUE(auth.login("owner", "pevko"));  // an empty new password keeps the old one

  EXPECT_EQ(auth.resetManagerPasswordWithAnswer("ali rezaei", "x"), QString("پاسخ امنیتی اشتباه است."));
  EXPECT_EQ(auth.resetManagerPasswordWithAnswer(" Ali Rezaei ", ""), QString("رمز جدید را وارد کنید."));
  EXPECT_FALSE(auth.resetManagerPasswordWithAnswer(" Ali Rezaei ", "n"));
  EXPECT_FALSE(auth.currentUser());  // the logged-in manager is logged out
  EXPECT_TRUE(auth.login("owner", "n"));
}

TEST_F(AuthProviderTest, RecoveryWithSeveralManagersAddressesOneWithoutFailing) {
  ASSERT_FALSE(auth.createUser("boss2", "123", "manager", true));
  ASSERT_FALSE(auth.createUser("boss3", "123", "manager", true));
  EXPECT_EQ(auth.getManagerUser()->username, "admin");
  EXPECT_EQ(auth.resetManagerPasswordWithAnswer("a", "b"), QString("سؤال امنیتی برای مدیر تنظیم نشده است."));

  auth.logout();
  ASSERT_TRUE(auth.login("boss3", "123"));
  ASSERT_FALSE(auth.setManagerSecurityQuestion("q", "answer", "123"));
  EXPECT_EQ(auth.getManagerUser()->username, "boss3");
  EXPECT_FALSE(auth.resetManagerPasswordWithAnswer("answer", "fresh"));
  EXPECT_TRUE(auth.login("boss3", "fresh"));

  AppDatabase empty{tmp.dir() + "/empty.sqlite"};
  AuthProvider none(empty, "p");
  EXPECT_EQ(none.resetManagerPasswordWithAnswer("a", "b"), QString("کاربر مدیر در سیستم تعریف نشده است."));
}

// Login and the recovery answer share one rule: five wrong in a row are free, then each attempt
// waits 2, 4, 8, 16 and at most 30 seconds after the last wrong one; a success starts over.
TEST_F(AuthProviderTest, WrongAttemptsInARowMakeTheNextOnesWaitUpToThirtySeconds) {
  ASSERT_FALSE(auth.setManagerSecurityQuestion("شهر تولد؟", "یزد", "pevko"));
  auth.logout();
  qint64 now = 1'000'000;
  auth.setClock([&] { return now; });

  struct Kind {
    const char* name;
    std::function<kalvora::state::Refusal(bool right)> attempt;
    QString wrongText;
  } kinds[] = {
      {"login", [&](bool right) { return auth.attemptLogin("admin", right ? "pevko" : "guess"); },
       "نام کاربری یا رمز عبور اشتباه است."},
      {"recovery", [&](bool right) { return auth.resetManagerPasswordWithAnswer(right ? "یزد" : "تبریز", "pevko"); },
       "پاسخ امنیتی اشتباه است."},
  };
  const auto waitText = [](const char* seconds) {
    return QString("تلاش‌های نادرست زیاد بود؛ %1 ثانیه دیگر دوباره تلاش کنید.").arg(QString::fromUtf8(seconds));
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(k.attempt(false), k.wrongText);
    // Even the right secret is not checked during the wait.
    EXPECT_EQ(k.attempt(true), waitText("۲"));
    now += 1500;
    EXPECT_EQ(k.attempt(true), waitText("۱"));
    EXPECT_FALSE(auth.currentUser());

    const char* waits[] = {"۴", "۸", "۱۶", "۳۰", "۳۰"};
    for (const char* wait : waits) {
      now += 30'000;
      EXPECT_EQ(k.attempt(false), k.wrongText);
      EXPECT_EQ(k.attempt(false), waitText(wait));
    }
    now += 29'000;
    EXPECT_EQ(k.attempt(true), waitText("۱"));
    now += 1000;
    EXPECT_FALSE(k.attempt(true));
    auth.logout();
    // The success started the count over: a wrong attempt is answered at once, not made to wait.
    EXPECT_EQ(k.attempt(false), k.wrongText);
    EXPECT_EQ(k.attempt(false), k.wrongText);
    EXPECT_FALSE(k.attempt(true));
    auth.logout();
  }
}

// The wrong attempts outlive the program: a provider made afresh on the same settings file (a
// restart) still makes the next attempt wait, and lets it through once the wait is over. A clock
// set back while waiting neither ends the wait nor stretches it past the delay.
TEST_F(AuthProviderTest, WrongAttemptsAreRememberedAcrossARestart) {
  ASSERT_FALSE(auth.setManagerSecurityQuestion("شهر تولد؟", "یزد", "pevko"));
  auth.logout();
  const QString settingsPath = tmp.dir() + "/settings.ini";
  qint64 now = 1'700'000'000'000;
  const auto waitText = [](const char* seconds) {
    return QString("تلاش‌های نادرست زیاد بود؛ %1 ثانیه دیگر دوباره تلاش کنید.").arg(QString::fromUtf8(seconds));
  };
  // A program run: its own settings object and provider, as after a start.
  struct Run {
    QSettings settings;
    AuthProvider auth;
    Run(const QString& path, AppDatabase& db, qint64& now) : settings(path, QSettings::IniFormat), auth(db, "pevko") {
      auth.setClock([&now] { return now; });
      auth.bindSettings(settings);
    }
  };
  struct Kind {
    const char* name;
    std::function<kalvora::state::Refusal(AuthProvider&, bool right)> attempt;
  } kinds[] = {
      {"login", [](AuthProvider& a, bool right) { return a.attemptLogin("admin", right ? "pevko" : "guess"); }},
      {"recovery", [](AuthProvider& a, bool right) { return a.resetManagerPasswordWithAnswer(right ? "یزد" : "تبریز", "pevko"); }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    {
      Run first(settingsPath, db, now);
      for (int i = 0; i < 5; ++i) EXPECT_TRUE(k.attempt(first.auth, false));
      EXPECT_EQ(k.attempt(first.auth, true), waitText("۲"));
    }
    now += 1000;
    {
      Run second(settingsPath, db, now);
      EXPECT_EQ(k.attempt(second.auth, true), waitText("۱"));
      now += 1000;
      // Past the wait: checked again, and a wrong one doubles the wait, kept as well.
      EXPECT_EQ(k.attempt(second.auth, false), k.name == std::string("login") ? "نام کاربری یا رمز عبور اشتباه است."
                                                                                : "پاسخ امنیتی اشتباه است.");
    }
    {
      Run third(settingsPath, db, now);
      EXPECT_EQ(k.attempt(third.auth, true), waitText("۴"));
      // The clock set a day back: still waiting, and no longer than the delay.
      now -= 86'400'000;
      EXPECT_EQ(k.attempt(third.auth, true), waitText("۴"));
    }
    {
      Run fourth(settingsPath, db, now);
      now += 3000;
      EXPECT_EQ(k.attempt(fourth.auth, true), waitText("۱"));
      now += 1000;
      EXPECT_FALSE(k.attempt(fourth.auth, true));
      fourth.auth.logout();
    }
    {
      // The success cleared what was kept: five free attempts again after a restart.
      Run fifth(settingsPath, db, now);
      for (int i = 0; i < 5; ++i) EXPECT_NE(k.attempt(fifth.auth, false), waitText("۲"));
      EXPECT_EQ(k.attempt(fifth.auth, true), waitText("۲"));
      now += 2000;
      EXPECT_FALSE(k.attempt(fifth.auth, true));
      fifth.auth.logout();
    }
  }

  // Without a clock of its own the throttle keeps wall-clock time, which means the same moment
  // after a restart (a timer started with the program would not).
  {
    QSettings settings(settingsPath, QSettings::IniFormat);
    AuthProvider wall(db, "pevko");
    wall.bindSettings(settings);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    EXPECT_TRUE(wall.attemptLogin("admin", "guess"));
    EXPECT_NEAR(double(settings.value("login_throttle/last_failure_ms").toLongLong()), double(before), 60'000.0);
  }
}

TEST_F(AuthProviderTest, InitialPasswordIsToldUntilTheManagerChangesIt) {
  EXPECT_TRUE(auth.usesInitialPassword());
  ASSERT_FALSE(auth.createUser("sara", "pevko", "user", true));
  auth.logout();
  EXPECT_FALSE(auth.usesInitialPassword());
  ASSERT_TRUE(auth.login("sara", "pevko"));
  EXPECT_FALSE(auth.usesInitialPassword());  // only a manager's password is meant
  auth.logout();

  ASSERT_TRUE(auth.login("admin", "pevko"));
  ASSERT_FALSE(auth.changeManagerCredentials("pevko", std::nullopt, QString("s3cret-Shop")));
  EXPECT_FALSE(auth.usesInitialPassword());

  // The initial password is the configured one, not a fixed word.
  TempDatabase other;
  AppDatabase otherDb(other.path());
  AuthProvider configured(otherDb, "از-پیکربندی");
  configured.ensureAdminUser();
  ASSERT_TRUE(configured.login("admin", "از-پیکربندی"));
  EXPECT_TRUE(configured.usesInitialPassword());
}

// The manager's user list: every account now, and again after any write to the accounts,
// whether through the provider or not.
TEST_F(AuthProviderTest, TheUserListArrivesNowAndAfterEveryWriteToTheAccounts) {
  QStringList names;
  QObject context;
  auth.watchUsers(&context, [&](std::vector<User> rows) {
    names.clear();
    for (const User& u : rows) names << u.username;
  });
  EXPECT_EQ(names, QStringList{"admin"});

  ASSERT_FALSE(auth.createUser("sara", "123", "user", true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return names.size() == 2; }));
  EXPECT_EQ(names, (QStringList{"admin", "sara"}));

  db.execute("UPDATE users SET username = 'reza' WHERE username = 'sara'");
  ASSERT_TRUE(QTest::qWaitFor([&] { return names.contains("reza"); }));
  EXPECT_EQ(names, (QStringList{"admin", "reza"}));
}
