// The money lists driven with real input: payments and receipts by period and search, delete
// with all a document wrote, the sale settlement refusal; cheques by due date, their labels,
// edit and delete; cashboxes with balances and the delete refusal; a cashbox's movements;
// incomes deleted with their movement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/clock.h"
#include "core/number_utils.h"
#include "ledger/cashbox_posting.h"
#include "ledger/money_movement_posting.h"
#include "ledger/payment_posting.h"
#include "ledger/sale_posting.h"
#include "state/auth_provider.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/money/cashbox_detail_screen.h"
#include "ui/screens/money/cashbox_list_screen.h"
#include "ui/screens/money/cheque_edit_dialog.h"
#include "ui/screens/money/cheque_list_screen.h"
#include "ui/screens/money/money_movement_edit_screen.h"
#include "ui/screens/money/money_movement_list_screen.h"
#include "ui/screens/money/payment_list_screen.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {
namespace {

using data::eq;

// Stands in for the real print service so that no printer or file dialog is touched. Printing just
// reports success, while each save is kept in memory as a pair of file name and PDF bytes, in call
// order, for the tests to inspect.
class RecordingPrintService : public PrintService {
 public:
  bool print(QWidget*, const QByteArray&) override { return true; }
  std::optional<QString> saveAs(QWidget*, const QByteArray& pdf, const QString& name) override {
    saved.push_back({name, pdf});
    return std::nullopt;
  }
  std::vector<std::pair<QString, QByteArray>> saved;
};

// Sends each character as the text of an unknown key, so Persian letters and digits get through as
// well as ASCII. The events go straight to the widget and add to what it already holds; clear it
// first to replace the text.
void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Answers the next modal dialog with `button`, keeping the text of its question.
void answerNextDialog(const QString& button, QString* question = nullptr) {
  // Must be called before the click that opens the dialog: a modal dialog blocks that click until
  // it is closed, so the answer has to be queued already and runs inside the dialog's own event
  // loop. `question` is written at that later moment and must still exist then. A failed ASSERT
  // here leaves only this lambda, not the test.
  QTimer::singleShot(0, [button, question] {
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget(); }));
    QWidget* dialog = QApplication::activeModalWidget();
    // Read before the button is pressed, since the press may close the dialog and take its label
    // along.
    if (question) {
      auto* label = dialog->findChild<QLabel*>("questionText");
      *question = label ? label->text() : QString();
    }
    auto* b = dialog->findChild<QPushButton*>(button);
    ASSERT_TRUE(b) << button.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  });
}

// Days of March 2025, at ten in the morning unless a time is given. day(12, 0) is the first moment
// of the 12th and day(12, 23, 59, 59) its last second, the pair used to probe period limits.
QDateTime day(int d, int h = 10, int m = 0, int s = 0) { return QDateTime(QDate(2025, 3, d), QTime(h, m, s)); }

// Each test gets its own database, and its screens become children of `window`. The window is
// declared last so that it is destroyed first, together with those screens, while the database,
// printer and auth they refer to still exist.
class MoneyListScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    applyTheme(*qApp);
    window.resize(1300, 760);
  }
  qint64 addParty(const QString& name, double credit = 0) {
    data::PartiesCompanion c;
    c.name = name;
    c.type = QStringLiteral("both");
    c.openingCredit = credit;
    return db.insert(c);
  }
  qint64 addCashbox(const QString& name) { return ledger::CashboxPosting(db).add({name, QStringLiteral("نقد"), {}}); }
  // Goes through PaymentPosting rather than a plain insert, so the party's balance moves as well
  // and, when a cashbox is given, its movement is written. The delete test depends on these side
  // effects being there to undo.
  qint64 addDocument(ledger::PaymentType type, qint64 party, const QDateTime& date, double amount,
                     std::optional<qint64> cashbox = std::nullopt, const QString& note = {}) {
    ledger::PaymentDraft d;
    d.type = type;
    d.partyId = party;
    d.date = date;
    d.amount = amount;
    d.cashboxId = cashbox;
    d.note = note;
    return ledger::PaymentPosting(db).save(d);
  }
  // Writes only the cheque row, with no receipt or payment document and no effect on the party's
  // balance. The issue date is always 1 March and the number 4455, so tests vary just the due
  // date, amount, direction, status and bank.
  qint64 addCheque(const QString& direction, qint64 party, const QDateTime& due, double amount,
                   const QString& status = QStringLiteral("pending"), const QString& bank = QStringLiteral("ملت")) {
    data::ChequesCompanion c;
    c.partyId = party;
    c.direction = direction;
    c.amount = amount;
    c.issueDate = day(1);
    c.dueDate = due;
    c.bankName = std::optional<QString>(bank);
    c.chequeNumber = std::optional<QString>(QStringLiteral("4455"));
    const qint64 id = db.insert(c);
    // The insert leaves the status unset and relies on the table starting a cheque as pending; any
    // other status is put in afterwards.
    if (status != QLatin1String("pending")) db.execute(QStringLiteral("UPDATE cheques SET status = ? WHERE id = ?"), {status, id});
    return id;
  }
  // Hands the screen to `window`, which then owns it, and returns once the first load is done, so
  // tests can read rows at once. Anything that load depends on, such as a fixed clock, has to be
  // set before this call. The wait uses EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  template <class Screen>
  Screen* show(Screen* screen) {
    screen->setParent(&window);
    screen->resize(window.size());
    window.show();
    screen->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->model()->loaded(); }));
    return screen;
  }
  // Selects by a real click in the middle of column 1. The click goes to the viewport, which is
  // the widget that receives mouse events in an item view, and visualRect is in its coordinates.
  void selectRow(ListScreen* screen, int row) {
    const QRect r = screen->view()->visualRect(screen->model()->index(row, 1));
    QTest::mouseClick(screen->view()->viewport(), Qt::LeftButton, {}, r.center());
  }
  // For columns that act on a click, such as Delete; the action starts from the click itself, so a
  // dialog answer must be queued first.
  void clickCell(ListScreen* screen, int row, int column) {
    const QRect r = screen->view()->visualRect(screen->model()->index(row, column));
    QTest::mouseClick(screen->view()->viewport(), Qt::LeftButton, {}, r.center());
  }
  // Runs `click`; true when a dialog came up (it is dismissed).
  bool clickOpenedDialog(const std::function<void()>& click) {
    bool asked = false;
    // Looks once and does not wait. If the click opens a modal dialog, this runs in the dialog's
    // loop and closes it, which lets the click return.
    QTimer::singleShot(0, [&] {
      if (QWidget* m = QApplication::activeModalWidget()) {
        asked = true;
        m->close();
      }
    });
    click();
    // When no dialog opened, the timer is still pending. It has to fire here, because its lambda
    // refers to `asked`, which is gone after the return.
    QCoreApplication::processEvents();
    return asked;
  }
  QString cell(ListScreen* screen, int row, int column) {
    return screen->model()->index(row, column).data().toString();
  }
  QString totals(ListScreen* screen) { return screen->findChild<QLabel*>("totalsLine")->text(); }
  // Gives an empty string when the window has no toast. A toast from an earlier step can still be
  // the current one, so a check proves most when the expected text differs from the last.
  QString toastText() {
    Toast* t = Toast::current(&window);
    return t ? t->text() : QString();
  }
  int count(const QString& table) {
    // A table name cannot be a bound parameter, so it is joined into the SQL; pass only fixed
    // names from the tests.
    return int(db.rawSelect(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).front().intValue("n"));
  }

  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  RecordingPrintService printer;
  state::AuthProvider auth{db, QStringLiteral("initial")};
  QTemporaryDir reports;
  QWidget window;
};

TEST_F(MoneyListScreensTest, ReceiptsOfAPickedRangeToItsLastSecondAndSearchedByAmount) {
  const qint64 ali = addParty("علی");
  // The rows sit right at the limits of 10 to 12 March. The last second of the 9th and the first
  // moment of the 13th must stay out, while midnight of the 10th and the last second of the 12th
  // belong in. That leaves 500 + 1500 = 2000 for the total.
  addDocument(ledger::PaymentType::Receive, ali, day(9, 23, 59, 59), 100);
  const qint64 first = addDocument(ledger::PaymentType::Receive, ali, day(10, 0), 500, {}, "بیعانه");
  const qint64 last = addDocument(ledger::PaymentType::Receive, ali, day(12, 23, 59, 59), 1500);
  addDocument(ledger::PaymentType::Receive, ali, day(13, 0), 200);
  addDocument(ledger::PaymentType::Pay, ali, day(11), 700);  // a payment, not a receipt

  auto* screen = show(new PaymentListScreen(db, printer, "receive"));
  screen->setReportsFolder(reports.path());
  std::vector<QDate> picks{QDate(2025, 3, 10), QDate(2025, 3, 12)};
  // Hands out the two dates in order, so "from" has to be clicked before "to". Each call uses one
  // up, and a third call would find the list empty.
  screen->periodBar()->setDayPicker([&](QWidget*, const QDate&) {
    const QDate d = picks.front();
    picks.erase(picks.begin());
    return d;
  });
  QTest::mouseClick(screen->findChild<QPushButton*>("periodCustom"), Qt::LeftButton);
  QTest::mouseClick(screen->findChild<QPushButton*>("periodFrom"), Qt::LeftButton);
  QTest::mouseClick(screen->findChild<QPushButton*>("periodTo"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 2; }));
  EXPECT_EQ(screen->entryAt(0)->payment.id, last);  // newest first
  EXPECT_EQ(screen->entryAt(1)->payment.id, first);
  EXPECT_EQ(cell(screen, 1, PaymentListScreen::Party), "علی");
  EXPECT_EQ(cell(screen, 1, PaymentListScreen::Amount), "۵۰۰ ریال");
  EXPECT_EQ(totals(screen), "جمع کل: ۲,۰۰۰ ریال");
  saveScreenshot(&window, "receipt_list");

  auto* search = screen->findChild<QLineEdit*>("searchField");
  typeText(search, "1500");
  ASSERT_EQ(screen->model()->rowCount(), 1);
  EXPECT_EQ(screen->entryAt(0)->payment.id, last);
  search->clear();
  typeText(search, "1,500");  // grouped digits are not the stored amount
  EXPECT_EQ(screen->model()->rowCount(), 0);
  // With no rows the stacked widget turns from the table to a page that is a plain label; its text
  // names receipts because the screen was opened for "receive".
  EXPECT_EQ(qobject_cast<QLabel*>(screen->findChild<QStackedWidget*>()->currentWidget())->text(),
            "هیچ دریافتی‌ای در این بازه یافت نشد.");
  // An empty list is not offered for printing: a toast appears and no dialog, so no answer is
  // queued here.
  QTest::mouseClick(screen->findChild<QPushButton*>("printButton"), Qt::LeftButton);
  EXPECT_EQ(toastText(), "ابتدا لیست را مشاهده کنید، سپس چاپ/ذخیره کنید.");

  // Clearing the search brings the two rows back, and now the print button does open its dialog.
  search->clear();
  answerNextDialog("saveA4Button");
  QTest::mouseClick(screen->findChild<QPushButton*>("printButton"), Qt::LeftButton);
  ASSERT_EQ(printer.saved.size(), 1u);
  EXPECT_EQ(printer.saved[0].first, "receipts_list.pdf");
}

TEST_F(MoneyListScreensTest, DeletingAReceiptAsksThenUndoesTheBalanceAndTheCashboxMovement) {
  const qint64 ali = addParty("علی", 200);
  const qint64 box = addCashbox("صندوق اصلی");
  const qint64 id = addDocument(ledger::PaymentType::Receive, ali, core::now(), 500, box);
  // The receipt adds to the credit the party began with: 200 + 500 = 700. Deleting it must return
  // to exactly 200 and not to zero.
  ASSERT_EQ(db.selectSingle<data::Party>(eq("id", ali)).openingCredit, 700);
  auto* screen = show(new PaymentListScreen(db, printer, "receive"));
  ASSERT_EQ(screen->model()->rowCount(), 1);
  auto* remove = screen->findChild<QPushButton*>("deleteButton");
  EXPECT_FALSE(remove->isEnabled());
  selectRow(screen, 0);
  ASSERT_TRUE(remove->isEnabled());

  // Answering no must leave the document in place; the same button is then used again for the real
  // deletion.
  answerNextDialog("noButton");
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(count("payments"), 1);

  QString question;
  answerNextDialog("yesButton", &question);
  QTest::mouseClick(remove, Qt::LeftButton);
  // Only the start and the end of the question are compared; the list of effects between them is
  // left open.
  EXPECT_TRUE(question.startsWith(QStringLiteral("آیا از حذف سند دریافت شماره ۱ برای \"علی\" مطمئن هستید؟\nبا این کار:\n")))
      << question.toStdString();
  EXPECT_TRUE(question.endsWith("این عملیات قابل بازگشت نیست."));
  EXPECT_FALSE(db.selectSingleOrNull<data::Payment>(eq("id", id)));
  EXPECT_EQ(count("cashbox_transactions"), 0);
  const data::Party after = db.selectSingle<data::Party>(eq("id", ali));
  EXPECT_EQ(after.openingCredit, 200);
  EXPECT_EQ(after.openingDebit, 0);
  EXPECT_EQ(toastText(), "سند دریافت حذف شد.");
  // The database is already changed when the click returns, but the list reloads on its own time,
  // so the row count is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 0; }));
}

TEST_F(MoneyListScreensTest, ASaleSettlementReceiptIsListedButRefusedForEditAndDelete) {
  const qint64 ali = addParty("علی");
  const qint64 box = addCashbox("صندوق اصلی");
  data::ProductsCompanion p;
  p.name = QStringLiteral("پنیر");
  p.stockQty = 10;
  const qint64 cheese = db.insert(p);
  ledger::InvoiceDraft sale;
  sale.partyId = ali;
  sale.date = core::now();
  sale.lines = {{cheese, 1, 1000}};
  // The part paid with the sale creates a receipt of its own. Together with the separate receipt
  // of 50 below, that makes the two rows in the list.
  sale.paid = 300;
  sale.cashboxId = box;
  const qint64 invoice = ledger::SalePosting(db).save(sale);
  const qint64 plain = addDocument(ledger::PaymentType::Receive, ali, core::now().addSecs(-60), 50);
  // Taken after both documents are posted, as the value the refused delete must leave unchanged.
  const double balance = db.selectSingle<data::Party>(eq("id", ali)).openingDebit;

  auto* screen = show(new PaymentListScreen(db, printer, "receive"));
  ASSERT_EQ(screen->model()->rowCount(), 2);
  std::vector<qint64> opened;
  QObject::connect(screen, &PaymentListScreen::openEditor, [&](qint64 id) { opened.push_back(id); });
  // Finds the settlement by ruling out the known receipt's id instead of trusting the sort order.
  // With two rows, 1 - settlementRow is then the other one.
  const int settlementRow = screen->entryAt(0)->payment.id == plain ? 1 : 0;
  selectRow(screen, settlementRow);
  const QString refusal = QStringLiteral(
                              "این سند، دریافت بابت فاکتور فروش شماره %1 است و از این فهرست ویرایش یا حذف نمی‌شود؛ "
                              "مبلغ دریافتی را در همان فاکتور تغییر دهید.")
                              .arg(core::toPersianDigits(QString::number(invoice)));
  QTest::mouseClick(screen->findChild<QPushButton*>("editButton"), Qt::LeftButton);
  EXPECT_EQ(toastText(), refusal);
  EXPECT_TRUE(opened.empty());
  // The refusal comes before any question is asked: no dialog may open, and both payments and the
  // balance stay as they were.
  EXPECT_FALSE(clickOpenedDialog(
      [&] { QTest::mouseClick(screen->findChild<QPushButton*>("deleteButton"), Qt::LeftButton); }));
  EXPECT_EQ(toastText(), refusal);
  EXPECT_EQ(count("payments"), 2);
  EXPECT_EQ(db.selectSingle<data::Party>(eq("id", ali)).openingDebit, balance);

  selectRow(screen, 1 - settlementRow);
  QTest::mouseClick(screen->findChild<QPushButton*>("editButton"), Qt::LeftButton);
  // Holds just the plain receipt, which also shows that the refused edit above never asked for the
  // editor.
  EXPECT_EQ(opened, std::vector<qint64>{plain});
}

TEST_F(MoneyListScreensTest, ChequesOfTheDayByDueDateWithLabelsAndOnlyPendingOnesEdited) {
  const qint64 ali = addParty("علی");
  // Against a clock at noon on 12 March, the cheques due at that day's first and last second both
  // count, and the one due at midnight of the 13th does not. The "out" cheque of the same day is
  // kept apart by its direction, so the total is 1000 + 2000 = 3000.
  const qint64 cleared = addCheque("in", ali, day(12, 0), 1000, "cleared");
  const qint64 pending = addCheque("in", ali, day(12, 23, 59, 59), 2000);
  addCheque("in", ali, day(13, 0), 4000);                 // tomorrow
  const qint64 given = addCheque("out", ali, day(12), 8000, "cleared");
  const QDateTime now = day(12, 12);

  auto* screen = new ChequeListScreen(db, auth, printer, "in");
  // Fixed before the screen is shown, so that "today" is 12 March from the first load on, whatever
  // the real date.
  screen->periodBar()->setClock([now] { return now; });
  show(screen);
  ASSERT_EQ(screen->model()->rowCount(), 2);
  EXPECT_EQ(screen->entryAt(0)->cheque.id, pending);  // latest due first
  EXPECT_EQ(cell(screen, 0, ChequeListScreen::Status), "در جریان");
  EXPECT_EQ(cell(screen, 1, ChequeListScreen::Status), "وصول شده");
  EXPECT_EQ(cell(screen, 1, ChequeListScreen::ChequeNumber), "۴۴۵۵");
  EXPECT_EQ(totals(screen), "جمع کل: ۳,۰۰۰ ریال");
  saveScreenshot(&window, "cheque_in_list");

  selectRow(screen, 1);
  EXPECT_FALSE(clickOpenedDialog(
      [&] { QTest::mouseClick(screen->findChild<QPushButton*>("editButton"), Qt::LeftButton); }));
  EXPECT_EQ(toastText(), "فقط چک‌های \"در جریان\" قابل ویرایش هستند.");

  selectRow(screen, 0);
  // Connected after the refused edit, so it serves just the one dialog that does open. The zero
  // timer moves the typing out of the signal and into the event loop; the click below returns
  // after the save, which is why the toast can be read straight away.
  QObject::connect(screen, &ChequeListScreen::editDialogOpened, [&](ChequeEditDialog* dialog) {
    QTimer::singleShot(0, [dialog] {
      auto* bank = dialog->findChild<QLineEdit*>("bankField");
      bank->clear();
      typeText(bank, "صادرات");
      dialog->findChild<QLineEdit*>("noteField")->clear();  // a blank field keeps its value
      saveScreenshot(dialog, "cheque_edit_dialog");
      QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
    });
  });
  QTest::mouseClick(screen->findChild<QPushButton*>("editButton"), Qt::LeftButton);
  EXPECT_EQ(toastText(), "چک با موفقیت ویرایش شد.");
  const data::Cheque edited = db.selectSingle<data::Cheque>(eq("id", pending));
  EXPECT_EQ(edited.bankName, QStringLiteral("صادرات"));
  // The dialog's number field was not touched, so saving the new bank must not disturb it.
  EXPECT_EQ(edited.chequeNumber, QStringLiteral("4455"));

  // The due date did not change, so the cleared cheque is still in the second row. Being cleared
  // bars it from editing but not from deletion.
  selectRow(screen, 1);
  QString question;
  answerNextDialog("yesButton", &question);
  QTest::mouseClick(screen->findChild<QPushButton*>("deleteButton"), Qt::LeftButton);
  EXPECT_EQ(question, "آیا از حذف چک دریافتی شماره ۱ برای \"علی\" مطمئن هستید؟\n"
                      "فقط رکورد چک حذف می‌شود؛ سند دریافت و مانده حساب تغییری نمی‌کند.");
  EXPECT_FALSE(db.selectSingleOrNull<data::Cheque>(eq("id", cleared)));
  EXPECT_EQ(toastText(), "چک دریافتی حذف شد.");

  auto* out = new ChequeListScreen(db, auth, printer, "out");
  out->periodBar()->setClock([now] { return now; });
  show(out);
  ASSERT_EQ(out->model()->rowCount(), 1);
  EXPECT_EQ(out->entryAt(0)->cheque.id, given);
  // The stored status is "cleared" here as well, but the label depends on direction: a cheque
  // given out reads as paid, one taken in as collected.
  EXPECT_EQ(cell(out, 0, ChequeListScreen::Status), "پرداخت شده");
  answerNextDialog("saveA4Button");
  QTest::mouseClick(out->findChild<QPushButton*>("printButton"), Qt::LeftButton);
  ASSERT_FALSE(printer.saved.empty());
  EXPECT_EQ(printer.saved.back().first, "cheques_out_list.pdf");
}

TEST_F(MoneyListScreensTest, CashboxBalancesInColourAndABoxDeletedWithItsMovementsAfterItsQuestion) {
  const qint64 used = addCashbox("صندوق اصلی");
  addCashbox("کارتخوان");
  ledger::MoneyMovementPosting incomes(db, ledger::MoneyMovementPosting::Side::Income);
  ledger::MoneyMovementPosting expenses(db, ledger::MoneyMovementPosting::Side::Expense);
  // The values are title, amount, date, cashbox, category and note. The box ends at 1000 + 500 -
  // 2000 = -500, so its balance is negative.
  incomes.add({"فروش ضایعات", 1000, day(10), used, {}, {}});
  incomes.add({"کرایه", 500, day(11), used, {}, {}});
  expenses.add({"اجاره", 2000, day(11), used, {}, {}});

  auto* screen = show(new CashboxListScreen(db));
  ASSERT_EQ(screen->model()->rowCount(), 2);
  EXPECT_EQ(cell(screen, 0, CashboxListScreen::Balance), "-۵۰۰ ریال");
  EXPECT_EQ(screen->model()->index(0, CashboxListScreen::Balance).data(Qt::ForegroundRole).value<QColor>(),
            theme::danger());
  EXPECT_EQ(cell(screen, 1, CashboxListScreen::Balance), "۰ ریال");
  // A box without movements holds zero, which takes the success colour; the danger colour is seen
  // on the negative balance.
  EXPECT_EQ(screen->model()->index(1, CashboxListScreen::Balance).data(Qt::ForegroundRole).value<QColor>(),
            theme::success());
  saveScreenshot(&window, "cashbox_list");

  // A box with history goes after the warning, with its movements; the incomes and expenses stay.
  QString question;
  answerNextDialog("noButton", &question);
  clickCell(screen, 0, CashboxListScreen::Delete);
  EXPECT_EQ(question, "آیا از حذف صندوق \"صندوق اصلی\" اطمینان دارید؟\n"
                      "در صورت وجود تراکنش برای این صندوق، بهتر است ابتدا آن‌ها را بررسی کنید.");
  EXPECT_EQ(count("cashboxes"), 2);
  EXPECT_EQ(count("cashbox_transactions"), 3);
  answerNextDialog("yesButton", &question);
  clickCell(screen, 0, CashboxListScreen::Delete);
  EXPECT_EQ(count("cashboxes"), 1);
  EXPECT_EQ(count("cashbox_transactions"), 0);
  // Only the three movements go with the box. The two incomes and the expense are records of their
  // own and outlive it.
  EXPECT_EQ(count("incomes"), 2);
  EXPECT_EQ(count("expenses"), 1);
  EXPECT_EQ(toastText(), "صندوق حذف شد.");
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 1; }));
  EXPECT_EQ(screen->entryAt(0)->cashbox.name, "کارتخوان");

  // Drives the dialog through both attempts in one go: saving without a name shows the error and
  // leaves the dialog open, so the same field and button serve for the second try, which closes
  // it.
  QTimer::singleShot(0, [] {
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget(); }));
    QWidget* dialog = QApplication::activeModalWidget();
    auto* save = dialog->findChild<QPushButton*>("saveButton");
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(dialog->findChild<QLabel*>("cashboxNameFieldError")->text(), "نام صندوق را وارد کنید");
    saveScreenshot(dialog, "cashbox_dialog");
    typeText(dialog->findChild<QLineEdit*>("cashboxNameField"), "بانک ملت");
    QTest::mouseClick(save, Qt::LeftButton);
  });
  QTest::mouseClick(screen->findChild<QPushButton*>("addCashboxButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 2; }));
  EXPECT_EQ(screen->entryAt(1)->cashbox.name, "بانک ملت");
}

TEST_F(MoneyListScreensTest, CashboxDetailShowsThePeriodsMovementsWithTheirPartiesAndTotals) {
  const qint64 box = addCashbox("صندوق اصلی");
  const qint64 ali = addParty("علی");
  // Two deposits fall on the clock's day, 1000 at nine and 300 at eleven, and the withdrawal of
  // 200 on the day before. The later deposit is therefore row 0, and the withdrawal appears only
  // when the period is widened.
  addDocument(ledger::PaymentType::Receive, ali, day(12, 9), 1000, box);
  ledger::MoneyMovementPosting(db, ledger::MoneyMovementPosting::Side::Income).add({"کرایه", 300, day(12, 11), box, {}, {}});
  ledger::MoneyMovementPosting(db, ledger::MoneyMovementPosting::Side::Expense).add({"اجاره", 200, day(11), box, {}, {}});
  const QDateTime now = day(12, 18);  // a Wednesday

  auto* screen = new CashboxDetailScreen(db, db.selectSingle<data::Cashbox>(eq("id", box)));
  screen->periodBar()->setClock([now] { return now; });
  show(screen);
  ASSERT_EQ(screen->model()->rowCount(), 2);
  EXPECT_EQ(cell(screen, 0, CashboxDetailScreen::Description), "واریز");
  // The income's title is shown in the note column, under a general description, whereas the
  // receipt's description names the party it came from.
  EXPECT_EQ(cell(screen, 0, CashboxDetailScreen::Note), "درآمد: کرایه");
  EXPECT_EQ(cell(screen, 1, CashboxDetailScreen::Description), "واریزی از طرف علی");
  // Today moved the box by 1,300; yesterday's expense leaves it holding 1,100.
  EXPECT_EQ(totals(screen), "مجموع واریزها: ۱,۳۰۰ ریال     مجموع برداشت‌ها: ۰ ریال     گردش خالص دوره: ۱,۳۰۰ ریال     "
                            "مانده صندوق: ۱,۱۰۰ ریال");

  QTest::mouseClick(screen->findChild<QPushButton*>("periodWeek"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 3; }));
  EXPECT_EQ(cell(screen, 2, CashboxDetailScreen::Description), "برداشت");
  // The week takes in everything the box has seen, so the net movement, 1300 - 200 = 1100, now
  // equals its balance. The balance itself is the same as in the one-day view, because it does not
  // depend on the period.
  EXPECT_EQ(totals(screen), "مجموع واریزها: ۱,۳۰۰ ریال     مجموع برداشت‌ها: ۲۰۰ ریال     گردش خالص دوره: ۱,۱۰۰ ریال     "
                            "مانده صندوق: ۱,۱۰۰ ریال");
  saveScreenshot(&window, "cashbox_detail");
}

TEST_F(MoneyListScreensTest, DeletingAnIncomeRemovesItsCashboxMovement) {
  const qint64 box = addCashbox("صندوق اصلی");
  ledger::MoneyMovementPosting incomes(db, ledger::MoneyMovementPosting::Side::Income);
  incomes.add({"کرایه", 300, day(10), box, QStringLiteral("اجاره"), {}});
  const qint64 second = incomes.add({"فروش ضایعات", 1200, day(11), box, {}, QStringLiteral("نقدی")});
  // An expense in the same box, there to show that it is left out of the income list and its total
  // and that its movement survives the deletion.
  ledger::MoneyMovementPosting(db, ledger::MoneyMovementPosting::Side::Expense).add({"اجاره", 50, day(11), box, {}, {}});

  // The screen deletes through the function it is given. This one uses the posting, which removes
  // the income and its cashbox movement together.
  auto* screen = show(new MoneyMovementListScreen(db, state::MoneyMovementKind::Income, [&](qint64 id) {
    ledger::MoneyMovementPosting(db, ledger::MoneyMovementPosting::Side::Income).remove(id);
  }));
  ASSERT_EQ(screen->model()->rowCount(), 2);
  EXPECT_EQ(cell(screen, 0, MoneyMovementListScreen::Title), "فروش ضایعات");
  EXPECT_EQ(cell(screen, 0, MoneyMovementListScreen::Cashbox), "صندوق اصلی");
  EXPECT_EQ(totals(screen), "جمع کل درآمدها: ۱,۵۰۰ ریال");
  saveScreenshot(&window, "income_list");

  QString question;
  answerNextDialog("yesButton", &question);
  clickCell(screen, 0, MoneyMovementListScreen::Delete);
  EXPECT_EQ(question, "آیا مطمئن هستید؟");
  EXPECT_FALSE(db.selectSingleOrNull<data::Income>(eq("id", second)));
  // Filtered by source, so it counts the remaining income's movement alone; the count over the
  // whole table below adds the expense's, making two of the original three.
  EXPECT_EQ(db.select<data::CashboxTransaction>(eq("source_type", "income")).size(), 1u);
  EXPECT_EQ(count("cashbox_transactions"), 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 1; }));
  EXPECT_EQ(totals(screen), "جمع کل درآمدها: ۳۰۰ ریال");
}

TEST_F(MoneyListScreensTest, AnExpenseFormRefusesWhatIsMissingAndF2SavesItIntoTheCashbox) {
  addCashbox("صندوق اصلی");
  // Added second, so it is the entry at index 1 of the combo; saving into it shows that the choice
  // counts and not simply the first box.
  const qint64 bank = addCashbox("بانک");
  ledger::MoneyMovementPosting expenses(db, ledger::MoneyMovementPosting::Side::Expense);
  // The form stores through this function and does no posting itself. `expenses` is captured by
  // reference and has to outlive the screen's last save.
  auto* screen = new MoneyMovementEditScreen(
      db, state::MoneyMovementKind::Expense,
      [&](const QString& title, double amount, const QDateTime& date, qint64 box, const std::optional<QString>& category,
          const std::optional<QString>& note) { return expenses.add({title, amount, date, box, category, note}); },
      &window);
  screen->resize(window.size());
  window.show();
  screen->show();
  // Answers the date button with midnight of 11 March without opening a calendar; the saved
  // expense must carry exactly this moment.
  screen->setDayPicker([](QWidget*, const QDateTime&) { return std::optional<QDateTime>(day(11, 0)); });
  QSignalSpy closed(screen, &MoneyMovementEditScreen::backRequested);
  auto* title = screen->findChild<QLineEdit*>("titleField");
  auto* amount = screen->findChild<QLineEdit*>("amountField");
  const auto pressF2 = [&](QWidget* field) { QTest::keyClick(field, Qt::Key_F2); };

  // Each F2 meets the first thing still missing, in the order title, cashbox, amount. The test
  // supplies only that one before pressing again, so every refusal is seen by itself.
  pressF2(title);
  EXPECT_EQ(screen->findChild<QLabel*>("titleFieldError")->text(), "عنوان الزامی است");
  typeText(title, "اجاره");
  pressF2(title);
  EXPECT_EQ(toastText(), "لطفاً صندوق را انتخاب کنید.");
  screen->findChild<QComboBox*>("cashboxCombo")->setCurrentIndex(1);
  pressF2(title);
  EXPECT_EQ(toastText(), "مبلغ باید بیشتر از صفر باشد.");
  // None of the three refused attempts may have written anything.
  EXPECT_EQ(count("expenses"), 0);

  QTest::mouseClick(screen->findChild<QPushButton*>("dateButton"), Qt::LeftButton);
  // Typed in Persian digits, and stored below as the plain number 250000.
  typeText(amount, "۲۵۰۰۰۰");
  saveScreenshot(&window, "expense_form");
  pressF2(amount);
  // The form asks to be closed once, for the save that worked; a refusal that also closed it would
  // raise this count.
  ASSERT_EQ(closed.count(), 1);
  EXPECT_EQ(toastText(), "هزینه با موفقیت ثبت شد");
  const data::Expense saved = db.select<data::Expense>().front();
  EXPECT_EQ(saved.title, "اجاره");
  EXPECT_EQ(saved.amount, 250000);
  EXPECT_EQ(saved.cashboxId, bank);
  EXPECT_EQ(saved.date, day(11, 0));
  EXPECT_EQ(saved.category, std::nullopt);
  const auto moves = db.select<data::CashboxTransaction>();
  // Saving the expense also writes its cashbox side: a single withdrawal, from the chosen box.
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].type, "withdraw");
  EXPECT_EQ(moves[0].cashboxId, bank);
}

}  // namespace
}  // namespace kalvora::ui
