// The product and party lists in Persian alphabetical order, read through SQL (the collation
// registered on the connection), and the low-stock view with its count at the threshold.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

#include "data/app_database.h"
#include "reports/low_stock.h"
#include "state/auth_provider.h"
#include "state/low_stock_threshold.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "support/persian_names.h"
#include "support/temp_database.h"

using namespace kalvora;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to live in the same
// namespace as QString. These macros open that namespace when Qt is built with a custom one and
// expand to nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Members are built in the order they are declared: tmp gives the book that db opens, and both
// providers are built on db. Keep that order. GoogleTest makes a new fixture for each test, so ids
// and rows do not carry over.
class NameOrderTest : public testing::Test {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.book()};
  state::ProductProvider products{db};
  state::PartyProvider parties{db};

  // The table's names inserted in a seeded shuffle, so the id order tells nothing.
  void insertShuffled(unsigned seed) {
    // A copy, because std::shuffle works in place and the ordered list is still needed as the
    // expected result.
    QStringList names = kPersianOrderedNames;
    std::mt19937 random(seed);
    std::shuffle(names.begin(), names.end(), random);
    for (const QString& name : names) {
      data::ProductsCompanion p;
      p.name = name;
      db.insert(p);
      data::PartiesCompanion c;
      c.name = name;
      c.type = QStringLiteral("customer");
      db.insert(c);
    }
  }
  static QStringList names(const std::vector<data::SqlRow>& rows) {
    QStringList out;
    for (const data::SqlRow& r : rows) out << r.textValue(QStringLiteral("name"));
    return out;
  }
};

}  // namespace

// Reads the shuffled rows back by several routes (the whole list, a page at either end, the typed
// lists) and holds each of them to the same table of names.
TEST_F(NameOrderTest, ListsReadInPersianOrderFromEitherEnd) {
  insertShuffled(42);
  const int n = int(kPersianOrderedNames.size());
  for (const auto& source : {products.listSource(), parties.listSource()}) {
    const state::ListFilter all;
    EXPECT_EQ(names(source->all(all)), kPersianOrderedNames);
    // The first rows, and the last ones (read backwards from the end).
    EXPECT_EQ(names(source->page(all, 0, 5, n)), kPersianOrderedNames.mid(0, 5));
    // With the total n passed along, a page that starts at n - 5 is the last one. However it is
    // read, its rows must come out in forward order, equal to the last five names of the table.
    EXPECT_EQ(names(source->page(all, n - 5, 5, n)), kPersianOrderedNames.mid(n - 5));
  }
  // The typed lists return objects and not SqlRow, so their order is checked separately from the
  // list sources above.
  QStringList inMemory;
  for (const data::Product& p : products.allProducts()) inMemory << p.name;
  EXPECT_EQ(inMemory, kPersianOrderedNames);
  QStringList partyNames;
  // std::nullopt sets no kind filter.
  for (const data::Party& p : parties.parties(std::nullopt)) partyNames << p.name;
  EXPECT_EQ(partyNames, kPersianOrderedNames);
}

TEST_F(NameOrderTest, EqualNamesFollowTheirIds) {
  for (const char* name : {"هل", "پنیر", "هل", "هل"}) {
    data::ProductsCompanion p;
    p.name = QString::fromUtf8(name);
    db.insert(p);
  }
  std::vector<qint64> ids;
  for (const data::SqlRow& r : products.listSource()->all({})) ids.push_back(r.intValue(QStringLiteral("_id")));
  // The repeated name has ids 1, 3 and 4. The other name has id 2 and sorts first, which gives 2,
  // 1, 3, 4. Without the tie-break on id, equal names could change places between two reads.
  EXPECT_EQ(ids, (std::vector<qint64>{2, 1, 3, 4}));
}

namespace {

class LowStockTest : public testing::Test {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.book()};
  state::ProductProvider products{db};

  // Sets name and stock and leaves the rest at their defaults. A product made this way counts as
  // active, which the low-stock list depends on.
  qint64 product(const QString& name, double stock) {
    data::ProductsCompanion p;
    p.name = name;
    p.stockQty = stock;
    return db.insert(p);
  }
};

}  // namespace

TEST_F(LowStockTest, ListAndCountTakeTheThresholdItselfAndNegativeStock) {
  const qint64 atThreshold = product(QStringLiteral("آب"), 5);
  product(QStringLiteral("برنج"), 6);  // threshold + 1
  const qint64 negative = product(QStringLiteral("پنیر"), -2);
  product(QStringLiteral("چای"), 5.5);
  const qint64 zero = product(QStringLiteral("خرما"), 0);
  const qint64 alsoZero = product(QStringLiteral("الک"), 0);  // ties on stock go by name

  std::vector<qint64> ids;
  for (const data::SqlRow& r : products.lowStockListSource(5)->all({})) ids.push_back(r.intValue(QStringLiteral("_id")));
  // Lowest stock first: -2, then the two zeros, then 5. The later of the two zeros comes ahead
  // because its name sorts first. Stocks of 5.5 and 6 are above the threshold of 5 and stay out.
  EXPECT_EQ(ids, (std::vector<qint64>{negative, alsoZero, zero, atThreshold}));

  reports::LowStockCount count(db, 5);
  // An assertion that stops the test, since the next line dereferences the optional.
  ASSERT_TRUE(count.count());
  EXPECT_EQ(*count.count(), 4);
  EXPECT_EQ(reports::LowStockCount::lineText(count.count()), QStringLiteral("کالاهای رو به اتمام: ۴"));
  count.setThreshold(6);
  // At 6 the products with 5.5 and 6 join the four from before. The same object answers for the
  // new threshold straight away, with no turn of the event loop.
  EXPECT_EQ(count.count(), std::optional<qint64>(6));
  count.setThreshold(-3);
  // The lowest stock is -2, so nothing reaches -3. The answer is a count of zero, not an empty
  // optional.
  EXPECT_EQ(count.count(), std::optional<qint64>(0));
}

TEST_F(LowStockTest, InactiveProductsAreLeftOut) {
  const qint64 active = product(QStringLiteral("آب"), 1);
  const qint64 retired = product(QStringLiteral("برنج"), 0);
  product(QStringLiteral("پنیر"), -4);
  // The two products switched off have stocks of 0 and -4, both under the threshold of 5, so
  // nothing but their activity can keep them off the list.
  db.execute("UPDATE products SET is_active = 0 WHERE id <> ?", {active});
  ASSERT_EQ(db.rawSelect("SELECT id FROM products WHERE is_active = 0").size(), 2u) << retired;

  std::vector<qint64> ids;
  for (const data::SqlRow& r : products.lowStockListSource(5)->all({})) ids.push_back(r.intValue(QStringLiteral("_id")));
  EXPECT_EQ(ids, (std::vector<qint64>{active}));
  reports::LowStockCount count(db, 5);
  EXPECT_EQ(count.count(), std::optional<qint64>(1));
  EXPECT_EQ(reports::LowStockCount::lineText(count.count()), QStringLiteral("کالاهای رو به اتمام: ۱"));
}

TEST(LowStockThresholdTest, StoredInTheSettingsAndOnlyAManagersToChange) {
  QTemporaryDir dir;
  // An ini file in a temporary directory keeps the test away from the settings of the machine it
  // runs on.
  QSettings settings(dir.filePath(QStringLiteral("kalvora.ini")), QSettings::IniFormat);
  TempDatabase tmp;
  data::AppDatabase db{tmp.book()};
  state::LowStockThreshold threshold;
  threshold.bindSettings(settings);
  EXPECT_EQ(threshold.value(), 5);  // nothing stored yet

  state::AuthProvider auth(db, QStringLiteral("pevko"));
  // Creates the account that the login below uses, so it has to run first. The password is the one
  // given to the constructor above.
  auth.ensureAdminUser();
  // change() returns a value when it refuses and an empty optional when it succeeds, so
  // has_value() being true means the change was turned down.
  EXPECT_TRUE(threshold.change(12, auth).has_value());  // nobody logged in
  EXPECT_EQ(threshold.value(), 5);
  ASSERT_TRUE(auth.login(QStringLiteral("admin"), QStringLiteral("pevko")));
  EXPECT_FALSE(threshold.change(12, auth).has_value());
  EXPECT_EQ(settings.value(QLatin1String(state::LowStockThreshold::kSettingsKey)).toInt(), 12);

  // Opened again, the books' threshold comes back from the settings.
  state::LowStockThreshold reopened;
  // This object shares nothing with the first but the settings, so a value of 12 must have been
  // read from them.
  reopened.bindSettings(settings);
  EXPECT_EQ(reopened.value(), 12);
}
