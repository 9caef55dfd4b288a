// AppServices: one invoice catalogue and one low-stock threshold per open books, each its own.
#include <gtest/gtest.h>

#include <QTest>

#include "app/app_services.h"
#include "support/temp_database.h"

using namespace kalvora;

namespace {

std::unique_ptr<app::AppServices> servicesOn(const QString& path, const QString& productName) {
  auto db = std::make_unique<data::AppDatabase>(path);
  data::ProductsCompanion p;
  p.name = productName;
  db->insert(p);
  return std::make_unique<app::AppServices>(std::move(db), QStringLiteral("pevko"));
}

QStringList offered(state::InvoiceCatalogue& catalogue) {
  QStringList out;
  for (const state::Offer& o : *catalogue.productOffers()) out << o.text;
  return out;
}

TEST(AppServicesTest, EachServicesObjectHasOneCatalogueAndOneThresholdOfItsOwn) {
  TempDatabase shop, other;
  auto a = servicesOn(shop.path(), QStringLiteral("چای"));
  auto b = servicesOn(other.path(), QStringLiteral("قند"));

  // Every form asks again; all of them get the catalogue the first one made.
  state::InvoiceCatalogue& first = a->invoiceCatalogue();
  EXPECT_EQ(&a->invoiceCatalogue(), &first);
  EXPECT_NE(&b->invoiceCatalogue(), &first);
  EXPECT_EQ(offered(a->invoiceCatalogue()), QStringList{"چای"});
  EXPECT_EQ(offered(b->invoiceCatalogue()), QStringList{"قند"});

  // And it stays current for the forms opened after a write.
  data::ProductsCompanion p;
  p.name = QStringLiteral("نبات");
  a->database().insert(p);
  ASSERT_TRUE(QTest::qWaitFor([&] { return offered(a->invoiceCatalogue()).size() == 2; }));
  EXPECT_EQ(&a->invoiceCatalogue(), &first);
  EXPECT_EQ(offered(b->invoiceCatalogue()), QStringList{"قند"});

  EXPECT_EQ(&a->lowStockThreshold(), &a->lowStockThreshold());
  a->lowStockThreshold().setValue(9);
  EXPECT_EQ(a->lowStockThreshold().value(), 9);
  EXPECT_EQ(b->lowStockThreshold().value(), state::LowStockThreshold::kDefault);
}

}  // namespace
