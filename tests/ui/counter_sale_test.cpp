// The sale at the counter, driven as a cashier and a scanner drive it: codes in bursts of keys,
// names and quantities typed by hand, lines changed and removed with keys, Escape and leaving,
// and the save answered with Enter — the stored rows equal the figures worked by hand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include "ledger/cashbox_posting.h"
#include "ledger/invoice_math.h"
#include "state/invoice_catalogue.h"
#include "state/low_stock_threshold.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "support/key_input.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/invoices/invoice_form_screen.h"
#include "ui/screens/invoices/invoice_line_row.h"
#include "ui/theme.h"
#include "ui/widgets/scan_burst_filter.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {
namespace {

using data::eq;
using test::answerDialogs;
using test::enter;
using test::press;
using test::SeenDialog;

class CounterSaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    applyTheme(*qApp);
    window.resize(1366, 728);
    window.setLayoutDirection(Qt::RightToLeft);
    test::keyWindow() = &window;
  }
  void TearDown() override { test::keyWindow() = nullptr; }

  qint64 product(const QString& name, const QString& code, double sell, double stock) {
    return products.saveProduct(std::nullopt, {name, code, QStringLiteral("عدد"), sell / 2, sell, stock, std::nullopt});
  }
  qint64 customer(const QString& name) {
    state::PartyInput in;
    in.name = name;
    in.type = QStringLiteral("customer");
    return parties.saveParty(std::nullopt, in);
  }
  InvoiceFormScreen* openSale() {
    auto* screen = new InvoiceFormScreen({db, products, parties, catalogue(), lowStock}, InvoiceKind::Sale, &window);
    screen->resize(window.size());
    // The keys' own clock: a hand leaves 150 ms between keys, a scanner 4.
    screen->scanFilter()->setClock([this] { return now; });
    window.show();
    screen->show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    return screen;
  }
  // Keys typed by a person, then Enter when asked.
  void byHand(const QString& text, bool thenEnter = false) {
    for (const QChar c : text) {
      now += 150;
      test::type(QString(c));
    }
    if (thenEnter) {
      now += 150;
      enter();
    }
  }
  // A scanner's burst: the code's characters and Enter a few milliseconds apart.
  void scan(const QString& code) {
    now += 1000;  // the cashier's hand left the keyboard a moment ago
    for (const QChar c : code) {
      now += 4;
      test::type(QString(c));
    }
    now += 4;
    enter();
  }
  QString focused() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }
  QString toast() {
    Toast* t = Toast::current(&window);
    return t && t->isVisible() ? t->text() : QString();
  }
  double qtyOn(InvoiceFormScreen* s, int line) { return s->lineAt(line)->line().qty; }

  // Read at the first form that offers products or parties, as the application does.
  state::InvoiceCatalogue& catalogue() {
    if (!_catalogue) _catalogue = std::make_unique<state::InvoiceCatalogue>(db);
    return *_catalogue;
  }

  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  state::ProductProvider products{db};
  state::PartyProvider parties{db};
  state::LowStockThreshold lowStock;
  std::unique_ptr<state::InvoiceCatalogue> _catalogue;
  QWidget window;
  qint64 now = 1000;
};

TEST_F(CounterSaleTest, ScansTypingKeysAndEnterPostExactlyWhatWasRungUp) {
  const qint64 milk = product("شیر پرچرب ۱ لیتری", "6264230411447", 52000, 10);
  const qint64 bread = product("نان تست", "6260000000017", 10000, 20);
  const qint64 cheese = product("پنیر لیقوان", "1001", 150000, 10);
  const qint64 walkIn = customer("مشتری گذری");
  const qint64 box = ledger::CashboxPosting(db).add({QStringLiteral("صندوق"), {}, {}});
  InvoiceFormScreen* s = openSale();
  byHand("گذری", true);
  ASSERT_EQ(focused(), "productField");

  // A code scanned: one of it, and the focus waits in a fresh product field.
  scan("6264230411447");
  ASSERT_EQ(s->lineCount(), 2);
  EXPECT_EQ(s->lineAt(0)->product()->id, milk);
  EXPECT_EQ(qtyOn(s, 0), 1);
  ASSERT_TRUE(s->lineAt(1)->productField()->hasFocus());
  // The same code again: one more on its line, no new line.
  scan("6264230411447");
  EXPECT_EQ(s->lineCount(), 2);
  EXPECT_EQ(qtyOn(s, 0), 2);
  EXPECT_EQ(s->lineAt(0)->qtyField()->text(), "۲");
  scan("6260000000017");
  ASSERT_EQ(s->lineCount(), 3);
  EXPECT_EQ(s->lineAt(1)->product()->id, bread);
  ASSERT_TRUE(s->lineAt(2)->productField()->hasFocus());

  // A name typed by hand: the quantity waits selected with one in it; two and a half replace it.
  byHand("پنیر", true);
  ASSERT_TRUE(s->lineAt(2)->qtyField()->hasFocus());
  EXPECT_EQ(s->lineAt(2)->qtyField()->text(), "۱");
  byHand("۲٫۵", true);
  ASSERT_TRUE(s->lineAt(2)->priceField()->hasFocus());
  enter();
  ASSERT_EQ(s->lineCount(), 4);
  ASSERT_TRUE(s->lineAt(3)->productField()->hasFocus());

  // Up and down between lines; a quantity changed with the keys.
  press(Qt::Key_Backtab, {}, Qt::ShiftModifier);
  ASSERT_TRUE(s->lineAt(2)->priceField()->hasFocus());
  press(Qt::Key_Up);
  ASSERT_TRUE(s->lineAt(1)->priceField()->hasFocus());
  press(Qt::Key_Backtab, {}, Qt::ShiftModifier);
  ASSERT_TRUE(s->lineAt(1)->qtyField()->hasFocus());
  byHand("4");
  EXPECT_EQ(qtyOn(s, 1), 4);

  // The milk scanned while the focus sits in the bread's quantity: a scan, not a quantity.
  scan("6264230411447");
  EXPECT_EQ(qtyOn(s, 1), 4);
  EXPECT_EQ(s->lineAt(1)->qtyField()->text(), "۴");
  EXPECT_EQ(qtyOn(s, 0), 3);
  ASSERT_TRUE(s->lineAt(3)->productField()->hasFocus());

  // A code no product has: said, and nothing changes.
  scan("9999999999999");
  EXPECT_EQ(toast(), "کالایی با کد «۹۹۹۹۹۹۹۹۹۹۹۹۹» پیدا نشد.");
  EXPECT_EQ(s->lineCount(), 4);
  EXPECT_TRUE(s->lineAt(3)->productField()->text().isEmpty());

  // The bread's line removed with its key.
  s->lineAt(1)->qtyField()->setFocus();
  press(Qt::Key_Delete, {}, Qt::ControlModifier);
  ASSERT_EQ(s->lineCount(), 3);
  EXPECT_EQ(s->lineAt(1)->product()->id, cheese);

  // Escape closes the offers and leaves the draft alone.
  QSignalSpy left(s, &InvoiceFormScreen::backRequested);
  s->lineAt(2)->productField()->setFocus();
  byHand("پن");
  ASSERT_TRUE(s->lineAt(2)->productField()->offersVisible());
  press(Qt::Key_Escape);
  EXPECT_FALSE(s->lineAt(2)->productField()->offersVisible());
  QTest::qWait(20);
  EXPECT_EQ(left.count(), 0);
  EXPECT_EQ(s->lineCount(), 3);
  s->lineAt(2)->productField()->clear();

  // Tax with a Persian decimal sign; a paid amount with a fraction is refused, then typed whole.
  auto* tax = s->findChild<QLineEdit*>("taxField");
  tax->setFocus();
  byHand("۹٫۵");
  auto* paid = s->findChild<QLineEdit*>("paidField");
  paid->setFocus();
  byHand("۱۲۰۰۰٫۵");
  EXPECT_EQ(paid->text(), "۱۲,۰۰۰٫۵");
  EXPECT_EQ(toast(), "این خانه عدد اعشاری نمی‌پذیرد؛ عدد صحیح وارد کنید.");
  // F2 refuses it, no question asked, nothing posted.
  press(Qt::Key_F2);
  EXPECT_TRUE(paid->hasFocus());
  EXPECT_TRUE(db.select<data::Invoice>().empty());
  paid->selectAll();
  byHand("۲۰۰۰۰۰");
  press(Qt::Key_Tab);
  auto* cashbox = s->findChild<QComboBox*>("cashboxField");
  ASSERT_TRUE(cashbox->hasFocus());
  press(Qt::Key_Down);
  ASSERT_EQ(cashbox->currentData().toLongLong(), box);
  QTest::qWait(20);
  saveScreenshot(&window, "counter_sale_1366x728");

  // F2, and Enter on the question saves.
  std::vector<SeenDialog> seen;
  answerDialogs({"Enter"}, &seen);
  press(Qt::Key_F2);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(toast(), "فاکتور با موفقیت ثبت شد.");

  // 3 × 52,000 + 2.5 × 150,000 = 531,000; tax 9.5 % = 50,445; less 200,000 paid.
  const auto invoices = db.select<data::Invoice>();
  ASSERT_EQ(invoices.size(), 1u);
  EXPECT_DOUBLE_EQ(invoices[0].taxPercent, 9.5);
  EXPECT_DOUBLE_EQ(invoices[0].paidAmount, 200000);
  EXPECT_DOUBLE_EQ(invoices[0].totalAmount, 381445);
  const auto items = db.select<data::InvoiceItem>(eq("invoice_id", invoices[0].id));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].productId, milk);
  EXPECT_DOUBLE_EQ(items[0].qty, 3);
  EXPECT_DOUBLE_EQ(items[0].lineTotal, 156000);
  EXPECT_EQ(items[1].productId, cheese);
  EXPECT_DOUBLE_EQ(items[1].qty, 2.5);
  EXPECT_DOUBLE_EQ(items[1].lineTotal, 375000);
  EXPECT_DOUBLE_EQ(db.selectSingle<data::Product>(eq("id", milk)).stockQty, 7);
  EXPECT_DOUBLE_EQ(db.selectSingle<data::Product>(eq("id", cheese)).stockQty, 7.5);
  EXPECT_DOUBLE_EQ(db.selectSingle<data::Product>(eq("id", bread)).stockQty, 20);
  EXPECT_DOUBLE_EQ(ledger::partyBalance(db.selectSingle<data::Party>(eq("id", walkIn))), 381445);
  EXPECT_DOUBLE_EQ(ledger::CashboxPosting(db).balance(box), 200000);

  // Saved: nothing to lose, Escape leaves at once.
  press(Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return left.count() == 1; }));
}

TEST_F(CounterSaleTest, LeavingAFilledFormAsksWithStayingAsTheDefaultAnEmptyOneLeavesAtOnce) {
  product("نان تست", "6260000000017", 10000, 20);
  InvoiceFormScreen* s = openSale();
  QSignalSpy left(s, &InvoiceFormScreen::backRequested);
  s->lineAt(0)->productField()->setFocus();
  scan("6260000000017");
  ASSERT_EQ(s->lineCount(), 2);

  std::vector<SeenDialog> seen;
  answerDialogs({"Enter"}, &seen);
  press(Qt::Key_Escape);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "فاکتور ذخیره نشده است. خارج می‌شوید؟");
  QTest::qWait(20);
  EXPECT_EQ(left.count(), 0);  // Enter kept the cashier on the sale
  EXPECT_EQ(s->lineCount(), 2);

  answerDialogs({"yesButton"}, &seen);
  press(Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return left.count() == 1; }));

  InvoiceFormScreen* empty = openSale();
  QSignalSpy emptyLeft(empty, &InvoiceFormScreen::backRequested);
  empty->lineAt(0)->productField()->setFocus();
  press(Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return emptyLeft.count() == 1; }));
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(CounterSaleTest, ALinePerScanWhenTheShopSaysSo) {
  product("نان تست", "6260000000017", 10000, 20);
  InvoiceFormScreen* s = openSale();
  s->setLinePerScan(true);
  s->lineAt(0)->productField()->setFocus();
  scan("6260000000017");
  scan("6260000000017");
  ASSERT_EQ(s->lineCount(), 3);
  EXPECT_EQ(qtyOn(s, 0), 1);
  EXPECT_EQ(qtyOn(s, 1), 1);
}

// The payment method is chosen from the keyboard: Tab reaches the chips, Space picks one.
TEST_F(CounterSaleTest, ThePaymentMethodChipsAreReachedWithTabAndChosenWithSpace) {
  ledger::CashboxPosting(db).add({QStringLiteral("صندوق"), {}, {}});
  InvoiceFormScreen* s = openSale();
  auto* cashbox = s->findChild<QComboBox*>("cashboxField");
  cashbox->setFocus();
  press(Qt::Key_Down);
  ASSERT_GE(cashbox->currentIndex(), 0);
  press(Qt::Key_Tab);
  ASSERT_EQ(focused(), "methodCash");
  for (int i = 0; i < 3; ++i) press(Qt::Key_Tab);
  ASSERT_EQ(focused(), "methodCheque");
  press(Qt::Key_Space, " ");
  EXPECT_TRUE(s->findChild<QPushButton*>("methodCheque")->isChecked());
  EXPECT_FALSE(cashbox->isEnabled());  // a cheque never goes straight into a cashbox
  EXPECT_EQ(cashbox->currentIndex(), -1);
  press(Qt::Key_Tab);
  EXPECT_EQ(focused(), "noteField");
}

// A laptop's screen less its panel: the form fits, and its line table shows eight lines or more.
TEST_F(CounterSaleTest, TheSaleFitsALaptopScreenAndShowsEightLinesAtLeast) {
  for (int i = 0; i < 10; ++i) product(QStringLiteral("کالای شماره %1").arg(i + 1), QStringLiteral("62600000100%1").arg(i), 10000 * (i + 1), 50);
  customer("مشتری گذری");
  for (const QSize size : {QSize(1366, 728), QSize(1280, 680)}) {
    window.resize(size);
    InvoiceFormScreen* s = openSale();
    const QSize least = s->minimumSizeHint();
    EXPECT_LE(least.width(), size.width()) << size.width();
    EXPECT_LE(least.height(), size.height()) << size.width();
    s->lineAt(0)->productField()->setFocus();
    for (int i = 0; i < 10; ++i) scan(QStringLiteral("62600000100%1").arg(i));
    ASSERT_EQ(s->lineCount(), 11);
    QTest::qWait(20);
    auto* lines = s->findChild<QScrollArea*>("lineScroll");
    const int lineHeight = s->lineAt(0)->height();
    EXPECT_GE(lines->viewport()->height(), 8 * lineHeight) << size.width();
    // Nothing of the form runs past the window's edge.
    for (const char* name : {"saveButton", "netTotal", "balanceAfter", "noteField", "paidField", "methodCheque"}) {
      auto* w = s->findChild<QWidget*>(name);
      ASSERT_TRUE(w) << name;
      const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
      EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(r)) << name << " at " << size.width();
    }
    saveScreenshot(&window, QStringLiteral("counter_sale_ten_lines_%1x%2").arg(size.width()).arg(size.height()));
    delete s;
  }
}

}  // namespace
}  // namespace kalvora::ui
