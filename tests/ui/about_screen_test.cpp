// AboutScreen: the store card with and without particulars, and the maker's links.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/build_settings.h"
#include "data/app_database.h"
#include "state/auth_provider.h"
#include "state/store_info_provider.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/settings/about_screen.h"
#include "ui/theme.h"

using namespace kalvora;

namespace {

// Store details are saved by a logged-in manager, as in the program.
struct ManagerStore {
  // Declared before provider because members are built in this order and provider is constructed
  // with auth.
  state::AuthProvider auth;
  state::StoreInfoProvider provider;
  explicit ManagerStore(data::AppDatabase& db) : auth(db, "pevko"), provider(db, auth) {
    // The account has to exist before the login; the password is the one given to auth above.
    auth.ensureAdminUser();
    auth.login("admin", "pevko");
  }
  ManagerStore(const ManagerStore&) = delete;
  // Callers here drop the result, so a refused save would show up as a wrong label on the screen.
  std::optional<QString> save(const QString& name, const data::OptText& manager, const data::OptText& address,
                              const data::OptText& phone, const data::OptText& mobile, const data::OptText& email,
                              const data::OptText& logo, const data::OptText& pdfDir) {
    return provider.save(name, manager, address, phone, mobile, email, logo, pdfDir);
  }
};

struct Opened {
  std::unique_ptr<ui::AboutScreen> screen;
  // A label that is missing and one that is empty both give an empty string, so tests of absence
  // look for the widget itself.
  QString text(const char* name) const {
    auto* l = screen->findChild<QLabel*>(name);
    return l ? l->text() : QString();
  }
};

Opened open(data::AppDatabase& db) {
  Opened o{std::make_unique<ui::AboutScreen>(db)};
  o.screen->resize(1000, 900);
  o.screen->show();
  // The particulars arrive after the screen is shown, so labels are read once loading has ended.
  // This is an EXPECT because ASSERT cannot be used in a function that returns a value; after a
  // timeout the screen is still returned.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !o.screen->isLoading(); }, 2000));
  return o;
}

}  // namespace

TEST(AboutScreenTest, WithoutStoreRowShowsKalvoraAndNoContactLines) {
  ui::applyTheme(*qApp);
  TempDatabase tmp;
  data::AppDatabase db(tmp.path());
  Opened o = open(db);
  EXPECT_EQ(o.text("storeNameText"), "Kalvora");
  EXPECT_EQ(o.text("versionText"), "نسخه برنامه: ۲.۴.۰");
  // The property tells "none", where no logo was set, from "missing", where a path is stored but
  // its file is gone.
  EXPECT_EQ(o.screen->findChild<QLabel*>("storeLogoBox")->property("logoState").toString(), "none");
  for (const char* name : {"addressText", "phoneText", "mobileText", "emailText", "managerText"})
    EXPECT_FALSE(o.screen->findChild<QLabel*>(name)) << name;
  EXPECT_FALSE(o.screen->findChild<QLabel*>("developerLogo")->pixmap().isNull());
}

TEST(AboutScreenTest, OnlyMobileAndADeletedLogo) {
  TempDatabase tmp;
  data::AppDatabase db(tmp.path());
  // A manager of two blanks must count as not given, and the logo's path names a file that was
  // never created. The helper is a temporary, gone before the screen opens, so the screen has just
  // the database to read from.
  ManagerStore(db).save("فروشگاه آفتاب", QString("  "), {}, {}, QString("09121234567"), {},
                                    tmp.dir() + "/deleted.png", {});
  Opened o = open(db);
  EXPECT_EQ(o.text("storeNameText"), "فروشگاه آفتاب");
  // Saved with Latin digits, shown with Persian ones.
  EXPECT_EQ(o.text("mobileText"), "موبایل: ۰۹۱۲۱۲۳۴۵۶۷");
  EXPECT_FALSE(o.screen->findChild<QLabel*>("phoneText"));
  EXPECT_FALSE(o.screen->findChild<QLabel*>("managerText"));
  EXPECT_EQ(o.screen->findChild<QLabel*>("storeLogoBox")->property("logoState").toString(), "missing");
}

TEST(AboutScreenTest, MakerLinksOpenTheirAddresses) {
  TempDatabase tmp;
  data::AppDatabase db(tmp.path());
  ManagerStore(db).save("فروشگاه آفتاب", QString("مریم"), QString("اصفهان، خیابان چهارباغ"),
                                    QString("03132223344"), QString("09121234567"), QString("shop@example.ir"), {}, {});
  Opened o = open(db);
  QList<QUrl> opened;
  // Set before the clicks, so the addresses land in the list instead of going to a browser.
  o.screen->setUrlLauncher([&](const QUrl& url) {
    opened << url;
    return true;
  });
  auto* web = o.screen->findChild<QPushButton*>("websiteLink");
  ASSERT_TRUE(web);
  EXPECT_EQ(web->text(), QString("وب سایت ما: ") + core::build::kMakerWebsite);
  QTest::mouseClick(web, Qt::LeftButton);
  QTest::mouseClick(o.screen->findChild<QPushButton*>("telegramLink"), Qt::LeftButton);
  // Compares the order too: website first, then Telegram.
  EXPECT_EQ(opened, QList<QUrl>({QUrl(core::build::kMakerWebsite), QUrl(core::build::kMakerTelegram)}));
  saveScreenshot(o.screen.get(), "about");
}
