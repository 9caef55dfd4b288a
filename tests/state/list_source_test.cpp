#include <gtest/gtest.h>

#include "data/app_database.h"
#include "data/sql_functions.h"
#include "state/list_source.h"
#include "state/product_provider.h"
#include "support/temp_database.h"

using namespace kalvora;

namespace {

class ListSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.transaction([&] {
      for (int i = 0; i < 250; ++i) {
        data::ProductsCompanion p;
        p.name = QStringLiteral("کالا %1").arg(i, 3, 10, QLatin1Char('0'));
        p.code = QString::number(1000 + i);
        p.sellPrice = double(i);
        db.insert(p);
      }
    });
  }
  TempDatabase temp;
  data::AppDatabase db{temp.book()};
  state::ProductProvider products{db};
};

QStringList names(const std::vector<data::SqlRow>& rows) {
  QStringList out;
  for (const auto& r : rows) out << r.textValue(QStringLiteral("name"));
  return out;
}

// Pages near the end are read backwards from the end: they must be the same rows, in the same
// order, as reading forwards.
TEST_F(ListSourceTest, PagesFromEitherEndAgreeWithTheWholeList) {
  auto source = products.listSource();
  const state::ListFilter all;
  const int total = source->count(all);
  ASSERT_EQ(total, 250);
  const QStringList whole = names(source->all(all));
  for (int offset : {0, 100, 140, 200, 240}) {
    SCOPED_TRACE(offset);
    const QStringList page = names(source->page(all, offset, 100, total));
    EXPECT_EQ(page, whole.mid(offset, 100));
  }
}

TEST_F(ListSourceTest, SearchFoldsPersianDigitsAndCountsInSql) {
  auto source = products.listSource();
  state::ListFilter filter;
  filter.search = QStringLiteral("۱۲۴");  // codes 1124 and 1240..1249, names hold Persian text only
  EXPECT_EQ(source->count(filter), 11);
  filter.search = QStringLiteral("کالا ۰۰");  // the name holds Latin digits; the fold finds them
  EXPECT_EQ(source->count(filter), 10);
  const auto rows = source->rowsById(filter, {1, 2, 200});
  EXPECT_EQ(rows.size(), 2u);  // the third does not pass the search
}

}  // namespace

namespace {

// The fold in SQL and in C++ agree, on its shortcut (text that folds to itself) and off it.
TEST(SearchFoldTest, SqlAndCppFoldAlike) {
  TempDatabase temp;
  data::AppDatabase db(temp.book());
  const QStringList samples{QStringLiteral("abc 123"), QStringLiteral("ABC"), QStringLiteral("شیر پاستوریزه"),
                            QStringLiteral("کالا ۱۲۳"), QStringLiteral("٤٥٦"), QStringLiteral("كيك"),
                            QStringLiteral("می‌شود"), QStringLiteral("Ünïcode ÄB"), QString()};
  for (const QString& s : samples) {
    SCOPED_TRACE(s.toStdString());
    const auto rows = db.rawSelect(QStringLiteral("SELECT kalvora_fold(?) AS f"), {s});
    EXPECT_EQ(rows.front().textValue(QStringLiteral("f")), data::foldForSearch(s));
  }
  EXPECT_EQ(data::foldForSearch(QStringLiteral("كيك ۱۲")), QStringLiteral("کیک 12"));
}

}  // namespace

// A long list with totals is counted and summed in one scan; the sums kept from the count are
// used only for the same filter on unchanged books.
TEST_F(ListSourceTest, SumsKeptFromTheCountFollowAWriteAndTheFilter) {
  state::ListDefinition list;
  list.from = QStringLiteral("\"products\"");
  list.idColumn = QStringLiteral("\"products\".\"id\"");
  list.select = {QStringLiteral("\"products\".\"name\" AS \"name\"")};
  list.searchColumns = {QStringLiteral("\"products\".\"code\"")};
  list.totals = {QStringLiteral("TOTAL(\"products\".\"sell_price\") AS \"sum_price\"")};
  const state::ListSource source(db, list);
  auto sum = [&](const state::ListFilter& f) { return source.totals(f)->doubleValue(QStringLiteral("sum_price")); };
  const state::ListFilter all;
  state::ListFilter some;
  some.search = QStringLiteral("100");  // codes 1000..1009 and 1100

  EXPECT_EQ(source.count(all), 250);
  EXPECT_EQ(sum(all), 249.0 * 250 / 2);  // 0 + 1 + ... + 249, straight from the count
  EXPECT_EQ(source.count(all), 250);
  db.execute(QStringLiteral("UPDATE products SET sell_price = sell_price + 1 WHERE id = 1"));
  EXPECT_EQ(sum(all), 249.0 * 250 / 2 + 1);  // written after the count: summed again
  EXPECT_EQ(source.count(all), 250);
  EXPECT_EQ(sum(some), 45.0 + 1 + 100);  // another filter than the count's
  EXPECT_EQ(sum(all), 249.0 * 250 / 2 + 1);
}
