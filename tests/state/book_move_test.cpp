// BookMoveService: a file book copied into an empty server book and a server book saved as a
// file, both whole; a server book holding rows is refused and left as it was; only a manager
// moves the books; the Persian words of the progress window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/app_database.h"
#include "data/book_location.h"
#include "data/book_transfer.h"
#include "data/database_error.h"
#include "data/records.h"
#include "state/auth_provider.h"
#include "state/book_move.h"
#include "state/server_backup.h"
#include "support/pg_test_database.h"
#include "support/temp_database.h"

using namespace kalvora;
using data::TransferStep;
using state::BookMoveService;

namespace {

// Moves a book between a file and a server in both directions, starting from a temporary file book
// with two products and an admin already logged in. Asking for a move checks the user and both
// addresses and throws at once if either is wrong; otherwise it returns a job, and the copying
// happens only when that job is called with a progress callback. Results are judged by comparing
// the two books or counting the server's products. Tests that need a real server skip when none is
// set up.
class BookMoveTest : public testing::Test {
 protected:
  // Order matters here: each member below is built from an earlier one, and destruction runs in
  // reverse, so the temporary book outlives the database opened on it.
  TempDatabase tmp;
  data::AppDatabase db{tmp.path()};
  state::AuthProvider auth{db, "pevko"};
  BookMoveService moves{auth};

  void SetUp() override {
    auth.ensureAdminUser();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // manager logged in.
    ASSERT_TRUE(auth.login("admin", "pevko"));
    for (const QString& name : {QStringLiteral("چای‌ خشک"), QStringLiteral("قند")}) {
      data::ProductsCompanion p;
      p.name = name;
      db.insert(p);
    }
  }
  qint64 serverProducts(data::PgConnection& c) {
    return data::FieldType<qint64>::fromSql(c.scalar("SELECT count(*) FROM products"));
  }
};

}  // namespace

TEST(BookMoveWords, StagesAndShareOfTheWork) {
  struct Case {
    TransferStep step;
    QString text;
    int percent;
  };
  // The percentage is the done count over the total: 50 of 200 gives 25. A total of zero has no
  // share to show and gives -1.
  const Case cases[] = {
      {{TransferStep::Stage::Copying, "products", 50, 200}, "رونوشت ردیف‌ها: products", 25},
      {{TransferStep::Stage::Indexing, "", 3, 3}, "ساخت نمایه‌ها", 100},
      {{TransferStep::Stage::Checking, "users", 0, 0}, "وارسی: users", -1},
      // A count past the whole (rows written meanwhile) never shows more than all of it.
      {{TransferStep::Stage::Checking, "users", 12, 10}, "وارسی: users", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(BookMoveService::stepText(c.step), c.text);
    EXPECT_EQ(BookMoveService::percent(c.step), c.percent);
  }
}

TEST_F(BookMoveTest, OnlyAManagerMovesAndOnlyToAServerAddress) {
  // Nothing has to listen at this address, because no job returned in this test is ever run.
  const QString server = data::serverBookLocation({"192.168.1.10", 5432, "kalvora", "kalvora", {}});
  EXPECT_THROW(moves.moveFileToServer(tmp.path(), tmp.path()), data::DataError);
  EXPECT_THROW(moves.saveServerToFile(tmp.path(), tmp.dir() + "/out.sqlite"), data::DataError);
  EXPECT_THROW(moves.moveFileToServer(server, server), data::DataError);
  // A non-empty job means the checks passed; it is dropped uncalled, so nothing is copied.
  EXPECT_TRUE(moves.moveFileToServer(tmp.path(), server));
  ASSERT_FALSE(auth.createUser("sara", "1234", "user", true));
  auth.logout();
  ASSERT_TRUE(auth.login("sara", "1234"));
  EXPECT_TRUE(moves.refusal());
  try {
    // The same arguments were accepted for the admin above, so only the user's role can cause this
    // refusal.
    moves.moveFileToServer(tmp.path(), server);
    FAIL() << "a cashier moved the books";
  } catch (const data::DataError& e) {
    EXPECT_EQ(e.text(), "فقط مدیر می‌تواند دفتر را جابه‌جا کند.");
  }
  EXPECT_THROW(moves.saveServerToFile(server, tmp.dir() + "/out.sqlite"), data::DataError);
}

TEST_F(BookMoveTest, TheFileGoesToTheServerWholeAndComesBackAsAFile) {
  if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
  PgTestDatabase server;
  std::vector<TransferStep> steps;
  // The second pair of parentheses runs the job, which reports each step to the callback before
  // returning.
  moves.moveFileToServer(tmp.path(), server.location())([&](const TransferStep& s) { steps.push_back(s); });
  // compareBooks lists differences, so an empty list means the books match.
  EXPECT_EQ(data::compareBooks(tmp.path(), server.connection()), std::vector<QString>{});
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back().stage, TransferStep::Stage::Checking);

  const QString file = tmp.dir() + "/from_server.sqlite";
  // An empty callback is accepted: progress reporting is optional.
  moves.saveServerToFile(server.location(), file)({});
  EXPECT_EQ(data::compareBooks(file, server.connection()), std::vector<QString>{});
}

TEST_F(BookMoveTest, AServerBookHoldingRowsIsRefusedAndKept) {
  if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
  PgTestDatabase server;
  moves.moveFileToServer(tmp.path(), server.location())({});
  // The file now holds three products and the server two, so a second move that wrote anything
  // would show in the final count.
  data::ProductsCompanion p;
  p.name = QStringLiteral("نبات");
  db.insert(p);
  try {
    moves.moveFileToServer(tmp.path(), server.location())({});
    FAIL() << "a second move went over a book holding rows";
  } catch (const data::DataError& e) {
    EXPECT_FALSE(e.text().isEmpty());
  }
  EXPECT_EQ(serverProducts(server.connection()), 2);
}

TEST_F(BookMoveTest, ACancelledMoveLeavesTheServerEmpty) {
  if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
  PgTestDatabase server;
  // A type of the test's own shows that the callback's exception reaches the caller unchanged, not
  // turned into a DataError.
  struct Stop {};
  int calls = 0;
  EXPECT_THROW(moves.moveFileToServer(tmp.path(), server.location())([&](const TransferStep&) {
    // Throwing on the second report stops the job after it has already begun its work.
    if (++calls == 2) throw Stop{};
  }),
               Stop);
  // Whatever the move made, no row of the book stayed: the same move now goes through.
  moves.moveFileToServer(tmp.path(), server.location())({});
  EXPECT_EQ(serverProducts(server.connection()), 2);
}

TEST(ServerSafetyFolder, TheArchivesFolderWhenItExistsElseTheProgramsFolder) {
  QTemporaryDir dir;
  // The archive itself is never created; only its folder has to exist.
  const QString picked = dir.path() + "/store_backup.dump";
  EXPECT_EQ(state::ServerBackupService::safetyFolderFor(picked, "/data"), QDir(dir.path()).absolutePath());
  EXPECT_EQ(state::ServerBackupService::safetyFolderFor(dir.path() + "/gone/x.dump", "/data"), "/data");
  EXPECT_EQ(state::ServerBackupService::safetyFolderFor(QString(), "/data"), "/data");
}
