// The product list and the type-ahead in Persian alphabetical order; the low-stock line of the
// dashboard following a sale, the low-stock list it opens and the sale form's amber stock cell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

#include "core/clock.h"
#include "ledger/sale_posting.h"
#include "reports/low_stock.h"
#include "state/auth_provider.h"
#include "state/invoice_catalogue.h"
#include "state/low_stock_threshold.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "state/store_info_provider.h"
#include "support/persian_names.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/dashboard/low_stock_line.h"
#include "ui/screens/dashboard/dashboard_screen.h"
#include "ui/screens/invoices/invoice_form_screen.h"
#include "ui/screens/invoices/invoice_line_row.h"
#include "ui/widgets/type_ahead_field.h"
#include "ui/screens/products/product_list_screen.h"
#include "ui/screens/settings/store_settings_screen.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"

// Runs the product list, the type-ahead, the dashboard, the sale form and the store settings
// against a temporary database that each test gets for itself. Products go in through the provider
// and sales straight through the ledger; the screens are then read back, with a wait wherever the
// new rows or counts arrive through the event loop. One threshold object is shared by the
// dashboard, the sale form and the settings. Two tests count on it starting at 5, and those that
// change it put 5 back at their end. PrintTo sits in QString's own namespace because GoogleTest
// finds it by argument-dependent lookup.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kalvora::ui {
namespace {

// The list screen needs a print service to be built; this one reports success and touches neither
// printer nor disk.
class NoPrinting : public PrintService {
 public:
  bool print(QWidget*, const QByteArray&) override { return true; }
  std::optional<QString> saveAs(QWidget*, const QByteArray&, const QString&) override { return std::nullopt; }
};

class OrderAndLowStockScreensTest : public testing::Test {
 protected:
  void SetUp() override {
    applyTheme(*qApp);
    data::PartiesCompanion p;
    p.name = QStringLiteral("مریم احمدی");
    p.type = QStringLiteral("customer");
    customer = db.insert(p);
  }
  // Saves a new product with a buying price of half the selling price, 125000 for the default
  // 250000. The returned id is what sell() needs.
  qint64 product(const QString& name, double stock, double price = 250000) {
    return products.saveProduct(std::nullopt, {name, std::nullopt, QStringLiteral("عدد"), price / 2, price, stock, std::nullopt});
  }
  // Posts the sale through the ledger, not through the product provider, so a screen that follows
  // it has noticed a write made elsewhere.
  void sell(qint64 productId, double qty) {
    ledger::InvoiceDraft d;
    d.partyId = customer;
    d.date = core::now();
    d.lines.push_back({productId, qty, 250000});
    ledger::SalePosting(db).save(d);
  }
  // With a threshold this opens the low-stock list, without one the full list. The window owns the
  // screen. The wait uses EXPECT because GoogleTest's ASSERT macros return without a value and
  // don't compile in a function that returns a pointer.
  ProductListScreen* openList(std::optional<int> lowStock = std::nullopt) {
    auto* screen = lowStock ? new ProductListScreen(products, printer, ProductListScreen::LowStock{*lowStock}, &window)
                            : new ProductListScreen(products, printer, &window);
    window.resize(1200, 700);
    screen->resize(1200, 700);
    window.show();
    screen->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->model()->loaded(); }));
    return screen;
  }
  static QStringList shownNames(ProductListScreen* screen) {
    QStringList names;
    for (int i = 0; i < screen->model()->rowCount(); ++i) names << screen->productAt(i)->name;
    return names;
  }

  // The order of these members matters: the database opens the path of temp, and the providers
  // refer to the database. Members are destroyed in reverse, so the window and the screens it owns
  // go before the providers, the threshold and the printer they use.
  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  state::ProductProvider products{db};
  state::PartyProvider parties{db};
  state::LowStockThreshold lowStock;
  NoPrinting printer;
  QWidget window;
  qint64 customer = 0;
};

}  // namespace

TEST_F(OrderAndLowStockScreensTest, ProductListAndTypeAheadFollowPersianOrder) {
  // Inserted backwards, so neither the id nor the byte order gives the right one.
  for (qsizetype i = kPersianOrderedNames.size() - 1; i >= 0; --i) product(kPersianOrderedNames[i], 10);
  ProductListScreen* list = openList();
  EXPECT_EQ(shownNames(list), kPersianOrderedNames);
  saveScreenshot(list, "product_list_persian_order");

  // The catalogue has its own way to the products, so the same expected order is checked on it
  // separately.
  const OfferList offers = state::InvoiceCatalogue(db).productOffers();
  QStringList offered;
  for (const Offer& o : *offers) offered << o.text;
  EXPECT_EQ(offered, kPersianOrderedNames);

  // Typed "ک": the Arabic-spelt name sits among its Persian neighbours.
  TypeAheadField field(&window);
  field.setOffers(offers);
  field.show();
  field.setFocus();
  QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, QStringLiteral("ک"), Qt::NoModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return field.offersVisible(); }));
  QStringList shown;
  // The field hands out ids, which are looked up one by one to compare names in the order shown.
  for (const qint64 id : field.shownOffers()) shown << db.selectSingle<data::Product>(data::eq("id", id)).name;
  // The second name is spelt with the Arabic kaf, U+0643, and the typed letter is the Persian one,
  // U+06A9. A plain code point order would put that name first, before "کره", and a plain
  // comparison would not match it at all.
  EXPECT_EQ(shown, (QStringList{"کره", "كيك", "کیک", "کیوی"}));
}

TEST_F(OrderAndLowStockScreensTest, DashboardLineFollowsASaleAndOpensTheLowStockList) {
  const qint64 tea = product(QStringLiteral("چای"), 7);
  product(QStringLiteral("برنج"), 5);  // at the threshold
  product(QStringLiteral("روغن"), 6);
  state::AuthProvider auth(db, QStringLiteral("pevko"));
  auth.ensureAdminUser();
  ASSERT_TRUE(auth.login(QStringLiteral("admin"), QStringLiteral("pevko")));
  DashboardScreen::Options o;
  o.withBanner = false;
  DashboardScreen dashboard(db, auth, lowStock, o);
  dashboard.resize(1400, 900);
  dashboard.show();
  LowStockLine* line = dashboard.lowStockLine();
  ASSERT_TRUE(line);
  // Stocks are 7, 5 and 6 against a threshold of 5, so only the product at exactly 5 counts.
  ASSERT_TRUE(QTest::qWaitFor([&] { return line->button()->text() == QStringLiteral("کالاهای رو به اتمام: ۱"); }))
      << line->button()->text().toStdString();

  sell(tea, 2);  // 7 → 5: at the threshold now
  ASSERT_TRUE(QTest::qWaitFor([&] { return line->figure().count() == std::optional<qint64>(2); }));
  EXPECT_EQ(line->button()->text(), QStringLiteral("کالاهای رو به اتمام: ۲"));
  saveScreenshot(&dashboard, "dashboard_low_stock_line");

  // The manager raises the threshold: the line counts again at once.
  lowStock.setValue(6);
  // There is no wait here on purpose: the text must be right as soon as setValue returns. Stocks
  // are now 5, 5 and 6, all at or under 6.
  EXPECT_EQ(line->button()->text(), QStringLiteral("کالاهای رو به اتمام: ۳"));

  QSignalSpy requested(line, &LowStockLine::listRequested);
  QTest::mouseClick(line->button(), Qt::LeftButton);
  ASSERT_EQ(requested.size(), 1);
  // The signal carries the threshold in force, so the list that gets opened can use the same limit
  // as the count.
  EXPECT_EQ(requested.at(0).at(0).toInt(), 6);
  lowStock.setValue(5);
}

TEST_F(OrderAndLowStockScreensTest, LowStockListIsLowestFirstAndTakesInAProductASaleBringsDown) {
  const qint64 tea = product(QStringLiteral("چای"), 8);
  product(QStringLiteral("برنج"), 5);
  product(QStringLiteral("آرد"), -1);
  product(QStringLiteral("روغن"), 6);
  product(QStringLiteral("نمک"), 2);
  ProductListScreen* list = openList(5);
  EXPECT_EQ(list->objectName(), QStringLiteral("lowStockListScreen"));
  // Of 8, 5, -1, 6 and 2, those at or under 5 are shown in rising order: -1, 2, 5. Stock below
  // zero counts as low too.
  EXPECT_EQ(shownNames(list), (QStringList{"آرد", "نمک", "برنج"}));

  sell(tea, 5);  // 8 → 3
  // Tea had no row when the list was opened, so the list has to look for new members and not just
  // refresh its rows. Its 3 belongs between 2 and 5.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 4; }));
  EXPECT_EQ(shownNames(list), (QStringList{"آرد", "نمک", "چای", "برنج"}));
  saveScreenshot(list, "low_stock_list");
}

TEST_F(OrderAndLowStockScreensTest, SaleFormStockCellTurnsAmberAtOrUnderTheThreshold) {
  lowStock.setValue(5);
  state::InvoiceCatalogue catalogue(db);
  // The form is on the stack although the window is its parent. It is destroyed first and leaves
  // the window's children, so it isn't deleted twice.
  InvoiceFormScreen form({db, products, parties, catalogue, lowStock}, InvoiceKind::Sale, &window);
  ASSERT_GE(form.lineCount(), 1);
  InvoiceLineRow* row = form.lineAt(0);
  auto* cell = row->findChild<QLabel*>(QStringLiteral("stockLabel"));
  ASSERT_TRUE(cell);
  // The limit itself is amber, and 5.5 is not: the stock is compared as it is, without rounding
  // down to 5.
  const struct {
    double stock;
    bool amber;
  } cases[] = {{6, false}, {5, true}, {5.5, false}, {0, true}, {-3, true}, {100, false}};
  for (const auto& c : cases) {
    data::Product p;
    p.id = 1;
    p.name = QStringLiteral("چای");
    p.unit = QStringLiteral("عدد");
    p.stockQty = c.stock;
    row->setProduct(p, std::nullopt);
    EXPECT_EQ(cell->property("lowStock").toBool(), c.amber) << c.stock;
    EXPECT_EQ(cell->styleSheet().contains((c.amber ? theme::warning() : theme::success()).name()), true) << c.stock;
  }
  row->clear();  // an empty line shows its zero in the usual colour
  EXPECT_FALSE(cell->property("lowStock").toBool());
}

}  // namespace kalvora::ui

namespace kalvora::ui {

TEST_F(OrderAndLowStockScreensTest, StoreSettingsChangeTheThresholdForTheManagerOnly) {
  state::AuthProvider auth(db, QStringLiteral("pevko"));
  auth.ensureAdminUser();
  ASSERT_TRUE(auth.login(QStringLiteral("admin"), QStringLiteral("pevko")));
  state::StoreInfoProvider info(db, auth);
  auto* screen = new StoreSettingsScreen(info, lowStock, &window);
  window.resize(1100, 1000);
  screen->resize(window.size());
  window.show();
  screen->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }));
  auto* field = screen->findChild<QSpinBox*>(QStringLiteral("lowStockThresholdField"));
  auto* save = screen->findChild<QPushButton*>(QStringLiteral("saveLowStockButton"));
  ASSERT_TRUE(field && save);
  // The settings test sets no threshold beforehand; it relies on the starting value of 5.
  EXPECT_EQ(field->text(), QStringLiteral("۵"));

  field->setFocus();
  // With the old value selected, the first digit replaces it and the second follows, which gives
  // 12.
  field->selectAll();
  QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QStringLiteral("۱"), Qt::NoModifier);
  QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QStringLiteral("۲"), Qt::NoModifier);
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(lowStock.value(), 12);
  EXPECT_EQ(Toast::current(&window)->text(), QStringLiteral("حد کالاهای رو به اتمام ذخیره شد."));
  if (auto* scroll = screen->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(save);
  saveScreenshot(screen, "store_settings_low_stock");

  // The screen stays open across the logout, so the right to change the threshold has to be
  // checked on saving, not just when the screen is built. The 3 is refused and 12 stays.
  auth.logout();
  field->setValue(3);
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(lowStock.value(), 12);
  EXPECT_EQ(Toast::current(&window)->text(), QStringLiteral("فقط مدیر می‌تواند حد کالاهای رو به اتمام را تغییر دهد."));
  lowStock.setValue(5);
}

}  // namespace kalvora::ui
