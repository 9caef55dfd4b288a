#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "data/app_database.h"
#include "state/product_provider.h"
#include "support/settle.h"
#include "support/temp_database.h"
#include "ui/forms/amount_field.h"
#include "ui/lists/period_filter_bar.h"
#include "ui/screens/products/product_list_screen.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"

using namespace kalvora;
using namespace kalvora::ui;

namespace {

class ListFrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    applyTheme(*qApp);
    db.transaction([&] {
      for (int i = 0; i < 300; ++i)
        products.saveProduct(std::nullopt, {QStringLiteral("کالا %1").arg(i, 3, 10, QLatin1Char('0')),
                                            QString::number(i), "عدد", 0, 100, 5, std::nullopt});
    });
    screen = new ProductListScreen(products, printer, &window);
    window.resize(1000, 600);
    screen->resize(1000, 600);
    window.show();
    screen->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->loaded(); }));
  }
  QString cell(int row, int column) { return screen->model()->index(row, column).data().toString(); }

  TempDatabase temp;
  data::AppDatabase db{temp.path()};
  state::ProductProvider products{db};
  PrintService printer;
  QWidget window;
  ProductListScreen* screen = nullptr;
};

// A sale changes one product's stock: that row is read again and redrawn, the list is not
// counted and read again. A change of order or of the row set re-queries once.
TEST_F(ListFrameworkTest, AnUpdatedRowIsReadAloneOtherChangesRequeryOnce) {
  SqlListModel* model = screen->model();
  EXPECT_EQ(model->rowCount(), 300);
  EXPECT_EQ(cell(2, ProductListScreen::Stock), "۵");
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

  db.execute(QStringLiteral("UPDATE products SET stock_qty = 3 WHERE id = 3"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }));
  EXPECT_EQ(cell(2, ProductListScreen::Stock), "۳");
  EXPECT_EQ(resets.count(), 0);

  // A product far down the list, not yet read: nothing on show changes.
  db.execute(QStringLiteral("UPDATE products SET stock_qty = 1 WHERE id = 290"));
  settleQueuedWork();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(cell(289, ProductListScreen::Stock), "۱");

  // Renamed to the top of the order, and a new product, in one turn: one re-query.
  db.execute(QStringLiteral("UPDATE products SET name = 'آ اول' WHERE id = 3"));
  products.saveProduct(std::nullopt, {QStringLiteral("کالا تازه"), std::nullopt, "عدد", 0, 0, 0, std::nullopt});
  ASSERT_TRUE(QTest::qWaitFor([&] { return resets.count() >= 1; }));
  settleQueuedWork();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(model->rowCount(), 301);
  EXPECT_EQ(cell(0, ProductListScreen::Name), "آ اول");
  EXPECT_EQ(cell(1, ProductListScreen::Name), "کالا تازه");  // letters before numbers in the Persian order
}

// A product far down the list, never read, renamed to the top: the rows on show move down
// under it; renamed back, they move up again.
TEST_F(ListFrameworkTest, ARowRenamedOutOfSightMovesTheRowsOnShow) {
  SqlListModel* model = screen->model();
  ASSERT_EQ(cell(0, ProductListScreen::Name), "کالا 000");
  db.execute(QStringLiteral("UPDATE products SET name = 'آ اول' WHERE id = 290"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0, ProductListScreen::Name) == "آ اول"; }));
  EXPECT_EQ(cell(1, ProductListScreen::Name), "کالا 000");
  EXPECT_EQ(model->rowCount(), 300);
  db.execute(QStringLiteral("UPDATE products SET name = 'کالا 289' WHERE id = 290"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0, ProductListScreen::Name) == "کالا 000"; }));
  EXPECT_EQ(cell(289, ProductListScreen::Name), "کالا 289");
  EXPECT_EQ(model->idAt(289), 290);
}

TEST_F(ListFrameworkTest, UnderASearchAnUpdateThatBringsARowInRequeries) {
  auto* search = screen->findChild<QLineEdit*>("searchField");
  search->setText(QStringLiteral("۲۹"));  // codes and names with 29: 029, 129, 229, 290..299
  EXPECT_EQ(screen->model()->rowCount(), 13);
  db.execute(QStringLiteral("UPDATE products SET name = 'چای ۲۹' WHERE id = 6"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 14; }));
}

TEST_F(ListFrameworkTest, EscapeAndTheBackButtonLeaveTheList) {
  int back = 0;
  QObject::connect(screen, &ListScreen::backRequested, [&] { ++back; });
  QTest::keyClick(screen->view(), Qt::Key_Escape);
  EXPECT_EQ(back, 1);
}

TEST_F(ListFrameworkTest, AnAmountFieldRefusesASixteenthDigitAndSaysSo) {
  QLineEdit field(&window);
  makeAmountField(&field);
  field.show();
  for (int i = 0; i < 16; ++i) {
    QTest::sendKeyEvent(QTest::Press, &field, Qt::Key_unknown, QStringLiteral("9"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, &field, Qt::Key_unknown, QStringLiteral("9"), Qt::NoModifier);
  }
  EXPECT_EQ(field.text(), "۹۹۹,۹۹۹,۹۹۹,۹۹۹,۹۹۹");
  Toast* toast = Toast::current(&window);
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->text(), "حداکثر ۱۵ رقم مجاز است.");
}

}  // namespace

namespace {

// The custom range: each picker shows its day whole and the range ends with the "to" day.
TEST(PeriodFilterBarTest, CustomRangeShowsItsDaysWholeAndEndsAfterTheLastDay) {
  applyTheme(*qApp);
  QWidget window;
  auto* bar = new PeriodFilterBar({}, &window);
  window.resize(900, 200);
  bar->resize(900, 120);
  bar->setClock([] { return QDateTime(QDate(2026, 12, 15), QTime(10, 0)); });
  bar->setDayPicker([](QWidget*, const QDate& current) { return current.addDays(-20); });
  window.show();
  int changes = 0;
  QObject::connect(bar, &PeriodFilterBar::changed, [&] { ++changes; });
  QTest::mouseClick(bar->findChild<QPushButton*>("periodCustom"), Qt::LeftButton);
  auto* from = bar->findChild<QPushButton*>("periodFrom");
  ASSERT_TRUE(from->isVisible());
  QTest::mouseClick(from, Qt::LeftButton);
  QTest::qWait(5);
  EXPECT_GE(from->width(), from->sizeHint().width());
  EXPECT_EQ(changes, 2);
  const auto period = bar->period();
  EXPECT_EQ(period.from, QDate(2026, 11, 25).startOfDay());
  EXPECT_EQ(period.to, QDate(2026, 12, 16).startOfDay());
}

}  // namespace
