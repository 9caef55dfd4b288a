// The cheque's life from the cheque lists (cleared into a box, bounced, back to pending by the
// manager only) and the dashboard's panel of cheques falling due, driven by real input events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "ledger/cashbox_posting.h"
#include "ledger/payment_posting.h"
#include "reports/due_cheques.h"
#include "state/auth_provider.h"
#include "state/low_stock_threshold.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/dashboard/due_cheques_panel.h"
#include "ui/screens/dashboard/dashboard_screen.h"
#include "ui/screens/money/cheque_clear_dialog.h"
#include "ui/screens/money/cheque_list_screen.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {
namespace {

using data::eq;

// Lets the cheque list be built without a printer: printing reports success and saving a file
// reports that no path was chosen, so neither opens a window in the middle of a test.
class NoPrinting : public PrintService {
 public:
  bool print(QWidget*, const QByteArray&) override { return true; }
  std::optional<QString> saveAs(QWidget*, const QByteArray&, const QString&) override { return std::nullopt; }
};

// Answers the next modal dialog with `button`, keeping the text of its question; `asked` tells
// whether one came up at all.
void answerNextDialog(const QString& button, QString* question = nullptr, bool* asked = nullptr) {
  // Call this before the click that opens the dialog. The click does not return while a modal
  // dialog runs, so the queued timer fires inside the dialog's own event loop; `question` and
  // `asked` must still be alive then.
  QTimer::singleShot(0, [button, question, asked] {
    if (asked) *asked = false;
    // The dialog may not be up yet when the timer fires, hence up to two seconds of waiting. A
    // failed assertion here leaves only this lambda, and the test body carries on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget(); }, 2000));
    if (asked) *asked = true;
    QWidget* dialog = QApplication::activeModalWidget();
    if (question) {
      // A dialog with no such label gives an empty string, so the caller's comparison fails with a
      // readable message.
      auto* label = dialog->findChild<QLabel*>("questionText");
      *question = label ? label->text() : QString();
    }
    auto* b = dialog->findChild<QPushButton*>(button);
    ASSERT_TRUE(b) << button.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  });
}

// A moment in March 2025, at 10:00 unless told otherwise. The hour matters at the edges of a
// period: day(19, 23) is still the 19th.
QDateTime day(int d, int h = 10) { return QDateTime(QDate(2025, 3, d), QTime(h, 0)); }

class ChequeLifeScreensTest : public ::testing::Test {
 protected:
  // Order counts: the admin must exist before the login, and the clerk is created while the admin
  // is logged in. Each test therefore starts with the manager logged in, one party and one
  // cashbox.
  void SetUp() override {
    applyTheme(*qApp);
    window.resize(1300, 760);
    auth.ensureAdminUser();
    ASSERT_TRUE(auth.login("admin", "initial"));
    ASSERT_FALSE(auth.createUser("clerk", "clerk-pass", "user", true).has_value());
    ali = addParty("علی", 1000);  // owes 1000
    box = ledger::CashboxPosting(db).add({QStringLiteral("صندوق اصلی"), QStringLiteral("نقد"), {}});
  }
  // Written straight to the table, so the opening debit stands with no document behind it.
  qint64 addParty(const QString& name, double debit) {
    data::PartiesCompanion c;
    c.name = name;
    c.type = QStringLiteral("both");
    c.openingDebit = debit;
    return db.insert(c);
  }
  // A receipt (or payment) settled by cheque; gives the cheque's id.
  qint64 chequeDocument(ledger::PaymentType type, double amount, const QDateTime& due) {
    // The document is always dated 1 March and the cheque always numbered 7788; only the type,
    // amount and due time differ between callers.
    ledger::PaymentDraft d;
    d.type = type;
    d.partyId = ali;
    d.date = day(1);
    d.amount = amount;
    d.method = ledger::PaymentMethod::Cheque;
    d.cheque.dueDate = due;
    d.cheque.chequeNumber = "7788";
    const qint64 payment = ledger::PaymentPosting(db).save(d);
    // Saving the payment also creates its cheque, which is found again through the payment's id.
    return db.selectSingle<data::Cheque>(eq("payment_id", payment)).id;
  }
  ChequeListScreen* showList(const QString& direction, const QDateTime& now) {
    auto* screen = new ChequeListScreen(db, auth, printer, direction, &window);
    // Set before the screen is shown, so that its periods count from the test's day and not from
    // the real date.
    screen->periodBar()->setClock([now] { return now; });
    screen->resize(window.size());
    window.show();
    screen->show();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->model()->loaded(); }));
    return screen;
  }
  void selectRow(ListScreen* screen, int row) {
    // The rectangle is in the viewport's coordinates, so the click goes to the viewport and not to
    // the view itself.
    const QRect r = screen->view()->visualRect(screen->model()->index(row, 1));
    QTest::mouseClick(screen->view()->viewport(), Qt::LeftButton, {}, r.center());
  }
  void click(QWidget* screen, const char* button) {
    auto* b = screen->findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_TRUE(b) << button;
    // Refused actions pass this check too: the buttons stay enabled, and the refusal comes from
    // the handler as a toast.
    ASSERT_TRUE(b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  QString toastText() {
    Toast* t = Toast::current(&window);
    return t ? t->text() : QString();
  }
  // Closes a question should one come up, so that a refusal expected before any question
  // cannot hang the test; askedAQuestion() tells whether one did.
  void refuseNextQuestion() {
    // Cleared before the click. The timer then runs either inside a question's event loop or, when
    // none came up, in askedAQuestion().
    _asked = false;
    QTimer::singleShot(0, [this] {
      if (QWidget* m = QApplication::activeModalWidget()) {
        _asked = true;
        m->close();
      }
    });
  }
  bool askedAQuestion() {
    // Lets the timer run if the click opened nothing. Without it the timer would stay queued and
    // could close the next dialog, one the test means to answer.
    QCoreApplication::processEvents();
    return _asked;
  }
  // A picture of the list with its buttons, not the message over them.
  void screenshot(const QString& name) {
    if (Toast* t = Toast::current(&window)) t->hide();
    saveScreenshot(&window, name);
  }
  // Reads the first row only, so it suits the tests that keep a single cheque in the list.
  QString statusCell(ChequeListScreen* screen) {
    return screen->model()->index(0, ChequeListScreen::Status).data().toString();
  }
  // Positive when the party owes. Documents move these same columns: 1000 opening less a receipt
  // of 800 gives 200.
  double balance() { return db.selectSingle<data::Party>(eq("id", ali)).openingDebit - db.selectSingle<data::Party>(eq("id", ali)).openingCredit; }
  data::Cheque cheque(qint64 id) { return db.selectSingle<data::Cheque>(eq("id", id)); }

  // The order of these members matters. The database opens the temporary file's path and `auth`
  // uses the database; on the way out `window` goes first, taking the screens it owns while the
  // database, `auth` and `printer` they refer to still exist.
  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  state::AuthProvider auth{db, QStringLiteral("initial")};
  state::LowStockThreshold lowStock;
  NoPrinting printer;
  QWidget window;
  qint64 ali = 0, box = 0;
  bool _asked = false;
};

TEST_F(ChequeLifeScreensTest, BouncedFromTheListAndBackToPendingOnlyByTheManager) {
  const qint64 id = chequeDocument(ledger::PaymentType::Receive, 800, day(12));
  ASSERT_EQ(balance(), 200);
  auto* screen = showList("in", day(12, 12));
  ASSERT_EQ(screen->model()->rowCount(), 1);
  selectRow(screen, 0);

  QString question;
  // Queued before the click, which returns only once the dialog has been answered; that is why
  // `question` can be compared on the very next line.
  answerNextDialog("yesButton", &question);
  click(screen, "bouncedButton");
  EXPECT_EQ(question, "آیا چک دریافتی شماره ۷۷۸۸ به مبلغ ۸۰۰ ریال برگشت خورده است؟\n"
                      "مبلغ چک دوباره به بدهی «علی» افزوده می‌شود.");
  EXPECT_EQ(toastText(), "برگشت چک ثبت شد.");
  EXPECT_EQ(cheque(id).status, "bounced");
  // The bounce puts the 800 back on what was owed: 200 + 800 = 1000.
  EXPECT_EQ(balance(), 1000);
  // The stored row has already changed at this point, but the list reloads on its own time, so its
  // cell is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return statusCell(screen) == "برگشتی"; }));
  screenshot("cheque_in_list_bounced");

  // Only a pending cheque changes: no question, the reason at the bottom.
  selectRow(screen, 0);
  refuseNextQuestion();
  click(screen, "canceledButton");
  EXPECT_FALSE(askedAQuestion());
  EXPECT_EQ(toastText(), "فقط وضعیت چک‌های \"در جریان\" تغییر می‌کند.");

  // A clerk may not take it back.
  auth.logout();
  // The screen was built under the admin and stays open, so this also shows that the role is
  // looked up at the click and not when the screen is made.
  ASSERT_TRUE(auth.login("clerk", "clerk-pass"));
  refuseNextQuestion();
  click(screen, "reopenButton");
  EXPECT_FALSE(askedAQuestion());
  EXPECT_EQ(toastText(), "فقط مدیر می‌تواند چک را به وضعیت \"در جریان\" برگرداند.");
  EXPECT_EQ(cheque(id).status, "bounced");
  EXPECT_EQ(balance(), 1000);

  auth.logout();
  ASSERT_TRUE(auth.login("admin", "initial"));
  answerNextDialog("yesButton", &question);
  click(screen, "reopenButton");
  EXPECT_EQ(question, "وضعیت چک دریافتی شماره ۷۷۸۸ به مبلغ ۸۰۰ ریال از «برگشتی» به «در جریان» برمی‌گردد؟\n"
                      "مبلغی که به مانده حساب برگشته بود دوباره برداشته می‌شود.");
  EXPECT_EQ(cheque(id).status, "pending");
  // Reopening undoes the bounce: 1000 - 800 = 200, the balance right after the receipt.
  EXPECT_EQ(balance(), 200);
  ASSERT_TRUE(QTest::qWaitFor([&] { return statusCell(screen) == "در جریان"; }));
}

TEST_F(ChequeLifeScreensTest, ClearedIntoTheChosenCashboxThroughTheDialog) {
  ledger::CashboxPosting(db).add({QStringLiteral("کارتخوان"), QStringLiteral("کارتخوان"), {}});
  const qint64 id = chequeDocument(ledger::PaymentType::Receive, 800, day(12));
  auto* screen = showList("in", day(12, 12));
  selectRow(screen, 0);

  QStringList offered;
  QString question;
  // answerNextDialog() only presses a button; here a box must be chosen first, so the test takes
  // the dialog from the screen's signal.
  QObject::connect(screen, &ChequeListScreen::clearDialogOpened, [&](ChequeClearDialog* dialog) {
    // Puts the work off until the dialog is running. `dialog` is captured by value because the
    // slot's parameter is gone by the time the timer fires.
    QTimer::singleShot(0, [&, dialog] {
      auto* boxes = dialog->findChild<QComboBox*>("cashboxField");
      for (int i = 0; i < boxes->count(); ++i) offered << boxes->itemText(i);
      question = dialog->findChild<QLabel*>("questionText")->text();
      boxes->setFocus();
      QTest::keyClick(boxes, Qt::Key_Down);  // the first box after "no box"
      saveScreenshot(dialog, "cheque_clear_dialog");
      QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
    });
  });
  click(screen, "clearedButton");
  EXPECT_EQ(offered, QStringList({"بدون واریز به صندوق", "صندوق اصلی", "کارتخوان"}));
  EXPECT_EQ(question, "آیا چک دریافتی شماره ۷۷۸۸ به مبلغ ۸۰۰ ریال وصول شده است؟");
  EXPECT_EQ(toastText(), "چک وصول‌شده ثبت شد.");
  EXPECT_EQ(cheque(id).status, "cleared");
  // The box chosen in the dialog is stored on the cheque, which is what lets a later delete take
  // the deposit out of the right one.
  EXPECT_EQ(cheque(id).cashboxId, std::optional<qint64>(box));
  EXPECT_DOUBLE_EQ(ledger::CashboxPosting(db).balance(box), 800);
  EXPECT_EQ(balance(), 200);  // the receipt already settled it
  ASSERT_TRUE(QTest::qWaitFor([&] { return statusCell(screen) == "وصول شده"; }));
  screenshot("cheque_in_list_actions");

  // Deleting the cleared cheque says what it takes back, and takes it.
  selectRow(screen, 0);
  answerNextDialog("yesButton", &question);
  click(screen, "deleteButton");
  // This question carries the number 1, not the 7788 printed on the cheque that the other
  // questions show.
  EXPECT_EQ(question, "آیا از حذف چک دریافتی شماره " + QString("۱") + " برای \"علی\" مطمئن هستید؟\n"
                      "واریز آن به صندوق برداشته می‌شود؛ سند دریافت و مانده حساب تغییری نمی‌کند.");
  // The deposit is reversed: 800 - 800 = 0.
  EXPECT_DOUBLE_EQ(ledger::CashboxPosting(db).balance(box), 0);
}

TEST_F(ChequeLifeScreensTest, AGivenChequePaidFromNoBoxTouchesNoBox) {
  const qint64 id = chequeDocument(ledger::PaymentType::Pay, 500, day(12));
  auto* screen = showList("out", day(12, 12));
  selectRow(screen, 0);
  QStringList offered;
  QObject::connect(screen, &ChequeListScreen::clearDialogOpened, [&](ChequeClearDialog* dialog) {
    QTimer::singleShot(0, [&, dialog] {
      auto* boxes = dialog->findChild<QComboBox*>("cashboxField");
      for (int i = 0; i < boxes->count(); ++i) offered << boxes->itemText(i);
      auto* save = dialog->findChild<QPushButton*>("saveButton");
      // The button's wording follows the direction: a given cheque is "paid".
      EXPECT_EQ(save->text(), "پرداخت شد");
      // Saved without touching the box field, so the preselected "no box" entry is what gets
      // stored, as an empty cashboxId.
      QTest::mouseClick(save, Qt::LeftButton);
    });
  });
  click(screen, "clearedButton");
  EXPECT_EQ(offered, QStringList({"بدون برداشت از صندوق", "صندوق اصلی"}));
  EXPECT_EQ(cheque(id).status, "cleared");
  EXPECT_EQ(cheque(id).cashboxId, std::nullopt);
  EXPECT_DOUBLE_EQ(ledger::CashboxPosting(db).balance(box), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return statusCell(screen) == "پرداخت شده"; }));
  screenshot("cheque_out_list_actions");
}

TEST_F(ChequeLifeScreensTest, TheDashboardPanelFollowsANewChequeAndOpensItsDays) {
  DashboardScreen::Options options;
  options.withBanner = false;
  // Fixes today as 12 March, which every figure below counts from.
  options.now = day(12, 9);
  DashboardScreen dashboard(db, auth, lowStock, options);
  dashboard.resize(1400, 900);
  dashboard.show();
  auto* panel = dashboard.dueChequesPanel();
  ASSERT_TRUE(panel);
  auto* inWeek = panel->findChild<QPushButton*>("dueInWeek");
  auto* outToday = panel->findChild<QPushButton*>("dueOutToday");
  // The empty state must be on screen first; otherwise the later wait for a different text could
  // end before the new cheques were counted.
  ASSERT_TRUE(QTest::qWaitFor([&] { return inWeek->text() == "بدون چک"; }));

  // Three days ahead falls in the week; a given cheque due today in its own figure; one due
  // in eight days, and one no longer pending, in none.
  chequeDocument(ledger::PaymentType::Receive, 500, day(15, 18));
  // The last day of the week, late in the evening: it still counts, while the next cheque, on the
  // 20th, does not.
  chequeDocument(ledger::PaymentType::Receive, 700, day(19, 23));
  chequeDocument(ledger::PaymentType::Receive, 900, day(20));
  chequeDocument(ledger::PaymentType::Pay, 300, day(12, 23));
  const qint64 bounced = chequeDocument(ledger::PaymentType::Pay, 400, day(12));
  // Only the status is changed, without going through the list's bounce action, which is enough to
  // take the cheque out of today's figure.
  db.execute("UPDATE cheques SET status = 'bounced' WHERE id = ?", {bounced});
  ASSERT_TRUE(QTest::qWaitFor([&] { return inWeek->text() != "بدون چک"; }));
  // 500 due on the 15th and 700 due on the 19th make two cheques and 1,200.
  EXPECT_EQ(inWeek->text(), "۲ چک، ۱,۲۰۰ ریال");
  EXPECT_EQ(outToday->text(), "۱ چک، ۳۰۰ ریال");
  EXPECT_EQ(panel->findChild<QPushButton*>("dueInToday")->text(), "بدون چک");
  saveScreenshot(&dashboard, "dashboard_due_cheques");

  QSignalSpy requested(panel, &DueChequesPanel::listRequested);
  QTest::mouseClick(inWeek, Qt::LeftButton);
  ASSERT_EQ(requested.count(), 1);
  EXPECT_EQ(requested[0][0].toString(), "in");
  // The week starts tomorrow, since today has its own figure: 12 + 1 = 13 up to 12 + 7 = 19, both
  // included.
  EXPECT_EQ(requested[0][1].toDate(), QDate(2025, 3, 13));
  EXPECT_EQ(requested[0][2].toDate(), QDate(2025, 3, 19));

  // The list opens on those days.
  auto* list = showList("in", day(12, 9));
  list->showDueRange(requested[0][1].toDate(), requested[0][2].toDate());
  // showList() has already waited for a first load, so loaded() alone could be true before the new
  // range is read; the two rows are the cheques of 500 and 700.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->loaded() && list->model()->rowCount() == 2; }));
  EXPECT_EQ(list->periodBar()->kind(), core::PeriodKind::Custom);
}

}  // namespace
}  // namespace kalvora::ui
