// Trying a server book before it is taken: an empty database becomes a book (and a second
// till finds it ready), and each thing that stands in the way gets its own Persian sentence,
// nothing changed on the server by a refusal.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/app_database.h"
#include "data/pg_connection.h"
#include "data/pg_schema.h"
#include "state/server_book_setup.h"
#include "support/pg_test_address.h"
#include "support/pg_test_database.h"

using namespace kalvora;
using data::ServerBookAddress;
using data::ServerProblem;

namespace {

// Runs ServerBookSetup against real PostgreSQL databases and checks both its answer and what it
// leaves on the server. The fixture makes one database per test; a test shapes it through the
// fixture's own connection, passes its address to check() or its location string to examine(),
// then looks at the refusal (nullopt means accepted) and often counts the tables again. The two
// tests outside the fixture need no configured server: one tries addresses that cannot lead to a
// book, the other checks only the texts built for password and host problems.
class ServerBookSetupTest : public testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from here with db still null; gtest then leaves out the test body, so the
    // tests use db without checking it.
    if (PgTestDatabase::server().isEmpty()) GTEST_SKIP() << PgTestDatabase::skipReason();
    db = std::make_unique<PgTestDatabase>();
  }
  // Counts what the connection's current schema holds, views included. Tables in other schemas,
  // such as PostgreSQL's own catalogs, don't add to it, so an untouched database gives 0.
  qint64 tableCount() {
    return data::FieldType<qint64>::fromSql(db->connection().scalar(
        "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()"));
  }
  std::unique_ptr<PgTestDatabase> db;
  state::ServerBookSetup setup;
};

}  // namespace

TEST_F(ServerBookSetupTest, AnEmptyDatabaseBecomesABookAndASecondTillFindsItReady) {
  const ServerBookAddress address = pgTestAddress(db->name());
  EXPECT_EQ(setup.check(address), std::nullopt);
  EXPECT_EQ(data::pg_schema::version(db->connection()), data::kSchemaVersion);
  const qint64 tables = tableCount();
  // Only a lower bound, so a table added to the book later doesn't break this. The exact count
  // matters below, where the second check must add nothing.
  EXPECT_GT(tables, 12);
  EXPECT_EQ(setup.check(address), std::nullopt);
  EXPECT_EQ(tableCount(), tables);
}

TEST_F(ServerBookSetupTest, RememberedBooksOnAnEmptiedDatabaseAreRefusedAndNotMadeAgain) {
  const QString location = data::serverBookLocation(pgTestAddress(db->name()));
  // With false, a database that has no book is refused instead of being filled; with true, the
  // same location gets its book. After that, false accepts it too.
  const std::optional<state::ServerBookRefusal> refusal = setup.examine(location, false);
  ASSERT_TRUE(refusal);
  EXPECT_FALSE(refusal->retry);
  EXPECT_TRUE(refusal->text.contains("دفتری ندارد")) << refusal->text.toStdString();
  EXPECT_EQ(tableCount(), 0);
  EXPECT_EQ(setup.examine(location, true), std::nullopt);
  EXPECT_EQ(setup.examine(location, false), std::nullopt);  // a book now
}

TEST_F(ServerBookSetupTest, AMissingDatabaseIsNamedWithTheCommandThatMakesIt) {
  // No database of this name is created, so the server answers but has nothing to open.
  const std::optional<QString> refusal = setup.check(pgTestAddress(db->name() + "_x"));
  ASSERT_TRUE(refusal);
  EXPECT_TRUE(refusal->contains("روی سرور نیست")) << refusal->toStdString();
  EXPECT_TRUE(refusal->contains(db->name() + "_x")) << refusal->toStdString();
  EXPECT_TRUE(refusal->contains("createdb -O")) << refusal->toStdString();
}

TEST_F(ServerBookSetupTest, AnotherProgramsDatabaseIsNotMadeIntoABook) {
  // One table that isn't the book's is enough: the database no longer counts as empty, so no book
  // is made in it.
  db->connection().exec("CREATE TABLE customers (id bigint PRIMARY KEY, name text)");
  const std::optional<QString> refusal = setup.check(pgTestAddress(db->name()));
  ASSERT_TRUE(refusal);
  EXPECT_TRUE(refusal->contains("دفتر Kalvora نیست")) << refusal->toStdString();
  EXPECT_EQ(tableCount(), 1);  // nothing was added beside it
}

TEST_F(ServerBookSetupTest, ABookOfANewerProgramIsRefused) {
  // A complete book is made first and then only its version number is raised by one, so the
  // refusal can come from nothing but the version.
  data::pg_schema::prepare(db->connection());
  db->connection().exec(QStringLiteral("UPDATE \"%1\" SET \"version\" = $1").arg(data::pg_schema::kVersionTable),
                        {data::kSchemaVersion + 1});
  const std::optional<QString> refusal = setup.check(pgTestAddress(db->name()));
  ASSERT_TRUE(refusal);
  EXPECT_TRUE(refusal->contains("سازگار نیست")) << refusal->toStdString();
}

TEST_F(ServerBookSetupTest, AUserWhoMayNotMakeTablesIsToldWhoShouldOwnTheDatabase) {
  const QString clerk = db->name() + "_clerk";
  // A role belongs to the whole server, not to this database, so it would outlive the test's
  // database. Its name is derived from the database's, and it is dropped before the first ASSERT,
  // which would otherwise return early and leave it behind.
  db->connection().exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(db->connection().quoteIdentifier(clerk)));
  const std::optional<QString> refusal = setup.check(pgTestAddress(db->name(), clerk));
  db->connection().exec(QStringLiteral("DROP ROLE %1").arg(db->connection().quoteIdentifier(clerk)));
  ASSERT_TRUE(refusal);
  EXPECT_TRUE(refusal->contains("اجازه‌ی ساختن جدول‌های دفتر")) << refusal->toStdString();
  EXPECT_TRUE(refusal->contains("createdb -O " + clerk)) << refusal->toStdString();
  EXPECT_EQ(tableCount(), 0);
}

TEST(ServerBookSetup, ASilentServerIsWorthTryingAgainAndAnUnreadableAddressIsNot) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  // libpq takes a host that starts with a slash as a directory of Unix sockets. This one is empty,
  // so the connection fails at once, whatever servers run on the machine.
  const auto silent = state::ServerBookSetup().examine(data::serverBookLocation({empty.path(), 5432, "kalvora", "kalvora", {}}));
  ASSERT_TRUE(silent);
  EXPECT_TRUE(silent->retry);
  EXPECT_TRUE(silent->text.contains("پاسخ نداد")) << silent->text.toStdString();
  // Trying again can't mend an address, so retry is false here. The password inside it must not
  // reach the text shown to the user.
  const auto unreadable = state::ServerBookSetup().examine("postgresql://kalvora:secret@h/kalvora");
  ASSERT_TRUE(unreadable);
  EXPECT_FALSE(unreadable->retry);
  EXPECT_FALSE(unreadable->text.contains("secret"));
}

TEST(ServerBookSetup, APasswordIsAskedForInThePasswordFileWithItsLineAndMode) {
  const ServerBookAddress address{"192.168.1.10", 5432, "kalvora", "kalvora", {}};
  EXPECT_EQ(state::ServerBookSetup::passwordFileLine(address), "192.168.1.10:5432:kalvora:kalvora:گذرواژه");
  // The file's separators in a value are escaped; an empty part matches anything.
  EXPECT_EQ(state::ServerBookSetup::passwordFileLine({"fe80::1", 5433, "a\\b", {}, {}}),
            "fe80\\:\\:1:5433:a\\\\b:*:گذرواژه");
  // Both problems get the same advice. The mode belongs in it because libpq on Unix ignores a
  // password file that group or others can access.
  for (const ServerProblem problem : {ServerProblem::NoPassword, ServerProblem::PasswordRefused}) {
    const QString text = state::ServerBookSetup::explain(problem, {}, address);
    EXPECT_TRUE(text.contains("~/.pgpass")) << text.toStdString();
    EXPECT_TRUE(text.contains("0600")) << text.toStdString();
    EXPECT_TRUE(text.contains("192.168.1.10:5432:kalvora:kalvora:گذرواژه")) << text.toStdString();
  }
  // This refusal is decided by the server's own access rules, so the text names that file.
  EXPECT_TRUE(state::ServerBookSetup::explain(ServerProblem::HostRefused, {}, address).contains("pg_hba.conf"));
}
