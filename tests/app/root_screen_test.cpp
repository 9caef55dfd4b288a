// RootScreen: sidebar screens open and come back, recovery returns to login, a restore reopens.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSettings>
#include <QApplication>
#include <QTimer>
#include <QTableView>
#include <QTest>

#include "app/app_services.h"
#include "app/my_app.h"
#include "ledger/payment_posting.h"
#include "core/clock.h"
#include "core/number_utils.h"
#include "ledger/sale_posting.h"
#include "support/key_input.h"
#include "ui/screens/invoices/invoice_line_row.h"
#include "data/app_database.h"
#include "state/backup_service.h"
#include "support/other_program.h"
#include "support/temp_database.h"
#include "ui/screens/admin/admin_forgot_password_screen.h"
#include "ui/screens/settings/backup_restore_screen.h"
#include "ui/screens/dashboard/dashboard_sidebar.h"
#include "ui/screens/dashboard/due_cheques_panel.h"
#include "ui/screens/dashboard/low_stock_line.h"
#include "reports/low_stock.h"
#include "ui/screens/money/cheque_list_screen.h"
#include "ui/screens/dashboard/dashboard_screen.h"
#include "ui/screens/invoices/invoice_list_screen.h"
#include "ui/screens/money/cashbox_detail_screen.h"
#include "ui/screens/money/payment_edit_screen.h"
#include "ui/screens/invoices/invoice_form_screen.h"
#include "ui/screens/parties/party_edit_screen.h"
#include "ui/screens/settings/store_settings_screen.h"
#include "ui/screens/reports/day_close_screen.h"
#include "ui/widgets/toast.h"

using namespace kalvora;
using app::MyApp;

namespace {

// Runs the real main window on a fresh temporary database and walks through its screens with
// clicks and keys. SetUp() creates the books, points the settings at them and waits until the
// program is ready at its login; each test then calls logIn() first. Where the user has got to is
// judged by the navigation stack: depth 1 is the dashboard, 2 a screen opened from it, 3 an editor
// on top of that screen. Tests that need rows insert them through the program's own services.
// Waits run the event loop, because screens close and lists fill some time after the click.
class RootScreenTest : public testing::Test {
 protected:
  // settings takes its path from tmp and so must follow it; app comes last so that it is destroyed
  // before both.
  TempDatabase tmp;
  QSettings settings{tmp.dir() + "/settings.ini", QSettings::IniFormat};
  std::unique_ptr<MyApp> app;

  void SetUp() override {
    // The path is stored and the database file opened once before MyApp exists, so the program
    // starts on books that are already there.
    settings.setValue("db_path", tmp.path());
    { data::AppDatabase(tmp.path()).open(); }
    app::AppConfig config;
    config.adBanner = false;
    app = std::make_unique<MyApp>(settings, config);
    app->resize(1200, 800);
    app->show();
    app->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->isReady(); }, 10000));
  }
  void logIn() {
    auto* root = app->rootScreen();
    root->findChild<QLineEdit*>("usernameField")->setText("admin");
    root->findChild<QLineEdit*>("passwordField")->setText("pevko");
    QTest::mouseClick(root->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
    // The login may finish after the click returns, so the wait asks for the root screen again on
    // every poll.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->rootScreen()->showsLogin(); }, 2000));
  }
  // Looks the button up from the current root screen at each call and keeps no pointer between
  // calls.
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
  ui::NavigationStack* lists = app->rootScreen()->navigation();
  // All four entries open the same InvoiceListScreen class, so the cast alone can't tell them
  // apart; the type paired with each id does.
  for (const auto& [id, type] : {std::pair{"saleInvoiceList", "sale"}, std::pair{"saleReturnList", "sale_return"},
                                 std::pair{"purchaseInvoiceList", "purchase"},
                                 std::pair{"purchaseReturnList", "purchase_return"}}) {
    QTest::mouseClick(entry(id), Qt::LeftButton);
    ASSERT_EQ(lists->depth(), 2) << id;
    auto* list = qobject_cast<ui::InvoiceListScreen*>(lists->top());
    ASSERT_TRUE(list) << id;
    EXPECT_EQ(list->type(), QLatin1String(type));
    QTest::mouseClick(list->findChild<QPushButton*>("backButton"), Qt::LeftButton);
    // The next round clicks a dashboard button and expects depth 2, which holds only once this
    // screen has left the stack.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lists->depth() == 1; }, 1000));
  }
  ui::NavigationStack* nav = app->rootScreen()->navigation();
  QTest::mouseClick(entry("storeSettings"), Qt::LeftButton);
  ASSERT_EQ(nav->depth(), 2);
  EXPECT_TRUE(qobject_cast<ui::StoreSettingsScreen*>(nav->top()));
  QTest::mouseClick(nav->top()->findChild<QPushButton*>("backButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return nav->depth() == 1; }, 1000));
  // Going back must uncover the same dashboard object, not a new one built in its place.
  EXPECT_EQ(nav->top(), app->rootScreen()->dashboard());
}

TEST_F(RootScreenTest, MoneyListsAreEnabledAndACashboxOpensItsMovements) {
  logIn();
  for (const char* id : {"paymentList", "receiptList", "chequesIn", "chequesOut", "cashboxList", "incomeList",
                         "expenseList", "incomeNew", "expenseNew"})
    EXPECT_TRUE(entry(id)->isEnabled()) << id;
  // Inserted before the list is opened, so its first read should already give one row.
  app->services()->database().execute("INSERT INTO cashboxes (name) VALUES ('Till')");
  ui::NavigationStack* nav = app->rootScreen()->navigation();
  QTest::mouseClick(entry("cashboxList"), Qt::LeftButton);
  ASSERT_EQ(nav->depth(), 2);
  auto* table = nav->top()->findChild<QTableView*>("cashboxTable");
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 1; }, 1000));
  // A table's cells belong to its viewport, and visualRect answers in viewport coordinates, so the
  // click goes there and not to the table itself.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
  ASSERT_EQ(nav->depth(), 3);
  EXPECT_TRUE(qobject_cast<ui::CashboxDetailScreen*>(nav->top()));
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
  // Depth 3 means the editor lies on top of the invoice form, which stays on the stack beneath it.
  ASSERT_EQ(nav->depth(), 3);
  EXPECT_TRUE(qobject_cast<ui::PartyEditScreen*>(nav->top()));
}

// Closing the window over a sale with lines asks first; staying keeps the window and the sale.
TEST_F(RootScreenTest, ClosingTheWindowOverAnUnsavedSaleAsksFirst) {
  logIn();
  ui::NavigationStack* nav = app->rootScreen()->navigation();
  QTest::mouseClick(entry("saleInvoice"), Qt::LeftButton);
  auto* form = qobject_cast<ui::InvoiceFormScreen*>(nav->top());
  ASSERT_TRUE(form);
  // A price on the first line is enough to make the sale count as unsaved.
  form->lineAt(0)->priceField()->setText(QStringLiteral("۱۲,۰۰۰"));
  std::vector<test::SeenDialog> seen;
  // The answer is prepared before close(), because the question is asked inside that call. close()
  // then returns false, as the window has refused to go.
  test::answerDialogs({"noButton"}, &seen);
  EXPECT_FALSE(app->close());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "فاکتور ذخیره نشده است. خارج می‌شوید؟");
  EXPECT_TRUE(app->isVisible());
  EXPECT_EQ(nav->top(), form);

  // seen keeps the first dialog, so the second question brings its size from 1 to 2.
  test::answerDialogs({"yesButton"}, &seen);
  app->close();
  EXPECT_EQ(seen.size(), 2u);
  // The result of close() is not checked this time; the window may take a while to disappear, and
  // the wait allows it ten seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app->isVisible(); }, 10000));
}

// "ویرایش فاکتور" on a sale list opens the one invoice form on that invoice.
TEST_F(RootScreenTest, SaleListOpensTheInvoiceFormOnTheChosenInvoice) {
  logIn();
  data::AppDatabase& db = app->services()->database();
  data::PartiesCompanion party;
  party.name = QStringLiteral("علی");
  party.type = QStringLiteral("customer");
  const qint64 partyId = db.insert(party);
  data::ProductsCompanion product;
  product.name = QStringLiteral("چای");
  product.stockQty = 10.0;
  const qint64 productId = db.insert(product);
  ledger::InvoiceDraft draft;
  draft.partyId = partyId;
  draft.date = core::now();
  draft.lines = {{productId, 2, 1000}};
  // The invoice is saved through the ledger's posting, which returns the id that the opened form
  // must show at the end.
  const qint64 invoiceId = ledger::SalePosting(db).save(draft);

  ui::NavigationStack* nav = app->rootScreen()->navigation();
  QTest::mouseClick(entry("saleInvoiceList"), Qt::LeftButton);
  ASSERT_EQ(nav->depth(), 2);
  auto* table = nav->top()->findChild<QTableView*>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 1; }, 1000));
  // (QTableView::selectRow misses in a right-to-left view: it looks one pixel past the edge.)
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 2)).center());
  // Checked separately from the button below, so that a click which missed the row is not mistaken
  // for a button that failed to enable.
  ASSERT_TRUE(table->selectionModel()->hasSelection());
  auto* edit = nav->top()->findChild<QPushButton*>("editInvoiceButton");
  ASSERT_TRUE(edit);
  ASSERT_TRUE(edit->isEnabled());
  QTest::mouseClick(edit, Qt::LeftButton);
  ASSERT_EQ(nav->depth(), 3);
  auto* form = qobject_cast<ui::InvoiceFormScreen*>(nav->top());
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->loaded());
  // A new invoice's form has no id, so finding this one proves that the form was opened on the
  // chosen invoice.
  EXPECT_EQ(form->invoiceId(), std::optional<qint64>(invoiceId));
}

// Keeps a pointer to the list while the editor lies over it. The same list object must show the
// new product once the editor closes, without being opened again.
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
  // The name is read back from the product service, so the check does not rest on what the table
  // displays.
  EXPECT_EQ(app->services()->products().allProducts().front().name, "Paneer");
}

TEST_F(RootScreenTest, SuccessfulRecoveryShowsTheLoginAgain) {
  logIn();
  // A false result means the question was accepted. It is set before logging out, as the recovery
  // form below needs its answer.
  ASSERT_FALSE(app->services()->auth().setManagerSecurityQuestion("شهر تولد؟", "یزد", "pevko"));
  QTest::mouseClick(app->rootScreen()->findChild<QPushButton*>("logoutButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->rootScreen()->showsLogin(); }, 1000));
  auto* forgot = app->rootScreen()->findChild<QPushButton*>("forgotPasswordButton");
  ASSERT_TRUE(forgot->isEnabled());
  QTest::mouseClick(forgot, Qt::LeftButton);
  auto* screen = qobject_cast<ui::AdminForgotPasswordScreen*>(app->rootScreen()->navigation()->top());
  ASSERT_TRUE(screen);
  // The fields are filled in only after the screen has reached its form page, which need not be
  // the page it opens on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->page() == ui::AdminForgotPasswordScreen::Page::Form; }, 1000));
  screen->findChild<QLineEdit*>("answerField")->setText("یزد");
  screen->findChild<QLineEdit*>("newPasswordField")->setText("tazeh");
  screen->findChild<QLineEdit*>("repeatPasswordField")->setText("tazeh");
  QTest::mouseClick(screen->findChild<QPushButton*>("confirmResetButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->rootScreen()->showsLogin(); }, 2000));
  // Logging in through the service with the new password proves that the reset reached the stored
  // account and did more than change the screen.
  EXPECT_TRUE(app->services()->auth().login("admin", "tazeh"));
}

// The copy is taken before the product is inserted. An empty product table after the restore
// therefore proves that the old books came back, while a leftover row would mean the current ones
// were still open.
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
  // The file picker, the question and the notice are replaced by functions that return at once, so
  // no dialog waits for a hand. They must be in place before the restore button is clicked.
  screen->platform().pickBackupFile = [&](QWidget*) { return backup; };
  screen->platform().confirmRestore = [](QWidget*) { return true; };
  screen->platform().inform = [](QWidget*, const QString&, const QString&) {};
  // Kept only to compare addresses: once the services have been replaced, this pointer must not be
  // followed.
  auto* oldServices = app->services();
  QTest::mouseClick(screen->findChild<QPushButton*>("restoreButton"), Qt::LeftButton);
  // Both conditions are needed, since the services are replaced and the login is shown, and either
  // alone would leave the restore half done.
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->services() != oldServices && app->rootScreen()->showsLogin(); }, 2000));
  EXPECT_TRUE(app->services()->database().select<data::Product>().empty());
  // The restored books take the place of the old ones under the same path, so the setting stays as
  // it was.
  EXPECT_EQ(settings.value("db_path").toString(), tmp.path());
}

TEST_F(RootScreenTest, ListThatCannotReReadKeepsItsRowsAndSaysSoAtTheBottom) {
  logIn();
  data::AppDatabase& db = app->services()->database();
  // Only books that kept a rollback journal can be locked against a reader already open: under
  // the write-ahead log the list reads on whatever another program holds.
  // (Once the automatic backup of the login, which reads the books beside it, is done.)
  ASSERT_TRUE(QTest::qWaitFor([&] {
    try {
      return db.rawSelect("PRAGMA journal_mode = DELETE").front().textValue("journal_mode") == "delete";
    } catch (const data::DataError&) {
      return false;
    }
  }, 10000));
  // With a short timeout the blocked read gives up after about 50 ms, well inside the 2000 ms
  // allowed for the toast.
  db.setBusyTimeout(50);
  ui::NavigationStack* nav = app->rootScreen()->navigation();
  QTest::mouseClick(entry("productList"), Qt::LeftButton);
  auto* table = nav->top()->findChild<QTableView*>("productTable");
  ASSERT_TRUE(table);
  auto addProduct = [&](const QString& name) {
    data::ProductsCompanion p;
    p.name = name;
    db.insert(p);
  };
  addProduct("شیر");
  // Seeing the first row proves that the list follows changes before the lock comes into play.
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 1; }, 1000));

  addProduct("نان");  // committed; the list re-reads on the next turn of the event loop
  // The lock must be taken before the event loop runs again. A wait between the insert and this
  // line would let the list read the second row, and no toast would appear.
  OtherProgramLock other(tmp.path());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ui::Toast::current(app.get()) != nullptr; }, 2000));
  const QString text = ui::Toast::current(app.get())->text();
  EXPECT_TRUE(text.startsWith("فهرست به‌روز نشد: پایگاه داده مشغول است")) << text.toStdString();
  // Two products are committed by now, yet the table still shows the one it read before the lock.
  EXPECT_EQ(table->model()->rowCount(), 1);

  other.release();
  addProduct("پنیر");
  // The third insert sets off a new read, which also brings in the row missed under the lock: 1
  // shown before, 3 now.
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 3; }, 1000));
}

// The dashboard opens a new payment or receipt; a receipt list opens the editor on its document.
TEST_F(RootScreenTest, PaymentEditorOpensNewFromTheDashboardAndOnTheReceiptChosenInItsList) {
  logIn();
  ui::NavigationStack* nav = app->rootScreen()->navigation();
  // Both ids open the same editor class, so type() tells a payment from a receipt, and isEdit()
  // shows that the editor started empty.
  for (const auto& [id, type] : {std::pair{"paymentNew", "pay"}, std::pair{"receiptNew", "receive"}}) {
    ASSERT_TRUE(entry(id)->isEnabled()) << id;
    QTest::mouseClick(entry(id), Qt::LeftButton);
    ASSERT_EQ(nav->depth(), 2) << id;
    auto* editor = qobject_cast<ui::PaymentEditScreen*>(nav->top());
    ASSERT_TRUE(editor) << id;
    EXPECT_EQ(editor->type(), QLatin1String(type));
    EXPECT_FALSE(editor->isEdit());
    QTest::mouseClick(editor->findChild<QPushButton*>("backButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->depth() == 1; }, 1000));
  }

  data::AppDatabase& db = app->services()->database();
  data::PartiesCompanion party;
  party.name = QStringLiteral("علی");
  party.type = QStringLiteral("customer");
  ledger::PaymentDraft draft;
  draft.type = ledger::PaymentType::Receive;
  draft.partyId = db.insert(party);
  draft.date = core::now();
  draft.amount = 500;
  // Saved through the posting, and the only document in the books, so the list's single row must
  // be this one.
  const qint64 receipt = ledger::PaymentPosting(db).save(draft);

  QTest::mouseClick(entry("receiptList"), Qt::LeftButton);
  ASSERT_EQ(nav->depth(), 2);
  auto* table = nav->top()->findChild<QTableView*>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 1; }, 1000));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 2)).center());
  QTest::mouseClick(nav->top()->findChild<QPushButton*>("editButton"), Qt::LeftButton);
  ASSERT_EQ(nav->depth(), 3);
  auto* editor = qobject_cast<ui::PaymentEditScreen*>(nav->top());
  ASSERT_TRUE(editor);
  // The id shows that the editor was opened on the saved receipt, and the type below must come out
  // as receive to match the draft.
  EXPECT_EQ(editor->paymentId(), std::optional<qint64>(receipt));
  EXPECT_EQ(editor->type(), QStringLiteral("receive"));
}

// The counter's function keys open the four invoice forms and the two payment documents from
// the dashboard, each on top of it.
TEST_F(RootScreenTest, FunctionKeysOpenTheNewDocumentsFromTheDashboard) {
  logIn();
  // Shortcuts belong to the active window, so the test waits for activation before it presses a
  // key.
  app->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
  ui::NavigationStack* nav = app->rootScreen()->navigation();
  // Each case fills exactly one of invoice and payment; the loop branches on invoice, so payment
  // is read only when invoice is empty.
  const struct {
    Qt::Key key;
    std::optional<ui::InvoiceKind> invoice;
    const char* payment;
  } cases[] = {{Qt::Key_F4, ui::InvoiceKind::Sale, nullptr},
               {Qt::Key_F5, ui::InvoiceKind::SaleReturn, nullptr},
               {Qt::Key_F6, ui::InvoiceKind::Purchase, nullptr},
               {Qt::Key_F7, ui::InvoiceKind::PurchaseReturn, nullptr},
               {Qt::Key_F8, std::nullopt, "receive"},
               {Qt::Key_F9, std::nullopt, "pay"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // A real key goes to the focused widget. When nothing has the focus, the root screen receives
    // it instead.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : app->rootScreen(), c.key);
    ASSERT_EQ(nav->depth(), 2);
    if (c.invoice) {
      auto* form = qobject_cast<ui::InvoiceFormScreen*>(nav->top());
      ASSERT_TRUE(form);
      EXPECT_EQ(form->config().kind, *c.invoice);
      EXPECT_FALSE(form->invoiceId().has_value());
    } else {
      auto* editor = qobject_cast<ui::PaymentEditScreen*>(nav->top());
      ASSERT_TRUE(editor);
      EXPECT_EQ(editor->type(), QLatin1String(c.payment));
      EXPECT_FALSE(editor->isEdit());
    }
    // Every key has to start from the dashboard, so the screen is closed and depth 1 awaited
    // before the next case.
    QTest::mouseClick(nav->top()->findChild<QPushButton*>("backButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->depth() == 1; }, 1000));
  }
}

// The day close opens from the reports and runs its Z number in the program's own settings.
TEST_F(RootScreenTest, TheDayCloseRunsItsNumberInTheProgramsSettings) {
  logIn();
  ui::NavigationStack* nav = app->rootScreen()->navigation();
  QTest::mouseClick(entry("dayClose"), Qt::LeftButton);
  ASSERT_EQ(nav->depth(), 2);
  auto* screen = qobject_cast<ui::DayCloseScreen*>(nav->top());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->day(), core::today());
  // Keeps the report inside the temporary directory. It must be set before closeDay(), which may
  // save there.
  screen->setReportsFolder(tmp.dir() + "/reports");
  // The question, then the print-or-save offer: each next click is set up before this one.
  const auto clickWhenUp = [](const char* button) {
    QPushButton* b = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      QWidget* dialog = QApplication::activeModalWidget();
      b = dialog ? dialog->findChild<QPushButton*>(button) : nullptr;
      return b != nullptr;
    })) << button;
    return b;
  };
  // closeDay() does not return until its dialogs are answered, so this timer is queued first and
  // fires from the event loop that the dialog itself runs.
  QTimer::singleShot(0, [clickWhenUp] {
    QPushButton* yes = clickWhenUp("yesButton");
    QTimer::singleShot(0, [clickWhenUp] {
      if (QPushButton* close = clickWhenUp("closeButton")) QTest::mouseClick(close, Qt::LeftButton);
    });
    if (yes) QTest::mouseClick(yes, Qt::LeftButton);
  });
  // The settings are new for each test, so the first close gets number 1.
  EXPECT_EQ(screen->closeDay(), 1);
  // Brings the object up to date with the settings file before its groups are read.
  settings.sync();
  EXPECT_TRUE(settings.childGroups().contains("day_close")) << settings.childGroups().join(",").toStdString();
}

TEST_F(RootScreenTest, TheDueChequesPanelOpensTheChequeListOnItsDays) {
  logIn();
  ui::NavigationStack* nav = app->rootScreen()->navigation();
  auto* figure = app->rootScreen()->dashboard()->dueChequesPanel()->findChild<QPushButton*>("dueOutWeek");
  ASSERT_TRUE(figure);
  QTest::mouseClick(figure, Qt::LeftButton);
  ASSERT_EQ(nav->depth(), 2);
  auto* list = qobject_cast<ui::ChequeListScreen*>(nav->top());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->direction(), "out");
  // The week ahead is not one of the bar's named periods here but a custom one with its own two
  // ends.
  EXPECT_EQ(list->periodBar()->kind(), core::PeriodKind::Custom);
  const QDate today = core::today();
  // The period starts tomorrow and ends at the start of the eighth day from today. If today is the
  // 10th, it runs from the 11th at 00:00 to the 18th at 00:00, seven whole days that leave today
  // out.
  EXPECT_EQ(list->periodBar()->period().from, today.addDays(1).startOfDay());
  EXPECT_EQ(list->periodBar()->period().to, today.addDays(8).startOfDay());
}

// The dashboard's search: typed with real keys, Enter opens the match in its editor.
TEST_F(RootScreenTest, HeaderSearchOpensTheChosenPartyProductAndInvoice) {
  logIn();
  data::AppDatabase& db = app->services()->database();
  data::PartiesCompanion party;
  party.name = QStringLiteral("رضا کریمی");
  party.type = QStringLiteral("customer");
  party.mobile = QStringLiteral("09357654321");
  const qint64 partyId = db.insert(party);
  data::ProductsCompanion product;
  product.name = QStringLiteral("زعفران");
  // Searched for below as a small z with Persian digits, so the match must ignore both letter case
  // and the kind of digit.
  product.code = std::optional<QString>(QStringLiteral("Z-88"));
  product.stockQty = 10.0;
  const qint64 productId = db.insert(product);
  ledger::InvoiceDraft draft;
  draft.partyId = partyId;
  draft.date = core::now();
  draft.lines = {{productId, 1, 5000}};
  const qint64 invoiceId = ledger::SalePosting(db).save(draft);

  ui::NavigationStack* nav = app->rootScreen()->navigation();
  QLineEdit* field = app->rootScreen()->dashboard()->searchField();
  // Sends one key event per character that carries the text itself, so Persian digits reach the
  // field without needing a key code of their own.
  const auto type = [&](const QString& text) {
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
  };
  const auto back = [&] {
    QTest::mouseClick(nav->top()->findChild<QPushButton*>("backButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->depth() == 1; }, 2000));
  };

  // The focus is set again before each search, because opening an editor and coming back may have
  // moved it.
  field->setFocus();
  type("۷۶۵۴");  // the middle of the mobile, in Persian digits
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_EQ(nav->depth(), 2);
  ASSERT_TRUE(qobject_cast<ui::PartyEditScreen*>(nav->top()));
  EXPECT_EQ(nav->top()->findChild<QLineEdit*>("nameField")->text(), "رضا کریمی");
  back();

  field->setFocus();
  type("z-۸۸");
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_EQ(nav->depth(), 2);
  EXPECT_EQ(nav->top()->findChild<QLineEdit*>("nameField")->text(), "زعفران");
  back();

  field->setFocus();
  type(core::toPersianDigits(QString::number(invoiceId)));  // "۱": the mobile matches too
  // The search lists the party first, as its mobile ends in 321 and so contains the typed 1. Down
  // moves on to the invoice; Enter alone would open the party.
  QTest::keyClick(field, Qt::Key_Down);
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_EQ(nav->depth(), 2);
  auto* form = qobject_cast<ui::InvoiceFormScreen*>(nav->top());
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->loaded());
  EXPECT_EQ(form->invoiceId(), std::optional<qint64>(invoiceId));
}

// A row the header's search found but another screen deleted meanwhile opens nothing and says so;
// the store's low-stock threshold is the services' one on the dashboard and in the settings.
TEST_F(RootScreenTest, HeaderSearchSaysWhenTheRowIsGoneAndTheThresholdIsTheServicesOne) {
  logIn();
  ui::DashboardScreen* dashboard = app->rootScreen()->dashboard();
  ui::NavigationStack* nav = app->rootScreen()->navigation();
  // The requests are held as member pointers, so the loop can raise them directly on the dashboard
  // with an id and skip the search box.
  const struct {
    void (ui::DashboardScreen::*request)(qint64);
    QString message;
  } gone[] = {
      {&ui::DashboardScreen::productRequested, QStringLiteral("این کالا دیگر وجود ندارد.")},
      {&ui::DashboardScreen::partyRequested, QStringLiteral("این طرف حساب دیگر وجود ندارد.")},
  };
  for (const auto& g : gone) {
    (dashboard->*g.request)(4242);
    // No row in these fresh books has the id 4242, so the stack must stay at the dashboard and the
    // toast must carry the message for that kind of row.
    EXPECT_EQ(nav->depth(), 1) << g.message.toStdString();
    ASSERT_TRUE(ui::Toast::current(app.get()));
    EXPECT_EQ(ui::Toast::current(app.get())->text(), g.message);
  }

  state::LowStockThreshold& threshold = app->services()->lowStockThreshold();
  threshold.setValue(8);
  // The dashboard's line must follow the new value at once, without being reopened or waiting for
  // the event loop.
  EXPECT_EQ(dashboard->lowStockLine()->figure().threshold(), 8);
  QTest::mouseClick(entry("storeSettings"), Qt::LeftButton);
  ASSERT_EQ(nav->depth(), 2);
  auto* field = nav->top()->findChild<QSpinBox*>("lowStockThresholdField");
  ASSERT_TRUE(field);
  // The settings screen is opened after the change and must show the same 8, which it can only
  // have from the shared threshold.
  EXPECT_EQ(field->value(), 8);
  threshold.setValue(5);
}
