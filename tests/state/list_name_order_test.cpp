// The product list's name order kept in memory against the order SQL gives under the collation,
// after products are added, renamed, repriced, recoded and deleted through the provider, the
// list following the change notifications the books deliver.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <iostream>
#include <random>

#include "data/app_database.h"
#include "state/list_source.h"
#include "state/product_provider.h"
#include "support/temp_database.h"

using namespace kalvora;

namespace {

// Names where byte order and Persian order part: half-spaces, sizes in Persian and Latin
// digits, Arabic ي and ك, Latin brands in both cases, equal names, an empty one.
const QStringList kNames = {
    QStringLiteral("نوشابه\u200c خانواده"), QStringLiteral("نوشابه خانواده"), QStringLiteral("نوشابه‌خانواده"),
    QStringLiteral("شیر ۱.۵ لیتری"),       QStringLiteral("شیر 1.5 لیتری"),  QStringLiteral("شیر ۲ لیتری"),
    QStringLiteral("شیر 10 لیتری"),        QStringLiteral("برنج 500 گرم"),   QStringLiteral("برنج ۱۰ کیلویی"),
    QStringLiteral("برنج ۰۵۰۰ گرم"),       QStringLiteral("كيك شكلاتی"),     QStringLiteral("کیک شکلاتی"),
    QStringLiteral("پنیر"),                QStringLiteral("پنیر"),           QStringLiteral("چای کیسه‌ای"),
    QStringLiteral("Coca Cola"),           QStringLiteral("coca cola"),      QStringLiteral("Nestlé ۲۰۰ گرم"),
    QStringLiteral("آب معدنی"),            QStringLiteral("آبمیوه"),         QStringLiteral("ماست ۹۰۰ گرمی"),
    QStringLiteral("يخ"),                  QStringLiteral("ژله"),            QStringLiteral(""),
};

class ListNameOrderTest : public testing::Test {
 protected:
  TempDatabase temp;
  data::AppDatabase db{temp.book()};
  state::ProductProvider products{db};
  std::unique_ptr<state::ListSource> source = products.listSource();
  int deliveries = 0;

  void SetUp() override {
    // As the list model does: every change the books deliver reaches the source first.
    QObject::connect(&db, &data::AppDatabase::rowsChanged, &db, [this](const data::TableChanges& changes) {
      source->followChanges(changes);
      ++deliveries;
    });
  }

  void waitDelivered(int before) { ASSERT_TRUE(QTest::qWaitFor([&] { return deliveries > before; })); }

  std::vector<qint64> sqlOrder(const QString& search = {}) {
    const QString where = search.isEmpty() ? QString()
                                           : QStringLiteral(" WHERE instr(kalvora_fold(name), ?1) > 0 OR "
                                                            "instr(kalvora_fold(code), ?1) > 0");
    data::SqlValues args;
    if (!search.isEmpty()) args.push_back(search);
    std::vector<qint64> ids;
    for (const data::SqlRow& r : db.rawSelect(QStringLiteral("SELECT id FROM products") + where +
                                                  QStringLiteral(" ORDER BY name COLLATE kalvora_persian, id"),
                                              args))
      ids.push_back(r.intValue(QStringLiteral("id")));
    return ids;
  }

  // The list as the model reads it: counted, then page by page, 7 rows at a time.
  std::vector<qint64> listOrder(const state::ListFilter& filter = {}) {
    const int total = source->count(filter);
    std::vector<qint64> ids;
    for (int offset = 0; offset < total; offset += 7)
      for (const data::SqlRow& r : source->page(filter, offset, 7, total)) ids.push_back(r.intValue(QStringLiteral("_id")));
    return ids;
  }

  qint64 add(const QString& name, const QString& code) {
    return products.saveProduct(std::nullopt, {name, code, QStringLiteral("عدد"), 1000, 1500, 3, std::nullopt});
  }
};

}  // namespace

// A seeded run of writes, one to three a turn and some in one transaction; after each turn the
// whole list and a searched one read from memory equal SQL's order.
TEST_F(ListNameOrderTest, FollowsWritesInTheCollationsOrder) {
  bool given = false;
  const unsigned asked = qEnvironmentVariable("KALVORA_ORDER_SEED").toUInt(&given);
  const unsigned seed = given ? asked : 1403u;
  std::cout << "list name order seed " << seed << " (replay with KALVORA_ORDER_SEED=" << seed << ")\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return int(random() % unsigned(n)); };
  const auto anyName = [&] {
    QString name = kNames[pick(int(kNames.size()))];
    if (pick(3) == 0) name += QStringLiteral(" ") + QString::number(pick(30));
    return name;
  };

  for (int i = 0; i < 12; ++i) add(kNames[i % kNames.size()], QString::number(6260000 + i));
  ASSERT_EQ(listOrder(), sqlOrder());  // read once here; followed from now on
  state::ListFilter searched;
  searched.search = QStringLiteral("۱");  // folds to "1": names with a one, and every code
  ASSERT_EQ(listOrder(searched), sqlOrder(QStringLiteral("1")));

  std::vector<qint64> ids = sqlOrder();
  for (int turn = 0; turn < 60; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    const int before = deliveries;
    const auto write = [&] {
      const int what = pick(10);
      if (ids.empty() || what < 3) {
        ids.push_back(add(anyName(), QString::number(6270000 + pick(1000))));
        return;
      }
      const std::size_t at = std::size_t(pick(int(ids.size())));
      const data::Product p = *products.productById(ids[at]);
      state::ProductInput in{p.name, p.code, p.unit, p.buyPrice, p.sellPrice, p.stockQty, p.imagePath};
      if (what < 5) {
        products.deleteProduct(p.id);
        ids.erase(ids.begin() + std::ptrdiff_t(at));
        return;
      }
      if (what < 8) in.name = anyName();          // renamed
      else if (what < 9) in.sellPrice += 10;      // repriced: stays in place
      else in.code = QString::number(pick(100));  // recoded: the search may find it or lose it
      products.saveProduct(p.id, in);
    };
    const int writes = 1 + pick(3);
    if (pick(4) == 0) {
      db.transaction([&] {
        for (int w = 0; w < writes; ++w) write();
      });
    } else {
      for (int w = 0; w < writes; ++w) write();
    }
    waitDelivered(before);
    ASSERT_EQ(listOrder(), sqlOrder());
    ASSERT_EQ(listOrder(searched), sqlOrder(QStringLiteral("1")));
  }
}

// A write SQLite does not name row by row (a DELETE of every row) still reaches the list.
TEST_F(ListNameOrderTest, AWriteWithoutItsRowsIsReadWholeAgain) {
  add(QStringLiteral("پنیر"), QStringLiteral("1"));
  add(QStringLiteral("آب"), QStringLiteral("2"));
  ASSERT_EQ(listOrder().size(), 2u);
  int before = deliveries;
  db.remove<data::Product>({});
  waitDelivered(before);
  EXPECT_TRUE(listOrder().empty());
  before = deliveries;
  const qint64 id = add(QStringLiteral("چای"), QStringLiteral("3"));
  waitDelivered(before);
  EXPECT_EQ(listOrder(), std::vector<qint64>{id});
}
