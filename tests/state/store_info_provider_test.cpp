// StoreInfoProvider: one row at most, inserted once and then updated with every column.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "data/app_database.h"
#include "state/auth_provider.h"
#include "state/store_info_provider.h"
#include "support/temp_database.h"

using kalvora::state::AuthProvider;
using kalvora::state::StoreInfoProvider;
namespace data = kalvora::data;

namespace {

// Saves store details through StoreInfoProvider and compares its return value, its signal and its
// info() with the rows read straight from a temporary book. Every test starts signed in as the
// manager, since saving depends on who is signed in to auth at that moment.
class StoreInfoProviderTest : public testing::Test {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.book()};
  // Declared last because members are built in order and destroyed in reverse: auth uses db, and
  // db opens the book tmp provides.
  AuthProvider auth{db, "pevko"};

  void SetUp() override {
    // Must come before the login, which needs the admin account to exist.
    auth.ensureAdminUser();
    ASSERT_TRUE(auth.login("admin", "pevko"));
  }
};

}  // namespace

TEST_F(StoreInfoProviderTest, FirstSaveInsertsLaterSavesUpdateTheSameRowWithNulls) {
  StoreInfoProvider provider(db, auth);
  QSignalSpy changed(&provider, &StoreInfoProvider::changed);
  provider.load();
  // One load emits changed twice, even when there is no row to find.
  EXPECT_EQ(changed.count(), 2);
  EXPECT_FALSE(provider.info().has_value());

  provider.save("فروشگاه نمونه", QString("رضا"), QString("تهران"), QString("02112345678"), QString("09120000000"),
                QString("a@b.ir"), QString("/tmp/logo.png"), QString("/tmp/pdf"));
  ASSERT_TRUE(provider.info());
  const qint64 id = provider.info()->id;
  // A save replaces the whole row: the manager name and logo path left out here become NULL rather
  // than keeping their earlier values.
  provider.save("فروشگاه دوم", std::nullopt, std::nullopt, std::nullopt, QString("0935"), std::nullopt, std::nullopt,
                std::nullopt);
  const auto rows = db.select<data::StoreInfo>();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, id);
  EXPECT_EQ(rows[0].storeName, "فروشگاه دوم");
  EXPECT_FALSE(rows[0].managerName.has_value());
  EXPECT_FALSE(rows[0].logoPath.has_value());
  EXPECT_EQ(rows[0].mobile, QString("0935"));
  EXPECT_EQ(provider.info(), rows[0]);
}

TEST_F(StoreInfoProviderTest, SaveWithoutLoadStillKeepsOneRow) {
  // This provider is gone by the end of the statement, so the next one can learn of the row only
  // from the database. Relying on its own empty info() would insert a second row.
  StoreInfoProvider(db, auth).save("اول", {}, {}, {}, {}, {}, {}, {});
  StoreInfoProvider fresh(db, auth);  // never loaded
  fresh.save("دوم", {}, {}, {}, {}, {}, {}, {});
  const auto rows = db.select<data::StoreInfo>();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].storeName, "دوم");
}

TEST_F(StoreInfoProviderTest, OnlyAManagerMaySave) {
  StoreInfoProvider provider(db, auth);
  // save() returns the refusal text, so an empty optional means the row was written.
  ASSERT_FALSE(provider.save("فروشگاه مدیر", {}, {}, {}, {}, {}, {}, {}).has_value());
  ASSERT_FALSE(auth.createUser("sara", "1234", "user", true));
  auth.logout();
  ASSERT_TRUE(auth.login("sara", "1234"));
  // Attached after the manager's save, so the count covers the refused one alone.
  QSignalSpy changed(&provider, &StoreInfoProvider::changed);
  EXPECT_EQ(provider.save("فروشگاه سارا", {}, {}, {}, {}, {}, QString("/tmp/other.png"), {}),
            QString("فقط مدیر می‌تواند تنظیمات فروشگاه را تغییر دهد."));
  EXPECT_EQ(changed.count(), 0);
  const auto rows = db.select<data::StoreInfo>();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].storeName, "فروشگاه مدیر");
  // The refused save carried a logo path; a NULL here shows no part of it was written.
  EXPECT_FALSE(rows[0].logoPath.has_value());
}
