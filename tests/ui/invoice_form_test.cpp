// The one invoice form driven by keys: a sale typed and scanned, its duplicate, editing with a cashbox, a return and its edit, a purchase's weighted price.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "core/clock.h"
#include "core/number_utils.h"
#include "ledger/cashbox_posting.h"
#include "ledger/invoice_math.h"
#include "ledger/invoice_posting.h"
#include "ledger/return_posting.h"
#include "ledger/sale_posting.h"
#include "print/pdf_tools.h"
#include "state/invoice_catalogue.h"
#include "state/low_stock_threshold.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "support/key_input.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/invoices/invoice_form_screen.h"
#include "ui/screens/invoices/invoice_line_row.h"
#include "ui/screens/invoices/invoice_preview_dialog.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {
namespace {

using data::eq;

using test::answerDialogs;
using test::enter;
using test::press;
using test::SeenDialog;
using test::type;

// Keeps what would be printed or saved instead of asking the user.
class KeepingPrintService : public PrintService {
 public:
  // Reports success without reaching a printer, so no system dialog can block the run.
  bool print(QWidget*, const QByteArray&) override { return true; }
  // Records the proposed file name with the PDF bytes, which lets a test check both without a file
  // being written.
  std::optional<QString> saveAs(QWidget*, const QByteArray& pdf, const QString& name) override {
    saved.push_back({name, pdf});
    return std::nullopt;
  }
  std::vector<std::pair<QString, QByteArray>> saved;
};

// Beside the screenshots: the printed invoice, to be turned into pictures for looking at.
void keepForLooking(const QByteArray& pdf, const char* name) {
  // Without this variable nothing is written, so an ordinary run leaves no files behind.
  const QString dir = qEnvironmentVariable("KALVORA_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  QFile file(QDir(dir).filePath(QLatin1String(name)));
  if (file.open(QIODevice::WriteOnly)) file.write(pdf);
}

// Held through a shared pointer by the test and by the pending timer, so a timer that fires after
// the test has moved on still finds it alive.
struct PreviewAnswer {
  QString saveButton;
  QString shot;
  bool answered = false;
  bool abandoned = false;  // the test went on without it
};

// Waits for the preview dialog, then saves from it and closes it.
void answerPreview(std::shared_ptr<PreviewAnswer> answer, int tries) {
  // The dialog runs its own event loop inside exec(), so the code that opened it cannot click in
  // it. A timer set beforehand fires within that loop, and each miss arms another one 10 ms later
  // until the tries run out.
  QTimer::singleShot(10, [answer, tries] {
    if (answer->abandoned) return;
    // The cast gives null both when no modal dialog is open and when a different one is, and
    // either way the wait goes on.
    auto* dialog = qobject_cast<InvoicePreviewDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (tries > 0) answerPreview(answer, tries - 1);
      return;
    }
    if (!answer->shot.isEmpty()) saveScreenshot(dialog, answer->shot);
    // Saving comes first because the close button ends the dialog, and `answered` is set after
    // both clicks.
    QTest::mouseClick(dialog->findChild<QPushButton*>(answer->saveButton), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    answer->answered = true;
  });
}

class InvoiceFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    applyTheme(*qApp);
    window.resize(1400, 900);
    window.setLayoutDirection(Qt::RightToLeft);
    // The key helpers share this pointer between tests. TearDown resets it before the fixture's
    // window is destroyed, so it is not left dangling.
    test::keyWindow() = &window;
  }
  void TearDown() override { test::keyWindow() = nullptr; }
  // Without an id a new product is saved and its id returned; passing an id changes that product
  // instead, as a later test does with the milk.
  qint64 product(const QString& name, const QString& code, double buy, double sell, double stock) {
    return products.saveProduct(std::nullopt, {name, code, QStringLiteral("عدد"), buy, sell, stock, std::nullopt});
  }
  // Opening debit raises the balance read by balanceOf and opening credit lowers it: a supplier
  // with 50,000 credit starts at −50,000.
  qint64 party(const QString& name, const QString& type, double debit = 0, double credit = 0) {
    state::PartyInput in;
    in.name = name;
    in.type = type;
    in.mobile = QStringLiteral("09121234567");
    in.openingDebit = debit;
    in.openingCredit = credit;
    return parties.saveParty(std::nullopt, in);
  }
  // setParent() hides a widget, so the screen is shown explicitly afterwards. The window must then
  // be active, or the typed keys would not reach the focused field.
  InvoiceFormScreen* open(InvoiceFormScreen* screen) {
    screen->setParent(&window);
    screen->resize(window.size());
    window.show();
    screen->show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    return screen;
  }
  // A new form is told its kind, while a stored one takes only the id and finds its kind from the
  // invoice.
  InvoiceFormScreen* openNew(InvoiceKind kind) { return open(new InvoiceFormScreen(services(), kind)); }
  InvoiceFormScreen* openStored(qint64 id) { return open(new InvoiceFormScreen(services(), id)); }
  // Read at the first form that offers products or parties, as the application does.
  state::InvoiceCatalogue& catalogue() {
    // Built on the first services() call, after the test has saved its starting rows, and then
    // shared by the forms opened later in the same test.
    if (!_catalogue) _catalogue = std::make_unique<state::InvoiceCatalogue>(db);
    return *_catalogue;
  }
  InvoiceFormScreen::Services services() { return {db, products, parties, catalogue(), lowStock}; }
  // With no toast on the window the text is empty, so a comparison fails with a readable message
  // and no null pointer is used.
  QString toast() {
    Toast* t = Toast::current(&window);
    return t ? t->text() : QString();
  }
  // A missing widget is reported by its object name, and null is still returned to the caller.
  template <class W>
  W* find(QWidget* in, const char* name) {
    W* w = in->findChild<W*>(QLatin1String(name));
    EXPECT_TRUE(w) << name;
    return w;
  }
  // The preview as the root opens it: a modal dialog on the form's printout.
  void connectPreview(InvoiceFormScreen* screen) {
    // The screen is also the context of the connection, which therefore ends with it. exec() runs
    // inside the signal, so the click on the print button returns only after the dialog is closed.
    QObject::connect(screen, &InvoiceFormScreen::previewRequested, screen,
                     [this, screen](const documents::InvoicePrintout& invoice) {
                       InvoicePreviewDialog dialog(db, printer, invoice, screen);
                       dialog.exec();
                     });
  }
  // Clicks "پیش‌نمایش فاکتور", then `saveButton` and "بستن" in the preview; the saved PDF.
  QByteArray previewAndSave(InvoiceFormScreen* screen, const char* saveButton, const QString& shot = {}) {
    // The count taken before the click shows that this preview saved exactly one PDF, even when an
    // earlier one is already in the list.
    const std::size_t before = printer.saved.size();
    auto answer = std::make_shared<PreviewAnswer>(PreviewAnswer{QLatin1String(saveButton), shot});
    // Must be armed before the click, which blocks while the dialog is open. With 500 tries at 10
    // ms it waits about five seconds for the dialog.
    answerPreview(answer, 500);
    auto* button = find<QPushButton>(screen, "printButton");
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer->answered; }));
    // Stops any timer still pending from pressing buttons in a dialog that belongs to a later
    // step.
    answer->abandoned = true;
    if (printer.saved.size() != before + 1) {
      ADD_FAILURE() << "nothing saved from the preview";
      return {};
    }
    return printer.saved.back().second;
  }
  QString lastSavedName() const { return printer.saved.empty() ? QString() : printer.saved.back().first; }
  data::Product productRow(qint64 id) { return db.selectSingle<data::Product>(eq("id", id)); }
  double balanceOf(qint64 id) { return ledger::partyBalance(db.selectSingle<data::Party>(eq("id", id))); }

  // Members are destroyed in reverse order: the window goes first with the screens on it, then the
  // printer, catalogue and providers, then the database, and its temporary path last. A member
  // that uses another one has to stay below it.
  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  state::ProductProvider products{db};
  state::PartyProvider parties{db};
  state::LowStockThreshold lowStock;
  std::unique_ptr<state::InvoiceCatalogue> _catalogue;
  KeepingPrintService printer;
  QWidget window;
};

TEST_F(InvoiceFormTest, SaleTypedAndScannedFromTheKeyboardIsPostedOnceAndThenADuplicate) {
  const qint64 cheese = product("پنیر لیقوان", "6260001", 120000, 150000, 10);
  // Its code contains the scanned one and its name sorts first: only the exact code rule puts milk first.
  const qint64 water = product("آب معدنی", "91234", 5000, 8000, 50);
  // Five in stock: the three scans further down leave two.
  const qint64 milk = product("شیر", "1234", 40000, 52000, 5);
  const qint64 ali = party("علی رضایی", "customer", 100000);
  party("پخش البرز", "supplier");
  const qint64 box = ledger::CashboxPosting(db).add({QStringLiteral("صندوق اصلی"), {}, {}});

  InvoiceFormScreen* screen = openNew(InvoiceKind::Sale);
  auto* partyField = find<TypeAheadField>(screen, "partyField");
  ASSERT_TRUE(QTest::qWaitFor([&] { return partyField->hasFocus(); }));
  // With no invoice stored yet, the proposed number is 1, shown in Persian digits.
  EXPECT_EQ(find<QLineEdit>(screen, "numberField")->text(), "۱");
  QTest::qWait(20);
  saveScreenshot(&window, "invoice_form_sale_empty");

  // The supplier is never offered to a sale.
  type("پخش");
  EXPECT_TRUE(partyField->shownOffers().empty());
  partyField->clear();
  type("علی");
  ASSERT_EQ(partyField->shownOffers(), std::vector<qint64>{ali});
  enter();
  EXPECT_EQ(find<QLabel>(screen, "previousBalance")->text(), "مانده قبلی: ۱۰۰,۰۰۰ ریال بدهکار");

  // First line by name: Enter picks, the quantity waits with one selected, a digit replaces
  // it, Enter, the price came with the product, Enter.
  ASSERT_TRUE(screen->lineAt(0)->productField()->hasFocus());
  type("پنیر");
  enter();
  ASSERT_TRUE(screen->lineAt(0)->qtyField()->hasFocus());
  type("۲");
  EXPECT_EQ(screen->lineAt(0)->qtyField()->text(), "۲");
  enter();
  ASSERT_TRUE(screen->lineAt(0)->priceField()->hasFocus());
  EXPECT_EQ(screen->lineAt(0)->priceField()->text(), "۱۵۰,۰۰۰");
  enter();
  // Enter in the price of the last completed line opens the next empty line.
  ASSERT_EQ(screen->lineCount(), 2);

  // Second line by its code, typed three times: one of it each time, on one line, and the
  // focus stays in a fresh product field.
  ASSERT_TRUE(screen->lineAt(1)->productField()->hasFocus());
  type("1234");
  EXPECT_EQ(screen->lineAt(1)->productField()->shownOffers().front(), milk);
  enter();
  ASSERT_EQ(screen->lineCount(), 3);
  EXPECT_EQ(screen->lineAt(1)->product()->id, milk);
  ASSERT_TRUE(screen->lineAt(2)->productField()->hasFocus());
  // The code goes into the fresh line but is counted on the milk line that already exists, 1 + 2 =
  // 3, and the fresh line stays empty for the next scan.
  for (int i = 0; i < 2; ++i) {
    type("1234");
    enter();
  }
  EXPECT_EQ(screen->lineAt(1)->qtyField()->text(), "۳");
  ASSERT_EQ(screen->lineCount(), 3);
  // Enter again on a completed line adds nothing.
  screen->lineAt(1)->priceField()->setFocus();
  enter();
  EXPECT_EQ(screen->lineCount(), 3);

  // On through the totals with Tab: discount, tax, paid, cashbox.
  screen->lineAt(2)->productField()->setFocus();
  for (int i = 0; i < 3; ++i) press(Qt::Key_Tab);
  // Checked before typing, because the digits go to whatever has the focus.
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "discountField");
  type("10000");
  press(Qt::Key_Tab);
  // Tax is typed as a percentage: 9 of 446,000 gives 40,140.
  type("9");
  press(Qt::Key_Tab);
  type("50000");
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "paidField");
  press(Qt::Key_Tab);
  auto* cashbox = find<QComboBox>(screen, "cashboxField");
  ASSERT_TRUE(cashbox->hasFocus());
  // One Down reaches the only cashbox there is; the check on its id makes sure the payment will go
  // to that box.
  press(Qt::Key_Down);
  ASSERT_EQ(cashbox->currentData().toLongLong(), box);
  // 456,000 − 10,000 = 446,000; tax 40,140; less 50,000 paid.
  EXPECT_EQ(find<QLabel>(screen, "netTotal")->text(), "۴۳۶,۱۴۰ ریال");
  // The 436,140 left to pay is added to the 100,000 the customer already owed.
  EXPECT_EQ(find<QLabel>(screen, "balanceAfter")->text(), "۵۳۶,۱۴۰ ریال بدهکار");
  QTest::qWait(20);  // the layouts settle before the picture
  saveScreenshot(&window, "invoice_form_sale_filled");

  std::vector<SeenDialog> seen;
  // Armed before F2, because the confirmation is modal and holds up the key press until it is
  // answered. Buttons are pressed in the listed order, and each dialog's title and text are kept
  // in `seen`.
  answerDialogs({"yesButton"}, &seen);
  press(Qt::Key_F2);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "ذخیره فاکتور");
  EXPECT_EQ(seen[0].text, "آیا از ذخیره این فاکتور مطمئن هستید؟");
  EXPECT_EQ(toast(), "فاکتور با موفقیت ثبت شد.");
  const auto invoices = db.select<data::Invoice>();
  ASSERT_EQ(invoices.size(), 1u);
  EXPECT_EQ(find<QLineEdit>(screen, "numberField")->text(), core::toPersianDigits(QString::number(invoices[0].id)));
  // The stored total already has the payment taken off: 446,000 + 40,140 − 50,000.
  EXPECT_DOUBLE_EQ(invoices[0].totalAmount, 436140);
  // Two of ten cheeses and three of five milks are gone, while the water, which merely resembled
  // the scanned code, is untouched.
  EXPECT_DOUBLE_EQ(productRow(cheese).stockQty, 8);
  EXPECT_DOUBLE_EQ(productRow(milk).stockQty, 2);
  EXPECT_DOUBLE_EQ(productRow(water).stockQty, 50);
  EXPECT_DOUBLE_EQ(balanceOf(ali), 536140);
  EXPECT_DOUBLE_EQ(ledger::CashboxPosting(db).balance(box), 50000);
  EXPECT_TRUE(find<QPushButton>(screen, "printButton")->isEnabled());

  // The form keeps the sale: saving again is answered as a duplicate and writes nothing.
  seen.clear();
  // Two answers are needed: the duplicate is noticed after the user has confirmed the save.
  answerDialogs({"yesButton", "okButton"}, &seen);
  press(Qt::Key_F2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].title, "فاکتور تکراری");
  EXPECT_EQ(seen[1].text, "این فاکتور قبلاً ثبت و ذخیره شده است و نیازی به ذخیره مجدد نیست.");
  EXPECT_EQ(db.select<data::Invoice>().size(), 1u);
  // A second payment would also double the money in the cashbox, so the payment rows are counted
  // as well as the invoices.
  EXPECT_EQ(db.select<data::Payment>().size(), 1u);
  EXPECT_DOUBLE_EQ(productRow(cheese).stockQty, 8);
}

TEST_F(InvoiceFormTest, SaleChecksAnswerWithTheirDialogsInOrder) {
  const qint64 empty = product("ماست", "77", 1000, 2000, 0);
  party("علی رضایی", "customer");
  InvoiceFormScreen* screen = openNew(InvoiceKind::Sale);
  ASSERT_TRUE(QTest::qWaitFor([&] { return find<TypeAheadField>(screen, "partyField")->hasFocus(); }));

  std::vector<SeenDialog> seen;
  // The question comes before the checks, so an empty form is first confirmed and then refused for
  // its missing customer.
  answerDialogs({"yesButton", "okButton"}, &seen);
  press(Qt::Key_F2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].title, "خطا");
  EXPECT_EQ(seen[1].text, "لطفاً مشتری را انتخاب کنید.");

  // A product out of stock is refused when picked, the line stays empty.
  type("علی");
  enter();
  seen.clear();
  // A single answer is enough, since the refusal comes while picking the product and no save is
  // under way.
  answerDialogs({"okButton"}, &seen);
  type("ماست");
  enter();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "خطا");
  EXPECT_EQ(seen[0].text, "موجودی کالای \"ماست\" تمام شده است.");
  EXPECT_FALSE(screen->lineAt(0)->product().has_value());
  (void)empty;

  seen.clear();
  answerDialogs({"yesButton", "okButton"}, &seen);
  press(Qt::Key_F2);
  ASSERT_EQ(seen.size(), 2u);
  // The customer is now chosen, so the check moves on to the lines, and the one left empty by the
  // refusal does not count.
  EXPECT_EQ(seen[1].text, "حداقل یک سطر معتبر (کالا + تعداد + قیمت) لازم است.");
  EXPECT_TRUE(db.select<data::Invoice>().empty());
}

TEST_F(InvoiceFormTest, SaleEditedTwiceWithACashboxKeepsOneReceipt) {
  const qint64 cheese = product("پنیر لیقوان", "6260001", 120000, 150000, 10);
  const qint64 ali = party("علی رضایی", "customer");
  const qint64 box = ledger::CashboxPosting(db).add({QStringLiteral("صندوق اصلی"), {}, {}});
  // Posted directly to the ledger, so that the form starts from a stored sale with a payment
  // already in the cashbox.
  ledger::InvoiceDraft d;
  d.partyId = ali;
  d.date = QDateTime(QDate(2026, 12, 1), QTime(10, 0));
  d.lines = {{cheese, 2, 150000}};
  d.paid = 100000;
  d.cashboxId = box;
  const qint64 id = ledger::SalePosting(db).save(d);

  // The first pass types a Persian digit and the second a Latin one, and both must be read as
  // numbers. The second edit starts from what the first one saved.
  for (const QString& qty : {QStringLiteral("۳"), QStringLiteral("4")}) {
    InvoiceFormScreen* screen = openStored(id);
    ASSERT_TRUE(screen->loaded());
    EXPECT_EQ(screen->config().kind, InvoiceKind::Sale);
    EXPECT_EQ(find<QLabel>(screen, "partyName")->text(), "خریدار: علی رضایی");
    EXPECT_EQ(find<QLineEdit>(screen, "paidField")->text(), "۱۰۰,۰۰۰");
    ASSERT_EQ(screen->lineCount(), 2);  // the stored line and the empty one
    QLineEdit* qtyField = screen->lineAt(0)->qtyField();
    qtyField->setFocus();
    qtyField->selectAll();
    type(qty);
    auto* cashbox = find<QComboBox>(screen, "cashboxField");
    // The cashbox is picked in both passes, so a receipt added per edit instead of replaced would
    // show up in the count and in the cash below.
    cashbox->setFocus();
    press(Qt::Key_Down);
    ASSERT_EQ(cashbox->currentData().toLongLong(), box);
    QTest::qWait(20);
    saveScreenshot(&window, "invoice_form_sale_editor");
    // Listens before the save, so the single request to go back is caught. No dialog answer is
    // armed here, because saving an edit asks nothing.
    QSignalSpy closed(screen, &InvoiceFormScreen::backRequested);
    qtyField->setFocus();
    press(Qt::Key_F2);
    EXPECT_EQ(toast(), "تغییرات فاکتور ذخیره شد.");
    EXPECT_EQ(closed.count(), 1);
    delete screen;
  }
  // An edit replaces the earlier quantity: 10 − 4 = 6, not a further deduction for each save.
  EXPECT_DOUBLE_EQ(productRow(cheese).stockQty, 6);
  const auto receipts = db.select<data::Payment>(eq("party_id", ali));
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_EQ(receipts[0].note.value_or(QString()), ledger::saleSettlementEditNote(id));
  // The box holds the one payment of 100,000, neither 200,000 nor 300,000 after the edits.
  EXPECT_DOUBLE_EQ(ledger::CashboxPosting(db).balance(box), 100000);
  // 4 × 150,000 less 100,000 paid.
  EXPECT_DOUBLE_EQ(balanceOf(ali), 500000);

}

TEST_F(InvoiceFormTest, EditorShowsNotFoundForAMissingInvoiceOrAPurchaseReturn) {
  const qint64 rice = product("برنج", "55", 1000, 3000, 30);
  const qint64 supplier = party("پخش البرز", "supplier");
  ledger::InvoiceDraft d;
  d.partyId = supplier;
  d.date = core::now();
  d.lines = {{rice, 1, 1000}};
  // This id does exist as an invoice, and it is the newest, so the next one up is an id that is
  // not stored. The editor must answer both in the same way.
  const qint64 purchaseReturn = ledger::PurchaseReturnPosting(db).save(d);
  const struct {
    qint64 id;
    QString message;
  } cases[] = {{purchaseReturn + 1, "خطا در بارگذاری فاکتور: فاکتور یافت نشد."},
               {purchaseReturn, "خطا در بارگذاری فاکتور: فاکتور یافت نشد."}};
  for (const auto& c : cases) {
    InvoiceFormScreen* screen = openStored(c.id);
    EXPECT_FALSE(screen->loaded()) << c.id;
    EXPECT_TRUE(find<QLabel>(screen, "notFoundText")->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast() == c.message; })) << toast().toStdString();
    delete screen;
    // Both cases expect the same text, so the old toast has to go, or the second case could pass
    // on the message of the first.
    delete Toast::current(&window);
  }
}

TEST_F(InvoiceFormTest, SaleReturnTypedThenEditedMovesStockAndBalanceBackward) {
  const qint64 cheese = product("پنیر لیقوان", "6260001", 120000, 150000, 10);
  // A party of type "both" is offered to a sale return too, and the opening debt leaves room to
  // see the balance fall.
  const qint64 ali = party("علی رضایی", "both", 1000000);
  InvoiceFormScreen* screen = openNew(InvoiceKind::SaleReturn);
  ASSERT_TRUE(QTest::qWaitFor([&] { return find<TypeAheadField>(screen, "partyField")->hasFocus(); }));
  QTest::qWait(20);
  saveScreenshot(&window, "invoice_form_sale_return_empty");
  type("علی");
  enter();
  // The code typed twice: two of it on one line.
  for (int i = 0; i < 2; ++i) {
    type("6260001");
    enter();
  }
  QTest::qWait(20);
  saveScreenshot(&window, "invoice_form_sale_return_filled");
  // No answer is armed, so a dialog opened here would be left waiting.
  press(Qt::Key_F2);  // no question for a return
  EXPECT_EQ(toast(), "فاکتور برگشت از فروش با موفقیت ثبت شد.");
  EXPECT_EQ(find<TypeAheadField>(screen, "partyField")->text(), "");  // cleared for the next
  EXPECT_EQ(screen->lineCount(), 1);
  const auto returns = db.select<data::Invoice>(eq("type", "sale_return"));
  ASSERT_EQ(returns.size(), 1u);
  // The goods come back, 10 + 2 = 12, and the debt falls by 2 × 150,000 from 1,000,000 to 700,000.
  EXPECT_DOUBLE_EQ(productRow(cheese).stockQty, 12);
  EXPECT_DOUBLE_EQ(balanceOf(ali), 700000);
  delete screen;

  InvoiceFormScreen* editor = openStored(returns[0].id);
  ASSERT_TRUE(editor->loaded());
  EXPECT_EQ(editor->config().kind, InvoiceKind::SaleReturn);
  // On opening, the editor must show the balance as it stands, without counting the stored return
  // a second time.
  EXPECT_EQ(find<QLabel>(editor, "balanceAfter")->text(), "۷۰۰,۰۰۰ ریال بدهکار");
  QLineEdit* qty = editor->lineAt(0)->qtyField();
  qty->setFocus();
  qty->selectAll();
  type("5");
  // 1,000,000 before the return, 5 × 150,000 back.
  EXPECT_EQ(find<QLabel>(editor, "balanceAfter")->text(), "۲۵۰,۰۰۰ ریال بدهکار");
  QTest::qWait(20);
  saveScreenshot(&window, "invoice_form_sale_return_editor");
  press(Qt::Key_F2);
  EXPECT_EQ(toast(), "تغییرات فاکتور برگشت از فروش ذخیره شد.");
  // The edit takes the stored two back before adding five: 10 + 5 = 15, not 12 + 5 = 17.
  EXPECT_DOUBLE_EQ(productRow(cheese).stockQty, 15);
  EXPECT_DOUBLE_EQ(balanceOf(ali), 250000);
  // Neither the return nor its edit writes a payment, as no money was entered.
  EXPECT_TRUE(db.select<data::Payment>().empty());
}

// Without its party an edited invoice is measured from 0, in its kind's direction, as it prints.
TEST_F(InvoiceFormTest, AnEditedReturnWhosePartyIsGoneShowsTheBalanceItPrints) {
  const qint64 cheese = product("پنیر لیقوان", "6260001", 120000, 150000, 10);
  const qint64 ali = party("علی رضایی", "both");
  ledger::InvoiceDraft d;
  d.partyId = ali;
  d.date = QDateTime::currentDateTime();
  d.lines = {{cheese, 2, 150000}};
  const qint64 id = ledger::InvoicePosting(db, InvoiceKind::SaleReturn).save(d);
  // Removes the party after posting, so the invoice is left pointing at an id that no longer has a
  // row.
  db.remove<data::Party>(eq("id", ali));

  InvoiceFormScreen* editor = openStored(id);
  ASSERT_TRUE(editor->loaded());
  // Starts from 0 and subtracts 2 × 150,000, as a sale return credits the party: 300,000 in
  // credit.
  EXPECT_EQ(find<QLabel>(editor, "balanceAfter")->text(), "۳۰۰,۰۰۰ ریال بستانکار");
  EXPECT_DOUBLE_EQ(editor->printout().previousBalance, 0);
}

TEST_F(InvoiceFormTest, PurchaseMovesTheWeightedBuyPriceAndClearsTheForm) {
  const qint64 rice = product("برنج", "55", 1000, 3000, 30);
  const qint64 supplier = party("پخش البرز", "supplier");
  InvoiceFormScreen* screen = openNew(InvoiceKind::Purchase);
  auto* partyField = find<TypeAheadField>(screen, "partyField");
  ASSERT_TRUE(QTest::qWaitFor([&] { return partyField->hasFocus(); }));
  QTest::qWait(20);
  saveScreenshot(&window, "invoice_form_purchase_empty");
  type("البرز");
  enter();
  type("برنج");
  enter();
  EXPECT_EQ(screen->lineAt(0)->priceField()->text(), "۱,۰۰۰");  // the buy price
  type("10");
  enter();
  // The price that came with the product is selected, so that typing 2000 replaces the 1,000.
  screen->lineAt(0)->priceField()->selectAll();
  type("2000");
  enter();
  // Ten at 2,000 are now owed to the supplier, which reads as credit on the form and as −20,000 in
  // the ledger.
  EXPECT_EQ(find<QLabel>(screen, "balanceAfter")->text(), "۲۰,۰۰۰ ریال بستانکار");
  QTest::qWait(20);
  saveScreenshot(&window, "invoice_form_purchase_filled");
  std::vector<SeenDialog> seen;
  answerDialogs({"yesButton"}, &seen);
  press(Qt::Key_F2);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "ذخیره فاکتور خرید");
  EXPECT_EQ(toast(), "فاکتور خرید با موفقیت ثبت شد.");
  const data::Product after = productRow(rice);
  EXPECT_DOUBLE_EQ(after.stockQty, 40);
  // The average is weighted by quantity: (30 × 1,000 + 10 × 2,000) / 40 = 1,250. The selling price
  // stays as it was.
  EXPECT_DOUBLE_EQ(after.buyPrice, 1250);
  EXPECT_DOUBLE_EQ(after.sellPrice, 3000);
  EXPECT_DOUBLE_EQ(balanceOf(supplier), -20000);
  // Cleared, and the next number proposed from the shared sequence.
  EXPECT_TRUE(partyField->text().isEmpty());
  EXPECT_EQ(find<QLineEdit>(screen, "numberField")->text(), "۲");
  // Clearing also puts the title back to the default for the kind of invoice.
  EXPECT_EQ(find<QLineEdit>(screen, "titleField")->text(), "فاکتور خرید");
}

// The preview prints the form as it stands: before saving, after saving, and in the editor
// before its changes are saved (there without the footer line).
TEST_F(InvoiceFormTest, SaleTypedFromScratchPrintsTheFormBeforeAndAfterSavingAndInItsEditor) {
  const qint64 cheese = product("پنیر لیقوان", "6260001", 120000, 150000, 10);
  product("شیر", "1234", 40000, 52000, 5);
  const qint64 ali = party("علی رضایی", "customer", 100000);
  InvoiceFormScreen* screen = openNew(InvoiceKind::Sale);
  connectPreview(screen);
  auto* partyField = find<TypeAheadField>(screen, "partyField");
  ASSERT_TRUE(QTest::qWaitFor([&] { return partyField->hasFocus(); }));
  type("علی");
  enter();
  type("پنیر");
  enter();
  type("2");
  enter();
  enter();
  // The first scan opens the milk line and the other two raise it to three, so the form ends with
  // cheese, milk and an empty line.
  for (int i = 0; i < 3; ++i) {
    type("1234");
    enter();
  }
  ASSERT_EQ(screen->lineCount(), 3);
  screen->lineAt(2)->productField()->setFocus();
  for (int i = 0; i < 3; ++i) press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "discountField");
  type("10000");

  // 2 × 150,000 + 3 × 52,000 = 456,000, less 10,000; the customer owed 100,000 before. (The
  // text layer puts each colon after the figure it follows in reading.)
  const QStringList figures{"علیرضایی", "۱پنیرلیقوانعدد۲۱۵۰,۰۰۰ریال۳۰۰,۰۰۰ریال", "۲شیرعدد۳۵۲,۰۰۰ریال۱۵۶,۰۰۰ریال",
                            "تخفیف۱۰,۰۰۰:ریال", "جمعاینفاکتور۴۵۶,۰۰۰:ریال", "جمعنهاییفاکتور۴۴۶,۰۰۰:ریال",
                            "ماندهقبلی۱۰۰,۰۰۰:ریالبدهکار", "ماندهبعدازفاکتور۵۴۶,۰۰۰:ریالبدهکار"};
  // The same figures must appear before and after saving, and `when` tells in a failure which
  // printout lacked them.
  const auto expectFigures = [&](const QString& text, const char* when) {
    for (const QString& f : figures) EXPECT_TRUE(text.contains(f)) << when << ": " << f.toStdString();
  };
  const QByteArray draftPdf = previewAndSave(screen, "saveA4Button", QStringLiteral("invoice_preview_of_the_form"));
  keepForLooking(draftPdf, "invoice_sale_a4.pdf");
  const QString draftText = print::testing::pdfTextCompact(draftPdf);
  // Nothing is stored yet, so the file takes its name from the proposed number, while after saving
  // it takes the invoice id.
  EXPECT_EQ(lastSavedName(), "invoice_1.pdf");  // the number it is about to get
  EXPECT_TRUE(draftText.contains("شمارهفاکتور۱:")) << draftText.toStdString();
  expectFigures(draftText, "before saving");
  EXPECT_TRUE(draftText.contains("Kalvora"));
  EXPECT_TRUE(db.select<data::Invoice>().empty());  // previewing writes nothing

  std::vector<SeenDialog> seen;
  answerDialogs({"yesButton"}, &seen);
  press(Qt::Key_F2);
  ASSERT_EQ(toast(), "فاکتور با موفقیت ثبت شد.");
  const auto invoices = db.select<data::Invoice>();
  ASSERT_EQ(invoices.size(), 1u);
  // The other save button is used this time, so the A5 page is covered too; its width is compared
  // below with a small tolerance for rounding.
  const QByteArray savedPdf = previewAndSave(screen, "saveA5Button");
  keepForLooking(savedPdf, "invoice_sale_a5.pdf");
  EXPECT_EQ(lastSavedName(), QStringLiteral("invoice_%1.pdf").arg(invoices[0].id));
  EXPECT_NEAR(print::testing::pdfPageSizes(savedPdf).front().width(), print::PageFormat::a5().width, 0.5);
  expectFigures(print::testing::pdfTextCompact(savedPdf), "after saving");
  delete screen;

  // The editor prints its unsaved change; the previous balance leaves the sale itself out.
  InvoiceFormScreen* editor = openStored(invoices[0].id);
  ASSERT_TRUE(editor->loaded());
  connectPreview(editor);
  // Only the quantity changes: 4 × 150,000 + 156,000 = 756,000, less the stored discount of 10,000
  // is 746,000. The customer's 546,000 without this sale's own 446,000 gives the previous 100,000,
  // so the new balance is 846,000.
  QLineEdit* qty = editor->lineAt(0)->qtyField();
  qty->setFocus();
  qty->selectAll();
  type("4");
  const QString editedText = print::testing::pdfTextCompact(previewAndSave(editor, "saveA4Button"));
  for (const char* f : {"۱پنیرلیقوانعدد۴۱۵۰,۰۰۰ریال۶۰۰,۰۰۰ریال", "جمعاینفاکتور۷۵۶,۰۰۰:ریال",
                        "جمعنهاییفاکتور۷۴۶,۰۰۰:ریال", "ماندهقبلی۱۰۰,۰۰۰:ریالبدهکار", "ماندهبعدازفاکتور۸۴۶,۰۰۰:ریالبدهکار"})
    EXPECT_TRUE(editedText.contains(QString::fromUtf8(f))) << f;
  // The draft of the new form did carry this name, so its absence here shows that the editor
  // leaves the footer out.
  EXPECT_FALSE(editedText.contains("Kalvora"));
  // Stock and balance still hold the sale as first saved, 10 − 2 and 100,000 + 446,000.
  EXPECT_DOUBLE_EQ(productRow(cheese).stockQty, 8);  // not saved
  EXPECT_DOUBLE_EQ(balanceOf(ali), 546000);
}

// Writes made elsewhere while the form is open: a stock sold out in place, a product renamed
// or added, a supplier that becomes a customer.
TEST_F(InvoiceFormTest, TheOffersFollowProductsAndPartiesChangedElsewhere) {
  const qint64 cheese = product("پنیر لیقوان", "6260001", 120000, 150000, 10);
  const qint64 milk = product("شیر", "1234", 40000, 52000, 5);
  const qint64 ali = party("علی رضایی", "customer");
  const qint64 supplier = party("پخش البرز", "supplier");
  InvoiceFormScreen* screen = openNew(InvoiceKind::Sale);
  auto* partyField = find<TypeAheadField>(screen, "partyField");
  ASSERT_TRUE(QTest::qWaitFor([&] { return partyField->hasFocus(); }));

  ledger::InvoiceDraft d;
  d.partyId = ali;
  d.date = core::now();
  // Sells all ten while the form is already open, so the form has to learn of the empty stock from
  // the change signal.
  d.lines = {{cheese, 10, 150000}};
  QSignalSpy delivered(&db, &data::AppDatabase::rowsChanged);
  ledger::SalePosting(db).save(d);
  // The signal arrives through the event loop, so typing has to wait for it, or the form would
  // still offer the old stock.
  ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.count() == 1; }));
  type("علی");
  enter();
  TypeAheadField* productField = screen->lineAt(0)->productField();
  ASSERT_TRUE(productField->hasFocus());
  std::vector<SeenDialog> seen;
  answerDialogs({"okButton"}, &seen);
  type("پنیر");
  enter();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "موجودی کالای \"پنیر لیقوان\" تمام شده است.");
  EXPECT_FALSE(screen->lineAt(0)->product());

  state::PartyInput in;
  in.name = QStringLiteral("پخش البرز");
  // The change from supplier to both is what makes this party eligible for a sale.
  in.type = QStringLiteral("both");
  parties.saveParty(supplier, in);
  // Saved under the existing id, so the product keeps its id and code while its name changes.
  products.saveProduct(milk, {QStringLiteral("شیر کم‌چرب"), QStringLiteral("1234"), QStringLiteral("عدد"), 40000, 52000, 5,
                              std::nullopt});
  const qint64 butter = product("کره", "777", 90000, 110000, 3);
  // Three writes have been made since the last wait, yet one more signal is expected, as changes
  // made together are delivered together.
  ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.count() == 2; }));
  productField->clear();
  type("کم‌چرب");
  // The search uses a word found only in the new name, so a match proves that the offer itself was
  // renewed.
  EXPECT_EQ(productField->shownOffers(), std::vector<qint64>{milk});
  productField->clear();
  type("کره");
  EXPECT_EQ(productField->shownOffers(), std::vector<qint64>{butter});
  partyField->setFocus();
  partyField->clear();
  type("پخش");
  EXPECT_EQ(partyField->shownOffers(), std::vector<qint64>{supplier});
}

// A return to the supplier takes the goods out of stock without a stock check, leaves both
// prices alone, and lowers what the store owes; the form clears for the next.
TEST_F(InvoiceFormTest, PurchaseReturnTypedTakesStockOutAndLowersWhatIsOwed) {
  // Only three in stock, fewer than the four returned below, which is what shows that no stock
  // check applies.
  const qint64 rice = product("برنج", "55", 1000, 3000, 3);
  const qint64 supplier = party("پخش البرز", "supplier", 0, 50000);
  InvoiceFormScreen* screen = openNew(InvoiceKind::PurchaseReturn);
  auto* partyField = find<TypeAheadField>(screen, "partyField");
  ASSERT_TRUE(QTest::qWaitFor([&] { return partyField->hasFocus(); }));
  EXPECT_FALSE(screen->findChild<QPushButton*>("printButton"));  // a return is not printed
  QTest::qWait(20);
  saveScreenshot(&window, "invoice_form_purchase_return_empty");
  type("البرز");
  enter();
  type("برنج");
  enter();
  EXPECT_EQ(screen->lineAt(0)->priceField()->text(), "۱,۰۰۰");  // the buy price
  type("4");
  enter();
  enter();
  // The store owed 50,000 and gives back 4 × 1,000, so 46,000 remains in the supplier's favour.
  EXPECT_EQ(find<QLabel>(screen, "balanceAfter")->text(), "۴۶,۰۰۰ ریال بستانکار");
  QTest::qWait(20);
  saveScreenshot(&window, "invoice_form_purchase_return_filled");
  press(Qt::Key_F2);  // no question for a return
  EXPECT_EQ(toast(), "فاکتور برگشت از خرید با موفقیت ثبت شد.");
  const data::Product after = productRow(rice);
  // 3 − 4 = −1: the stock may go below zero here.
  EXPECT_DOUBLE_EQ(after.stockQty, -1);
  EXPECT_DOUBLE_EQ(after.buyPrice, 1000);
  EXPECT_DOUBLE_EQ(after.sellPrice, 3000);
  EXPECT_DOUBLE_EQ(balanceOf(supplier), -46000);
  EXPECT_TRUE(partyField->text().isEmpty());
  EXPECT_EQ(screen->lineCount(), 1);
}

// Results are positions in the offer list, not ids. For "1234" the exact code at position 1 comes
// first. Then follow, in list order, position 0, whose code contains it, and position 2, whose
// name holds it in Persian digits. Blanks around the text are ignored, an empty text gives the
// whole list, and no match gives an empty one.
TEST(InvoiceOffers, ScannedCodeComesFirstAndDigitsFold) {
  const std::vector<Offer> offers{makeOffer(1, "آب معدنی", QStringLiteral("91234")), makeOffer(2, "شیر", QStringLiteral("1234")),
                                  makeOffer(3, "کیک ۱۲۳۴", std::nullopt), makeOffer(4, "نان", std::nullopt)};
  const struct {
    QString text;
    std::vector<int> rows;
  } cases[] = {{"", {0, 1, 2, 3}}, {"1234", {1, 0, 2}}, {"۱۲۳۴", {1, 0, 2}}, {" شیر ", {1}}, {"9", {0}}, {"xyz", {}}};
  for (const auto& c : cases) EXPECT_EQ(matchOffers(offers, c.text), c.rows) << c.text.toStdString();
}

}  // namespace
}  // namespace kalvora::ui
