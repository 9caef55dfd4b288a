// The automatic backups on screen: the restore screen lists them newest first and restores one
// with the usual checks; the store settings card changes their folder and count, manager only.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <SQLiteCpp/Database.h>

#include "data/app_database.h"
#include "state/auth_provider.h"
#include "state/low_stock_threshold.h"
#include "state/auto_backup.h"
#include "state/backup_service.h"
#include "state/store_info_provider.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/settings/backup_restore_screen.h"
#include "ui/screens/settings/store_settings_screen.h"
#include "ui/theme.h"
#include "ui/widgets/toast.h"

using namespace kalvora;
using state::AutoBackup;

namespace {

// Counts by loading the rows. The tests add one product between steps, so the count tells which
// moment of the books a database file holds.
int products(data::AppDatabase& db) { return int(db.select<data::Product>().size()); }

class AutoBackupScreensTest : public testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse: the database opens the path tmp
  // provides, and the window goes first, while what its screens refer to is still alive.
  TempDatabase tmp;
  data::AppDatabase db{tmp.path()};
  state::AuthProvider auth{db, "pevko"};
  state::LowStockThreshold lowStock;
  QSettings settings{tmp.dir() + "/settings.ini", QSettings::IniFormat};
  // The clock stands still at 08:00 on 2026-12-15, so nothing here depends on the day the test
  // runs.
  AutoBackup autoBackup{settings, tmp.path(), [] { return QDateTime(QDate(2026, 12, 15), QTime(8, 0)); }};
  QWidget window;

  void SetUp() override {
    ui::applyTheme(*qApp);
    auth.ensureAdminUser();
    ASSERT_TRUE(auth.login("admin", "pevko"));
    window.resize(1000, 900);
    // Children report isVisible() as true only inside a shown window.
    window.show();
  }
  void addProduct(const QString& name) {
    data::ProductsCompanion p;
    p.name = name;
    db.insert(p);
  }
  // An automatic backup of the books as they are now, taken at `at`.
  QString takeAt(const QDateTime& at) {
    // Starts from the job autoBackup would run itself and changes the time alone, so source and
    // folder stay the configured ones. The result is the path of the written file.
    auto job = autoBackup.job();
    job.at = at;
    return AutoBackup::run(job);
  }
  QString toast() {
    auto* t = ui::Toast::current(&window);
    // With no toast on screen this gives an empty string, so a text comparison fails instead of
    // dereferencing null.
    return t ? t->text() : QString();
  }
};

// Three moments are kept apart by their product count: the older backup holds 1, the newer 2, and
// the live books 3.
TEST_F(AutoBackupScreensTest, TheRestoreScreenListsThemNewestFirstAndRestoresTheOnePicked) {
  addProduct("یک");
  const QString older = takeAt(QDateTime(QDate(2026, 12, 14), QTime(21, 5, 9)));
  addProduct("دو");
  takeAt(QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0)));
  addProduct("سه");
  // Not the program's own: never listed.
  QFile::copy(older, QDir(autoBackup.folder()).filePath("store_backup_۱۴۰۵-۰۹-۲۴_0900.sqlite"));

  auto* screen = new ui::BackupRestoreScreen(db, auth, [this] { return db.path(); }, &window);
  screen->resize(window.size());
  screen->show();
  screen->platform().now = [] { return QDateTime(QDate(2026, 12, 15), QTime(9, 0)); };
  // Answers yes in place of a person, so the click below can run through to the end.
  screen->platform().confirmRestore = [](QWidget*) { return true; };
  QString informed;
  screen->platform().inform = [&](QWidget*, const QString& title, const QString&) { informed = title; };
  screen->setAutoBackupFolder(autoBackup.folder());

  QListWidget* list = screen->autoBackupList();
  // Three files lie in the folder, but the store_backup_ copy must not count. It is a byte copy of
  // a real backup, so its name alone sets it apart.
  ASSERT_EQ(list->count(), 2);
  // 2026-12-15 is 1405/09/24 in the Persian calendar, so the 08:00:00 backup comes first and the
  // one from 21:05:09 the evening before follows.
  EXPECT_TRUE(list->item(0)->text().startsWith("۱۴۰۵/۰۹/۲۴   ساعت ۰۸:۰۰:۰۰   —   ")) << list->item(0)->text().toStdString();
  EXPECT_TRUE(list->item(1)->text().startsWith("۱۴۰۵/۰۹/۲۳   ساعت ۲۱:۰۵:۰۹   —   ")) << list->item(1)->text().toStdString();
  EXPECT_TRUE(list->item(1)->text().endsWith("کیلوبایت")) << list->item(1)->text().toStdString();
  QTest::qWait(20);
  saveScreenshot(&window, "backup_restore_automatic");

  auto* restoreButton = screen->findChild<QPushButton*>("autoRestoreButton");
  // With no row chosen there is nothing to restore, so the button stays off until the selection
  // below.
  EXPECT_FALSE(restoreButton->isEnabled());
  // Row 1 is the older backup, the one with a single product. Picking the second row also shows
  // that the selection decides, not the newest file.
  list->setCurrentRow(1);
  ASSERT_TRUE(restoreButton->isEnabled());
  QSignalSpy restored(screen, &ui::BackupRestoreScreen::restored);
  QTest::mouseClick(restoreButton, Qt::LeftButton);
  EXPECT_EQ(informed, "بازیابی انجام شد");
  EXPECT_EQ(restored.count(), 1);
  // Opens the replaced file afresh, since db was connected before the restore. A count of 2 would
  // mean the wrong backup was taken, and 3 that nothing was replaced.
  data::AppDatabase reopened(db.path());
  EXPECT_EQ(products(reopened), 1);
  delete screen;
}

TEST_F(AutoBackupScreensTest, AnAutomaticBackupIsCheckedLikeAnyOther) {
  // This test runs no backup before writing into the folder, so it makes the folder itself.
  ASSERT_TRUE(QDir().mkpath(autoBackup.folder()));
  // The name comes from AutoBackup itself, so the file is listed like a real one and its content
  // alone is wrong.
  const QString damaged = QDir(autoBackup.folder()).filePath(AutoBackup::fileName(QDateTime(QDate(2026, 12, 15), QTime(7, 0))));
  QFile f(damaged);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // 8192 bytes of 'z' lack the header every SQLite file starts with.
  f.write(QByteArray(8192, 'z'));
  f.close();
  addProduct("یک");
  auto* screen = new ui::BackupRestoreScreen(db, auth, [this] { return db.path(); }, &window);
  screen->show();
  int asked = 0;
  // Counts the question and says yes in one expression, so a check that came too late would let
  // the restore go ahead and show up below.
  screen->platform().confirmRestore = [&](QWidget*) { return ++asked > 0; };
  screen->setAutoBackupFolder(autoBackup.folder());
  ASSERT_EQ(screen->autoBackupList()->count(), 1);
  screen->autoBackupList()->setCurrentRow(0);
  QTest::mouseClick(screen->findChild<QPushButton*>("autoRestoreButton"), Qt::LeftButton);
  EXPECT_TRUE(toast().startsWith("خطا در بازیابی از بکاپ: ")) << toast().toStdString();
  // The file must be refused before the manager is asked anything.
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(screen->isBusy());
  EXPECT_EQ(products(db), 1);
  delete screen;
}

TEST_F(AutoBackupScreensTest, TheSettingsCardSavesFolderAndCountForTheManagerOnly) {
  state::StoreInfoProvider provider{db, auth};
  const QString chosen = tmp.dir() + "/روی فلش";
  // Builds a new screen for whoever is logged in at the call, which lets the second half repeat
  // the same steps as a plain user.
  auto open = [&] {
    auto* s = new ui::StoreSettingsScreen(provider, lowStock, &window);
    s->addAutoBackupCard(autoBackup, auth);
    s->setBackupFolderPicker([&](QWidget*) { return chosen; });
    s->resize(window.size());
    s->show();
    // The fields are read only after loading ends, with at most two seconds allowed. ASSERT cannot
    // be used here, because it returns without a value and this lambda returns the screen.
    EXPECT_TRUE(QTest::qWaitFor([s] { return !s->isLoading(); }, 2000));
    return s;
  };
  auto* screen = open();
  auto* folder = screen->findChild<QLineEdit*>("autoBackupFolderField");
  auto* keep = screen->findChild<QSpinBox*>("autoBackupKeepField");
  ASSERT_TRUE(folder && keep);
  // Nothing has been stored in the settings yet, so these are the defaults: a folder beside the
  // books and 30 copies.
  EXPECT_EQ(folder->text(), QDir::toNativeSeparators(QDir(tmp.dir()).filePath("پشتیبان")));
  EXPECT_EQ(keep->value(), 30);
  // The number is 30 but the box shows it in Persian digits, so value and text are checked
  // separately.
  EXPECT_EQ(keep->text(), "۳۰");
  // The card is at the end of the form: shown scrolled there.
  auto* scroll = screen->findChild<QScrollArea*>("settingsScroll");
  ASSERT_TRUE(scroll);
  QTest::qWait(20);
  // The maximum is right only once the layout has settled, hence the wait before it.
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  QTest::qWait(20);
  saveScreenshot(&window, "store_settings_auto_backup");

  QTest::mouseClick(screen->findChild<QPushButton*>("pickAutoBackupFolderButton"), Qt::LeftButton);
  keep->setFocus();
  // Selecting the old text makes the typed digits replace it rather than join it.
  keep->selectAll();
  QTest::keyClicks(keep, "12");
  QTest::mouseClick(screen->findChild<QPushButton*>("saveAutoBackupButton"), Qt::LeftButton);
  EXPECT_EQ(toast(), "تنظیمات پشتیبان خودکار ذخیره شد");
  // Reads the raw key for the folder and the object's own getter for the count, so both the stored
  // form and the live value are covered.
  EXPECT_EQ(settings.value("auto_backup/folder").toString(), chosen);
  EXPECT_EQ(autoBackup.keep(), 12);
  delete screen;

  // A false result means the user was created; the login as sara below depends on it.
  ASSERT_FALSE(auth.createUser("sara", "1234", "user", true));
  auth.logout();
  ASSERT_TRUE(auth.login("sara", "1234"));
  screen = open();
  EXPECT_TRUE(screen->findChild<QWidget*>("autoBackupManagerOnly"));
  EXPECT_FALSE(screen->findChild<QPushButton*>("saveAutoBackupButton")->isEnabled());
  EXPECT_FALSE(screen->findChild<QSpinBox*>("autoBackupKeepField")->isEnabled());
  // The 12 saved by the manager must still stand after the plain user has opened the card.
  EXPECT_EQ(autoBackup.keep(), 12);
  delete screen;
}

}  // namespace
