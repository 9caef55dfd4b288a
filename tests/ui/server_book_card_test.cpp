// The settings' card of the shared book, clicked as the manager would: a file book moves into
// an empty server book under a progress window and the books switch there; a refused move
// leaves the file as the books; a server book is saved as a file; a cashier gets neither.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "data/app_database.h"
#include "data/book_location.h"
#include "data/book_transfer.h"
#include "state/auth_provider.h"
#include "state/book_move.h"
#include "state/low_stock_threshold.h"
#include "state/store_info_provider.h"
#include "support/pg_test_database.h"
#include "support/screenshots.h"
#include "support/temp_database.h"
#include "ui/screens/settings/server_book_card.h"
#include "ui/screens/settings/store_settings_screen.h"
#include "ui/theme.h"
#include "ui/widgets/toast.h"

using namespace kalvora;

namespace {

// Runs the settings card with its questions to the user replaced by ready answers, so only the
// card's own button has to be clicked. SetUp() logs the admin in over a file book; open() then
// builds a settings screen with a card for one location and puts recording lambdas in place of the
// card's dialogs. Tests click a button and compare the asked and switched lists, the toast and
// sometimes the two books. open() must come before section() and button(), which search the screen
// opened last. Tests that need a database server are skipped when none is given.
class ServerBookCardMoveTest : public testing::Test {
 protected:
  TempDatabase tmp;
  data::AppDatabase db{tmp.path()};
  state::AuthProvider auth{db, "pevko"};
  state::LowStockThreshold lowStock;
  state::StoreInfoProvider provider{db, auth};
  // Owns the opened screens and is declared after the providers they are given, so the screens are
  // destroyed before those providers.
  QWidget window;
  QStringList switched;
  QStringList asked;  // what the card asked, in order

  void SetUp() override {
    ui::applyTheme(*qApp);
    auth.ensureAdminUser();
    ASSERT_TRUE(auth.login("admin", "pevko"));
    window.resize(1100, 900);
    window.show();
  }
  // The card for the books at `location`; the server picked in the dialog is `server`.
  ui::ServerBookCard* open(const QString& location, const QString& server = {}, const QString& saveAs = {}) {
    // The window is the parent and owner, so a second open() adds a screen and leaves the earlier
    // one in place until the fixture ends.
    auto* s = new ui::StoreSettingsScreen(provider, lowStock, &window);
    ui::ServerBookCard* card = ui::ServerBookCard::addTo(*s, location, auth, [this](const QString& l) { switched << l; });
    auto& p = card->platform();
    // The answers are captured by value because the lambdas run after open() has returned. An
    // empty server stands for a dialog closed without a choice.
    p.askServer = [this, server](QWidget*, const QString&) -> std::optional<QString> {
      asked << "server";
      if (server.isEmpty()) return std::nullopt;
      return server;
    };
    p.confirmMove = [this](QWidget*, const QString& shown) {
      asked << "confirm " + shown;
      return true;
    };
    p.pickSaveFile = [this, saveAs](QWidget*) {
      asked << "file";
      return saveAs;
    };
    p.confirmReplace = [this](QWidget*, const QString&) {
      asked << "replace";
      return true;
    };
    s->resize(window.size());
    s->show();
    // EXPECT, not ASSERT: a googletest ASSERT returns without a value, which a function returning
    // a pointer cannot do.
    EXPECT_TRUE(QTest::qWaitFor([s] { return !s->isLoading(); }, 2000));
    _screen = s;
    return card;
  }
  // Finds the card by its "section" property rather than by object name, and gives null when the
  // screen has no such widget.
  QWidget* section() {
    for (QWidget* w : _screen->findChildren<QWidget*>())
      if (w->property("section").toString() == QLatin1String("serverBookSection")) return w;
    return nullptr;
  }
  // Null means the button is not offered, which the tests check as a result of its own; a missing
  // section gives null too.
  QPushButton* button(const char* name) {
    QWidget* s = section();
    return s ? s->findChild<QPushButton*>(name) : nullptr;
  }
  QString toast() {
    auto* t = ui::Toast::current(&window);
    return t ? t->text() : QString();
  }

 private:
  QWidget* _screen = nullptr;
};

}  // namespace

TEST_F(ServerBookCardMoveTest, TheButtonFollowsWhereTheBooksAreAndACashierGetsNone) {
  open(tmp.path());
  ASSERT_TRUE(button("moveToServerButton"));
  EXPECT_TRUE(button("moveToServerButton")->isEnabled());
  EXPECT_FALSE(button("saveServerAsFileButton"));
  saveScreenshot(section(), "server_book_card_file");

  // Only the location decides which button is shown; this test starts no server at that address.
  const QString server = data::serverBookLocation({"192.168.1.10", 5432, "kalvora", "kalvora", {}});
  open(server);
  ASSERT_TRUE(button("saveServerAsFileButton"));
  EXPECT_FALSE(button("moveToServerButton"));
  saveScreenshot(section(), "server_book_card_server");

  // A false result is the success here, as the login as sara two lines below confirms.
  ASSERT_FALSE(auth.createUser("sara", "1234", "user", true));
  auth.logout();
  ASSERT_TRUE(auth.login("sara", "1234"));
  // The cashier gets usable answers for both questions, so a click that got through would show up
  // in the asked list. A button may be absent or disabled; both are accepted.
  for (const QString& location : {tmp.path(), server}) {
    open(location, server, tmp.dir() + "/copy.sqlite");
    for (const char* name : {"moveToServerButton", "saveServerAsFileButton"}) {
      if (QPushButton* b = button(name)) {
        EXPECT_FALSE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
      }
    }
  }
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_TRUE(switched.isEmpty());
}

TEST_F(ServerBookCardMoveTest, AClosedDialogMovesNothing) {
  open(tmp.path());
  QTest::mouseClick(button("moveToServerButton"), Qt::LeftButton);
  // The first question gets no answer, so the list must end there, with no "confirm" after it.
  EXPECT_EQ(asked, QStringList{"server"});
  EXPECT_TRUE(switched.isEmpty());
}

TEST_F(ServerBookCardMoveTest, TheFileMovesToTheServerAndTheBooksSwitchThere) {
  if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
  PgTestDatabase server;
  open(tmp.path(), server.location());
  QTest::mouseClick(button("moveToServerButton"), Qt::LeftButton);
  // Stops the test here on a wrong count, since asked[1] below would otherwise read past the list.
  ASSERT_EQ(asked.size(), 2);
  EXPECT_TRUE(asked[1].startsWith("confirm ")) << asked[1].toStdString();
  EXPECT_EQ(switched, QStringList{server.location()});
  EXPECT_EQ(toast(), "دفتر به سرور منتقل شد.");
  // An empty list means that no difference was found; the file must therefore still be readable
  // after the move.
  EXPECT_EQ(data::compareBooks(tmp.path(), server.connection()), std::vector<QString>{});
  EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST_F(ServerBookCardMoveTest, AServerBookHoldingRowsIsRefusedAndTheFileStaysTheBooks) {
  if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
  PgTestDatabase server;
  // Fills the server book through the service itself, so that the card's own move is the second
  // one and meets rows already there. The call returns a job, which is run at once with an empty
  // argument.
  state::BookMoveService(auth).moveFileToServer(tmp.path(), server.location())({});
  open(tmp.path(), server.location());
  QTest::mouseClick(button("moveToServerButton"), Qt::LeftButton);
  EXPECT_TRUE(switched.isEmpty());
  // Only the fixed opening of the sentence is compared; the reason after the colon may vary.
  EXPECT_TRUE(toast().startsWith("دفتر به سرور منتقل نشد و دفتر همین فایل ماند: ")) << toast().toStdString();
}

TEST_F(ServerBookCardMoveTest, TheServerBookIsSavedAsAFileAfterAskingToReplaceIt) {
  if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
  PgTestDatabase server;
  state::BookMoveService(auth).moveFileToServer(tmp.path(), server.location())({});
  // Named without its extension: the card adds it, and finds the file already there.
  const QString target = tmp.dir() + "/copy.sqlite";
  {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  }
  open(server.location(), {}, tmp.dir() + "/copy");
  QTest::mouseClick(button("saveServerAsFileButton"), Qt::LeftButton);
  // The order counts: the file is picked first, and replacing is asked only about a file that is
  // there.
  EXPECT_EQ(asked, (QStringList{"file", "replace"}));
  EXPECT_EQ(toast(), "دفتر سرور در فایل ذخیره شد:\n" + target);
  EXPECT_EQ(data::compareBooks(target, server.connection()), std::vector<QString>{});
  // Saving a copy leaves the server book as the books in use.
  EXPECT_TRUE(switched.isEmpty());
}
