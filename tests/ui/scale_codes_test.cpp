// The counter's scale codes and a scanner typing on the Persian keyboard layout, driven through
// the sale form with real key events: weighed goods go on with their weight or the quantity their
// price buys, refusals change nothing, and the posted lines hold exactly the quantities read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "ledger/cashbox_posting.h"
#include "state/auth_provider.h"
#include "state/invoice_catalogue.h"
#include "state/low_stock_threshold.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "state/scale_code_setting.h"
#include "support/key_input.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/invoices/invoice_form_screen.h"
#include "ui/screens/invoices/invoice_line_row.h"
#include "ui/screens/settings/scale_code_setting_card.h"
#include "ui/theme.h"
#include "ui/widgets/scan_burst_filter.h"
#include "ui/widgets/toast.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include "state/store_info_provider.h"
#include "ui/screens/settings/store_settings_screen.h"

namespace kalvora::ui {
namespace {

using data::eq;
using test::answerDialogs;
using test::enter;
using test::press;
using test::SeenDialog;

class ScaleCodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    applyTheme(*qApp);
    window.resize(1366, 728);
    window.setLayoutDirection(Qt::RightToLeft);
    test::keyWindow() = &window;
  }
  void TearDown() override { test::keyWindow() = nullptr; }

  qint64 product(const QString& name, const QString& code, double sell) {
    return products.saveProduct(std::nullopt, {name, code, QStringLiteral("کیلوگرم"), sell / 2, sell, 100, std::nullopt});
  }
  InvoiceFormScreen* openSale() {
    catalogue = std::make_unique<state::InvoiceCatalogue>(db);
    auto* screen = new InvoiceFormScreen({db, products, parties, *catalogue, lowStock}, InvoiceKind::Sale, &window);
    screen->resize(window.size());
    screen->setScaleLayout(core::ScaleCodeLayout{});  // whatever the machine's settings hold
    screen->scanFilter()->setClock([this] { return now; });
    window.show();
    screen->show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    return screen;
  }
  // The keys of `text` and Enter: a scanner's burst (4 ms apart) or a hand's (150 ms apart). Each
  // key carries its character as the keyboard's layout typed it.
  void keys(const QString& text, bool byHand) {
    now += 1000;
    for (const QChar c : text) {
      now += byHand ? 150 : 4;
      test::type(QString(c));
    }
    now += byHand ? 150 : 4;
    enter();
  }
  QString toast() {
    Toast* t = Toast::current(&window);
    return t && t->isVisible() ? t->text() : QString();
  }
  QString focused() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  state::ProductProvider products{db};
  state::PartyProvider parties{db};
  state::LowStockThreshold lowStock;
  std::unique_ptr<state::InvoiceCatalogue> catalogue;
  QWidget window;
  qint64 now = 1000;
};

TEST_F(ScaleCodesTest, WeighedGoodsGoOnWithTheirWeightOrPriceAndPostExactly) {
  const qint64 cheese = product("پنیر", "123", 100000);
  const qint64 olives = product("زیتون", "00045", 300000);
  const qint64 milk = product("شیر", "6260100300019", 50000);
  state::PartyInput walkIn;
  walkIn.name = QStringLiteral("مشتری گذری");
  walkIn.type = QStringLiteral("customer");
  parties.saveParty(std::nullopt, walkIn);
  InvoiceFormScreen* s = openSale();
  keys(QStringLiteral("گذری"), true);
  ASSERT_EQ(focused(), "productField");

  core::ScaleCodeLayout price;
  price.prefixes = {24};
  price.kind = core::ScaleValueKind::Price;
  price.valueDecimals = 0;
  struct Case {
    const char* typed;
    bool byHand;
    bool priceLayout;
    qint64 product;     // the line the code added; 0: refused, nothing added
    const char* qty;    // the line's quantity as shown
    const char* toast;  // the refusal
  };
  const Case cases[] = {
      {"2200123012357", false, false, cheese, "۱٫۲۳۵", ""},  // item 00123 is the cheese written "123"
      {"2100045005003", false, false, olives, "۰٫۵", ""},
      {"2200123012357", false, false, cheese, "۱٫۲۳۵", ""},  // a second package: a line of its own
      {"6260100300019", false, false, milk, "۱", ""},        // an ordinary EAN-13: one of it
      {"2100045002507", true, false, olives, "۰٫۲۵", ""},     // typed by hand, then Enter
      {"2400123123453", false, true, cheese, "۰٫۱۲۳", ""},    // 12,345 Rials of cheese at 100,000 a kilogram
      {"2200123012358", false, false, 0, "", "رقم کنترل کد ترازوی «۲۲۰۰۱۲۳۰۱۲۳۵۸» درست نیست؛ برچسب را دوباره بخوانید."},
      {"2200999010006", false, false, 0, "", "کالایی با شماره ترازوی «۰۰۹۹۹» پیدا نشد."},
      {"2200123012358", true, false, 0, "", "رقم کنترل کد ترازوی «۲۲۰۰۱۲۳۰۱۲۳۵۸» درست نیست؛ برچسب را دوباره بخوانید."},
  };
  int filled = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    s->setScaleLayout(c.priceLayout ? price : core::ScaleCodeLayout{});
    keys(QString::fromLatin1(c.typed), c.byHand);
    if (!c.product) {
      EXPECT_EQ(toast(), QString::fromUtf8(c.toast));
      EXPECT_EQ(s->lineCount(), filled + 1);
    } else {
      ASSERT_EQ(s->lineCount(), filled + 2);
      InvoiceLineRow* line = s->lineAt(filled);
      ASSERT_TRUE(line->product().has_value());
      EXPECT_EQ(line->product()->id, c.product);
      EXPECT_EQ(line->qtyField()->text(), QString::fromUtf8(c.qty));
      ++filled;
    }
    // The code never stays in the field; the focus waits for the next one.
    EXPECT_TRUE(s->lineAt(filled)->productField()->text().isEmpty());
    ASSERT_TRUE(s->lineAt(filled)->productField()->hasFocus());
  }

  std::vector<SeenDialog> seen;
  answerDialogs({"Enter"}, &seen);
  press(Qt::Key_F2);
  ASSERT_EQ(toast(), "فاکتور با موفقیت ثبت شد.");
  const auto invoices = db.select<data::Invoice>();
  ASSERT_EQ(invoices.size(), 1u);
  const auto items = db.select<data::InvoiceItem>(eq("invoice_id", invoices[0].id));
  const std::vector<std::pair<qint64, double>> posted = {{cheese, 1.235}, {olives, 0.5}, {cheese, 1.235},
                                                         {milk, 1},       {olives, 0.25}, {cheese, 0.123}};
  ASSERT_EQ(items.size(), posted.size());
  for (std::size_t i = 0; i < posted.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].productId, posted[i].first);
    EXPECT_EQ(items[i].qty, posted[i].second);  // the double of the decimal text, exactly
  }
  EXPECT_EQ(items[5].lineTotal, 12300);  // what 0.123 kg comes to at the sale price
}

// A scanner sends key positions: on the Persian layout a code's letters arrive as Persian
// letters and its digits as Persian digits. The codes are found as on the Latin layout, by a
// burst and by hand, and a Persian word typed by hand still finds its name.
TEST_F(ScaleCodesTest, CodesTypedOnThePersianLayoutAreFoundAsOnTheLatinOne) {
  const qint64 lamp = product("لامپ", "AB-12", 80000);
  const qint64 milk = product("شیر", "6260100300019", 50000);
  const qint64 cheese = product("پنیر", "123", 100000);
  product("آرد", "adv", 40000);  // the keys of "شیر" on the Latin layout
  InvoiceFormScreen* s = openSale();
  s->lineAt(0)->productField()->setFocus();
  struct Case {
    const char16_t* typed;
    bool byHand;
    qint64 product;
    const char* qty;
  };
  const Case cases[] = {
      {u"\u0624\u200C-\u06F1\u06F2", false, lamp, "۱"},  // Shift+A, Shift+B, "-", ۱, ۲: "AB-12"
      {u"\u0634\u0630-\u06F1\u06F2", true, lamp, "۲"},   // a, b unshifted, by hand: one more
      {u"\u06F6\u06F2\u06F6\u06F0\u06F1\u06F0\u06F0\u06F3\u06F0\u06F0\u06F0\u06F1\u06F9", false, milk, "۱"},
      {u"\u0662\u0662\u0660\u0660\u0661\u0662\u0663\u0660\u0661\u0662\u0663\u0665\u0667", false, cheese, "۱٫۲۳۵"},
  };
  int filled = 0;
  for (const Case& c : cases) {
    const QString typed = QString::fromUtf16(c.typed);
    SCOPED_TRACE(typed.toStdString());
    keys(typed, c.byHand);
    EXPECT_TRUE(toast().isEmpty()) << toast().toStdString();
    const int line = c.product == lamp ? 0 : ++filled;
    ASSERT_EQ(s->lineCount(), filled + 2);
    ASSERT_TRUE(s->lineAt(line)->product().has_value());
    EXPECT_EQ(s->lineAt(line)->product()->id, c.product);
    EXPECT_EQ(s->lineAt(line)->qtyField()->text(), QString::fromUtf8(c.qty));
    ASSERT_TRUE(s->lineAt(filled + 1)->productField()->hasFocus());
  }
  // Scanned while the focus sits in the milk's quantity: the joiner of shifted B is part of the
  // burst, so the whole code is a scan and the quantity keeps its text.
  s->lineAt(1)->qtyField()->setFocus();
  keys(QString::fromUtf16(cases[0].typed), false);
  EXPECT_EQ(s->lineAt(0)->qtyField()->text(), "۳");
  EXPECT_EQ(s->lineAt(1)->qtyField()->text(), "۱");
  EXPECT_EQ(s->lineCount(), filled + 2);
  ASSERT_TRUE(s->lineAt(filled + 1)->productField()->hasFocus());
  // A Persian word by hand: the name's product, though "adv" is the flour's code.
  now += 1000;
  for (const QChar c : QStringLiteral("شیر")) {
    now += 150;
    test::type(QString(c));
  }
  now += 150;
  enter();
  ASSERT_TRUE(s->lineAt(filled + 1)->product().has_value());
  EXPECT_EQ(s->lineAt(filled + 1)->product()->id, milk);
}

// The card in the store settings: the stored layout shown, a manager's change kept, anyone
// else's refused.
TEST_F(ScaleCodesTest, TheSettingsCardShowsAndKeepsTheLayoutForAManager) {
  QTemporaryDir dir;
  QSettings settings(dir.filePath(QStringLiteral("kalvora.ini")), QSettings::IniFormat);
  state::ScaleCodeSetting setting;
  setting.bindSettings(settings);
  state::AuthProvider auth(db, QStringLiteral("pevko"));
  auth.ensureAdminUser();
  auto* card = new ScaleCodeSettingCard(setting, auth, &window);
  card->resize(760, card->sizeHint().height());
  window.resize(800, 320);
  window.show();
  QTest::qWait(20);
  auto* prefixes = card->findChild<QLineEdit*>("scalePrefixesField");
  ASSERT_TRUE(prefixes);
  EXPECT_EQ(prefixes->text(), "۲۱-۲۹");
  EXPECT_EQ(card->findChild<QSpinBox*>("scaleDecimalsField")->value(), 3);
  saveScreenshot(&window, "scale_code_setting_card");

  prefixes->setText(QStringLiteral("۲۰، ۲۴"));
  auto* kind = card->findChild<QComboBox*>("scaleKindField");
  kind->setCurrentIndex(kind->findData(int(core::ScaleValueKind::Price)));
  card->findChild<QSpinBox*>("scaleItemDigitsField")->setValue(4);
  card->findChild<QSpinBox*>("scaleValueDigitsField")->setValue(6);
  card->findChild<QSpinBox*>("scaleDecimalsField")->setValue(0);
  QTest::mouseClick(card->saveButton(), Qt::LeftButton);
  EXPECT_EQ(toast(), "فقط مدیر می‌تواند قالب کدهای ترازو را تغییر دهد.");
  EXPECT_EQ(setting.layout(), core::ScaleCodeLayout{});

  ASSERT_TRUE(auth.login(QStringLiteral("admin"), QStringLiteral("pevko")));
  QTest::mouseClick(card->saveButton(), Qt::LeftButton);
  EXPECT_EQ(toast(), "قالب کد ترازو ذخیره شد.");
  core::ScaleCodeLayout expected;
  expected.prefixes = {20, 24};
  expected.itemDigits = 4;
  expected.kind = core::ScaleValueKind::Price;
  expected.valueDigits = 6;
  expected.valueDecimals = 0;
  EXPECT_EQ(state::ScaleCodeSetting::read(settings), expected);
  EXPECT_EQ(prefixes->text(), "۲۰، ۲۴");

  prefixes->setText(QStringLiteral("۲۰۰"));
  QTest::mouseClick(card->saveButton(), Qt::LeftButton);
  EXPECT_EQ(toast(), "پیشوندها را مانند ۲۱-۲۹ یا ۲۰، ۲۲ بنویسید؛ هر پیشوند دو رقم است.");
  EXPECT_EQ(state::ScaleCodeSetting::read(settings), expected);
  delete card;

  // In its place among the store settings' cards.
  state::StoreInfoProvider info(db, auth);
  window.resize(1100, 760);
  auto* screen = new StoreSettingsScreen(info, lowStock, &window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(QTest::qWaitFor([screen] { return !screen->isLoading(); }, 2000));
  ASSERT_TRUE(screen->findChild<ScaleCodeSettingCard*>());
  auto* scroll = screen->findChild<QScrollArea*>("settingsScroll");
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  QTest::qWait(20);
  saveScreenshot(&window, "store_settings_scale_codes");
}

}  // namespace
}  // namespace kalvora::ui
