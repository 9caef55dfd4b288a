// DashboardScreen: live tiles, responsive grid, sidebar entries and factories, logo and logout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "data/database_error.h"
#include "data/app_database.h"
#include "state/auth_provider.h"
#include "state/low_stock_threshold.h"
#include "state/store_info_provider.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/widgets/toast.h"
#include "ui/screens/dashboard/dashboard_sidebar.h"
#include "ui/screens/dashboard/stat_card.h"
#include "ui/screens/dashboard/dashboard_screen.h"
#include "ui/theme.h"
#include "ui/widgets/navigation_stack.h"

using namespace kalvora;
using ui::DashboardScreen;

namespace {

// Tests here build a dashboard over a temporary database with the admin logged in and the clock
// held at a fixed moment. They write rows straight into the database, change the logged-in user or
// register screen factories, then check the tiles, the sidebar and the screenRequested signal. A
// factory's widget reaches the test through that signal, and the test has to delete it or push it
// on a stack.
class DashboardScreenTest : public testing::Test {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.path()};
  state::AuthProvider auth{db, "pevko"};
  state::LowStockThreshold lowStock;

  void SetUp() override {
    ui::applyTheme(*qApp);
    auth.ensureAdminUser();
    ASSERT_TRUE(auth.login("admin", "pevko"));
  }
  // A Tuesday morning in the middle of Farvardin 1403, far from any day's or month's edge.
  const QDateTime now{QDate(2024, 4, 2), QTime(9, 5)};

  std::unique_ptr<DashboardScreen> make(int width = 1400) {
    DashboardScreen::Options o;
    // The screen reads the same fixed moment that sale() stamps on its invoices, so they fall in
    // its today and its current month whenever the test runs. The lambda holds the fixture's
    // pointer, so a screen must not outlive the fixture; the tests keep it in a local.
    o.clock = [this] { return now; };
    o.withBanner = false;
    auto screen = std::make_unique<DashboardScreen>(db, auth, lowStock, o);
    screen->resize(width, 900);
    screen->show();
    QCoreApplication::processEvents();
    return screen;
  }
  QStringList tileValues(DashboardScreen& s) {
    QStringList out;
    for (auto* t : s.tiles()) out << t->value();
    return out;
  }
  // `total` is what the invoice stores: what was left owed after `paid`.
  void sale(double total, const QString& type = "sale", double paid = 0) {
    // Inserts the invoice row alone. Stock and parties do not change, so a test that needs them
    // inserts them itself.
    data::InvoicesCompanion c;
    c.partyId = qint64(1);
    c.type = type;
    c.date = now;
    c.totalAmount = total;
    c.paidAmount = paid;
    db.insert(c);
  }
};

}  // namespace

TEST_F(DashboardScreenTest, TilesFollowTheBooksWithoutAnyUserAction) {
  auto screen = make();
  // An empty database shows zeros with their units, not blank tiles.
  EXPECT_EQ(tileValues(*screen), QStringList({"۰ ریال", "۰ نفر", "۰ قلم", "۰ مورد"}));
  QStringList titles;
  for (auto* t : screen->tiles()) titles << t->title();
  EXPECT_EQ(titles, QStringList({"فروش امروز", "مشتریان فعال", "موجودی انبار", "فاکتورهای ماه"}));

  // What a posted sale writes: the invoice and the stock it moves. Most of it was paid at the
  // counter, and counts all the same.
  db.transaction([&] {
    // Stored as 50000 owed after 200000 paid; the sales tile has to add the two and show 250,000.
    sale(50000, "sale", 200000);
    data::ProductsCompanion p;
    p.name = QStringLiteral("چای");
    // A fraction shows whether the tile cuts or rounds: 12.75 is expected as 12, where rounding
    // would give 13.
    p.stockQty = 12.75;
    db.insert(p);
    data::PartiesCompanion c;
    c.name = QStringLiteral("مشتری");
    c.type = QStringLiteral("customer");
    db.insert(c);
  });
  // A purchase leaves today's sales at 250,000 but raises the month's invoice count to 2.
  sale(1000, "purchase");
  // Lets the event loop run, so that refreshes queued by the writes reach the tiles before they
  // are read.
  QTest::qWait(5);
  EXPECT_EQ(tileValues(*screen), QStringList({"۲۵۰,۰۰۰ ریال", "۱ نفر", "۱۲ قلم", "۲ مورد"}));
}

TEST_F(DashboardScreenTest, GridColumnsFollowTheWindowWidth) {
  // These are window widths, while the grid goes by a narrower one: a 700 pixel window gets one
  // column although 700 lies inside the two-column range checked below.
  struct Case {
    int width, columns;
  } cases[] = {{1400, 4}, {900, 2}, {700, 1}};
  for (const Case& c : cases) {
    auto screen = make(c.width);
    QTest::qWait(5);
    EXPECT_EQ(screen->gridColumns(), c.columns) << c.width;
  }
  // The limits belong to the smaller layout: exactly 1000 still gives two columns and exactly 600
  // gives one.
  EXPECT_EQ(DashboardScreen::columnsFor(1001), 4);
  EXPECT_EQ(DashboardScreen::columnsFor(1000), 2);
  EXPECT_EQ(DashboardScreen::columnsFor(601), 2);
  EXPECT_EQ(DashboardScreen::columnsFor(600), 1);
}

TEST_F(DashboardScreenTest, ClockLineAndHeader) {
  // 20 March 2024 is the first day of 1403 in the Jalali calendar, and the day before is 29 Esfand
  // 1402. The pair checks the turn of the year, and 23:59:59 checks that seconds are dropped and
  // not rounded into the next day.
  EXPECT_EQ(DashboardScreen::clockText(QDateTime(QDate(2024, 3, 20), QTime(9, 5))), "۱۴۰۳/۰۱/۰۱ | ساعت ۰۹:۰۵");
  EXPECT_EQ(DashboardScreen::clockText(QDateTime(QDate(2024, 3, 19), QTime(23, 59, 59))), "۱۴۰۲/۱۲/۲۹ | ساعت ۲۳:۵۹");
  auto screen = make();
  // The label must come from the injected clock: 2 April 2024 is 14 Farvardin 1403.
  EXPECT_EQ(screen->findChild<QLabel*>("clockLine")->text(), "۱۴۰۳/۰۱/۱۴ | ساعت ۰۹:۰۵");
  EXPECT_EQ(screen->sidebar()->findChild<QLabel*>("versionLine")->text(), "نسخه برنامه: ۲.۴.۰");
}

TEST_F(DashboardScreenTest, EntriesStayDisabledUntilTheyHaveAScreen) {
  auto screen = make();
  ui::DashboardSidebar* bar = screen->sidebar();
  QStringList ids;
  for (const auto& g : ui::DashboardSidebar::menu())
    for (const auto& e : g.entries) ids << e.id;
  EXPECT_EQ(ids.size(), 33);
  // Buttons and factories are looked up by id, so a repeated id would make two entries share one.
  // The set drops repeats, and equal sizes mean there are none.
  EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
  // No factory has been registered yet, so the dashboard's own entry is the one that is enabled.
  for (const QString& id : ids) EXPECT_EQ(bar->entryButton(id)->isEnabled(), id == "dashboard") << id.toStdString();
  EXPECT_EQ(bar->entryButton("expenseList")->text(), "لیست هزینه‌ها");

  QSignalSpy requested(screen.get(), &DashboardScreen::screenRequested);
  QWidget* built = nullptr;
  // Registering a factory enables the entry at once. The widget it builds is remembered, to check
  // that the signal carries that very object.
  screen->setScreenFactory(ui::entry::kAbout, [&] { return built = new QWidget; });
  ASSERT_TRUE(bar->entryButton("about")->isEnabled());
  QTest::mouseClick(bar->entryButton("about"), Qt::LeftButton);
  ASSERT_EQ(requested.count(), 1);
  EXPECT_EQ(requested.at(0).at(0).value<QWidget*>(), built);
  // Nothing else is connected to the signal, so the widget is the test's to delete.
  delete built;
  QTest::mouseClick(bar->entryButton("dashboard"), Qt::LeftButton);
  // The dashboard entry is enabled but asks for no screen, so the count stays at 1.
  EXPECT_EQ(requested.count(), 1);

  // A screen that cannot read the books as it is built is not opened; the reason is told.
  screen->setScreenFactory(ui::entry::kAbout, []() -> QWidget* { throw data::DataError("disk I/O error"); });
  // The throwing factory has replaced the earlier one for the same id. Its DataError must be
  // caught on the way: no signal is sent, and a toast shows the error's text after a fixed prefix.
  QTest::mouseClick(bar->entryButton("about"), Qt::LeftButton);
  EXPECT_EQ(requested.count(), 1);
  ASSERT_TRUE(ui::Toast::current(screen.get()));
  EXPECT_EQ(ui::Toast::current(screen.get())->text(), "صفحه باز نشد: disk I/O error");
}

TEST_F(DashboardScreenTest, StoreNameAndLogoSquare) {
  {
    auto screen = make();
    // With no store saved, the sidebar falls back to a default heading and the grid logo.
    EXPECT_EQ(screen->sidebar()->findChild<QLabel*>("storeName")->text(), "پنل ادمین");
    EXPECT_EQ(screen->sidebar()->logoState(), "grid");
  }
  const QString picture = tmp.dir() + "/logo.png";
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(picture));
  const QString broken = tmp.dir() + "/broken.png";
  {
    // The block closes the file, which flushes its bytes to disk before a sidebar tries to read
    // it.
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  // An empty path and a path to a missing file both give the grid. A file that exists but cannot
  // be decoded gives the shop sign instead.
  struct Case {
    std::optional<QString> path;
    QString state;
  } cases[] = {{QString(), "grid"}, {tmp.dir() + "/deleted.png", "grid"}, {picture, "picture"}, {broken, "shop"}};
  state::StoreInfoProvider store(db, auth);
  for (const Case& c : cases) {
    // Saved before the screen is built, so each new sidebar starts with this case's logo.
    store.save("فروشگاه گلستان", {}, {}, {}, {}, {}, c.path, {});
    auto screen = make();
    QTest::qWait(5);
    EXPECT_EQ(screen->sidebar()->findChild<QLabel*>("storeName")->text(), "فروشگاه گلستان");
    EXPECT_EQ(screen->sidebar()->logoState(), c.state) << c.path.value_or("-").toStdString();
  }
}

TEST_F(DashboardScreenTest, LogoutLogsOutAtOnce) {
  auto screen = make();
  // One click has to be enough: the user is checked right after it, with no dialog answered in
  // between.
  QTest::mouseClick(screen->findChild<QPushButton*>("logoutButton"), Qt::LeftButton);
  EXPECT_FALSE(auth.currentUser().has_value());
}

// What the pictures show, asserted: at a wide and a narrow window the tiles carry the day's
// figures, lie inside the window without overlapping, the opened group shows its entries and
// the picture is not blank.
TEST_F(DashboardScreenTest, WhatTheScreenshotsShowHoldsAtBothWidths) {
  data::ProductsCompanion p;
  p.name = QStringLiteral("چای");
  p.stockQty = 1520.0;
  db.insert(p);
  // Nothing was paid, so the whole 18,500,000 is the amount owed and also the day's sales.
  sale(18500000);
  for (int w : {1400, 900}) {
    SCOPED_TRACE(w);
    auto screen = make(w);
    // Group names count from zero, so group_1 is the second titled group, the one the loop over
    // the menu below expects to be open.
    screen->sidebar()->findChild<QPushButton*>("group_1")->click();
    QCoreApplication::processEvents();
    // No customer was inserted, hence 0 persons. The stock figure has no thousands separator,
    // unlike the money.
    EXPECT_EQ(tileValues(*screen), QStringList({"۱۸,۵۰۰,۰۰۰ ریال", "۰ نفر", "۱۵۲۰ قلم", "۱ مورد"}));
    std::vector<QRect> rects;
    for (auto* t : screen->tiles()) {
      ASSERT_TRUE(t->isVisible());
      // Tile positions are relative to their parent widget. Mapping them to the screen puts all
      // rectangles in one coordinate system, so they can be compared with the window and with each
      // other.
      const QRect r(t->mapTo(screen.get(), QPoint(0, 0)), t->size());
      EXPECT_TRUE(screen->rect().contains(r)) << t->title().toStdString();
      // Each tile is checked against those before it, which covers every pair once.
      for (const QRect& other : rects) EXPECT_FALSE(r.intersects(other)) << t->title().toStdString();
      rects.push_back(r);
    }
    // The second titled group is the one opened: its entries show, the others' stay folded.
    int titled = 0;
    for (const auto& g : ui::DashboardSidebar::menu()) {
      // Untitled groups are neither counted nor checked, so the index below runs over titled
      // groups alone.
      if (g.title.isEmpty()) continue;
      // The old value is compared before the increment: 0 for the first titled group, 1 for the
      // second, which is the open one.
      const bool open = titled++ == 1;
      for (const auto& e : g.entries)
        EXPECT_EQ(screen->sidebar()->entryButton(e.id)->isVisible(), open) << e.id.toStdString();
    }
    const QImage picture = screen->grab().toImage();
    QSet<QRgb> colours;
    // Samples every seventh pixel both ways and stops at the eighth distinct colour. A blank
    // picture would yield a single one.
    for (int y = 0; y < picture.height() && colours.size() < 8; y += 7)
      for (int x = 0; x < picture.width() && colours.size() < 8; x += 7) colours.insert(picture.pixel(x, y));
    EXPECT_GE(colours.size(), 8);
    saveScreenshot(screen.get(), QStringLiteral("dashboard_%1").arg(w));
  }
}

TEST_F(DashboardScreenTest, StoreSettingsAndBackupAreClosedToAPlainUserWithTheReason) {
  // The call returns something that tests false on success; the login in the second case confirms
  // that the user exists.
  ASSERT_FALSE(auth.createUser("sara", "1234", "user", true));
  struct Case {
    const char* user;
    const char* password;
    bool manager;
  } cases[] = {{"admin", "pevko", true}, {"sara", "1234", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    // SetUp has already logged the admin in, so each case starts by leaving the previous session.
    // The screen is built after the new login.
    auth.logout();
    ASSERT_TRUE(auth.login(c.user, c.password));
    auto screen = make();
    int opened = 0;
    // All three entries get a factory, so an entry that stays disabled is disabled because of the
    // user's role and not for want of a screen. The about entry is the control, open to both
    // users.
    for (const char* id : {ui::entry::kStoreSettings, ui::entry::kBackup, ui::entry::kAbout})
      screen->setScreenFactory(id, [&] {
        ++opened;
        return new QWidget;
      });
    ui::DashboardSidebar* bar = screen->sidebar();
    EXPECT_EQ(bar->entryButton("storeSettings")->isEnabled(), c.manager);
    EXPECT_EQ(bar->entryButton("backup")->isEnabled(), c.manager);
    EXPECT_TRUE(bar->entryButton("about")->isEnabled());
    EXPECT_EQ(bar->entryButton("storeSettings")->toolTip(),
              c.manager ? QString() : QString("فقط مدیر می‌تواند تنظیمات فروشگاه را تغییر دهد."));
    EXPECT_EQ(bar->entryButton("backup")->toolTip(),
              c.manager ? QString() : QString("فقط مدیر می‌تواند از اطلاعات بکاپ بگیرد یا بکاپ را بازیابی کند."));
    // Even a click that reaches the entry opens nothing for a plain user.
    QObject::connect(screen.get(), &DashboardScreen::screenRequested, [](QWidget* w) { delete w; });
    // Emitting the signal directly bypasses the disabled button. The dashboard has to check the
    // role itself, so the factory runs once for the manager and not at all for the plain user.
    emit bar->entryActivated(ui::entry::kBackup);
    EXPECT_EQ(opened, c.manager ? 1 : 0);
  }
}

TEST_F(DashboardScreenTest, InitialPasswordWarningLeadsToTheAccountAndGoesAwayAfterAChange) {
  auto screen = make();
  // SetUp logs in with the password the admin was first created with, which is the condition for
  // the warning.
  EXPECT_TRUE(screen->showsPasswordWarning());
  auto* warning = screen->findChild<QWidget*>("passwordWarning");
  ASSERT_TRUE(warning && warning->isVisible());
  EXPECT_EQ(screen->findChild<QLabel*>("passwordWarningText")->text(),
            "رمز عبور مدیر هنوز رمز اولیه نرم‌افزار است؛ برای امنیت اطلاعات آن را تغییر دهید.");
  QWidget* account = nullptr;
  screen->setScreenFactory(ui::entry::kAdminAccount, [&] { return account = new QWidget; });
  QSignalSpy requested(screen.get(), &DashboardScreen::screenRequested);
  QTest::mouseClick(screen->findChild<QPushButton*>("adminAccountButton"), Qt::LeftButton);
  ASSERT_EQ(requested.count(), 1);
  EXPECT_EQ(requested.at(0).at(0).value<QWidget*>(), account);
  delete account;

  // An empty result means success. The warning must disappear on the open screen as part of this
  // call, since no events are processed before the checks.
  ASSERT_FALSE(auth.changeManagerCredentials("pevko", std::nullopt, QString("a-better-one")));
  EXPECT_FALSE(screen->showsPasswordWarning());
  EXPECT_FALSE(warning->isVisible());
}

// The counter's keys open the new documents from wherever the focus is on the dashboard, and do
// nothing while another screen is on top of it.
TEST_F(DashboardScreenTest, FunctionKeysOpenTheNewDocumentsOnlyFromTheDashboard) {
  DashboardScreen::Options o;
  o.withBanner = false;
  auto* screen = new DashboardScreen(db, auth, lowStock, o);
  ui::NavigationStack stack(screen);
  stack.resize(1280, 680);
  stack.show();
  stack.activateWindow();
  // Key events depend on focus, and QApplication::focusWidget() is null until a window of the
  // application is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&stack));
  const struct {
    Qt::Key key;
    const char* id;
    const char* hint;
  } cases[] = {{Qt::Key_F4, ui::entry::kSaleInvoice, "F4"},     {Qt::Key_F5, ui::entry::kSaleReturn, "F5"},
               {Qt::Key_F6, ui::entry::kPurchaseInvoice, "F6"}, {Qt::Key_F7, ui::entry::kPurchaseReturn, "F7"},
               {Qt::Key_F8, ui::entry::kReceiptNew, "F8"},      {Qt::Key_F9, ui::entry::kPaymentNew, "F9"}};
  QStringList opened;
  for (const auto& c : cases)
    screen->setScreenFactory(c.id, [&opened, id = QString::fromLatin1(c.id)] {
      opened << id;
      auto* page = new QLineEdit;
      page->setObjectName(id);
      return page;
    });
  // The stack is the context object, so this connection can be found and dropped by it later.
  // Until then each page is deleted as soon as it is requested, and the dashboard stays on top.
  QObject::connect(screen, &DashboardScreen::screenRequested, &stack, [](QWidget* w) { delete w; });

  ui::DashboardSidebar* bar = screen->sidebar();
  // The null entry stands for no focused widget at all; the keys must work from there too.
  QWidget* places[] = {screen->searchField(), bar->findChild<QPushButton*>("logoutButton"), nullptr};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    QPushButton* button = bar->entryButton(c.id);
    EXPECT_EQ(button->toolTip(), QString("کلید میان‌بر: ") + c.hint);
    auto* hint = button->findChild<QLabel*>("shortcutHint");
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), c.hint);
    for (QWidget* place : places) {
      if (place) place->setFocus(Qt::OtherFocusReason);
      else if (QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();
      opened.clear();
      // Without a focused widget the key goes to the window itself.
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &stack, c.key);
      // The list was cleared before the key, so it must hold exactly one id: a key handled twice
      // would fail as surely as one that is ignored.
      EXPECT_EQ(opened, QStringList{c.id}) << (place ? place->objectName().toStdString() : "no focus");
    }
  }

  // A screen pushed on top hides the dashboard: its keys are the screen's own.
  QObject::disconnect(screen, &DashboardScreen::screenRequested, &stack, nullptr);
  // Replaces the deleting handler, which would otherwise destroy the page that is being pushed.
  // The focus moves to the page, as it would for a user who starts typing there.
  QObject::connect(screen, &DashboardScreen::screenRequested, &stack, [&stack](QWidget* w) {
    stack.push(w);
    w->setFocus(Qt::OtherFocusReason);
  });
  screen->searchField()->setFocus(Qt::OtherFocusReason);
  opened.clear();
  QTest::keyClick(screen->searchField(), Qt::Key_F8);
  // Fatal, because the rest needs the page on the stack: one request, and a depth of 2 with the
  // dashboard beneath.
  ASSERT_EQ(opened, QStringList{ui::entry::kReceiptNew});
  ASSERT_EQ(stack.depth(), 2);
  // All six keys are sent to the pushed page, F8 among them. The list and the depth must stay as
  // they were, so none of them reached the hidden dashboard's shortcuts.
  for (const auto& c : cases) QTest::keyClick(QApplication::focusWidget(), c.key);
  EXPECT_EQ(opened, QStringList{ui::entry::kReceiptNew});
  EXPECT_EQ(stack.depth(), 2);
  stack.pop();
}
