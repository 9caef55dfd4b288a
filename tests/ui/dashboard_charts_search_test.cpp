// The dashboard's live charts and its header search, driven with real key events.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "core/clock.h"
#include "core/number_utils.h"
#include "data/app_database.h"
#include "ledger/sale_posting.h"
#include "state/auth_provider.h"
#include "state/low_stock_threshold.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/dashboard/sales_charts_view.h"
#include "ui/screens/dashboard/search_popup.h"
#include "ui/screens/dashboard/dashboard_screen.h"
#include "ui/theme.h"

using namespace kalvora;
using ui::DashboardScreen;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace of QString. The Qt macros supply that namespace when Qt is built inside one, and
// expand to nothing otherwise. With it a failed comparison prints readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Real key events for any script (QTest::keyClicks knows only ASCII).
void type(QWidget* w, const QString& text) {
  // QLineEdit inserts the text an event carries, so the key code can stay unknown. One click is
  // sent per UTF-16 unit, and the popup sees the field grow letter by letter, as it would under a
  // user's hands.
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Each test gets its own database with a logged-in admin and one customer. A test inserts
// products, shows a dashboard over the same db object, then either posts sales or types into the
// search field, and reads the outcome from the widgets and signal spies.
class DashboardChartsSearchTest : public testing::Test {
 protected:
  // Declaration order matters: db opens the path tmp provides and auth works on db, so they are
  // built in this order and destroyed in reverse.
  TempDatabase tmp;
  data::AppDatabase db{tmp.path()};
  state::AuthProvider auth{db, "pevko"};
  state::LowStockThreshold lowStock;
  qint64 customer = 0;

  void SetUp() override {
    ui::applyTheme(*qApp);
    auth.ensureAdminUser();
    ASSERT_TRUE(auth.login("admin", "pevko"));
    data::PartiesCompanion p;
    p.name = QStringLiteral("مریم احمدی");
    p.type = QStringLiteral("customer");
    p.mobile = QStringLiteral("09121234567");
    customer = db.insert(p);
  }
  std::unique_ptr<DashboardScreen> make() {
    DashboardScreen::Options o;
    o.withBanner = false;
    auto screen = std::make_unique<DashboardScreen>(db, auth, lowStock, o);
    screen->resize(1400, 900);
    screen->show();
    // Runs the events that showing the screen has queued, so a test starts from a laid-out
    // dashboard.
    QCoreApplication::processEvents();
    return screen;
  }
  qint64 product(const QString& name, const QString& code) {
    data::ProductsCompanion p;
    p.name = name;
    p.code = std::optional<QString>(code);
    p.stockQty = 500.0;
    return db.insert(p);
  }
  // The default date is evaluated at each call, so a sale without one is stamped with the current
  // moment. The buyer is the customer from SetUp, and the line is worth qty times price.
  void sell(qint64 productId, double qty, double price, const QDateTime& when = core::now()) {
    ledger::InvoiceDraft d;
    d.partyId = customer;
    d.date = when;
    d.lines.push_back({productId, qty, price});
    ledger::SalePosting(db).save(d);
  }
};

}  // namespace

TEST_F(DashboardChartsSearchTest, ChartsFollowANewSaleLive) {
  const qint64 tea = product("چای", "T1");
  auto screen = make();
  ui::DailySalesChart* days = screen->dailySalesChart();
  ui::TopProductsChart* products = screen->topProductsChart();
  EXPECT_TRUE(days->showsEmptyText());
  EXPECT_TRUE(products->showsEmptyText());
  saveScreenshot(screen.get(), "dashboard_charts_empty");

  sell(tea, 3, 250000);  // the posting, as the sale form makes it, while the dashboard is shown
  // The charts may refresh a little after the posting, so the event loop is run until the daily
  // one has data, for at most two seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !days->showsEmptyText(); }, 2000));
  const QList<double> values = days->values();
  // Fatal on purpose: back() below must not be called on an empty list.
  ASSERT_EQ(values.size(), 30);
  EXPECT_EQ(values.back(), 750000);  // today is the last day of the thirty
  EXPECT_EQ(days->categories().back(),
            core::toPersianDigits(core::dateTextPieces(core::toJalali(core::today())).month + "/" +
                                  core::dateTextPieces(core::toJalali(core::today())).day));
  EXPECT_EQ(products->names(), QStringList({"چای"}));
  // Products are ranked with their sales amount, 3 × 250000 = 750000, and not with the quantity 3.
  EXPECT_EQ(products->values(), QList<double>({750000}));
}

TEST_F(DashboardChartsSearchTest, FilledChartsScreenshot) {
  const QStringList names = {"چای ممتاز لاهیجان", "برنج هاشمی", "روغن سرخ‌کردنی", "قند", "شکر", "ماکارونی",
                             "رب گوجه", "پنیر", "شیر", "ماست", "کره", "عسل"};
  QList<qint64> ids;
  for (int i = 0; i < names.size(); ++i) ids << product(names[i], QString::number(100 + i));
  const QDateTime now = core::now();
  // Day d back gets d % 4 + 1 sales, so none of the thirty days is empty. For day 5 and k = 1 the
  // product is ids[6], the quantity 2 and the price 180000 + 45000 × (36 % 9) = 180000, which
  // makes 360000.
  for (int day = 0; day < 30; ++day)
    for (int k = 0; k <= day % 4; ++k)
      sell(ids[(day + k) % ids.size()], 1 + k, 180000 + 45000 * ((day * 7 + k) % 9), now.addDays(-day));
  auto screen = make();
  ASSERT_FALSE(screen->dailySalesChart()->showsEmptyText());
  ASSERT_FALSE(screen->topProductsChart()->showsEmptyText());
  saveScreenshot(screen.get(), "dashboard_charts_filled");
}

TEST_F(DashboardChartsSearchTest, PersianDigitsFindALatinCodeAndEnterOpensTheChosenParty) {
  const qint64 rice = product("برنج", "A120");
  data::PartiesCompanion p;
  p.name = QStringLiteral("پخش ۱۲۰");  // a name with Persian digits, found by Latin ones too
  p.type = QStringLiteral("supplier");
  const qint64 supplier = db.insert(p);
  auto screen = make();
  QSignalSpy products(screen.get(), &DashboardScreen::productRequested);
  QSignalSpy parties(screen.get(), &DashboardScreen::partyRequested);
  QLineEdit* field = screen->searchField();
  ui::SearchPopup* popup = screen->searchPopup();
  field->setFocus();

  type(field, "۱۲۰");
  ASSERT_TRUE(popup->isVisible());
  // Headings are rows of their own, products before parties. The code is stored as A120 but shown
  // with Persian digits, and the Persian query still matches it.
  EXPECT_EQ(popup->rowTexts(), QStringList({ui::SearchPopup::productsHeading(), "برنج    کد A۱۲۰",
                                            ui::SearchPopup::partiesHeading(), "پخش ۱۲۰"}));
  EXPECT_EQ(popup->currentText(), "برنج    کد A۱۲۰");  // the first match, ready for Enter
  saveScreenshot(screen.get(), "dashboard_search_popup");

  QTest::keyClick(field, Qt::Key_Down);  // past the parties' heading
  EXPECT_EQ(popup->currentText(), "پخش ۱۲۰");
  QTest::keyClick(field, Qt::Key_Down);  // the last: stays
  EXPECT_EQ(popup->currentText(), "پخش ۱۲۰");
  QTest::keyClick(field, Qt::Key_Up);
  EXPECT_EQ(popup->currentText(), "برنج    کد A۱۲۰");
  QTest::keyClick(field, Qt::Key_Down);
  QTest::keyClick(field, Qt::Key_Return);
  // Return must act on the row chosen with the arrows: the supplier's id is emitted once and the
  // product, first in the list, is not requested.
  EXPECT_EQ(products.count(), 0);
  ASSERT_EQ(parties.count(), 1);
  EXPECT_EQ(parties.at(0).at(0).toLongLong(), supplier);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_TRUE(field->text().isEmpty());

  // Escape closes the list and keeps the text; typing on opens it again.
  type(field, "a12");
  // Visibility alone proves no match, since the popup also opens to say that nothing was found.
  // The lower-case query is proved by the product id at the end.
  ASSERT_TRUE(popup->isVisible());
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(field->text(), "a12");
  type(field, "0");
  ASSERT_TRUE(popup->isVisible());
  // Key_Enter is the keypad's key, while Key_Return above is the main one; both have to open the
  // current row.
  QTest::keyClick(field, Qt::Key_Enter);
  ASSERT_EQ(products.count(), 1);
  EXPECT_EQ(products.at(0).at(0).toLongLong(), rice);
}

TEST_F(DashboardChartsSearchTest, NothingFoundIsSaidAndEnterDoesNothing) {
  auto screen = make();
  QSignalSpy parties(screen.get(), &DashboardScreen::partyRequested);
  QLineEdit* field = screen->searchField();
  field->setFocus();
  type(field, "zz");
  ASSERT_TRUE(screen->searchPopup()->isVisible());
  // The message takes the place of the result rows, and Return on it must not request a party.
  EXPECT_EQ(screen->searchPopup()->rowTexts(), QStringList({"موردی یافت نشد."}));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(parties.count(), 0);
  // One Backspace for each typed letter. An emptied field hides the popup instead of reporting
  // that nothing was found.
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_FALSE(screen->searchPopup()->isVisible());
}

TEST(DashboardChartAxis, NiceTicksAndShortAmounts) {
  // A maximum of zero still gives an axis with some height, from 0 to 1.
  EXPECT_EQ(ui::niceTicks(0), (std::vector<double>{0, 1}));
  // A quarter of 750000 is 187500, and the step becomes the rounder 200000, so the last tick lies
  // above the maximum. With 1000 the quarter is already round and the last tick equals the
  // maximum.
  EXPECT_EQ(ui::niceTicks(750000), (std::vector<double>{0, 200000, 400000, 600000, 800000}));
  EXPECT_EQ(ui::niceTicks(1000), (std::vector<double>{0, 250, 500, 750, 1000}));
  EXPECT_EQ(ui::niceTicks(999.5, 2), (std::vector<double>{0, 500, 1000}));
  // Below a million the amount is written in full with separators; larger ones get a unit word,
  // with a decimal part when there is one, as in 2.5 million against 12 billion.
  EXPECT_EQ(ui::shortAmount(400000), "۴۰۰,۰۰۰");
  EXPECT_EQ(ui::shortAmount(2500000), "۲٫۵ میلیون");
  EXPECT_EQ(ui::shortAmount(12000000000.0), "۱۲ میلیارد");
}
