/*
 * Lays down an SQLite file in the shape of a chosen schema version by running plain SQL. The users
 * and products tables come first, then each later step runs when the version is at least its
 * number: version 9 passes through steps 2 to 9 and stops before the payments table. The order
 * matters, because later steps alter tables, and refer to rows, that earlier ones made. The
 * version number goes into the file last.
 */
#include "older_files.h"

#include <QCryptographicHash>
#include <SQLiteCpp/SQLiteCpp.h>

// The path must not already hold these tables: CREATE TABLE has no IF NOT EXISTS here, so
// SQLiteCpp throws on a second build over the same file. There is no surrounding transaction
// either, so a failure halfway leaves the statements before it in the file. Version 1 gives just
// users and products; a number above 12 gives the tables of 12 with the higher stamp.
void buildOldFile(const QString& path, int version) {
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // Spliced into the date columns below. SQLite wants the parentheses around a default that is an
  // expression, and the cast matters because strftime returns text: the column gets whole Unix
  // seconds.
  const std::string now = "DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";
  db.exec(R"(CREATE TABLE "users" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "username" TEXT NOT NULL UNIQUE, "password_hash" TEXT NOT NULL, "role" TEXT NOT NULL, "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1))))");
  db.exec(R"(CREATE TABLE "products" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "code" TEXT NULL, "name" TEXT NOT NULL, "category" TEXT NULL, "unit" TEXT NOT NULL DEFAULT 'عدد', "buy_price" REAL NOT NULL DEFAULT 0.0, "sell_price" REAL NOT NULL DEFAULT 0.0, "stock_qty" REAL NOT NULL DEFAULT 0.0, "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1))))");
  // The password "owner" as the program has always stored it: SHA-256 in lowercase hex.
  SQLite::Statement owner(db, "INSERT INTO users (username, password_hash, role) VALUES ('owner', ?, 'manager')");
  // The digest's 32 bytes become 64 hex characters. is_active is left out of the insert, so the
  // owner is active by the column's default.
  owner.bind(1, QCryptographicHash::hash("owner", QCryptographicHash::Sha256).toHex().toStdString());
  owner.exec();
  // The first row of a new table gets id 1, which the invoice line of step 6 counts on. Unit and
  // prices come from the defaults.
  db.exec(R"(INSERT INTO products (name, stock_qty) VALUES ('پنیر', 7))");
  if (version >= 2) {
    db.exec(R"(CREATE TABLE "store_infos" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "store_name" TEXT NOT NULL, "manager_name" TEXT NULL, "address" TEXT NULL, "phone" TEXT NULL, "mobile" TEXT NULL, "email" TEXT NULL, "logo_path" TEXT NULL))");
    db.exec(R"(INSERT INTO store_infos (store_name) VALUES ('فروشگاه'))");
  }
  if (version >= 3) {
    db.exec(R"(CREATE TABLE "parties" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "type" TEXT NOT NULL, "phone" TEXT NULL, "mobile" TEXT NULL, "address" TEXT NULL, "national_code" TEXT NULL, "note" TEXT NULL, "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1))))");
    // This party gets id 1; the invoice of step 6 and the payment of step 10 both point to it.
    db.exec(R"(INSERT INTO parties (name, type) VALUES ('علی', 'customer'))");
  }
  if (version >= 4) {
    // The party row is already there, so it takes on these columns with a null code and both
    // opening amounts 0.0. SQLite accepts an added NOT NULL column only with a default that is not
    // null.
    db.exec(R"(ALTER TABLE "parties" ADD COLUMN "code" TEXT NULL)");
    db.exec(R"(ALTER TABLE "parties" ADD COLUMN "opening_debit" REAL NOT NULL DEFAULT 0.0)");
    db.exec(R"(ALTER TABLE "parties" ADD COLUMN "opening_credit" REAL NOT NULL DEFAULT 0.0)");
  }
  if (version >= 5) db.exec(R"(ALTER TABLE "products" ADD COLUMN "image_path" TEXT NULL)");
  if (version >= 6) {
    // The raw string is broken off after NOT NULL so that the default can be joined in, then goes
    // on with the remaining columns.
    db.exec(R"(CREATE TABLE "invoices" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "type" TEXT NOT NULL DEFAULT 'sale', "party_id" INTEGER NOT NULL REFERENCES parties (id), "date" INTEGER NOT NULL )" + now +
            R"(, "is_credit" INTEGER NOT NULL DEFAULT 0 CHECK ("is_credit" IN (0, 1)), "total_amount" REAL NOT NULL DEFAULT 0.0, "note" TEXT NULL))");
    db.exec(R"(CREATE TABLE "invoice_items" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "invoice_id" INTEGER NOT NULL REFERENCES invoices (id), "product_id" INTEGER NOT NULL REFERENCES products (id), "qty" REAL NOT NULL, "unit_price" REAL NOT NULL, "line_total" REAL NOT NULL))");
    // The date is omitted and so becomes the time of the build. The total agrees with the single
    // line below: 1 x 2500 = 2500. The product's stock stays at 7.
    db.exec(R"(INSERT INTO invoices (party_id, total_amount) VALUES (1, 2500))");
    db.exec(R"(INSERT INTO invoice_items (invoice_id, product_id, qty, unit_price, line_total) VALUES (1, 1, 1, 2500, 2500))");
  }
  if (version >= 7) db.exec(R"(ALTER TABLE "store_infos" ADD COLUMN "invoice_pdf_dir" TEXT NULL)");
  if (version >= 8) {
    // The existing invoice gets 0.0 in all three columns, so its total of 2500 stands with nothing
    // recorded as paid.
    db.exec(R"(ALTER TABLE "invoices" ADD COLUMN "discount_amount" REAL NOT NULL DEFAULT 0.0)");
    db.exec(R"(ALTER TABLE "invoices" ADD COLUMN "tax_percent" REAL NOT NULL DEFAULT 0.0)");
    db.exec(R"(ALTER TABLE "invoices" ADD COLUMN "paid_amount" REAL NOT NULL DEFAULT 0.0)");
  }
  if (version >= 9) {
    db.exec(R"(ALTER TABLE "users" ADD COLUMN "security_question" TEXT NULL)");
    db.exec(R"(ALTER TABLE "users" ADD COLUMN "security_answer_hash" TEXT NULL)");
  }
  if (version >= 10) {
    db.exec(R"(CREATE TABLE "payments" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "party_id" INTEGER NOT NULL REFERENCES parties (id), "date" INTEGER NOT NULL )" + now +
            R"(, "amount" REAL NOT NULL DEFAULT 0.0, "type" TEXT NOT NULL, "note" TEXT NULL))");
    // An amount of 1000 for party 1, tied to no invoice: the table has no column for one.
    db.exec(R"(INSERT INTO payments (party_id, amount, type) VALUES (1, 1000, 'receive'))");
  }
  if (version >= 11) {
    db.exec(R"(CREATE TABLE "cashboxes" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "type" TEXT NULL, "description" TEXT NULL, "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1))))");
    db.exec(R"(CREATE TABLE "cashbox_transactions" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "cashbox_id" INTEGER NOT NULL REFERENCES cashboxes (id), "date" INTEGER NOT NULL )" + now +
            R"(, "amount" REAL NOT NULL, "type" TEXT NOT NULL, "source_type" TEXT NULL, "source_id" INTEGER NULL, "note" TEXT NULL))");
    // Just the cashbox gets a row; cashbox_transactions stays empty.
    db.exec(R"(INSERT INTO cashboxes (name) VALUES ('صندوق'))");
  }
  if (version >= 12) {
    // Refers to parties, invoices, cashboxes and payments, so it has to follow steps 3, 6, 10 and
    // 11. No cheque is inserted.
    db.exec(R"(CREATE TABLE "cheques" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "party_id" INTEGER NOT NULL REFERENCES parties (id), "invoice_id" INTEGER NULL REFERENCES invoices (id), "direction" TEXT NOT NULL, "amount" REAL NOT NULL, "issue_date" INTEGER NOT NULL )" + now +
            R"(, "due_date" INTEGER NOT NULL, "bank_name" TEXT NULL, "branch_name" TEXT NULL, "cheque_number" TEXT NULL, "account_owner" TEXT NULL, "status" TEXT NOT NULL DEFAULT 'pending', "cashbox_id" INTEGER NULL REFERENCES cashboxes (id), "cleared_date" INTEGER NULL, "payment_id" INTEGER NULL REFERENCES payments (id), "note" TEXT NULL))");
  }
  db.exec("PRAGMA user_version = " + std::to_string(version));
}
