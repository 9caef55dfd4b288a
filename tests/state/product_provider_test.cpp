// ProductProvider: live lists, saving without touching category or activity, deleting, duplicates and the search rule.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "state/product_provider.h"
#include "support/temp_database.h"

namespace kalvora::state {
namespace {

using data::Product;

// Tests write through the provider, or through db with plain SQL for what the provider does not
// write, and then read the rows back from the same db. Each member is built from the one before
// it, so their order matters.
class ProductProviderTest : public ::testing::Test {
 protected:
  // The braces follow the order name, code, unit, buying price, selling price, stock, picture
  // path. The result is the id of the new row.
  qint64 add(const QString& name, std::optional<QString> code = std::nullopt) {
    return provider.saveProduct(std::nullopt, {name, code, QStringLiteral("عدد"), 100, 150, 3, std::nullopt});
  }
  TempDatabase temp;
  data::AppDatabase db{temp.book()};
  ProductProvider provider{db};
};

TEST_F(ProductProviderTest, LiveListFollowsEveryChangeInPersianOrder) {
  // Keeps the names of each delivery as a separate entry, so the test can tell how many came as
  // well as what the latest one held.
  std::vector<std::vector<QString>> seen;
  QObject context;
  provider.watchAllProducts(&context, [&](std::vector<Product> rows) {
    std::vector<QString> names;
    for (const Product& p : rows) names.push_back(p.name);
    seen.push_back(names);
  });
  // The watch delivers once before it returns, here with an empty list. This must stop the test on
  // failure, because back() on an empty vector is undefined.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen.back().empty());

  add(QStringLiteral("b"));
  add(QStringLiteral("B"));
  const qint64 id = add(QStringLiteral("a"));
  // Waiting for one more delivery is enough: the three products were already stored before the
  // event loop got to run, so that delivery holds them all.
  QTest::qWaitFor([&] { return seen.size() > 1; });
  // "B" and "b" are equal once folded, and the byte order then puts the capital first (0x42 before
  // 0x62).
  EXPECT_EQ(seen.back(), (std::vector<QString>{"a", "B", "b"}));  // capitals folded, then by bytes

  provider.deleteProduct(id);
  // Waits on the size of the latest list and not on the number of deliveries, so extra deliveries
  // do no harm.
  QTest::qWaitFor([&] { return seen.back().size() == 2; });
  EXPECT_EQ(seen.back(), (std::vector<QString>{"B", "b"}));
}

TEST_F(ProductProviderTest, SavingNeverWritesCategoryOrActivity) {
  // The spy has to exist before the first save, or that signal would be missing from the count
  // below.
  QSignalSpy changed(&provider, &ProductProvider::changed);
  const qint64 id = provider.saveProduct(std::nullopt, {"پنیر", QStringLiteral("12"), "کیلوگرم", 10, 20, 5, "/tmp/p.png"});
  Product inserted = db.selectSingle<Product>(data::eq("id", id));
  EXPECT_EQ(inserted.category, std::nullopt);
  EXPECT_TRUE(inserted.isActive);
  EXPECT_EQ(inserted.imagePath, QStringLiteral("/tmp/p.png"));

  // Gives both columns values that differ from those of a new row, so a save that touched them
  // would show.
  db.execute("UPDATE products SET category = 'لبنیات', is_active = 0 WHERE id = ?", {id});
  provider.saveProduct(id, {"پنیر تبریز", std::nullopt, "عدد", 11, 21, 6, std::nullopt});
  const Product updated = db.selectSingle<Product>(data::eq("id", id));
  EXPECT_EQ(updated.name, "پنیر تبریز");
  EXPECT_EQ(updated.code, std::nullopt);       // absent code writes NULL
  EXPECT_EQ(updated.imagePath, std::nullopt);  // and so does an absent picture
  EXPECT_EQ(updated.category, QStringLiteral("لبنیات"));
  EXPECT_FALSE(updated.isActive);
  // One signal for each of the two saves. The SQL update between them adds none.
  EXPECT_EQ(changed.count(), 2);

  provider.saveProduct(999, {"گمشده", std::nullopt, "عدد", 0, 0, 0, std::nullopt});  // no such row: no error
  // The update with id 999 matched nothing and did not turn into an insert, so there is still one
  // product.
  EXPECT_EQ(db.select<Product>().size(), 1u);
}

TEST_F(ProductProviderTest, DeletingLeavesInvoiceLinesPointingAtTheOldId) {
  const qint64 id = add("نان");
  // The first invoice in a new database gets id 1, which the line inserted below refers to.
  db.execute("INSERT INTO invoices (type, party_id, date, total_amount) VALUES ('sale', 1, 0, 10)");
  db.execute("INSERT INTO invoice_items (invoice_id, product_id, qty, unit_price, line_total) VALUES (1, ?, 1, 10, 10)",
             {id});
  provider.deleteProduct(id);
  EXPECT_TRUE(db.select<Product>().empty());
  // The line is neither deleted along with the product nor set to NULL; it keeps the old id.
  EXPECT_EQ(db.rawSelect("SELECT product_id FROM invoice_items").front().value("product_id"), data::SqlValue(id));
}

TEST_F(ProductProviderTest, DuplicatesByExactNameOrCodeExceptTheProductItself) {
  const qint64 cheese = add("پنیر", QStringLiteral("12"));
  add("Milk", QStringLiteral("34"));
  auto ids = [](const std::vector<Product>& found) {
    std::vector<qint64> out;
    for (const Product& p : found) out.push_back(p.id);
    return out;
  };
  // The arguments are name, code and the id to leave out. A match on either the name or the code
  // is enough, as the next line shows with the code alone.
  EXPECT_EQ(ids(provider.findDuplicates("پنیر", std::nullopt, std::nullopt)), std::vector<qint64>{cheese});
  EXPECT_EQ(ids(provider.findDuplicates("دیگر", QStringLiteral("12"), std::nullopt)), std::vector<qint64>{cheese});
  EXPECT_TRUE(provider.findDuplicates("milk", std::nullopt, std::nullopt).empty());  // case matters
  EXPECT_TRUE(provider.findDuplicates("پنیر", QStringLiteral("12"), cheese).empty());
  // "Milk" matches one product by name and "12" matches cheese by code. Cheese is left out by its
  // id, so one product remains.
  EXPECT_EQ(provider.findDuplicates("Milk", QStringLiteral("12"), cheese).size(), 1u);
}

TEST(ProductSearch, NameIgnoresCaseAndCodeFoldsPersianDigits) {
  Product p;
  p.name = QStringLiteral("Cheese پنیر");
  p.code = QStringLiteral("AB-1234");
  struct Case {
    QString search;
    bool passes;
  };
  // The search text is trimmed, so blanks alone pass like an empty search. Spaces inside it are
  // kept, which is why "cheese  پنیر" with two spaces fails against a name with one.
  const std::vector<Case> cases{{"", true},           {"   ", true},        {"CHEESE", true},  {"پنیر", true},
                                {"۱۲۳", true},        {"ab-۱۲", true},      {"  1234 ", true}, {"۱۲۳۵", false},
                                {"ماست", false},      {"cheese  پنیر", false}};
  for (const Case& c : cases) EXPECT_EQ(ProductProvider::matchesSearch(p, c.search), c.passes) << c.search.toStdString();
  // A product without a code is judged by its name alone, and "x" does not contain "1".
  Product noCode;
  noCode.name = QStringLiteral("x");
  EXPECT_FALSE(ProductProvider::matchesSearch(noCode, "1"));
}

}  // namespace
}  // namespace kalvora::state
