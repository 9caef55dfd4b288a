// The file format: table text of a new file, upgrades from every older version, refusals.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QFile>
#include <map>
#include <set>

#include "data/app_database.h"
#include "data/schema.h"
#include "support/older_files.h"
#include "support/temp_database.h"

using namespace kalvora::data;

namespace {

const char* kNow = "DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";

// The expected table text, written out by hand: this is the file format.
std::vector<std::pair<std::string, std::string>> expectedTables() {
  const std::string now = kNow;
  return {
      {"users",
       R"(CREATE TABLE "users" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "username" TEXT NOT NULL UNIQUE, "password_hash" TEXT NOT NULL, "role" TEXT NOT NULL, "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)), "security_question" TEXT NULL, "security_answer_hash" TEXT NULL))"},
      {"products",
       R"(CREATE TABLE "products" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "code" TEXT NULL, "name" TEXT NOT NULL, "category" TEXT NULL, "unit" TEXT NOT NULL DEFAULT 'عدد', "buy_price" REAL NOT NULL DEFAULT 0.0, "sell_price" REAL NOT NULL DEFAULT 0.0, "stock_qty" REAL NOT NULL DEFAULT 0.0, "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)), "image_path" TEXT NULL))"},
      {"store_infos",
       R"(CREATE TABLE "store_infos" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "store_name" TEXT NOT NULL, "manager_name" TEXT NULL, "address" TEXT NULL, "phone" TEXT NULL, "mobile" TEXT NULL, "email" TEXT NULL, "logo_path" TEXT NULL, "invoice_pdf_dir" TEXT NULL))"},
      {"parties",
       R"(CREATE TABLE "parties" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "code" TEXT NULL, "name" TEXT NOT NULL, "type" TEXT NOT NULL, "phone" TEXT NULL, "mobile" TEXT NULL, "address" TEXT NULL, "national_code" TEXT NULL, "note" TEXT NULL, "opening_debit" REAL NOT NULL DEFAULT 0.0, "opening_credit" REAL NOT NULL DEFAULT 0.0, "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1))))"},
      {"invoices",
       R"(CREATE TABLE "invoices" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "type" TEXT NOT NULL DEFAULT 'sale', "party_id" INTEGER NOT NULL REFERENCES parties (id), "date" INTEGER NOT NULL )" + now +
           R"(, "is_credit" INTEGER NOT NULL DEFAULT 0 CHECK ("is_credit" IN (0, 1)), "total_amount" REAL NOT NULL DEFAULT 0.0, "discount_amount" REAL NOT NULL DEFAULT 0.0, "tax_percent" REAL NOT NULL DEFAULT 0.0, "paid_amount" REAL NOT NULL DEFAULT 0.0, "note" TEXT NULL))"},
      {"invoice_items",
       R"(CREATE TABLE "invoice_items" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "invoice_id" INTEGER NOT NULL REFERENCES invoices (id), "product_id" INTEGER NOT NULL REFERENCES products (id), "qty" REAL NOT NULL, "unit_price" REAL NOT NULL, "line_total" REAL NOT NULL))"},
      {"payments",
       R"(CREATE TABLE "payments" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "party_id" INTEGER NOT NULL REFERENCES parties (id), "date" INTEGER NOT NULL )" + now +
           R"(, "amount" REAL NOT NULL DEFAULT 0.0, "type" TEXT NOT NULL, "note" TEXT NULL))"},
      {"cashboxes",
       R"(CREATE TABLE "cashboxes" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "type" TEXT NULL, "description" TEXT NULL, "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1))))"},
      {"cashbox_transactions",
       R"(CREATE TABLE "cashbox_transactions" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "cashbox_id" INTEGER NOT NULL REFERENCES cashboxes (id), "date" INTEGER NOT NULL )" + now +
           R"(, "amount" REAL NOT NULL, "type" TEXT NOT NULL, "source_type" TEXT NULL, "source_id" INTEGER NULL, "note" TEXT NULL))"},
      {"cheques",
       R"(CREATE TABLE "cheques" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "party_id" INTEGER NOT NULL REFERENCES parties (id), "invoice_id" INTEGER NULL REFERENCES invoices (id), "direction" TEXT NOT NULL, "amount" REAL NOT NULL, "issue_date" INTEGER NOT NULL )" + now +
           R"(, "due_date" INTEGER NOT NULL, "bank_name" TEXT NULL, "branch_name" TEXT NULL, "cheque_number" TEXT NULL, "account_owner" TEXT NULL, "status" TEXT NOT NULL DEFAULT 'pending', "cashbox_id" INTEGER NULL REFERENCES cashboxes (id), "cleared_date" INTEGER NULL, "payment_id" INTEGER NULL REFERENCES payments (id), "note" TEXT NULL))"},
      {"expenses",
       R"(CREATE TABLE "expenses" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "date" INTEGER NOT NULL )" + now +
           R"(, "title" TEXT NOT NULL, "category" TEXT NULL, "amount" REAL NOT NULL, "cashbox_id" INTEGER NOT NULL REFERENCES cashboxes (id), "note" TEXT NULL))"},
      {"incomes",
       R"(CREATE TABLE "incomes" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "date" INTEGER NOT NULL )" + now +
           R"(, "title" TEXT NOT NULL, "category" TEXT NULL, "amount" REAL NOT NULL, "cashbox_id" INTEGER NOT NULL REFERENCES cashboxes (id), "note" TEXT NULL))"},
  };
}

// Tables of a file in creation order, without SQLite's own.
std::vector<std::pair<std::string, std::string>> storedTables(const QString& path) {
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY rowid");
  std::vector<std::pair<std::string, std::string>> out;
  while (q.executeStep()) out.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getString());
  return out;
}

// Column shape of each table: name -> (type, not null, default, primary key).
using Shape = std::map<std::string, std::set<std::string>>;
Shape shapeOf(const QString& path) {
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
  Shape shape;
  for (const auto& [table, sql] : storedTables(path)) {
    SQLite::Statement q(db, "SELECT name, type, \"notnull\", ifnull(dflt_value, '<none>'), pk FROM pragma_table_info(?)");
    q.bind(1, table);
    while (q.executeStep()) {
      shape[table].insert(q.getColumn(0).getString() + "|" + q.getColumn(1).getString() + "|" +
                          q.getColumn(2).getString() + "|" + q.getColumn(3).getString() + "|" + q.getColumn(4).getString());
    }
  }
  return shape;
}

int userVersion(const QString& path) {
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
  return db.execAndGet("PRAGMA user_version").getInt();
}

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

}  // namespace

TEST(Schema, NewFileHasTheTwelveTablesInOrderWithTheirExactText) {
  TempDatabase tmp;
  {
    AppDatabase db(tmp.path());
    EXPECT_EQ(db.schemaVersion(), 13);
  }
  EXPECT_EQ(storedTables(tmp.path()), expectedTables());
  EXPECT_EQ(userVersion(tmp.path()), 13);
  // A second opening runs no step: the text stays the same.
  AppDatabase again(tmp.path());
  again.open();
  EXPECT_EQ(storedTables(tmp.path()), expectedTables());
}

class SchemaUpgrade : public testing::TestWithParam<int> {};

TEST_P(SchemaUpgrade, OlderFileReachesTheNewShapeAndKeepsItsRows) {
  const int from = GetParam();
  TempDatabase fresh, old;
  AppDatabase(fresh.path()).open();
  buildOldFile(old.path(), from);

  AppDatabase db(old.path());
  EXPECT_EQ(db.schemaVersion(), 13);
  EXPECT_EQ(shapeOf(old.path()), shapeOf(fresh.path()));

  EXPECT_EQ(db.selectSingle<User>(eq("id", 1)).username, "owner");
  EXPECT_EQ(db.selectSingle<Product>(eq("id", 1)).stockQty, 7.0);
  if (from >= 3) {
    const Party p = db.selectSingle<Party>(eq("id", 1));
    EXPECT_EQ(p.name, "علی");
    EXPECT_EQ(p.openingDebit, 0.0);
  }
  if (from >= 6) {
    const Invoice inv = db.selectSingle<Invoice>(eq("id", 1));
    EXPECT_EQ(inv.totalAmount, 2500.0);
    EXPECT_EQ(inv.paidAmount, 0.0);
  }
  // The file is usable for every table afterwards.
  CashboxesCompanion box;
  box.name = "صندوق دوم";
  EXPECT_GT(db.insert(box), 0);
}

// The older shape the upgrade steps tell (what the restore check builds its older files
// from) is the shape the history gave that version: the same columns, in any order.
TEST_P(SchemaUpgrade, TheStepsTellTheShapeTheVersionHad) {
  const int version = GetParam();
  TempDatabase told, history;
  {
    SQLite::Database db(told.path().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const QString& sql : schema::createStatementsAt(version)) db.exec(sql.toStdString());
  }
  buildOldFile(history.path(), version);
  EXPECT_EQ(shapeOf(told.path()), shapeOf(history.path()));
}

INSTANTIATE_TEST_SUITE_P(EveryOlderVersion, SchemaUpgrade, testing::Range(1, 13));

TEST(Schema, UpgradeStepsAddOnlyWhatTheVersionLacksInTheirOrder) {
  TempDatabase v12, v8;
  buildOldFile(v12.path(), 12);
  buildOldFile(v8.path(), 8);
  const auto before12 = storedTables(v12.path());
  AppDatabase(v12.path()).open();
  auto after12 = storedTables(v12.path());
  ASSERT_EQ(after12.size(), before12.size() + 2);
  EXPECT_TRUE(std::equal(before12.begin(), before12.end(), after12.begin()));
  EXPECT_EQ(after12[after12.size() - 2].first, "expenses");
  EXPECT_EQ(after12.back().first, "incomes");

  AppDatabase(v8.path()).open();
  std::vector<std::string> names;
  for (const auto& t : storedTables(v8.path())) names.push_back(t.first);
  EXPECT_EQ(names, (std::vector<std::string>{"users", "products", "store_infos", "parties", "invoices", "invoice_items",
                                             "payments", "cashboxes", "cashbox_transactions", "cheques", "expenses",
                                             "incomes"}));
  SQLite::Database raw(v8.path().toStdString());
  SQLite::Statement cols(raw, "SELECT name FROM pragma_table_info('users')");
  std::vector<std::string> userCols;
  while (cols.executeStep()) userCols.push_back(cols.getColumn(0).getString());
  EXPECT_EQ(userCols.back(), "security_answer_hash");
  EXPECT_EQ(userCols[userCols.size() - 2], "security_question");
}

TEST(Schema, FailingStepLeavesTheStoredVersionAndAddsNothing) {
  TempDatabase tmp;
  buildOldFile(tmp.path(), 8);
  {
    // The step for 9 alters "users": make that fail by having it be a view.
    SQLite::Database raw(tmp.path().toStdString(), SQLite::OPEN_READWRITE);
    raw.exec("ALTER TABLE users RENAME TO users_old");
    raw.exec("CREATE VIEW users AS SELECT * FROM users_old");
  }
  AppDatabase db(tmp.path());
  EXPECT_THROW(db.open(), DatabaseOpenError);
  EXPECT_EQ(userVersion(tmp.path()), 8);
  SQLite::Database raw(tmp.path().toStdString(), SQLite::OPEN_READONLY);
  EXPECT_EQ(raw.execAndGet("SELECT count(*) FROM sqlite_master WHERE name = 'payments'").getInt(), 0);
}

TEST(Schema, FilesThatAreNotOursAreRefusedAndLeftUntouched) {
  TempDatabase tmp;
  struct Case {
    const char* what;
    std::function<void(const QString&)> make;
  };
  const std::vector<Case> cases = {
      {"text file",
       [](const QString& p) {
         QFile f(p);
         f.open(QIODevice::WriteOnly);
         f.write(QByteArray("این یک فایل متنی است و پایگاه داده نیست.\n").repeated(200));
       }},
      {"newer schema",
       [](const QString& p) {
         SQLite::Database db(p.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         db.exec("CREATE TABLE future (x)");
         db.exec("PRAGMA user_version = 14");
       }},
  };
  for (const Case& c : cases) {
    const QString path = tmp.dir() + "/" + c.what + ".sqlite";
    c.make(path);
    const QByteArray before = fileBytes(path);
    AppDatabase db(path);
    try {
      db.open();
      ADD_FAILURE() << c.what << " was opened";
    } catch (const DatabaseOpenError& e) {
      EXPECT_TRUE(e.text().contains(path)) << c.what;
    }
    EXPECT_THROW(db.select<User>(), DatabaseOpenError) << c.what;
    EXPECT_EQ(fileBytes(path), before) << c.what;
  }

  AppDatabase nowhere(tmp.dir() + "/missing/folder/kalvora.sqlite");
  EXPECT_THROW(nowhere.open(), DatabaseOpenError);
}
