// StoreSettingsScreen: first save inserts, later saves update, digits, nulls, logo and failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "data/app_database.h"
#include "state/auth_provider.h"
#include "state/low_stock_threshold.h"
#include "state/store_info_provider.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/settings/store_settings_screen.h"
#include "ui/theme.h"
#include "ui/widgets/toast.h"

using namespace kalvora;
using ui::StoreSettingsScreen;

namespace {

// Drives the settings screen against a temporary database with the admin logged in, and checks
// both what the user sees and which rows are stored. A test opens the screen inside the shared
// window, types and clicks by object name, saves, then reads the toast or the table. Loading and
// saving finish through the event loop, so open() and save() wait for them before anything is
// compared. The tests delete the screen themselves, which also lets a reopened one load afresh
// from the database.
class StoreSettingsScreenTest : public testing::Test {
 protected:
  // Declaration order matters: the database needs the path, auth needs the database and the
  // provider needs both. Destruction runs the other way.
  TempDatabase tmp;
  data::AppDatabase db{tmp.path()};
  state::AuthProvider auth{db, "pevko"};
  state::LowStockThreshold lowStock;
  state::StoreInfoProvider provider{db, auth};
  // Declared last, so destroyed first: a screen still parented to it goes while the provider and
  // the threshold are alive.
  QWidget window;

  void SetUp() override {
    ui::applyTheme(*qApp);
    auth.ensureAdminUser();
    // A fatal failure in SetUp keeps the test body from running without a logged-in user.
    ASSERT_TRUE(auth.login("admin", "pevko"));
    window.resize(1100, 900);
    window.show();
  }
  StoreSettingsScreen* open() {
    auto* s = new StoreSettingsScreen(provider, lowStock, &window);
    s->resize(window.size());
    s->show();
    EXPECT_TRUE(QTest::qWaitFor([s] { return !s->isLoading(); }, 2000));
    return s;
  }
  // Null when no such child exists; type() uses the result unchecked, so the name must match an
  // object name on the screen.
  static QLineEdit* field(QWidget* s, const char* name) { return s->findChild<QLineEdit*>(name); }
  static void type(QWidget* s, const char* name, const QString& text) {
    QLineEdit* f = field(s, name);
    f->setFocus();
    // insert() replaces the selection. Without this, the spaces typed over a loaded manager name
    // would be added to it and the field would never become blank.
    f->selectAll();
    f->insert(text);  // typed through the field's own editing path (Persian letters included)
  }
  static void save(StoreSettingsScreen* s) {
    QTest::mouseClick(s->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
    // Also returns when the write failed or was refused; the caller tells the outcomes apart by
    // toast and rows.
    EXPECT_TRUE(QTest::qWaitFor([s] { return !s->isSaving(); }, 2000));
  }
  QString toast() {
    // No toast gives an empty string, so a comparison fails instead of dereferencing null.
    auto* t = ui::Toast::current(&window);
    return t ? t->text() : QString();
  }
};

}  // namespace

TEST_F(StoreSettingsScreenTest, FirstSaveInsertsTheRowAndLaterSavesUpdateIt) {
  auto* s = open();
  type(s, "storeNameField", "  فروشگاه نمونه ");
  type(s, "managerNameField", "رضا");
  type(s, "phoneField", "۰۲۱۲۲۳۳");
  // Latin and Persian digits mixed in one number: 0912 followed by ۱۲۳ must be stored as 0912123.
  type(s, "mobileField", "0912۱۲۳");
  // Stands in for the folder dialog, which would otherwise wait for a person.
  s->setFolderPicker([&](QWidget*) { return tmp.dir(); });
  QTest::mouseClick(s->findChild<QPushButton*>("pickPdfDirButton"), Qt::LeftButton);
  save(s);
  EXPECT_EQ(toast(), "تنظیمات فروشگاه ذخیره شد");
  auto rows = db.select<data::StoreInfo>();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].storeName, "فروشگاه نمونه");
  EXPECT_EQ(rows[0].phone, QString("0212233"));
  EXPECT_EQ(rows[0].mobile, QString("0912123"));
  EXPECT_EQ(rows[0].invoicePdfDir, tmp.dir());
  // Never typed, so it must be null and not an empty string.
  EXPECT_FALSE(rows[0].email.has_value());
  saveScreenshot(&window, "store_settings");
  delete s;

  // Reopened: digits shown in Persian; the manager cleared is stored as null, same row.
  s = open();
  EXPECT_EQ(field(s, "phoneField")->text(), "۰۲۱۲۲۳۳");
  EXPECT_EQ(field(s, "storeNameField")->text(), "فروشگاه نمونه");
  type(s, "managerNameField", "   ");
  save(s);
  rows = db.select<data::StoreInfo>();
  // Still one row: the second save found the first one's row and updated it.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0].managerName.has_value());
  delete s;
}

TEST_F(StoreSettingsScreenTest, NameOfSpacesIsRefusedUnderTheField) {
  auto* s = open();
  type(s, "storeNameField", "   ");
  QTest::mouseClick(s->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
  QTest::qWait(5);
  auto* error = s->findChild<QLabel*>("storeNameError");
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->text(), "نام فروشگاه الزامی است");
  EXPECT_TRUE(db.select<data::StoreInfo>().empty());
  delete s;
}

// The fields sit in three cards; Tab still goes through them in reading order, the PDF folder
// by its button, and on to the save button.
TEST_F(StoreSettingsScreenTest, TabWalksTheFieldsCardByCardFromTheFocusedName) {
  auto* s = open();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // focusWidget() is null until a widget of the active window has focus, and the next line
  // dereferences it.
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget(); }));
  QStringList walked{QApplication::focusWidget()->objectName()};
  // The starting field plus seven Tab presses give the eight names expected below.
  for (int i = 0; i < 7; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(walked.join(' ').toStdString(),
            "storeNameField managerNameField addressField phoneField mobileField emailField pickPdfDirButton saveButton");
  delete s;
}

TEST_F(StoreSettingsScreenTest, LogoPreviewAndPickingWithoutSavingKeepsTheOldLogo) {
  const QString logo = tmp.dir() + "/logo.png";
  QImage img(64, 32, QImage::Format_RGB32);
  img.fill(Qt::darkGreen);
  ASSERT_TRUE(img.save(logo));
  provider.save("فروشگاه", {}, {}, {}, {}, {}, logo, {});
  auto* s = open();
  EXPECT_EQ(s->logoPreviewState(), "picture");
  // A path where no file exists, so the preview must turn from "picture" to "missing".
  s->setLogoPicker([&](QWidget*) { return tmp.dir() + "/gone.png"; });
  QTest::mouseClick(s->findChild<QPushButton*>("pickLogoButton"), Qt::LeftButton);
  EXPECT_EQ(s->logoPreviewState(), "missing");
  delete s;  // left without saving
  EXPECT_EQ(db.select<data::StoreInfo>()[0].logoPath, logo);
  provider.save("فروشگاه", {}, {}, {}, {}, {}, std::nullopt, {});
  s = open();
  EXPECT_EQ(s->logoPreviewState(), "none");
  s->setLogoPicker([](QWidget*) { return QString(); });  // cancelled
  QTest::mouseClick(s->findChild<QPushButton*>("pickLogoButton"), Qt::LeftButton);
  EXPECT_EQ(s->logoPreviewState(), "none");
  delete s;
}

TEST_F(StoreSettingsScreenTest, FailedWriteIsToldAndEndsTheSavingState) {
  auto* s = open();
  // Aborts each insert. The table is empty, so the first save is an insert and hits the trigger;
  // its message must reach the toast.
  db.execute("CREATE TRIGGER no_store BEFORE INSERT ON store_infos BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
  type(s, "storeNameField", "فروشگاه");
  save(s);
  EXPECT_TRUE(toast().startsWith("خطا در ذخیره تنظیمات: "));
  EXPECT_TRUE(toast().contains("disk is full"));
  EXPECT_TRUE(s->findChild<QPushButton*>("saveButton")->isEnabled());
  EXPECT_TRUE(db.select<data::StoreInfo>().empty());
  delete s;
}

TEST_F(StoreSettingsScreenTest, APlainUserIsToldOnlyTheManagerMaySaveAndNothingIsWritten) {
  // A false result means the user was created; the login below depends on it.
  ASSERT_FALSE(auth.createUser("sara", "1234", "user", true));
  auth.logout();
  ASSERT_TRUE(auth.login("sara", "1234"));
  auto* s = open();
  type(s, "storeNameField", "فروشگاه سارا");
  save(s);
  EXPECT_EQ(toast(), "فقط مدیر می‌تواند تنظیمات فروشگاه را تغییر دهد.");
  EXPECT_TRUE(db.select<data::StoreInfo>().empty());
  EXPECT_TRUE(s->findChild<QPushButton*>("saveButton")->isEnabled());
  delete s;
}
