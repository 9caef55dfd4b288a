// BackupRestoreScreen: dated backups, cancelled pickers, refused files and a restore.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <SQLiteCpp/Database.h>

#include "data/app_database.h"
#include "data/book_location.h"
#include "data/pg_connection.h"
#include "state/book_move.h"
#include "support/pg_test_database.h"
#include "state/auth_provider.h"
#include "state/backup_service.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/settings/backup_restore_screen.h"
#include "ui/theme.h"
#include "ui/widgets/toast.h"

using namespace kalvora;
using ui::BackupRestoreScreen;

namespace {

class BackupRestoreScreenTest : public testing::Test {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.path()};
  state::AuthProvider auth{db, "pevko"};
  QWidget window;
  // Stays null if the login in SetUp fails, since TearDown still runs then and deleting null does
  // nothing.
  BackupRestoreScreen* screen = nullptr;
  // Raised by each approval the default hook gives; tests expecting a refusal before the question
  // check that it is still 0.
  int confirmations = 0;
  QString informed;
  QString informedText;

  void SetUp() override {
    ui::applyTheme(*qApp);
    auth.ensureAdminUser();
    ASSERT_TRUE(auth.login("admin", "pevko"));
    window.resize(1000, 800);
    window.show();
    screen = new BackupRestoreScreen(db, auth, [this] { return db.path(); }, &window);
    screen->resize(window.size());
    screen->show();
    auto& p = screen->platform();
    // 2024-03-20 is 1403-01-01 in the Persian calendar, so files dated by this clock carry
    // ۱۴۰۳-۰۱-۰۱_0905: the date in Persian digits, the time in Latin ones.
    p.now = [] { return QDateTime(QDate(2024, 3, 20), QTime(9, 5)); };
    // Counts and approves at once. A test that needs a refusal puts its own hook in place.
    p.confirmRestore = [this](QWidget*) { return ++confirmations > 0; };
    // Records the message instead of showing it, so title and text can be compared afterwards.
    p.inform = [this](QWidget*, const QString& title, const QString& text) {
      informed = title;
      informedText = text;
    };
  }
  // Deleting the screen takes it out of the window's children, so the window does not delete it a
  // second time.
  void TearDown() override { delete screen; }
  // Finds the button by object name without checking the result, so the name must be one the
  // screen really uses.
  void click(const char* name) { QTest::mouseClick(screen->findChild<QPushButton*>(name), Qt::LeftButton); }
  QString toast() {
    auto* t = ui::Toast::current(&window);
    return t ? t->text() : QString();
  }
  // Takes the database as an argument because backups, safety copies and the reopened books are
  // counted as well as db.
  int products(data::AppDatabase& d) { return int(d.select<data::Product>().size()); }
  void addProduct(const QString& name) {
    data::ProductsCompanion p;
    p.name = name;
    db.insert(p);
  }
};

}  // namespace

// The clock does not move between the two clicks, so both backups get the same name, which goes no
// finer than the minute.
TEST_F(BackupRestoreScreenTest, BackupWritesTheDatedFileAndTheSecondOfTheMinuteReplacesIt) {
  EXPECT_EQ(screen->findChild<QLabel*>("dbPathText")->text(), db.path());
  saveScreenshot(&window, "backup_restore");
  const QString folder = tmp.dir() + "/backups";
  QDir().mkpath(folder);
  screen->platform().pickFolder = [&](QWidget*) {
    // The screen must already be busy while the folder picker is open, not just during the
    // copying.
    EXPECT_TRUE(screen->isBusy());
    return folder;
  };
  addProduct("اول");
  click("backupButton");
  const QString target = QDir::toNativeSeparators(folder + "/store_backup_۱۴۰۳-۰۱-۰۱_0905.sqlite");
  EXPECT_EQ(toast(), "بکاپ با موفقیت ذخیره شد:\n" + target);
  EXPECT_FALSE(screen->isBusy());
  addProduct("دوم");
  click("backupButton");
  // One file alone could also mean the second backup was skipped; the two products counted in it
  // show that it replaced the first.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
  data::AppDatabase copy(target);
  EXPECT_EQ(products(copy), 2);
}

TEST_F(BackupRestoreScreenTest, CancelledPickersLeaveTheScreenIdleAndSilent) {
  // An empty path is how a picker reports that it was cancelled.
  screen->platform().pickFolder = [](QWidget*) { return QString(); };
  screen->platform().pickBackupFile = [](QWidget*) { return QString(); };
  click("backupButton");
  click("restoreButton");
  EXPECT_FALSE(screen->isBusy());
  // The button must be usable again, so the user can retry after cancelling.
  EXPECT_TRUE(screen->findChild<QPushButton*>("restoreButton")->isEnabled());
  EXPECT_EQ(toast(), QString());
  EXPECT_EQ(confirmations, 0);
}

TEST_F(BackupRestoreScreenTest, AWrongFileNeverReplacesTheBooks) {
  addProduct("دفتر امروز");
  const QString notes = tmp.dir() + "/notes.sqlite";
  {
    // The inner block closes the file, and so flushes the text to disk, before the screen reads
    // it.
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("یادداشت");
  }
  screen->platform().pickBackupFile = [&](QWidget*) { return notes; };
  // The spy is attached before the click because the results are checked straight after it, with
  // no wait.
  QSignalSpy restored(screen, &BackupRestoreScreen::restored);
  click("restoreButton");
  // Only the prefix is compared here; the exact reasons are covered by the refused backups further
  // down.
  EXPECT_TRUE(toast().startsWith("خطا در بازیابی از بکاپ: "));
  EXPECT_EQ(confirmations, 0);
  EXPECT_EQ(restored.count(), 0);
  EXPECT_EQ(products(db), 1);

  // A path that does not exist gets a message of its own that names the file, rather than the
  // general restore error.
  screen->platform().pickBackupFile = [&](QWidget*) { return tmp.dir() + "/missing.sqlite"; };
  click("restoreButton");
  EXPECT_EQ(toast(), "فایل بکاپ انتخاب‌شده یافت نشد:\n" + tmp.dir() + "/missing.sqlite");
  EXPECT_EQ(products(db), 1);
}

TEST_F(BackupRestoreScreenTest, RestoreAsksThenReplacesTheBooksAndAsksForAReopen) {
  const QString backup = tmp.dir() + "/saved.sqlite";
  addProduct("در بکاپ");
  // The backup is taken between the two products: it holds 1 and the live books hold 2, so the
  // count shows whether the restore happened.
  state::BackupService::copyDatabase(db.path(), backup);
  addProduct("بعد از بکاپ");
  screen->platform().pickBackupFile = [&](QWidget*) { return backup; };

  // Saying no after the file has passed its checks must leave both products in place.
  screen->platform().confirmRestore = [](QWidget*) { return false; };
  click("restoreButton");
  EXPECT_EQ(products(db), 2);

  screen->platform().confirmRestore = [](QWidget*) { return true; };
  QSignalSpy restored(screen, &BackupRestoreScreen::restored);
  click("restoreButton");
  EXPECT_EQ(informed, "بازیابی انجام شد");
  EXPECT_EQ(restored.count(), 1);
  // A new connection reads the file now lying at the path; db was opened on the books before they
  // were replaced.
  data::AppDatabase reopened(db.path());
  EXPECT_EQ(products(reopened), 1);
  // The books that were replaced are kept beside them, and the message says where.
  const QString safety = QDir::toNativeSeparators(tmp.dir() + "/kalvora_before_restore_۱۴۰۳-۰۱-۰۱_0905.sqlite");
  EXPECT_TRUE(informedText.endsWith("نسخه ایمنی اطلاعات پیش از بازیابی:\n" + safety)) << informedText.toStdString();
  data::AppDatabase kept(safety);
  // Two products prove that the safety copy was made from the books before the restore, not after
  // it.
  EXPECT_EQ(products(kept), 2);
}

TEST_F(BackupRestoreScreenTest, HostileBackupsAreRefusedWithTheirReasonAndTheBooksUntouched) {
  addProduct("دفتر امروز");
  const QString good = tmp.dir() + "/good.sqlite";
  // Each case starts from a copy of this sound backup and changes it with one script, so a refusal
  // can only come from that change.
  state::BackupService::copyDatabase(db.path(), good);
  // The cases cover a missing column, missing tables, a foreign trigger, a foreign view and a
  // backup without a manager. Where ten tables are dropped, the message names just one,
  // store_infos.
  struct Case {
    const char* file;
    const char* sql;
    // The exact text expected after the common error prefix.
    const char* reason;
  } cases[] = {
      {"dropped_column.sqlite", "ALTER TABLE products DROP COLUMN stock_qty", "ستون «stock_qty» از جدول «products» در فایل بکاپ نیست."},
      {"two_tables.sqlite",
       "DROP TABLE store_infos; DROP TABLE parties; DROP TABLE invoices; DROP TABLE invoice_items; DROP TABLE payments;"
       "DROP TABLE cashboxes; DROP TABLE cashbox_transactions; DROP TABLE cheques; DROP TABLE expenses; DROP TABLE incomes;",
       "جدول «store_infos» در فایل بکاپ نیست."},
      {"trigger.sqlite", "CREATE TRIGGER wipe AFTER INSERT ON invoices BEGIN DELETE FROM products; END;",
       "فایل بکاپ تریگر «wipe» را دارد که جزو این برنامه نیست."},
      {"view.sqlite", "CREATE VIEW cheap AS SELECT * FROM products", "فایل بکاپ نمای «cheap» را دارد که جزو این برنامه نیست."},
      {"no_manager.sqlite", "UPDATE users SET role = 'user'",
       "فایل بکاپ هیچ مدیر فعالی ندارد؛ پس از بازیابی کسی نمی‌توانست وارد برنامه شود."},
  };
  // The raw bytes of the books before any attempt. If the file cannot be opened this is empty, and
  // the comparison at the end fails.
  const QByteArray books = [&] {
    QFile f(db.path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  QSignalSpy restored(screen, &BackupRestoreScreen::restored);
  for (const Case& c : cases) {
    const QString file = tmp.dir() + "/" + c.file;
    QFile::copy(good, file);
    // The temporary connection closes at the end of this statement, so the change is complete and
    // the file released before the screen opens it.
    SQLite::Database(file.toStdString(), SQLite::OPEN_READWRITE).exec(c.sql);
    // The hook refers to this pass's file, so it has to be set again in each pass.
    screen->platform().pickBackupFile = [&](QWidget*) { return file; };
    click("restoreButton");
    EXPECT_EQ(toast(), QString("خطا در بازیابی از بکاپ: ") + c.reason) << c.file;
    EXPECT_FALSE(screen->isBusy());
  }
  EXPECT_EQ(confirmations, 0);
  EXPECT_EQ(restored.count(), 0);
  QFile f(db.path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Byte for byte, which is stricter than counting products: a refused backup may not change the
  // books in any way.
  EXPECT_EQ(f.readAll(), books);
  // No safety copy may be left either, so the refusal has to come before that step.
  EXPECT_EQ(QDir(tmp.dir()).entryList({"kalvora_before_restore_*"}, QDir::Files), QStringList());
  EXPECT_EQ(products(db), 1);
}

TEST_F(BackupRestoreScreenTest, APlainUserIsRefusedBeforeAnyPicker) {
  // Creation reports success with a false result; the login below needs the new user.
  ASSERT_FALSE(auth.createUser("sara", "1234", "user", true));
  auth.logout();
  ASSERT_TRUE(auth.login("sara", "1234"));
  int pickers = 0;
  // The comma counts the call and still returns a usable folder. If the picker were wrongly
  // reached, the backup would land in tmp.dir(), where the last check looks.
  screen->platform().pickFolder = [&](QWidget*) { return ++pickers, tmp.dir(); };
  screen->platform().pickBackupFile = [&](QWidget*) { return ++pickers, db.path(); };
  for (const char* button : {"backupButton", "restoreButton"}) {
    click(button);
    EXPECT_EQ(toast(), "فقط مدیر می‌تواند از اطلاعات بکاپ بگیرد یا بکاپ را بازیابی کند.") << button;
    EXPECT_FALSE(screen->isBusy());
  }
  EXPECT_EQ(pickers, 0);
  EXPECT_EQ(confirmations, 0);
  EXPECT_EQ(QDir(tmp.dir()).entryList({"store_backup_*"}, QDir::Files), QStringList());
}

TEST_F(BackupRestoreScreenTest, AServerBookHidesTheFilesAutomaticBackupsAndSaysWhy) {
  const QString server = data::serverBookLocation({"192.168.1.10", 5432, "kalvora", "kalvora", {}});
  // The same database and login as the fixture's screen; only the location callback differs, and
  // it alone makes this a server book.
  BackupRestoreScreen s(db, auth, [server] { return server; }, &window);
  // A folder is given on purpose: the list and its button must stay hidden even so.
  s.setAutoBackupFolder(tmp.dir());
  s.resize(window.size());
  s.show();
  EXPECT_TRUE(s.isServerBook());
  EXPECT_TRUE(s.findChild<QLabel*>("serverBookBackupNote")->isVisible());
  EXPECT_FALSE(s.findChild<QListWidget*>("autoBackupList")->isVisible());
  EXPECT_FALSE(s.findChild<QLabel*>("autoBackupEmpty")->isVisible());
  EXPECT_FALSE(s.findChild<QPushButton*>("autoRestoreButton")->isVisible());
  // The address is shown short, as on the settings' card.
  EXPECT_EQ(s.findChild<QLabel*>("dbPathText")->text(), "kalvora @ 192.168.1.10:5432");
  saveScreenshot(&s, "backup_restore_server_book");
  // The file book's screen keeps its automatic backups and has no such note.
  EXPECT_FALSE(screen->findChild<QLabel*>("serverBookBackupNote")->isVisible());
}

TEST_F(BackupRestoreScreenTest, AServerBookIsBackedUpAsAnArchiveAndRestoredFromIt) {
  // Needs a real PostgreSQL server and is skipped with the reason where none is set up.
  if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
  PgTestDatabase server;
  addProduct("اول");
  // The first call returns a function and the trailing call runs it, moving the file's single
  // product to the server.
  state::BookMoveService(auth).moveFileToServer(db.path(), server.location())({});
  // Asks the server directly. db still points at the file book and would not show what happens
  // there.
  const auto count = [&server] {
    return data::FieldType<qint64>::fromSql(server.connection().scalar("SELECT count(*) FROM products"));
  };
  BackupRestoreScreen s(db, auth, [&server] { return server.location(); }, &window);
  auto& p = s.platform();
  p.now = [] { return QDateTime(QDate(2024, 3, 20), QTime(9, 5)); };
  p.confirmRestore = [this](QWidget*) { return ++confirmations > 0; };
  p.inform = [this](QWidget*, const QString& title, const QString& text) {
    informed = title;
    informedText = text;
  };
  const QString folder = tmp.dir() + "/backups";
  QDir().mkpath(folder);
  p.pickFolder = [&](QWidget*) { return folder; };
  s.resize(window.size());
  s.show();

  QTest::mouseClick(s.findChild<QPushButton*>("backupButton"), Qt::LeftButton);
  // The expected name is built from the same fixed clock that the screen uses, so the two agree.
  const QString archive = QDir::toNativeSeparators(folder + "/" + state::ServerBackupService::backupFileName(p.now()));
  EXPECT_TRUE(archive.endsWith(".dump"));
  ASSERT_TRUE(QFileInfo(archive).isFile()) << toast().toStdString();
  EXPECT_EQ(toast(), "بکاپ با موفقیت ذخیره شد:\n" + archive);

  // Added after the archive was made: the server now has 2 products, and a real restore must bring
  // it back to 1.
  server.connection().exec("INSERT INTO products (name) VALUES ('دوم')");
  ASSERT_EQ(count(), 2);
  p.pickServerBackupFile = [&](QWidget*) { return archive; };
  // A server book has its own picker for archives. Reaching this one fails the test, and the empty
  // path then acts as a cancel.
  p.pickBackupFile = [](QWidget*) -> QString {
    ADD_FAILURE() << "a server book's restore offered the file's backups";
    return {};
  };
  QSignalSpy restored(&s, &BackupRestoreScreen::restored);
  QTest::mouseClick(s.findChild<QPushButton*>("restoreButton"), Qt::LeftButton);
  EXPECT_EQ(confirmations, 1);
  EXPECT_EQ(informed, "بازیابی انجام شد") << toast().toStdString();
  EXPECT_EQ(restored.size(), 1);
  EXPECT_EQ(count(), 1);
  // The safety copy of the replaced rows lies beside the archive it was restored from.
  const QStringList safety = QDir(folder).entryList({"kalvora_before_restore_*"}, QDir::Files);
  // The folder held just the archive before the restore, so the one match is the copy made by this
  // restore.
  EXPECT_EQ(safety.size(), 1);
  // value(0) gives an empty string for an empty list instead of going out of range; the size check
  // above reports that case.
  EXPECT_TRUE(informedText.contains(safety.value(0))) << informedText.toStdString();
  EXPECT_FALSE(s.isBusy());
}
