// The payment and receipt editor driven with real input: a cash receipt and a cheque receipt
// entered and edited (another party, another cashbox, cash instead of cheque) with the balances
// and cashbox movements worked by hand; the checks in their order; the refusals of a sale's
// settlement receipt and of a cheque that has moved on; the A5 receipt saved from the preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/clock.h"
#include "core/date_utils.h"
#include "core/number_utils.h"
#include "ledger/cashbox_posting.h"
#include "ledger/invoice_math.h"
#include "ledger/payment_posting.h"
#include "ledger/sale_posting.h"
#include "print/pdf_tools.h"
#include "state/invoice_catalogue.h"
#include "state/party_provider.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/widgets/type_ahead_field.h"
#include "ui/screens/money/payment_edit_screen.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {
namespace {

using data::eq;

// The window of the running test, for the free key functions below, which cannot reach the
// fixture. SetUp sets it and TearDown clears it, so it never outlives the window it points to.
QWidget* g_window = nullptr;

// Keeps what would be printed or saved and reports success for both, so the code after a
// successful print or save runs without a printer or a file dialog.
class RecordingPrintService : public PrintService {
 public:
  bool print(QWidget*, const QByteArray& pdf) override {
    printed.push_back(pdf);
    return true;
  }
  // Returns the suggested name as if the user had accepted it, and records it beside the bytes so
  // that the name can be checked too.
  std::optional<QString> saveAs(QWidget*, const QByteArray& pdf, const QString& name) override {
    saved.push_back({name, pdf});
    return name;
  }
  std::vector<QByteArray> printed;
  std::vector<std::pair<QString, QByteArray>> saved;
};

// Keys go to the focused widget of the active window, as the keyboard sends them.
void press(Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Without an active window there is no focused widget to receive the key, so the test window is
  // brought forward first. A failed assertion here leaves only this function; the test that called
  // it goes on.
  if (!QApplication::activeWindow() && g_window) {
    g_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g_window));
  }
  // Looked up once, before the press: a key such as Enter may move the focus, and the release must
  // still go to the widget that got the press.
  QWidget* target = QApplication::focusWidget();
  ASSERT_TRUE(target);
  QTest::sendKeyEvent(QTest::Press, target, key, text, modifiers);
  QTest::sendKeyEvent(QTest::Release, target, key, text, modifiers);
}

// Types wherever the focus is, so a test has to put the focus in the right field first. The focus
// is looked up again for each character.
void type(const QString& text) {
  for (const QChar c : text) {
    // ASCII digits get their real key code, so '5' becomes Key_0 + 5 = Key_5. The limit of 128 is
    // needed because isDigit also accepts Persian digits; those and the letters go as an unknown
    // key, with the character in the text.
    const Qt::Key key = c.isDigit() && c.unicode() < 128 ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key_unknown;
    press(key, QString(c));
  }
}

void enter() { press(Qt::Key_Return); }
void saveKey() { press(Qt::Key_F2); }

// A moment in March 2025, at ten in the morning unless told otherwise. The screen shows it in the
// Jalali calendar: day(1) is 1403/12/11 and day(10) is 1403/12/20.
QDateTime day(int d, int h = 10) { return QDateTime(QDate(2025, 3, d), QTime(h, 0)); }

// Holds the database, the window and the helpers that drive the screen by object name. The members
// are public because the table-driven test passes the fixture to lambdas as a
// PaymentEditScreenTest reference, through which a derived test class could not reach protected
// members.
class PaymentEditScreenTest : public ::testing::Test {
 public:
  void SetUp() override {
    applyTheme(*qApp);
    window.resize(1300, 820);
    window.setLayoutDirection(Qt::RightToLeft);
    g_window = &window;
  }
  void TearDown() override { g_window = nullptr; }

  // Inserts the row directly, without any posting. The two opening columns also carry the running
  // balance these tests check: debit is what the party owes the store, credit what the store owes
  // the party.
  qint64 party(const QString& name, double debit = 0, double credit = 0, const QString& type = QStringLiteral("both")) {
    data::PartiesCompanion c;
    c.name = name;
    c.type = type;
    c.openingDebit = debit;
    c.openingCredit = credit;
    c.mobile = std::optional<QString>(QStringLiteral("09121234567"));
    return db.insert(c);
  }
  qint64 cashbox(const QString& name) { return ledger::CashboxPosting(db).add({name, QStringLiteral("نقد"), {}}); }

  // Opens the form on a new document, or on a stored one when an id is given. The window owns the
  // screen; a test that opens a second one deletes the first itself.
  PaymentEditScreen* open(const QString& type, std::optional<qint64> id = std::nullopt) {
    auto* screen = new PaymentEditScreen(db, catalogue(), printer, type, id, &window);
    screen->resize(window.size());
    window.show();
    screen->show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    // The form gives the focus to the party field by itself, but not at once. After this wait a
    // test can start typing a party name straight away.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->findChild<TypeAheadField*>("partyField")->hasFocus(); }));
    return screen;
  }
  template <class W>
  W* find(QWidget* in, const char* name) {
    W* w = in->findChild<W*>(QLatin1String(name));
    // A wrong object name is reported here by name, but the test is not stopped and the caller
    // receives null.
    EXPECT_TRUE(w) << name;
    return w;
  }
  // Waits until the widget really has the focus, because the key helpers send to whatever holds
  // it. A disabled or hidden widget cannot take it and fails here.
  void focus(QWidget* screen, const char* name) {
    QWidget* w = find<QWidget>(screen, name);
    w->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->hasFocus(); }));
  }
  // The old text is selected first, so typing replaces it. Enter then picks the match and moves on
  // to the amount field, which is why callers type the amount right after this.
  void choose(PaymentEditScreen* screen, const QString& partyText) {
    focus(screen, "partyField");
    auto* field = find<TypeAheadField>(screen, "partyField");
    field->selectAll();
    type(partyText);
    enter();
  }
  // Moves a closed drop-down to the item `text` with the arrow keys.
  void pickItem(PaymentEditScreen* screen, const char* comboName, const QString& text) {
    auto* combo = find<QComboBox>(screen, comboName);
    focus(screen, comboName);
    press(Qt::Key_Home);
    // Starts from the first item, and the count bounds the loop, so a text that is not in the list
    // ends in the failed check below instead of an endless loop.
    for (int i = 0; i < combo->count() && combo->currentText() != text; ++i) press(Qt::Key_Down);
    ASSERT_EQ(combo->currentText(), text);
  }
  void click(PaymentEditScreen* screen, const char* name) {
    QTest::mouseClick(find<QAbstractButton>(screen, name), Qt::LeftButton);
  }
  QString toast() {
    Toast* t = Toast::current(&window);
    return t ? t->text() : QString();
  }
  data::Party partyRow(qint64 id) { return db.selectSingle<data::Party>(eq("id", id)); }
  // The party's balance as (owed to the store, owed by the store), read from the database again on
  // each call.
  std::pair<double, double> pair(qint64 id) {
    const data::Party p = partyRow(id);
    return {p.openingDebit, p.openingCredit};
  }
  // The table name is joined into the statement because SQL cannot bind an identifier as a
  // parameter. Callers pass fixed names.
  int count(const QString& table) {
    return int(db.rawSelect(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).front().intValue("n"));
  }

  // Read at the first form that offers products or parties, as the application does.
  state::InvoiceCatalogue& catalogue() {
    if (!_catalogue) _catalogue = std::make_unique<state::InvoiceCatalogue>(db);
    return *_catalogue;
  }

  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  state::PartyProvider parties{db};
  std::unique_ptr<state::InvoiceCatalogue> _catalogue;
  RecordingPrintService printer;
  // Declared last and so destroyed first: screens still open are deleted with it while the
  // printer, the catalogue and the database they were given still exist.
  QWidget window;
};

TEST_F(PaymentEditScreenTest, CashReceiptEnteredFromTheKeyboardThenMovedToAnotherPartyAndCashbox) {
  const qint64 ali = party("علی رضایی", 1000);
  const qint64 bahram = party("بهرام نیک", 0, 300);
  const qint64 main = cashbox("صندوق اصلی");
  const qint64 second = cashbox("صندوق دوم");

  PaymentEditScreen* screen = open("receive");
  EXPECT_EQ(screen->frame()->title(), "دریافت از طرف حساب");
  // The number offered for a new document is the next one, 1 while the table is empty, and it
  // moves on to 2 after the first save.
  EXPECT_EQ(find<QLineEdit>(screen, "numberField")->text(), "۱");
  // Gives the window a moment to paint before the picture is taken; no check depends on it.
  QTest::qWait(20);
  saveScreenshot(&window, "payment_edit_empty");

  // Party by name, Enter picks it and goes to the amount; Enter on to the note; F2 saves.
  type("علی");
  enter();
  EXPECT_EQ(find<QLabel>(screen, "partyBalance")->text(), "مانده فعلی طرف حساب: ۱,۰۰۰ ریال بدهکار");
  // Enter in the party field must have moved the focus here, or the digits typed next would land
  // in the party's name.
  ASSERT_TRUE(find<QLineEdit>(screen, "amountField")->hasFocus());
  type("2500");
  enter();
  ASSERT_TRUE(find<QPlainTextEdit>(screen, "noteField")->hasFocus());
  type("بیعانه");
  pickItem(screen, "cashboxCombo", "صندوق اصلی");
  QTest::qWait(20);
  saveScreenshot(&window, "payment_edit_cash");
  saveKey();

  EXPECT_EQ(toast(), "تراکنش با موفقیت ثبت شد.");
  ASSERT_EQ(count("payments"), 1);
  const data::Payment saved = db.select<data::Payment>().front();
  EXPECT_EQ(saved.type, "receive");
  EXPECT_EQ(saved.amount, 2500);
  EXPECT_EQ(saved.note, std::optional<QString>("بیعانه"));
  // 1,000 owed, 2,500 received: the store owes 1,500.
  EXPECT_EQ(pair(ali), std::make_pair(0.0, 1500.0));
  auto txs = db.select<data::CashboxTransaction>();
  ASSERT_EQ(txs.size(), 1u);
  EXPECT_EQ(txs[0].cashboxId, main);
  EXPECT_EQ(txs[0].type, "deposit");
  EXPECT_EQ(txs[0].amount, 2500);
  // The cashbox movement points back to its payment. The edit below relies on this link to keep
  // one movement per document.
  EXPECT_EQ(txs[0].sourceId, std::optional<qint64>(saved.id));
  // Cleared for the next receipt; the party and the cashbox stay.
  EXPECT_EQ(find<QLineEdit>(screen, "amountField")->text(), "");
  EXPECT_EQ(find<QPlainTextEdit>(screen, "noteField")->toPlainText(), "");
  EXPECT_EQ(find<QLineEdit>(screen, "numberField")->text(), "۲");
  EXPECT_EQ(find<QComboBox>(screen, "cashboxCombo")->currentText(), "صندوق اصلی");
  // The balance line follows the party's row once the live list re-reads it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return find<QLabel>(screen, "partyBalance")->text().contains("بستانکار"); }));
  EXPECT_EQ(find<QLabel>(screen, "partyBalance")->text(), "مانده فعلی طرف حساب: ۱,۵۰۰ ریال بستانکار");
  // The edit opens a fresh screen, so the values checked next come from the stored document and
  // not from widgets left filled in.
  delete screen;

  // Edited: to بهرام, 2,000, through the second cashbox.
  screen = open("receive", saved.id);
  EXPECT_EQ(screen->frame()->title(), "ویرایش سند دریافت");
  EXPECT_EQ(find<QLineEdit>(screen, "numberField")->text(), core::toPersianDigits(QString::number(saved.id)));
  EXPECT_EQ(find<TypeAheadField>(screen, "partyField")->text(), "علی رضایی");
  EXPECT_EQ(find<QLineEdit>(screen, "amountField")->text(), "۲,۵۰۰");
  EXPECT_EQ(find<QComboBox>(screen, "cashboxCombo")->currentText(), "صندوق اصلی");
  EXPECT_EQ(screen->method(), ledger::PaymentMethod::Cash);
  choose(screen, "بهرام");
  ASSERT_TRUE(find<QLineEdit>(screen, "amountField")->hasFocus());
  // The field already holds ۲,۵۰۰; without the selection the new digits would be added to it
  // instead of replacing it.
  find<QLineEdit>(screen, "amountField")->selectAll();
  type("2000");
  pickItem(screen, "cashboxCombo", "صندوق دوم");
  saveKey();

  EXPECT_EQ(toast(), "سند با موفقیت ویرایش شد.");
  EXPECT_EQ(count("payments"), 1);
  EXPECT_EQ(db.select<data::Payment>().front().partyId, bahram);
  EXPECT_EQ(pair(ali), std::make_pair(1000.0, 0.0));     // back where it was
  EXPECT_EQ(pair(bahram), std::make_pair(0.0, 2300.0));  // −300 − 2,000
  txs = db.select<data::CashboxTransaction>();
  // Still a single movement after the edit. It now names the second cashbox and 2,000, so the
  // 2,500 no longer counts in the first one.
  ASSERT_EQ(txs.size(), 1u);
  EXPECT_EQ(txs[0].cashboxId, second);
  EXPECT_EQ(txs[0].amount, 2000);
  EXPECT_EQ(txs[0].sourceId, std::optional<qint64>(saved.id));
  // The form stays as it was, on the same document.
  EXPECT_EQ(find<QLineEdit>(screen, "amountField")->text(), "۲,۰۰۰");
}

TEST_F(PaymentEditScreenTest, ChequeReceiptWithItsInvoiceThenEditedIntoCash) {
  const qint64 ali = party("علی رضایی", 0, 0, "customer");
  const qint64 box = cashbox("صندوق اصلی");
  data::ProductsCompanion p;
  p.name = QStringLiteral("پنیر");
  p.stockQty = 10;
  const qint64 cheese = db.insert(p);
  ledger::InvoiceDraft sale;
  sale.partyId = ali;
  sale.date = day(1);
  sale.lines = {{cheese, 2, 40000}};
  // Goes through the real posting, so the debt and the invoice offered on the form come from the
  // same code as in use: 2 × 40,000 = 80,000.
  const qint64 invoice = ledger::SalePosting(db).save(sale);  // ali owes 80,000

  PaymentEditScreen* screen = open("receive");
  // Taken just after the form opened, so it may differ by a moment from the form's own time. Only
  // the dates are compared later.
  const QDateTime opened = core::now();
  // Replaces the calendar dialog. It receives the day currently shown and answers with one 30 days
  // later, which the cheque's due date must match.
  screen->setDayPicker([&](QWidget*, const QDateTime& shown) { return std::optional<QDateTime>(shown.addDays(30)); });
  type("علی");
  enter();
  type("50000");
  pickItem(screen, "cashboxCombo", "صندوق اصلی");
  // The cheque method empties and disables the cashbox.
  focus(screen, "methodCheque");
  enter();
  EXPECT_EQ(screen->method(), ledger::PaymentMethod::Cheque);
  // A cheque brings no cash into a cashbox yet, so the choice made just before is dropped and no
  // movement is written on saving.
  EXPECT_EQ(find<QComboBox>(screen, "cashboxCombo")->currentIndex(), -1);
  EXPECT_FALSE(find<QComboBox>(screen, "cashboxCombo")->isEnabled());
  ASSERT_TRUE(find<QWidget>(screen, "chequeCard")->isVisible());

  focus(screen, "invoiceLinkCheck");
  press(Qt::Key_Space);
  // The entry is put together from the invoice number, the sale's date and the total. The date
  // 1403/12/11 is day(1).
  pickItem(screen, "invoiceCombo", "فروش " + core::toPersianDigits(QString::number(invoice)) + " - ۱۴۰۳/۱۲/۱۱ - ۸۰,۰۰۰ ریال");
  // Worked out before saving: 80,000 on the invoice less the 50,000 typed leaves 30,000 still
  // owed.
  EXPECT_EQ(find<QLabel>(screen, "invoiceRemaining")->text(), "مانده فاکتور بعد از این پرداخت: ۳۰,۰۰۰ ریال بدهکار");
  EXPECT_EQ(find<QLabel>(screen, "invoiceRemaining")->property("tone").toString(), "owed");
  focus(screen, "dueDateButton");
  enter();  // the picker: a month on
  focus(screen, "chequeNumberField");
  type("778899");
  // Each Enter goes on to the next cheque field: number, bank, branch, owner. A change of that
  // order would put the texts in the wrong columns checked below.
  enter();
  type("ملت");
  enter();
  type("مرکزی");
  enter();
  type("علی رضایی");
  QTest::qWait(20);
  saveScreenshot(&window, "payment_edit_cheque");
  saveKey();

  EXPECT_EQ(toast(), "تراکنش با موفقیت ثبت شد.");
  ASSERT_EQ(count("payments"), 1);
  const qint64 id = db.select<data::Payment>().front().id;
  EXPECT_EQ(count("cashbox_transactions"), 0);
  auto cheques = db.select<data::Cheque>();
  ASSERT_EQ(cheques.size(), 1u);
  EXPECT_EQ(cheques[0].direction, "in");
  EXPECT_EQ(cheques[0].amount, 50000);
  // A received cheque starts as pending, but the party's debt falls at once: 80,000 - 50,000 =
  // 30,000.
  EXPECT_EQ(cheques[0].status, "pending");
  EXPECT_EQ(cheques[0].paymentId, std::optional<qint64>(id));
  EXPECT_EQ(cheques[0].invoiceId, std::optional<qint64>(invoice));
  EXPECT_EQ(cheques[0].chequeNumber, std::optional<QString>("778899"));
  EXPECT_EQ(cheques[0].bankName, std::optional<QString>("ملت"));
  EXPECT_EQ(cheques[0].branchName, std::optional<QString>("مرکزی"));
  EXPECT_EQ(cheques[0].accountOwner, std::optional<QString>("علی رضایی"));
  EXPECT_EQ(cheques[0].dueDate.date(), opened.date().addDays(30));
  EXPECT_EQ(pair(ali), std::make_pair(30000.0, 0.0));
  // The cheque fields are cleared for the next one, the invoice link is off.
  EXPECT_EQ(find<QLineEdit>(screen, "chequeNumberField")->text(), "");
  EXPECT_FALSE(find<QCheckBox>(screen, "invoiceLinkCheck")->isChecked());
  delete screen;

  // Read back as a cheque with its fields and its invoice; then paid in cash instead.
  screen = open("receive", id);
  EXPECT_EQ(screen->method(), ledger::PaymentMethod::Cheque);
  EXPECT_EQ(find<QLineEdit>(screen, "bankField")->text(), "ملت");
  EXPECT_TRUE(find<QCheckBox>(screen, "invoiceLinkCheck")->isChecked());
  EXPECT_TRUE(find<QWidget>(screen, "invoiceCard")->isVisible());
  focus(screen, "methodCash");
  enter();
  // Changing from cheque to cash makes the cashbox list usable again but chooses nothing this test
  // relies on, so a cashbox is picked before saving.
  pickItem(screen, "cashboxCombo", "صندوق اصلی");
  saveKey();
  EXPECT_EQ(toast(), "سند با موفقیت ویرایش شد.");
  // The edit removes the cheque row and writes a deposit in its place. The balance stays at 30,000
  // because only the method changed, not the amount.
  EXPECT_EQ(count("cheques"), 0);
  const auto txs = db.select<data::CashboxTransaction>();
  ASSERT_EQ(txs.size(), 1u);
  EXPECT_EQ(txs[0].cashboxId, box);
  EXPECT_EQ(txs[0].type, "deposit");
  EXPECT_EQ(txs[0].amount, 50000);
  EXPECT_EQ(pair(ali), std::make_pair(30000.0, 0.0));
}

TEST_F(PaymentEditScreenTest, TheChecksInTheirOrderLeaveTheBooksAlone) {
  party("علی رضایی", 0, 300);
  // One wrong way to fill the form and the message it must give. The fill step receives the
  // fixture for its helpers and the open screen to act on.
  struct Case {
    const char* name;
    std::function<void(PaymentEditScreenTest&, PaymentEditScreen*)> fill;
    QString message;
  };
  // The cases show which check wins: the party is asked for before the amount, and the amount
  // before the cheque's due date. A form with several mistakes therefore shows only the first
  // message.
  const std::vector<Case> cases{
      {"nothing", [](auto&, auto*) {}, "لطفاً طرف حساب را انتخاب کنید."},
      {"an amount but no party", [](auto& t, auto* s) { t.focus(s, "amountField"); type("100"); },
       "لطفاً طرف حساب را انتخاب کنید."},
      {"a name typed but never picked",
       [](auto& t, auto* s) {
         t.choose(s, "علی");
         // Picking moved the focus to the amount, so it has to return here for the Backspace.
         // Changing the text after a pick drops the picked party, even though some text may still
         // look like a name.
         t.focus(s, "partyField");
         press(Qt::Key_Backspace);
         t.focus(s, "amountField");
         type("100");
       },
       "لطفاً طرف حساب را انتخاب کنید."},
      {"a party but no amount", [](auto& t, auto* s) { t.choose(s, "علی"); }, "مبلغ باید بزرگ‌تر از صفر باشد."},
      {"an amount of zero", [](auto& t, auto* s) { t.choose(s, "علی"); type("0"); }, "مبلغ باید بزرگ‌تر از صفر باشد."},
      {"a cheque due before the document",
       [](auto& t, auto* s) {
         t.choose(s, "علی");
         type("100");
         // The shown due day starts on the document's day, so one day back is enough to fall
         // before it.
         s->setDayPicker([](QWidget*, const QDateTime& shown) { return std::optional<QDateTime>(shown.addDays(-1)); });
         t.click(s, "methodCheque");
         t.click(s, "dueDateButton");
       },
       "تاریخ سررسید چک نمی‌تواند قبل از تاریخ سند باشد."},
      {"a cheque due today at midnight while the document keeps the time it was opened",
       [](auto& t, auto* s) {
         t.choose(s, "علی");
         type("100");
         s->setDayPicker([](QWidget*, const QDateTime& shown) {
           // The time of day counts in the comparison: with a document opened at 10:15, a cheque
           // due the same day at 00:00 comes before it and is refused.
           return std::optional<QDateTime>(QDateTime(shown.date(), QTime(0, 0)));
         });
         t.click(s, "methodCheque");
         t.click(s, "dueDateButton");
       },
       "تاریخ سررسید چک نمی‌تواند قبل از تاریخ سند باشد."},
  };
  for (const Case& c : cases) {
    // Adds the case name to every failure inside the loop, including those raised in the helpers.
    SCOPED_TRACE(c.name);
    // Each case starts on a new form, so no party, amount or method is carried over from the one
    // before.
    PaymentEditScreen* screen = open("pay");
    c.fill(*this, screen);
    saveKey();
    EXPECT_EQ(toast(), c.message);
    // A refused save leaves the button usable, so the user can correct the field and try again.
    EXPECT_TRUE(find<QPushButton>(screen, "saveButton")->isEnabled());
    EXPECT_EQ(count("payments"), 0);
    delete screen;
  }
  EXPECT_EQ(count("cheques"), 0);
}

TEST_F(PaymentEditScreenTest, APickedDocumentDayBecomesTheDueDayOfANewCheque) {
  const qint64 ali = party("علی رضایی", 0, 300);
  PaymentEditScreen* screen = open("pay");
  // The picker gives 1403/12/20 at 00:00.
  screen->setDayPicker([](QWidget*, const QDateTime&) { return std::optional<QDateTime>(day(10, 0)); });
  click(screen, "dateButton");
  EXPECT_EQ(find<QPushButton>(screen, "dateButton")->text(), "۱۴۰۳/۱۲/۲۰");
  // The due day follows the picked document day without being touched itself. Both are then at
  // 00:00, and equal times pass the check that the due date is not before the document.
  EXPECT_EQ(find<QPushButton>(screen, "dueDateButton")->text(), "۱۴۰۳/۱۲/۲۰");
  choose(screen, "علی");
  type("1000");
  click(screen, "methodCheque");
  saveKey();
  EXPECT_EQ(toast(), "تراکنش با موفقیت ثبت شد.");
  // A payment of 1,000 to a party owed 300: it now owes the store 700.
  EXPECT_EQ(pair(ali), std::make_pair(700.0, 0.0));
  ASSERT_EQ(count("cheques"), 1);
  const data::Cheque cheque = db.select<data::Cheque>().front();
  // The direction follows the kind of document: a payment gives a cheque out, where a receipt
  // takes one in.
  EXPECT_EQ(cheque.direction, "out");
  EXPECT_EQ(cheque.issueDate, day(10, 0));
  EXPECT_EQ(cheque.dueDate, day(10, 0));
}

TEST_F(PaymentEditScreenTest, RefusedEditsChangeNothing) {
  const qint64 ali = party("علی رضایی");
  const qint64 box = cashbox("صندوق اصلی");
  data::ProductsCompanion p;
  p.name = QStringLiteral("پنیر");
  p.stockQty = 10;
  const qint64 cheese = db.insert(p);
  ledger::InvoiceDraft sale;
  sale.partyId = ali;
  sale.date = day(2);
  sale.lines = {{cheese, 1, 1000}};
  // The 300 paid with the sale makes the sale write its own receipt and one cashbox movement. That
  // receipt belongs to the invoice and is the first case below.
  sale.paid = 300;
  sale.cashboxId = box;
  const qint64 invoice = ledger::SalePosting(db).save(sale);
  // Read while the sale's receipt is the only payment in the table; after the next save, the first
  // row would no longer be certain to be it.
  const qint64 settlement = db.select<data::Payment>().front().id;

  ledger::PaymentDraft d;
  d.type = ledger::PaymentType::Receive;
  d.partyId = ali;
  d.date = day(3);
  d.amount = 400;
  d.method = ledger::PaymentMethod::Cheque;
  d.cheque.dueDate = day(20);
  const qint64 byCheque = ledger::PaymentPosting(db).save(d);
  // Sets the status directly, as only the status matters to the refusal. The cheque is found
  // through the payment it belongs to.
  db.execute(QStringLiteral("UPDATE cheques SET status = 'cleared' WHERE payment_id = ?"), {byCheque});

  struct Case {
    const char* name;
    qint64 id;
    QString message;
  };
  const std::vector<Case> cases{
      {"a sale's settlement receipt", settlement,
       QStringLiteral("این سند، دریافت بابت فاکتور فروش شماره %1 است و از این فهرست ویرایش یا حذف نمی‌شود؛ "
                      "مبلغ دریافتی را در همان فاکتور تغییر دهید.")
           .arg(core::toPersianDigits(QString::number(invoice)))},
      {"a receipt whose cheque was cleared", byCheque,
       QStringLiteral("این سند دارای چک وصول‌شده/برگشتی است و قابل ویرایش نیست.")},
  };
  // The sale of 1,000 less 300 paid and 400 by cheque leaves 300 owed. The pair is kept and
  // compared after both attempts.
  const auto before = pair(ali);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentEditScreen* screen = open("receive", c.id);
    // Told when it opens, and again when saved anyway.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast() == c.message; })) << toast().toStdString();
    Toast::current(&window)->hide();
    focus(screen, "amountField");
    find<QLineEdit>(screen, "amountField")->selectAll();
    // Replaces the amount with 5, so a save that slipped through would show in the stored 300 or
    // 400 checked at the end.
    type("5");
    saveKey();
    EXPECT_EQ(toast(), c.message);
    delete screen;
  }
  EXPECT_EQ(pair(ali), before);
  EXPECT_EQ(db.selectSingle<data::Payment>(eq("id", settlement)).amount, 300);
  EXPECT_EQ(db.selectSingle<data::Payment>(eq("id", byCheque)).amount, 400);
  EXPECT_EQ(count("cheques"), 1);
  // The only movement is the 300 taken with the sale, since the cheque receipt never wrote one.
  EXPECT_EQ(count("cashbox_transactions"), 1);
}

// Forces a database error in the middle of a save with a trigger. SQLite's ABORT undoes only the
// failing statement, so the earlier writes disappear only if the whole save runs in a transaction
// that is rolled back.
TEST_F(PaymentEditScreenTest, AFailedTransactionLeavesTheBooksAndTheFormAsTheyWere) {
  const qint64 ali = party("علی رضایی", 1000);
  // The cheque is the last row written: everything before it must be undone.
  db.execute(QStringLiteral("CREATE TRIGGER refuse_cheques BEFORE INSERT ON cheques "
                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  PaymentEditScreen* screen = open("receive");
  type("علی");
  enter();
  type("400");
  click(screen, "methodCheque");
  focus(screen, "bankField");
  type("ملت");
  saveKey();
  // The message is a fixed opening followed by the database's own text, so both parts are checked
  // separately.
  EXPECT_TRUE(toast().startsWith("خطا در ثبت تراکنش: ")) << toast().toStdString();
  EXPECT_TRUE(toast().contains("disk full")) << toast().toStdString();
  EXPECT_EQ(count("payments"), 0);
  // Still 1,000 and not 600: the receipt's effect on the balance was undone together with the
  // payment row.
  EXPECT_EQ(pair(ali), std::make_pair(1000.0, 0.0));
  // The typed values stay in the form, so the user can save again without entering them a second
  // time.
  EXPECT_EQ(find<QLineEdit>(screen, "amountField")->text(), "۴۰۰");
  EXPECT_EQ(find<QLineEdit>(screen, "bankField")->text(), "ملت");
  EXPECT_TRUE(find<QPushButton>(screen, "saveButton")->isEnabled());
  EXPECT_TRUE(find<QPushButton>(screen, "saveAndPrintButton")->isEnabled());
}

TEST_F(PaymentEditScreenTest, SaveAndPrintShowsThePreviewWhoseSaveGivesTheA5Receipt) {
  party("علی رضایی");
  cashbox("صندوق اصلی");
  PaymentEditScreen* screen = open("pay");
  type("علی");
  enter();
  type("1250000");
  pickItem(screen, "cashboxCombo", "صندوق اصلی");
  // A bank transfer keeps the chosen cashbox, where a cheque would clear it; the receipt text
  // checked below still names it.
  focus(screen, "methodTransfer");
  enter();
  focus(screen, "noteField");
  type("بابت فاکتور 12");

  QStringList lines;
  QString title;
  // Must be set up before the shortcut, because the modal preview keeps the key press from
  // returning until it closes. The title and the lines are copied out here, as the dialog is gone
  // afterwards.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget(); }));
    QWidget* dialog = QApplication::activeModalWidget();
    title = dialog->windowTitle();
    for (QLabel* l : dialog->findChildren<QLabel*>("previewLine")) lines << l->text();
    saveScreenshot(dialog, "payment_preview_dialog");
    QTest::mouseClick(dialog->findChild<QPushButton*>("savePdfButton"), Qt::LeftButton);
  });
  // Saves the document first and then shows the preview, so the payment row and its id exist by
  // the time the receipt is built.
  press(Qt::Key_P, {}, Qt::ControlModifier);

  ASSERT_EQ(count("payments"), 1);
  const qint64 id = db.select<data::Payment>().front().id;
  EXPECT_EQ(title, "پیش‌نمایش رسید پرداخت");
  const QString number = core::toPersianDigits(QString::number(id));
  EXPECT_EQ(lines, QStringList({"شماره سند: " + number, "تاریخ: " + core::formatJalali(core::now()),
                                "طرف حساب: علی رضایی", "موبایل: ۰۹۱۲۱۲۳۴۵۶۷", "مبلغ پرداختی: ۱,۲۵۰,۰۰۰ ریال",
                                "بابت: بابت فاکتور ۱۲"}));
  // Nothing is cleared by save and print.
  EXPECT_EQ(find<QLineEdit>(screen, "amountField")->text(), "۱,۲۵۰,۰۰۰");
  ASSERT_EQ(printer.saved.size(), 1u);
  // The suggested file name carries the id in Latin digits, while the preview shows the same
  // number in Persian ones.
  EXPECT_EQ(printer.saved[0].first, QStringLiteral("payment_%1.pdf").arg(id));
  const QByteArray pdf = printer.saved[0].second;
  EXPECT_EQ(print::testing::pdfPageCount(pdf), 1);
  // The extracted text has its spaces removed, so the expected phrases below are written without
  // spaces as well.
  const QString text = print::testing::pdfTextCompact(pdf);
  for (const QString& expected :
       {QStringLiteral("رسیدپرداختوجه"), QStringLiteral("علیرضایی"), QStringLiteral("۱,۲۵۰,۰۰۰"),
        QStringLiteral("انتقالبانکی"), QStringLiteral("صندوق:صندوقاصلی"), QStringLiteral("بابتفاکتور۱۲")})
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();

  // "چاپ A5" hands the same receipt to the printer; the document is saved once more first.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget(); }));
    QTest::mouseClick(QApplication::activeModalWidget()->findChild<QPushButton*>("printButton"), Qt::LeftButton);
  });
  click(screen, "saveAndPrintButton");
  ASSERT_EQ(printer.printed.size(), 1u);
  EXPECT_TRUE(print::testing::pdfTextCompact(printer.printed[0]).contains(QStringLiteral("رسیدپرداختوجه")));
  // The form was not cleared and still stands for a new document, so pressing the button again
  // saves a second payment instead of changing the first.
  EXPECT_EQ(count("payments"), 2);
  // Keeps a copy of the PDF for viewing only when the variable names a folder. A file that cannot
  // be opened is passed over and does not fail the test.
  if (const QString dir = qEnvironmentVariable("KALVORA_SCREENSHOT_DIR"); !dir.isEmpty()) {
    QFile f(dir + QStringLiteral("/receipt_from_screen.pdf"));
    if (f.open(QIODevice::WriteOnly)) f.write(pdf);
  }
}

}  // namespace
}  // namespace kalvora::ui
