// The counter's codes: scale codes turned into a product and its quantity, the layout kept in the
// settings for a manager to change, and codes typed on the Persian keyboard layout.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "state/auth_provider.h"
#include "state/counter_code.h"
#include "state/invoice_catalogue.h"
#include "state/product_provider.h"
#include "state/scale_code_setting.h"
#include "support/temp_database.h"

namespace kalvora::state {
namespace {

class CounterCodeTest : public ::testing::Test {
 protected:
  qint64 product(const QString& name, const QString& code, double sell) {
    return products.saveProduct(std::nullopt, {name, code, QStringLiteral("کیلوگرم"), sell / 2, sell, 100, std::nullopt});
  }
  TempDatabase temp;
  data::AppDatabase db{temp.book()};
  ProductProvider products{db};
};

// Which product an item number names, and the quantity a weight or a price comes to.
TEST_F(CounterCodeTest, ScaleCodesNameTheirProductAndQuantity) {
  const qint64 cheese = product("پنیر", "123", 100000);
  const qint64 olives = product("زیتون", "00045", 300000);
  product("خرما", "45", 500000);  // the same number as the olives, written shorter
  product("برنج", "0077", 0);
  product("نخود", "77", 0);
  const qint64 ean = product("ماست", "2100123012350", 90000);  // a full code of its own wins
  InvoiceCatalogue catalogue(db);
  core::ScaleCodeLayout grams;
  core::ScaleCodeLayout price = grams;
  price.kind = core::ScaleValueKind::Price;
  price.valueDecimals = 0;
  struct Case {
    const char* code;
    const core::ScaleCodeLayout& layout;
    qint64 product;  // 0: refused
    double qty;      // 0: one more of it (no quantity)
  };
  const Case cases[] = {
      {"2200123012357", grams, cheese, 1.235},  // "00123" is the product written "123"
      {"2100045005003", grams, olives, 0.5},    // written exactly so, though "45" has the number too
      {"2100123012350", grams, ean, 0},
      {"2200123123459", price, cheese, 0.123},  // 12,345 Rials at 100,000 a kilogram: 0.12345
      {"2200123123466", price, cheese, 0.123},  // 12,346: 0.12346
      {"2200123123503", price, cheese, 0.124},  // 12,350: half a thousandth, away from zero
      {"2200077010003", grams, 0, 0},           // "0077" and "77": which one is not for the till to guess
      {"2200999010006", grams, 0, 0},           // no such item
      {"2200123012358", grams, 0, 0},           // check digit
      {"2200123000002", grams, 0, 0},           // nothing weighed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const CounterCode read = readCounterCode(catalogue, QString::fromLatin1(c.code), c.layout);
    if (!c.product) {
      EXPECT_FALSE(read.product.has_value());
      EXPECT_FALSE(read.refusal.isEmpty());
      continue;
    }
    ASSERT_TRUE(read.product.has_value()) << read.refusal.toStdString();
    EXPECT_EQ(read.product->id, c.product);
    if (c.qty == 0) EXPECT_FALSE(read.qty.has_value());
    else EXPECT_EQ(read.qty.value_or(-1), c.qty);  // the double of the decimal text, exactly
  }
  EXPECT_EQ(readCounterCode(catalogue, QStringLiteral("2200123012358"), grams).refusal,
            QStringLiteral("رقم کنترل کد ترازوی «۲۲۰۰۱۲۳۰۱۲۳۵۸» درست نیست؛ برچسب را دوباره بخوانید."));
}

// Typed with the keyboard set to Persian: the codes are found, and Persian words still find names.
TEST_F(CounterCodeTest, CodesTypedOnThePersianLayoutAreFoundAndWordsStillFindNames) {
  const qint64 tea = product("چای", "AB-12", 400000);
  const qint64 flour = product("آرد", "adv", 100000);  // the keys of "شیر" on the Latin layout
  const qint64 milk = product("شیر", "6260100300019", 50000);
  InvoiceCatalogue catalogue(db);
  const std::vector<Offer>& offers = *catalogue.productOffers();
  // Shift+A, Shift+B, "-", Persian 1 and 2.
  EXPECT_EQ(offerWithCode(offers, QString::fromUtf16(u"\u0624\u200C-\u06F1\u06F2")), tea);
  EXPECT_EQ(offerWithCode(offers, QString::fromUtf16(u"\u0666\u0662\u0666\u0660\u0661\u0660\u0660\u0663\u0660\u0660\u0660\u0661\u0669")), milk);
  EXPECT_EQ(offerWithCode(offers, QStringLiteral("شیر")), std::nullopt);  // a word of a name, not flour's code
  const std::vector<int> matched = matchOffers(offers, QStringLiteral("شیر"));
  ASSERT_FALSE(matched.empty());
  EXPECT_EQ(offers[matched.front()].id, milk);  // the name before the keys' code
  EXPECT_EQ(offers[matched.back()].id, flour);
  // A scale code's digits in Persian are a scale code too.
  EXPECT_TRUE(isCounterCode(offers, QStringLiteral("۲۱۰۰۱۲۳۰۱۲۳۵۰"), core::ScaleCodeLayout{}));
  EXPECT_FALSE(isCounterCode(offers, QStringLiteral("۲۰۰۰۱۲۳۰۱۲۳۵۳"), core::ScaleCodeLayout{}));
}

TEST(ScaleCodeSettingTest, StoredInTheSettingsAndOnlyAManagersToChange) {
  QTemporaryDir dir;
  QSettings settings(dir.filePath(QStringLiteral("kalvora.ini")), QSettings::IniFormat);
  TempDatabase tmp;
  data::AppDatabase db{tmp.book()};
  ScaleCodeSetting setting;
  setting.bindSettings(settings);
  EXPECT_EQ(setting.layout(), core::ScaleCodeLayout{});

  core::ScaleCodeLayout price;
  price.prefixes = {20, 24};
  price.itemDigits = 4;
  price.kind = core::ScaleValueKind::Price;
  price.valueDigits = 6;
  price.valueDecimals = 0;
  AuthProvider auth(db, QStringLiteral("pevko"));
  auth.ensureAdminUser();
  EXPECT_TRUE(setting.change(price, auth).has_value());  // nobody logged in
  EXPECT_EQ(setting.layout(), core::ScaleCodeLayout{});
  ASSERT_TRUE(auth.login(QStringLiteral("admin"), QStringLiteral("pevko")));
  core::ScaleCodeLayout tooLong = price;
  tooLong.itemDigits = 5;  // 5 + 6 digits do not fit
  EXPECT_TRUE(setting.change(tooLong, auth).has_value());
  EXPECT_FALSE(setting.change(price, auth).has_value());
  EXPECT_EQ(settings.value(QLatin1String(ScaleCodeSetting::kPrefixesKey)).toString(), "20, 24");

  ScaleCodeSetting reopened;
  reopened.bindSettings(settings);
  EXPECT_EQ(reopened.layout(), price);
  // A file edited into nonsense gives the default layout back.
  settings.setValue(QLatin1String(ScaleCodeSetting::kValueDigitsKey), 9);
  EXPECT_EQ(ScaleCodeSetting::read(settings), core::ScaleCodeLayout{});
}

}  // namespace
}  // namespace kalvora::state
