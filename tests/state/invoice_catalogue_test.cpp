// InvoiceCatalogue: the offered products and parties follow the writes, changed rows patched in
// place and the lists rebuilt only when a row comes, goes, is renamed or changes kind.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "state/invoice_catalogue.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "support/temp_database.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kalvora::state {
namespace {

QStringList texts(const OfferList& offers) {
  QStringList out;
  for (const Offer& o : *offers) out << o.text;
  return out;
}

class InvoiceCatalogueTest : public ::testing::Test {
 protected:
  qint64 product(const QString& name, const QString& code, double stock) {
    return products.saveProduct(std::nullopt, {name, code, QStringLiteral("عدد"), 1000, 2000, stock, std::nullopt});
  }
  qint64 party(const QString& name, const QString& type) {
    PartyInput in;
    in.name = name;
    in.type = type;
    return parties.saveParty(std::nullopt, in);
  }
  // Runs the writes, then waits for the catalogue to have taken them in.
  template <class Write>
  void afterWrite(const char* signal, Write write) {
    QSignalSpy spy(&catalogue(), signal);
    write();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() > 0; }));
  }
  InvoiceCatalogue& catalogue() {
    if (!_catalogue) _catalogue = std::make_unique<InvoiceCatalogue>(db);
    return *_catalogue;
  }

  TempDatabase temp;
  data::AppDatabase db{temp.book()};
  ProductProvider products{db};
  PartyProvider parties{db};
  std::unique_ptr<InvoiceCatalogue> _catalogue;
};

TEST_F(InvoiceCatalogueTest, ProductsFollowAnInsertAStockChangeARenameAndADelete) {
  const qint64 bread = product(QStringLiteral("نان"), QStringLiteral("100"), 4);
  const qint64 tea = product(QStringLiteral("چای"), QStringLiteral("200"), 9);
  InvoiceCatalogue& c = catalogue();
  EXPECT_EQ(texts(c.productOffers()), (QStringList{"چای", "نان"}));

  afterWrite(SIGNAL(productsChanged()), [&] { product(QStringLiteral("آب"), QStringLiteral("300"), 1); });
  EXPECT_EQ(texts(c.productOffers()), (QStringList{"آب", "چای", "نان"}));

  // Only the stock moved: that row is read again, the offers stay the very same list.
  const OfferList before = c.productOffers();
  afterWrite(SIGNAL(productsChanged()),
             [&] { db.execute(QStringLiteral("UPDATE products SET stock_qty = 2 WHERE id = ?"), {tea}); });
  EXPECT_EQ(c.productOffers(), before);
  ASSERT_TRUE(c.product(tea));
  EXPECT_EQ(c.product(tea)->stockQty, 2);
  EXPECT_EQ(c.product(bread)->stockQty, 4);

  // A new name and code: new offers, in the new order, and the code finds it.
  afterWrite(SIGNAL(productsChanged()), [&] {
    db.execute(QStringLiteral("UPDATE products SET name = ?, code = ? WHERE id = ?"),
               {QStringLiteral("بستنی"), QStringLiteral("555"), bread});
  });
  EXPECT_NE(c.productOffers(), before);
  EXPECT_EQ(texts(c.productOffers()), (QStringList{"آب", "بستنی", "چای"}));
  EXPECT_EQ(offerWithCode(*c.productOffers(), QStringLiteral("۵۵۵")), std::optional<qint64>(bread));
  EXPECT_EQ(offerWithCode(*c.productOffers(), QStringLiteral("100")), std::nullopt);
  EXPECT_EQ(c.product(bread)->name, QStringLiteral("بستنی"));

  afterWrite(SIGNAL(productsChanged()), [&] { products.deleteProduct(tea); });
  EXPECT_EQ(texts(c.productOffers()), (QStringList{"آب", "بستنی"}));
  EXPECT_FALSE(c.product(tea));
}

TEST_F(InvoiceCatalogueTest, PartiesFollowInsertsABalanceAKindAndADelete) {
  InvoiceCatalogue& c = catalogue();
  qint64 ali = 0, sara = 0, baran = 0;
  afterWrite(SIGNAL(partiesChanged()), [&] {
    ali = party(QStringLiteral("علی"), QStringLiteral("customer"));
    sara = party(QStringLiteral("سارا"), QStringLiteral("supplier"));
    baran = party(QStringLiteral("باران"), QStringLiteral("both"));
  });
  EXPECT_EQ(texts(c.partyOffers(false)), (QStringList{"باران", "سارا", "علی"}));
  EXPECT_EQ(texts(c.partyOffers(true)), (QStringList{"باران", "علی"}));
  EXPECT_EQ(texts(c.counterpartyOffers()), (QStringList{"باران", "سارا", "علی"}));

  // A balance moved: the row is patched, every offer list stays as it was.
  const OfferList all = c.partyOffers(false);
  afterWrite(SIGNAL(partiesChanged()),
             [&] { db.execute(QStringLiteral("UPDATE parties SET opening_debit = 7000 WHERE id = ?"), {ali}); });
  EXPECT_EQ(c.partyOffers(false), all);
  ASSERT_TRUE(c.party(ali));
  EXPECT_EQ(c.party(ali)->openingDebit, 7000);

  // A customer made a supplier leaves the sale forms' offers; a kind the program never writes
  // leaves the payments' offers too, but the purchase forms still offer it.
  const struct {
    qint64 id;
    const char* type;
    QStringList customers, counterparties;
  } cases[] = {
      {ali, "supplier", {"باران"}, {"باران", "سارا", "علی"}},
      {sara, "", {"باران"}, {"باران", "علی"}},
      {sara, "both", {"باران", "سارا"}, {"باران", "سارا", "علی"}},
  };
  for (const auto& k : cases) {
    afterWrite(SIGNAL(partiesChanged()), [&] {
      db.execute(QStringLiteral("UPDATE parties SET type = ? WHERE id = ?"), {QString::fromLatin1(k.type), k.id});
    });
    EXPECT_EQ(texts(c.partyOffers(true)), k.customers) << k.type;
    EXPECT_EQ(texts(c.counterpartyOffers()), k.counterparties) << k.type;
    EXPECT_EQ(texts(c.partyOffers(false)), (QStringList{"باران", "سارا", "علی"})) << k.type;
    EXPECT_EQ(c.party(k.id)->type, QString::fromLatin1(k.type));
  }

  afterWrite(SIGNAL(partiesChanged()), [&] { parties.deleteParty(baran); });
  EXPECT_EQ(texts(c.partyOffers(false)), (QStringList{"سارا", "علی"}));
  EXPECT_EQ(texts(c.counterpartyOffers()), (QStringList{"سارا", "علی"}));
  EXPECT_FALSE(c.party(baran));
}

}  // namespace
}  // namespace kalvora::state
