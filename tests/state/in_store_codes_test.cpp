// In-store codes: the next free EAN-13 of the store's range, its check digit, the codes already taken, the range's end, and the range kept in the settings for a manager to change.
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <set>

#include "core/barcode.h"
#include "data/app_database.h"
#include "state/auth_provider.h"
#include "state/in_store_codes.h"
#include "state/product_provider.h"
#include "support/temp_database.h"

using namespace kalvora;

// Checks how in-store codes are picked, first on plain numbers, then through a product database
// and stored settings. choose gets the taken twelve-digit numbers and the span's two ends, and
// answers with either a code or a refusal. next works from the products in the database, so the
// fixture saves products to mark codes as taken. change needs a logged-in manager and returns a
// refusal text, or nothing once the new range is accepted. PrintTo sits in Qt's namespace because
// gtest looks it up beside QString itself.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Completes twelve digits to an EAN-13: 200000000005 weighs 2×1 + 5×3 = 17, so the check digit is
// 3 and the code 2000000000053.
QString ean(const QString& twelve) { return core::withGs1CheckDigit(twelve); }

// The highest taken number inside the span decides: with 200000000000 and 200000000004 taken the
// answer is 200000000005, though 200000000001 is free. Gaps are used only once the span's last
// number is taken.
TEST(InStoreCodesChoice, TakesTheNumberAfterTheHighestThenTheFirstGap) {
  const struct {
    const char* what;
    std::vector<qint64> taken;
    qint64 first, last;
    QString code;  // empty: refused
  } cases[] = {
      {"nothing taken: the range's first", {}, 200000000000, 200000000009, ean("200000000000")},
      {"after the highest, not the first gap", {200000000000, 200000000004}, 200000000000, 200000000009,
       ean("200000000005")},
      {"numbers outside the span are no one's", {199999999999, 300000000000}, 200000000000, 200000000009,
       ean("200000000000")},
      {"the end reached: the first gap", {200000000000, 200000000001, 200000000003, 200000000009}, 200000000000,
       200000000009, ean("200000000002")},
      {"duplicates taken twice", {200000000000, 200000000000, 200000000001, 200000000002}, 200000000000,
       200000000002, QString()},
      {"leading zeros kept", {}, 20000000000, 20000000009, ean("020000000000")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto generated = state::InStoreCodes::choose(c.taken, c.first, c.last);
    EXPECT_EQ(generated.code.toStdString(), c.code.toStdString());
    EXPECT_EQ(generated.refusal.has_value(), c.code.isEmpty());
    if (!c.code.isEmpty()) {
      EXPECT_TRUE(core::isValidEan13(generated.code));
    }
  }
  // Both ends of this two-number span begin with 200, and the message names the range by those
  // three digits, hence "200 to 200".
  const auto full = state::InStoreCodes::choose({200000000000, 200000000001}, 200000000000, 200000000001);
  ASSERT_TRUE(full.refusal);
  EXPECT_EQ(*full.refusal, QStringLiteral("همهٔ کدهای داخلی بازهٔ ۲۰۰ تا ۲۰۰ به کالاها داده شده است. مدیر می‌تواند بازه را در تنظیمات فروشگاه بزرگ‌تر کند."));
}

class InStoreCodesTest : public testing::Test {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.book()};
  state::ProductProvider products{db};
  // Not bound to settings in this fixture, yet it starts with the range 200 to 299 and accepts a
  // change.
  state::InStoreCodes codes;

  void add(const QString& name, const QString& code) {
    state::ProductInput input;
    input.name = name;
    input.code = code;
    products.saveProduct(std::nullopt, input);
  }
};

TEST_F(InStoreCodesTest, GivesValidUniqueCodesInsideTheRangeSkippingThoseTaken) {
  add(QStringLiteral("ماست"), ean("200000000041"));
  add(QStringLiteral("پنیر"), QStringLiteral("۲۰۰۰۰۰۰۰۰۰۵۰۱"));  // typed in Persian digits, wrong check digit
  add(QStringLiteral("کره"), QStringLiteral("3000000000017"));   // outside the range
  add(QStringLiteral("شیر"), QStringLiteral("6260100300019"));   // a maker's code
  add(QStringLiteral("نان"), QStringLiteral("20000"));           // short: not an in-store code

  std::set<QString> given;
  for (const auto& p : products.allProducts()) given.insert(*p.code);
  for (int i = 0; i < 5; ++i) {
    const auto generated = codes.next(db);
    ASSERT_FALSE(generated.refusal);
    EXPECT_TRUE(core::isValidEan13(generated.code)) << generated.code.toStdString();
    const int prefix = generated.code.left(3).toInt();
    EXPECT_GE(prefix, 200);
    EXPECT_LE(prefix, 299);
    EXPECT_TRUE(given.insert(generated.code).second) << "given twice: " << generated.code.toStdString();
    if (i == 0) {
      // The highest number in range is 200000000050, from the code typed in Persian digits: its
      // check digit should be 3, not 1, but its first twelve digits still count as taken. The
      // codes starting with 3 and 6 are higher but out of range, so they do not push the answer
      // up.
      EXPECT_EQ(generated.code, ean("200000000051"));
    }
    add(QStringLiteral("کالای %1").arg(i), generated.code);
  }

  // A narrower range whose end is taken continues in its first gap.
  state::AuthProvider auth(db, QStringLiteral("pevko"));
  auth.ensureAdminUser();
  ASSERT_TRUE(auth.login(QStringLiteral("admin"), QStringLiteral("pevko")));
  // One prefix at both ends still spans a billion numbers, 251000000000 to 251999999999.
  ASSERT_FALSE(codes.change(251, 251, auth));
  add(QStringLiteral("آخر بازه"), ean("251999999999"));
  add(QStringLiteral("اول بازه"), ean("251000000000"));
  EXPECT_EQ(codes.next(db).code, ean("251000000001"));
}

TEST(InStoreCodesRange, StoredInTheSettingsAndOnlyAManagersToChange) {
  QTemporaryDir dir;
  QSettings settings(dir.filePath(QStringLiteral("kalvora.ini")), QSettings::IniFormat);
  TempDatabase tmp;
  data::AppDatabase db{tmp.book()};
  state::InStoreCodes codes;
  codes.bindSettings(settings);
  EXPECT_EQ(codes.firstPrefix(), 200);
  EXPECT_EQ(codes.lastPrefix(), 299);
  QSignalSpy changed(&codes, &state::InStoreCodes::changed);

  state::AuthProvider auth(db, QStringLiteral("pevko"));
  auth.ensureAdminUser();
  // The range asked for is acceptable, so this refusal comes only from nobody being logged in yet.
  EXPECT_EQ(codes.change(210, 220, auth), QStringLiteral("فقط مدیر می‌تواند بازهٔ کدهای داخلی را تغییر دهد."));
  ASSERT_TRUE(auth.login(QStringLiteral("admin"), QStringLiteral("pevko")));
  EXPECT_EQ(codes.change(199, 220, auth), QStringLiteral("سه رقم اول کدهای داخلی باید میان ۲۰۰ تا ۲۹۹ باشد."));
  EXPECT_EQ(codes.change(230, 220, auth), QStringLiteral("ابتدای بازهٔ کدهای داخلی از انتهای آن بزرگ‌تر است."));
  // None of the three refused calls signalled or moved the range.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(codes.firstPrefix(), 200);
  EXPECT_FALSE(codes.change(210, 220, auth));
  EXPECT_EQ(changed.count(), 1);

  state::InStoreCodes reopened;
  reopened.bindSettings(settings);
  EXPECT_EQ(reopened.firstPrefix(), 210);
  EXPECT_EQ(reopened.lastPrefix(), 220);
  // A range edited by hand into nonsense falls back to the whole range.
  settings.setValue(QLatin1String(state::InStoreCodes::kFirstKey), 900);
  state::InStoreCodes edited;
  edited.bindSettings(settings);
  // Only the first key was spoiled, yet the stored 220 is dropped with it: both ends fall back
  // together, not one by one.
  EXPECT_EQ(edited.firstPrefix(), 200);
  EXPECT_EQ(edited.lastPrefix(), 299);
}

}  // namespace
