// Start-up: the stored database path, the folder choice and the switch between login and home.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <SQLiteCpp/SQLiteCpp.h>

#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "app/app_services.h"
#include "app/my_app.h"
#include "core/number_utils.h"
#include "data/schema.h"
#include "support/screenshots.h"
#include "support/other_program.h"
#include "support/temp_database.h"
#include "ui/screens/dashboard/dashboard_screen.h"
#include "ui/screens/admin/login_screen.h"
#include "ui/theme.h"

using namespace kalvora::app;

namespace {

// Gives each test its own temporary folder for books and settings. tmp must stay declared before
// settings, because members are made in that order and the settings path is built from tmp.
class MyAppTest : public testing::Test {
 protected:
  TempDatabase tmp;
  QSettings settings{tmp.dir() + "/settings.ini", QSettings::IniFormat};

  // Makes and starts a window on the fixture's settings; calling it again plays a new start of the
  // program with the same stored path. With wait it runs the event loop until isReady(), for at
  // most 10 seconds. A timeout is recorded as a failure, but the window is still returned.
  std::unique_ptr<MyApp> startApp(bool wait = true) {
    AppConfig config;
    config.adBanner = false;  // no network in tests
    config.busyTimeoutMs = 50;
    auto app = std::make_unique<MyApp>(settings, config);
    app->resize(1400, 900);
    app->show();
    app->start();
    if (wait) EXPECT_TRUE(QTest::qWaitFor([&] { return app->isReady(); }, 10000));
    return app;
  }
  // An absent entry and an empty one both read as an empty string here; tests that need the
  // difference ask settings.contains().
  QString storedPath() { return settings.value("db_path").toString(); }

  static QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }
};

void logIn(QWidget* root, const QString& user, const QString& password) {
  auto* name = root->findChild<QLineEdit*>("usernameField");
  auto* pass = root->findChild<QLineEdit*>("passwordField");
  // ASSERT_TRUE leaves only this function, so a missing field is recorded as a failure while the
  // calling test goes on.
  ASSERT_TRUE(name && pass);
  name->setFocus();
  QTest::keyClicks(name, user);
  QTest::keyClick(name, Qt::Key_Return);
  QTest::keyClicks(pass, password);
  QTest::keyClick(pass, Qt::Key_Return);
  QTest::qWait(20);
}

}  // namespace

TEST_F(MyAppTest, FirstStartAsksForAFolderThenTheNextStartGoesToLogin) {
  kalvora::ui::applyTheme(*qApp);  // the look a shopkeeper sees
  {
    // The scope destroys this window before the second start below, since books still open in one
    // window are refused to another.
    auto app = startApp();
    ASSERT_TRUE(app->isReady());
    DbPathSetupScreen* setup = app->setupScreen();
    ASSERT_TRUE(setup);
    saveScreenshot(app.get(), "folder_choice");
    const QString folder = tmp.dir() + "/books";
    QDir().mkpath(folder);
    setup->setFolderPicker([&](QWidget*) { return folder; });
    // The checks that follow do not wait, so the whole choice, from picker to opened books, must
    // be done before mouseClick() returns.
    QTest::mouseClick(button(setup, "chooseFolderButton"), Qt::LeftButton);

    // The path is stored in the platform's own form: with backslashes on Windows, unchanged
    // elsewhere.
    const QString expected = QDir::toNativeSeparators(folder + "/kalvora.sqlite");
    EXPECT_EQ(storedPath(), expected);
    EXPECT_TRUE(QFile::exists(expected));
    ASSERT_TRUE(app->rootScreen());
    EXPECT_TRUE(app->rootScreen()->showsLogin());
    QTest::qWait(30);
    saveScreenshot(app.get(), "login");

    logIn(app->rootScreen(), "admin", "pevko");
    EXPECT_FALSE(app->rootScreen()->showsLogin());
    EXPECT_TRUE(app->rootScreen()->findChild<kalvora::ui::DashboardScreen*>());
    QTest::qWait(30);
    saveScreenshot(app.get(), "home");
    QTest::mouseClick(button(app->rootScreen(), "logoutButton"), Qt::LeftButton);
    QTest::qWait(5);
    EXPECT_TRUE(app->rootScreen()->showsLogin());
  }
  auto again = startApp();
  EXPECT_FALSE(again->setupScreen());
  ASSERT_TRUE(again->rootScreen());
  EXPECT_TRUE(again->rootScreen()->showsLogin());
  // The user made with the new books is still the only one, so a second opening adds none.
  EXPECT_EQ(again->services()->database().select<kalvora::data::User>().size(), 1u);
}

// Puts two unusable stored paths through the same checks: the start must tell the reason and the
// path, keep the stored entry and leave the disk as it was. Then the file picker is tried with the
// empty file and with good books, and last comes an empty stored path.
TEST_F(MyAppTest, BooksGoneOrEmptiedAreRefusedWithTheirReasonAndNothingIsMade) {
  const QString emptyBooks = tmp.dir() + "/empty/kalvora.sqlite";
  QDir().mkpath(tmp.dir() + "/empty");
  // The temporary QFile closes at the end of this statement and leaves a file of zero bytes.
  QFile(emptyBooks).open(QIODevice::WriteOnly);  // cut to nothing by a failed copy
  struct Case {
    const char* what;
    QString path;
    const char* says;
  } cases[] = {
      {"gone", tmp.dir() + "/gone/kalvora.sqlite", "دفتر حساب‌ها دیگر در جای قبلی‌اش نیست"},
      {"zero-length", emptyBooks, "خالی است (صفر بایت)"},
  };
  for (const Case& c : cases) {
    // Listed before each start with hidden entries included, so that a lock or journal file left
    // beside the books shows up as a difference afterwards.
    const QStringList before = QDir(tmp.dir() + "/empty").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    settings.setValue("db_path", c.path);
    auto app = startApp();
    ASSERT_TRUE(app->setupScreen()) << c.what;
    EXPECT_FALSE(app->rootScreen()) << c.what;
    const QString told = app->setupScreen()->errorText();
    EXPECT_TRUE(told.contains(c.says)) << c.what << ": " << told.toStdString();
    EXPECT_TRUE(told.contains(c.path)) << c.what;
    EXPECT_EQ(storedPath(), c.path) << c.what << ": the drive may come back";
    // The folder of the missing books does not exist either, so a start that made only the folder
    // would already fail here.
    EXPECT_FALSE(QFileInfo::exists(tmp.dir() + "/gone")) << c.what;
    EXPECT_EQ(QFileInfo(emptyBooks).size(), 0) << c.what;
    EXPECT_EQ(QDir(tmp.dir() + "/empty").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before)
        << c.what;
    if (c.path == emptyBooks && !qEnvironmentVariableIsEmpty("KALVORA_SCREENSHOT_DIR")) {
      kalvora::ui::applyTheme(*qApp);
      QTest::qWait(30);
      saveScreenshot(app.get(), "books_emptied");
    }
  }

  // The shopkeeper points at the books where they are now: opened and remembered.
  const QString moved = tmp.dir() + "/moved.sqlite";
  { kalvora::data::AppDatabase(moved).open(); }
  // The stored path is still the empty file of the last case, so this start lands on the setup
  // screen again.
  auto app = startApp();
  DbPathSetupScreen* setup = app->setupScreen();
  ASSERT_TRUE(setup);
  setup->setFilePicker([&](QWidget*) { return emptyBooks; });  // an empty file is refused here too
  QTest::mouseClick(button(setup, "chooseFileButton"), Qt::LeftButton);
  EXPECT_TRUE(setup->errorText().contains("خالی است")) << setup->errorText().toStdString();
  EXPECT_EQ(QFileInfo(emptyBooks).size(), 0);
  // A refused file leaves the setup screen usable: the same screen takes the next choice, with no
  // new start.
  setup->setFilePicker([&](QWidget*) { return moved; });
  QTest::mouseClick(button(setup, "chooseFileButton"), Qt::LeftButton);
  ASSERT_TRUE(app->rootScreen());
  EXPECT_EQ(storedPath(), QDir::toNativeSeparators(moved));

  // An entry that is present but empty counts as no choice made yet, so the setup screen comes up
  // without an error, unlike in the two cases above.
  settings.setValue("db_path", "");
  auto second = startApp();
  EXPECT_TRUE(second->setupScreen());
  EXPECT_TRUE(second->setupScreen()->errorText().isEmpty());
  EXPECT_TRUE(settings.contains("db_path"));  // an empty entry is left in place
}

TEST_F(MyAppTest, AFolderJustChosenGetsNewBooksForTheirOwnerOnly) {
  // With a mask of 0 a new file keeps the mode its maker asked for. Under a mask of 077 a file
  // asked for as 0666 would become 0600 by itself, and the test would pass without the program
  // doing anything.
  const mode_t before = ::umask(0);
  auto app = startApp();
  DbPathSetupScreen* setup = app->setupScreen();
  ASSERT_TRUE(setup);
  const QString folder = tmp.dir() + "/new books";
  QDir().mkpath(folder);
  setup->setFolderPicker([&](QWidget*) { return folder; });
  // The books are made during this click, so the mask is put back right after it; it belongs to
  // the whole process and would reach later tests.
  QTest::mouseClick(button(setup, "chooseFolderButton"), Qt::LeftButton);
  ::umask(before);
  ASSERT_TRUE(app->rootScreen());
  const QString books = folder + "/kalvora.sqlite";
  EXPECT_EQ(storedPath(), QDir::toNativeSeparators(books));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(books).constData(), &st), 0);
  // The 0777 drops the file type bits: a regular file's 0100600 leaves 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(MyAppTest, CancelledPickerSaysSoAndReenablesBothButtons) {
  auto app = startApp();
  DbPathSetupScreen* setup = app->setupScreen();
  int calls = 0;
  // The buttons are checked from inside the picker, as that is when the choice is under way. An
  // empty string is what Qt's folder dialog returns when cancelled.
  setup->setFolderPicker([&](QWidget*) {
    ++calls;
    EXPECT_FALSE(button(setup, "chooseFolderButton")->isEnabled());
    EXPECT_FALSE(button(setup, "defaultFolderButton")->isEnabled());
    return QString();
  });
  QTest::mouseClick(button(setup, "chooseFolderButton"), Qt::LeftButton);
  // Without this count, a picker that was never called would let the two checks inside it go
  // unnoticed.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(setup->errorText(), "هیچ پوشه‌ای انتخاب نشد.");
  EXPECT_TRUE(button(setup, "chooseFolderButton")->isEnabled());
  EXPECT_TRUE(button(setup, "defaultFolderButton")->isEnabled());
  EXPECT_FALSE(settings.contains("db_path"));
}

TEST_F(MyAppTest, UnusableFilesAreReportedWithTheirPathAndNeverTouched) {
  // Plain text under a database name: the file exists and is not empty, so it has to be refused
  // for its content.
  const QString bad = tmp.dir() + "/notes.sqlite";
  {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("شنبه: خرید ۲۰ کیلو برنج\n");
  }
  settings.setValue("db_path", bad);
  auto app = startApp();
  ASSERT_TRUE(app->setupScreen());
  EXPECT_TRUE(app->setupScreen()->errorText().contains(bad));
  // Read again after the failed start, as an opening that wrote anything into the file would
  // change this text.
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), "شنبه: خرید ۲۰ کیلو برنج\n");

  // A folder where the file cannot be made: told, and the entry is not changed.
  DbPathSetupScreen* setup = app->setupScreen();
  setup->setDocumentsFolder([&](QWidget*) { return tmp.dir() + "/no/such/folder"; });
  QTest::mouseClick(button(setup, "defaultFolderButton"), Qt::LeftButton);
  EXPECT_TRUE(setup->errorText().startsWith("خطا در استفاده از پوشه پیش‌فرض: "));
  EXPECT_TRUE(setup->errorText().contains(tmp.dir() + "/no/such/folder"));
  EXPECT_EQ(storedPath(), bad);
  EXPECT_TRUE(button(setup, "defaultFolderButton")->isEnabled());

  // Another folder then works.
  setup->setDocumentsFolder([&](QWidget*) { return tmp.dir(); });
  QTest::mouseClick(button(setup, "defaultFolderButton"), Qt::LeftButton);
  ASSERT_TRUE(app->rootScreen());
  EXPECT_EQ(storedPath(), QDir::toNativeSeparators(tmp.dir() + "/kalvora.sqlite"));
}

TEST_F(MyAppTest, WindowShowsItsBusyStateWhileTheBooksAreOpened) {
  settings.setValue("db_path", tmp.path());
  { kalvora::data::AppDatabase(tmp.path()).open(); }
  // No waiting, so the event loop has not run since start() and the next two lines still find the
  // window in its first state.
  auto app = startApp(false);
  EXPECT_FALSE(app->isReady());  // the file is checked off the window's thread
  EXPECT_EQ(app->centralWidget()->objectName(), "openingScreen");
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->isReady(); }, 10000));
  ASSERT_TRUE(app->rootScreen());
  EXPECT_TRUE(app->rootScreen()->showsLogin());
}

// Drops the read indexes from good books, then checks that the next start makes them again and
// reports each step in order.
TEST_F(MyAppTest, BooksWithoutTheirReadIndexesTellTheStepsThenReachLogin) {
  kalvora::ui::applyTheme(*qApp);
  settings.setValue("db_path", tmp.path());
  { kalvora::data::AppDatabase(tmp.path()).open(); }
  const QStringList statements = kalvora::data::schema::readIndexStatements();
  auto indexesPresent = [&] {
    // Each call opens its own read-only connection and closes it on return, so counting neither
    // changes the books nor keeps them open.
    SQLite::Database raw(tmp.path().toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(raw, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'");
    q.executeStep();
    return q.getColumn(0).getInt();
  };
  {
    SQLite::Database raw(tmp.path().toStdString(), SQLite::OPEN_READWRITE);
    // The index name is what stands between the first two double quotes: for a statement starting
    // CREATE INDEX "idx_a" ON, section 1 is idx_a.
    for (const QString& sql : statements) raw.exec("DROP INDEX \"" + sql.section('"', 1, 1).toStdString() + "\"");
  }
  // Zero here shows that the idx_ indexes all come from these statements, which gives the count at
  // the end its meaning.
  ASSERT_EQ(indexesPresent(), 0);

  AppConfig config;
  config.adBanner = false;
  config.busyTimeoutMs = 50;
  // Built by hand and not with startApp(), because the signal has to be connected before start()
  // can send its first step.
  MyApp app(settings, config);
  app.resize(1000, 700);
  app.show();
  struct Told {
    int done, total;
    QString note;
    bool barShown;
  };
  std::vector<Told> told;
  // The note and the bar are read while the signal is handled, since the next step replaces the
  // text. Either may be absent, which is recorded as an empty note or a hidden bar and fails the
  // checks below.
  QObject::connect(&app, &MyApp::openingProgress, &app, [&](int done, int total) {
    auto* note = app.centralWidget()->findChild<QLabel*>("openingNote");
    auto* bar = app.centralWidget()->findChild<QWidget*>("openingProgress");
    told.push_back({done, total, note ? note->text() : QString(), bar && bar->isVisible()});
    if (done == total / 2) saveScreenshot(&app, "opening_progress");
  });
  app.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.isReady(); }, 20000));

  const int total = 1 + int(statements.size());  // the integrity check, then each index
  // One report comes before the first step and one after each: with 6 indexes total is 7, done
  // runs from 0 to 7, and that makes 8 reports.
  ASSERT_EQ(int(told.size()), total + 1);
  for (int i = 0; i < int(told.size()); ++i) {
    EXPECT_EQ(told[i].done, i);
    EXPECT_EQ(told[i].total, total);
    EXPECT_TRUE(told[i].barShown) << i;
  }
  const QString ofAll = kalvora::core::toPersianDigits(QString::number(total));
  // The note names the step under way, one ahead of done: done 0 reads as step 1 and done 3 as
  // step 4. The last report has no next step, so its note stays at the total.
  EXPECT_EQ(told[0].note.toStdString(), ("در حال آماده‌سازی دفتر برای جست‌وجوی سریع… (۱ از " + ofAll + ")").toStdString());
  EXPECT_TRUE(told[3].note.endsWith("(۴ از " + ofAll + ")")) << told[3].note.toStdString();
  EXPECT_TRUE(told.back().note.endsWith("(" + ofAll + " از " + ofAll + ")")) << told.back().note.toStdString();
  ASSERT_TRUE(app.rootScreen());
  EXPECT_TRUE(app.rootScreen()->showsLogin());
  EXPECT_EQ(indexesPresent(), int(statements.size()));
}

TEST_F(MyAppTest, BooksInUseByAnotherProgramOfferRetryAndKeepThePath) {
  settings.setValue("db_path", tmp.path());
  { kalvora::data::AppDatabase(tmp.path()).open(); }
  // Held until release() below, so both the start and the first retry meet the lock.
  OtherProgramLock other(tmp.path());

  auto app = startApp();
  EXPECT_FALSE(app->setupScreen());  // never an offer to put the books elsewhere
  EXPECT_FALSE(app->rootScreen());
  ASSERT_TRUE(app->blockedScreen());
  EXPECT_TRUE(app->blockedScreen()->message().contains("در حال استفاده‌ی برنامه‌ی دیگری است"))
      << app->blockedScreen()->message().toStdString();
  auto* retry = button(app->blockedScreen(), "retryButton");
  ASSERT_TRUE(retry);
  EXPECT_EQ(retry->text(), "تلاش دوباره");
  if (!qEnvironmentVariableIsEmpty("KALVORA_SCREENSHOT_DIR")) {
    kalvora::ui::applyTheme(*qApp);
    QTest::qWait(30);
    saveScreenshot(app.get(), "books_in_use");
  }

  QTest::mouseClick(retry, Qt::LeftButton);  // still locked: told again
  // The retry finishes later, through the event loop, so the test waits for a ready window and its
  // screen together.
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->isReady() && app->blockedScreen(); }, 10000));
  EXPECT_FALSE(app->rootScreen());

  other.release();
  // The blocked screen is asked for again and not kept from before, because the retry may have
  // replaced it along with its button.
  QTest::mouseClick(button(app->blockedScreen(), "retryButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->isReady() && app->rootScreen(); }, 10000));
  EXPECT_TRUE(app->rootScreen()->showsLogin());
  EXPECT_EQ(storedPath(), tmp.path());
}

namespace {

// Carries the lock file's path to the child process. In an ordinary run it is unset, and the
// helper test skips itself.
constexpr const char* kLockHolderEnv = "KALVORA_TEST_LOCK_AND_DIE";

}  // namespace

// Run by the test below in another process: takes the lock and dies without releasing it.
TEST(MyAppHelper, TakesTheBooksLockAndDies) {
  const QString lockFile = qEnvironmentVariable(kLockHolderEnv);
  if (lockFile.isEmpty()) GTEST_SKIP() << "run by SecondKalvoraOnTheSameBooksIsRefused";
  QLockFile lock(lockFile);
  // The 0 means no waiting: if the lock is held elsewhere, the test fails at once and does not
  // reach the exit below.
  ASSERT_TRUE(lock.tryLock(0));
  // _Exit runs no destructors, so QLockFile does not get to remove its file, just as in a crash.
  std::_Exit(0);
}

// Plays four starts on the same books. While the first has them open, the second is refused
// through the stored path and the third through the folder it picks. The fourth comes after a
// child process died holding the lock, and must get in.
TEST_F(MyAppTest, SecondKalvoraOnTheSameBooksIsRefused) {
  settings.setValue("db_path", tmp.path());
  { kalvora::data::AppDatabase(tmp.path()).open(); }
  {
    auto first = startApp();
    ASSERT_TRUE(first->rootScreen());
    auto second = startApp();
    EXPECT_FALSE(second->rootScreen());
    EXPECT_FALSE(second->services());
    ASSERT_TRUE(second->blockedScreen());
    EXPECT_TRUE(second->blockedScreen()->message().contains("در برنامه‌ی Kalvora دیگری باز است"));
    // Only closing is offered here; the retry button belongs to books held by another program.
    EXPECT_FALSE(button(second->blockedScreen(), "retryButton"));
    EXPECT_TRUE(button(second->blockedScreen(), "closeButton"));

    // Choosing that folder from another start is refused the same way.
    settings.remove("db_path");
    auto third = startApp();
    ASSERT_TRUE(third->setupScreen());
    // This folder holds the books the first window has open, so picking it runs into the same
    // lock.
    third->setupScreen()->setFolderPicker([&](QWidget*) { return tmp.dir(); });
    QTest::mouseClick(button(third->setupScreen(), "chooseFolderButton"), Qt::LeftButton);
    EXPECT_TRUE(third->setupScreen()->errorText().contains("در برنامه‌ی Kalvora دیگری باز است"));
    EXPECT_FALSE(settings.contains("db_path"));
    // The entry was removed so that the third start would reach the setup screen; the last start
    // below needs it again.
    settings.setValue("db_path", tmp.path());
  }

  // A Kalvora that crashed leaves its lock file behind; it does not keep the books shut.
  QProcess crashed;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kLockHolderEnv, MyApp::lockPath(tmp.path()));
  crashed.setProcessEnvironment(env);
  // The child is this same test program, narrowed by the filter to the helper test.
  crashed.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=MyAppHelper.TakesTheBooksLockAndDies"});
  ASSERT_TRUE(crashed.waitForFinished(60000));
  ASSERT_EQ(crashed.exitCode(), 0);
  // A helper that skipped itself would also exit with 0; the file left behind shows that it really
  // took the lock.
  ASSERT_TRUE(QFile::exists(MyApp::lockPath(tmp.path())));
  // The leftover file names a process that has ended, by which QLockFile can tell a stale lock
  // from a held one.
  auto after = startApp();
  ASSERT_TRUE(after->rootScreen());
  EXPECT_TRUE(after->rootScreen()->showsLogin());
}
