// RootScreen: sidebar screens open and come back, recovery returns to login, a restore reopens.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include "app/app_services.h"
#include "app/my_app.h"
#include "data/app_database.h"
#include "state/backup_service.h"
#include "support/temp_database.h"
#include "ui/screens/admin/admin_forgot_password_screen.h"
#include "ui/screens/backup_restore_screen.h"
#include "ui/screens/dashboard/dashboard_sidebar.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/screens/invoices/invoice_form_screen.h"
#include "ui/screens/parties/party_edit_screen.h"
#include "ui/screens/store_settings_screen.h"

using namespace kalvora;
using app::MyApp;

namespace {

class RootScreenTest : public testing::Test {
 protected:
  TempDatabase tmp;
  QSettings settings{tmp.dir() + "/settings.ini", QSettings::IniFormat};
  std::unique_ptr<MyApp> app;

  void SetUp() override {
    settings.setValue("db_path", tmp.path());
    { data::AppDatabase(tmp.path()).open(); }
    app::AppConfig config;
    config.adBanner = false;
    app = std::make_unique<MyApp>(settings, config);
    app->resize(1200, 800);
    app->start();
    app->show();
  }
  void logIn() {
    auto* root = app->rootScreen();
    root->findChild<QLineEdit*>("usernameField")->setText("admin");
    root->findChild<QLineEdit*>("passwordField")->setText("pevko");
    QTest::mouseClick(root->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->rootScreen()->showsLogin(); }, 2000));
  }
  QPushButton* entry(const char* id) { return app->rootScreen()->dashboard()->sidebar()->entryButton(id); }
};

}  // namespace

TEST_F(RootScreenTest, SidebarScreensAreEnabledOpenAndComeBack) {
  logIn();
  for (const char* id : {"storeSettings", "adminAccount", "userManagement", "backup", "about"})
    EXPECT_TRUE(entry(id)->isEnabled()) << id;
  for (const char* id : {"productList", "productNew", "partyList", "partyNew"})
    EXPECT_TRUE(entry(id)->isEnabled()) << id;
  for (const char* id : {"saleInvoice", "saleReturn", "purchaseInvoice", "purchaseReturn"})
    EXPECT_TRUE(entry(id)->isEnabled()) << id;
  ui::NavigationStack* nav = app->rootScreen()->navigation();
  QTest::mouseClick(entry("storeSettings"), Qt::LeftButton);
  ASSERT_EQ(nav->depth(), 2);
  EXPECT_TRUE(qobject_cast<ui::StoreSettingsScreen*>(nav->top()));
  QTest::mouseClick(nav->top()->findChild<QPushButton*>("backButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return nav->depth() == 1; }, 1000));
  EXPECT_EQ(nav->top(), app->rootScreen()->dashboard());
}

TEST_F(RootScreenTest, InvoiceFormOpensThePartyEditorForANewCustomer) {
  logIn();
  ui::NavigationStack* nav = app->rootScreen()->navigation();
  QTest::mouseClick(entry("saleInvoice"), Qt::LeftButton);
  ASSERT_EQ(nav->depth(), 2);
  auto* form = qobject_cast<ui::InvoiceFormScreen*>(nav->top());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->config().kind, ui::InvoiceKind::Sale);
  QTest::mouseClick(form->findChild<QPushButton*>("addPartyButton"), Qt::LeftButton);
  ASSERT_EQ(nav->depth(), 3);
  EXPECT_TRUE(qobject_cast<ui::PartyEditScreen*>(nav->top()));
}

TEST_F(RootScreenTest, ProductListOpensItsEditorAndShowsTheSavedProduct) {
  logIn();
  ui::NavigationStack* nav = app->rootScreen()->navigation();
  QTest::mouseClick(entry("productList"), Qt::LeftButton);
  ASSERT_EQ(nav->depth(), 2);
  QWidget* list = nav->top();
  QTest::mouseClick(list->findChild<QPushButton*>("addProductButton"), Qt::LeftButton);
  ASSERT_EQ(nav->depth(), 3);
  QWidget* editor = nav->top();
  QTest::keyClicks(editor->findChild<QLineEdit*>("nameField"), "Paneer");
  QTest::mouseClick(editor->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return nav->depth() == 2; }, 2000));
  auto* table = list->findChild<QTableView*>("productTable");
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 1; }, 1000));
  EXPECT_EQ(app->services()->products().allProducts().front().name, "Paneer");
}

TEST_F(RootScreenTest, SuccessfulRecoveryShowsTheLoginAgain) {
  logIn();
  ASSERT_FALSE(app->services()->auth().setManagerSecurityQuestion("شهر تولد؟", "یزد", "pevko"));
  QTest::mouseClick(app->rootScreen()->findChild<QPushButton*>("logoutButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->rootScreen()->showsLogin(); }, 1000));
  auto* forgot = app->rootScreen()->findChild<QPushButton*>("forgotPasswordButton");
  ASSERT_TRUE(forgot->isEnabled());
  QTest::mouseClick(forgot, Qt::LeftButton);
  auto* screen = qobject_cast<ui::AdminForgotPasswordScreen*>(app->rootScreen()->navigation()->top());
  ASSERT_TRUE(screen);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->page() == ui::AdminForgotPasswordScreen::Page::Form; }, 1000));
  screen->findChild<QLineEdit*>("answerField")->setText("یزد");
  screen->findChild<QLineEdit*>("newPasswordField")->setText("tazeh");
  screen->findChild<QLineEdit*>("repeatPasswordField")->setText("tazeh");
  QTest::mouseClick(screen->findChild<QPushButton*>("confirmResetButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->rootScreen()->showsLogin(); }, 2000));
  EXPECT_TRUE(app->services()->auth().login("admin", "tazeh"));
}

TEST_F(RootScreenTest, RestoreReopensTheRestoredBooksAtTheLogin) {
  const QString backup = tmp.dir() + "/old.sqlite";
  logIn();
  state::BackupService::copyDatabase(tmp.path(), backup);
  data::ProductsCompanion p;
  p.name = QStringLiteral("بعد از بکاپ");
  app->services()->database().insert(p);

  QTest::mouseClick(entry("backup"), Qt::LeftButton);
  auto* screen = qobject_cast<ui::BackupRestoreScreen*>(app->rootScreen()->navigation()->top());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->dbPath(), tmp.path());
  screen->platform().pickBackupFile = [&](QWidget*) { return backup; };
  screen->platform().confirmRestore = [](QWidget*) { return true; };
  screen->platform().inform = [](QWidget*, const QString&, const QString&) {};
  auto* oldServices = app->services();
  QTest::mouseClick(screen->findChild<QPushButton*>("restoreButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->services() != oldServices && app->rootScreen()->showsLogin(); }, 2000));
  EXPECT_TRUE(app->services()->database().select<data::Product>().empty());
  EXPECT_EQ(settings.value("db_path").toString(), tmp.path());
}
