// The books on a server, as the tills use them: one till's committed changes reach the other
// tills' live queries row by row, a rolled-back one never does; a lost connection is told and
// mended by itself, and a transaction it cuts leaves nothing behind; ids go on after rows
// given theirs.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "data/app_database.h"
#include "support/pg_test_database.h"

namespace kalvora::data {
namespace {

class ServerBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
    server = std::make_unique<PgTestDatabase>();
  }

  qint64 addProduct(AppDatabase& db, const QString& name, double stock = 5) {
    ProductsCompanion c;
    c.name = name;
    c.stockQty = stock;
    return db.insert(c);
  }

  std::unique_ptr<PgTestDatabase> server;
};

TEST_F(ServerBookTest, OneTillsCommitsReachTheOtherTillRowByRow) {
  AppDatabase till1(server->location());
  AppDatabase till2(server->location());
  int fetched = 0;
  till2.watch({QStringLiteral("products")}, [&] { ++fetched; }, &till2);
  QSignalSpy rows(&till2, &AppDatabase::rowsChanged);
  ASSERT_EQ(fetched, 1);

  const qint64 pen = addProduct(till1, QStringLiteral("خودکار"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fetched == 2; }, 1000));
  ASSERT_EQ(rows.count(), 1);
  TableChange change = rows.takeFirst().at(0).value<TableChanges>().value(QStringLiteral("products"));
  EXPECT_TRUE(change.structural);
  EXPECT_EQ(change.rows, QSet<qint64>{pen});

  // An update in place names its rows as updated.
  till1.transaction([&] {
    ProductsCompanion c;
    c.stockQty = 4.0;
    till1.update(eq(QStringLiteral("id"), pen), c);
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return fetched == 3; }, 1000));
  change = rows.takeFirst().at(0).value<TableChanges>().value(QStringLiteral("products"));
  EXPECT_FALSE(change.structural);
  EXPECT_EQ(change.updated, QSet<qint64>{pen});
  EXPECT_EQ(till2.selectSingle<Product>(eq(QStringLiteral("id"), pen)).stockQty, 4.0);

  // Nothing is told of a transaction rolled back.
  EXPECT_THROW(till1.transaction([&] {
    addProduct(till1, QStringLiteral("مداد"));
    throw std::runtime_error("changed my mind");
  }),
               std::runtime_error);
  QTest::qWait(300);
  EXPECT_EQ(fetched, 3);
  EXPECT_EQ(till2.select<Product>().size(), 1u);
}

TEST_F(ServerBookTest, ATillSeesItsOwnCommitsAsTheFileDoes) {
  AppDatabase till(server->location());
  QSignalSpy tables(&till, &AppDatabase::tablesChanged);
  const qint64 before = till.writeMark();
  till.transaction([&] { addProduct(till, QStringLiteral("دفتر")); });
  EXPECT_NE(till.writeMark(), before);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tables.count() == 1; }, 1000));
  EXPECT_TRUE(tables.first().at(0).value<QSet<QString>>().contains(QStringLiteral("products")));
}

TEST_F(ServerBookTest, ALostConnectionIsToldAndMendedAndCutsATransactionWhole) {
  AppDatabase till(server->location());
  addProduct(till, QStringLiteral("خودکار"));
  auto killTill = [&] {
    const qint64 pid = till.rawSelect(QStringLiteral("SELECT pg_backend_pid() AS pid")).front().intValue(QStringLiteral("pid"));
    server->connection().query(QStringLiteral("SELECT pg_terminate_backend($1::integer)"), {pid});
  };

  // Cut in the middle of a transaction: neither of its rows stays.
  try {
    till.transaction([&] {
      addProduct(till, QStringLiteral("مداد"));
      killTill();
      addProduct(till, QStringLiteral("پاک‌کن"));
    });
    FAIL() << "the cut transaction was reported as saved";
  } catch (const DataError& e) {
    EXPECT_TRUE(e.text().startsWith(QStringLiteral("اتصال به سرور دفتر حساب‌ها قطع شد"))) << e.what();
  }
  // The next operation reaches the books again.
  const std::vector<Product> left = till.select<Product>();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.front().name, QStringLiteral("خودکار"));

  // Cut between operations: the next one is told, the one after works.
  killTill();
  EXPECT_THROW(till.select<Product>(), DataError);
  EXPECT_EQ(till.select<Product>().size(), 1u);
}

TEST_F(ServerBookTest, IdsGoOnAfterRowsGivenTheirsAndAreNeverReused) {
  AppDatabase till(server->location());
  EXPECT_EQ(till.nextId(QStringLiteral("products")), 1);
  const qint64 first = addProduct(till, QStringLiteral("یک"));
  EXPECT_EQ(first, 1);
  ProductsCompanion given;
  given.id = 40;
  given.name = QStringLiteral("چهل");
  EXPECT_EQ(till.insert(given), 40);
  EXPECT_EQ(till.nextId(QStringLiteral("products")), 41);
  EXPECT_EQ(addProduct(till, QStringLiteral("بعدی")), 41);
  till.remove<Product>(eq(QStringLiteral("id"), 41));
  EXPECT_EQ(addProduct(till, QStringLiteral("پس از حذف")), 42);
}

}  // namespace
}  // namespace kalvora::data
