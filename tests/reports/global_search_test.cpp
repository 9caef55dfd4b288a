// The dashboard's search: what each kind is matched on, digits of either script, the limit.
#include <gtest/gtest.h>

#include "data/app_database.h"
#include "reports/global_search.h"
#include "support/temp_database.h"

using namespace kalvora;
using reports::SearchResults;

namespace {

class GlobalSearchTest : public testing::Test {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.book()};

  qint64 product(const QString& name, const std::optional<QString>& code) {
    data::ProductsCompanion p;
    p.name = name;
    p.code = code;
    return db.insert(p);
  }
  qint64 party(const QString& name, const std::optional<QString>& code, const std::optional<QString>& mobile) {
    data::PartiesCompanion p;
    p.name = name;
    p.type = QStringLiteral("customer");
    p.code = code;
    p.mobile = mobile;
    return db.insert(p);
  }
  qint64 invoice(qint64 partyId, const QString& type) {
    data::InvoicesCompanion c;
    c.partyId = partyId;
    c.type = type;
    c.date = QDateTime(QDate(2024, 3, 21), QTime(10, 0));
    return db.insert(c);
  }
  static QList<qint64> ids(const std::vector<reports::SearchHit>& hits) {
    QList<qint64> out;
    for (const auto& h : hits) out << h.id;
    return out;
  }
};

}  // namespace

TEST_F(GlobalSearchTest, EachKindMatchesItsFields) {
  const qint64 tea = product("چای سبز", "A120");
  const qint64 cake = product("کیک", "77");
  const qint64 ali = party("علی رضایی", "C9", "09121234567");
  const qint64 sara = party("سارا", std::nullopt, "09350001120");
  for (int i = 0; i < 11; ++i) invoice(ali, "purchase");
  const qint64 twelve = invoice(sara, "sale_return");  // number 12

  struct Case {
    QString typed;
    QList<qint64> products, parties, invoices;
  };
  const Case cases[] = {
      {"۱۲۰", {tea}, {sara}, {}},           // Persian digits find a Latin-digit code and a mobile
      {"a1", {tea}, {}, {}},                // case folded
      {"كيك", {cake}, {}, {}},              // Arabic kaf and yeh find the Persian spelling
      {"c9", {}, {ali}, {}},                // a party's code
      {"۰۹۱۲۱", {}, {ali}, {}},             // a party's mobile
      {" ۱۲ ", {tea}, {sara, ali}, {twelve}},  // an invoice by its exact number, trimmed; by name
      {"١٢", {tea}, {sara, ali}, {twelve}},  // Arabic-Indic digits, as a scanner may send them
      {"77", {cake}, {}, {}},               // no invoice 77
      {"", {}, {}, {}},
  };
  for (const Case& c : cases) {
    const SearchResults r = reports::globalSearch(db, c.typed);
    EXPECT_EQ(ids(r.products), c.products) << c.typed.toStdString();
    EXPECT_EQ(ids(r.parties), c.parties) << c.typed.toStdString();
    EXPECT_EQ(ids(r.invoices), c.invoices) << c.typed.toStdString();
  }
  const SearchResults r = reports::globalSearch(db, "12");
  ASSERT_EQ(r.invoices.size(), 1u);
  EXPECT_EQ(r.invoices[0].invoiceType, "sale_return");
  EXPECT_EQ(r.invoices[0].title, "سارا");
}

// A scanner types keys: with the keyboard set to Persian, a code arrives in Persian letters and
// digits. The code is found as on the Latin layout, and a Persian word still finds its names first.
TEST_F(GlobalSearchTest, CodesTypedOnThePersianLayoutAreFoundAsOnTheLatinOne) {
  const qint64 lamp = product("لامپ", "AB-7");
  const qint64 milk = product("شیر", "6260100300019");
  const qint64 flour = product("آرد", "adv");  // the keys of "شیر" on the Latin layout
  const qint64 shop = party("فروشگاه", "SHOP-2", std::nullopt);
  struct Case {
    QString typed;
    QList<qint64> products, parties;
  };
  const Case cases[] = {
      {QString::fromUtf16(u"\u0624\u200C-\u06F7"), {lamp}, {}},  // Shift+A, Shift+B, "-", 7
      {"شذ-۷", {lamp}, {}},                                        // the same keys unshifted
      {"۶۲۶۰۱۰۰۳۰۰۰۱۹", {milk}, {}},
      {"شیر", {milk, flour}, {}},                                  // the name before the keys' code
      {QString::fromUtf16(u"\u0626\u0622][-\u06F2"), {}, {shop}},  // "SHOP-2": shifted O and P type "]" and "["
  };
  for (const Case& c : cases) {
    const SearchResults r = reports::globalSearch(db, c.typed);
    EXPECT_EQ(ids(r.products), c.products) << c.typed.toStdString();
    EXPECT_EQ(ids(r.parties), c.parties) << c.typed.toStdString();
  }
}

TEST_F(GlobalSearchTest, AnExactCodeLeadsAndEachKindIsLimited) {
  for (int i = 0; i < 8; ++i) product(QStringLiteral("کالا %1").arg(i), QStringLiteral("5%1").arg(i));
  const qint64 exact = product("یخ", "5");  // last by name, first by its exact code
  const SearchResults r = reports::globalSearch(db, "۵", 4);
  ASSERT_EQ(r.products.size(), 4u);
  EXPECT_EQ(r.products[0].id, exact);
  EXPECT_EQ(r.products[1].title, "کالا 0");
}
