// Seeded books for the ledger benchmarks: a new shop, one busy year, five busy years; seeded once into the temporary folder, copied per run.
#pragma once

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <random>
#include <stdexcept>
#include <string>

#include "data/app_database.h"

namespace kalvora::bench {

struct BookSize {
  const char* name;
  int products, parties, invoices, cashboxes;  // about 4.1 lines per invoice
};

inline const BookSize kSizes[] = {
    {"new_shop", 20, 10, 0, 1},
    {"one_year", 2'000, 1'000, 73'000, 3},
    {"five_years", 10'000, 5'000, 365'000, 5},
};

inline void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// Fills the books with raw prepared statements in one transaction: sales, purchases and both
// returns, with about every third sale settled by a receipt into a cashbox.
inline void seedRaw(const QString& path, const BookSize& size) {
  sqlite3* db = nullptr;
  check(sqlite3_open(path.toUtf8().constData(), &db), db);
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  auto prep = [&](const char* sql) {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    return st;
  };
  auto run = [&](sqlite3_stmt* st) {
    check(sqlite3_step(st), db);
    sqlite3_reset(st);
  };
  sqlite3_stmt* product = prep(
      "INSERT INTO products (code, name, unit, buy_price, sell_price, stock_qty) VALUES (?, ?, 'عدد', ?, ?, 1e9)");
  for (int i = 1; i <= size.products; ++i) {
    const std::string code = "P" + std::to_string(i), name = "کالای " + std::to_string(i);
    sqlite3_bind_text(product, 1, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(product, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(product, 3, 1000 + i % 500);
    sqlite3_bind_double(product, 4, 1500 + i % 700);
    run(product);
  }
  sqlite3_stmt* party = prep("INSERT INTO parties (name, type, opening_debit, opening_credit) VALUES (?, 'both', 0, 0)");
  for (int i = 1; i <= size.parties; ++i) {
    const std::string name = "طرف حساب " + std::to_string(i);
    sqlite3_bind_text(party, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    run(party);
  }
  sqlite3_stmt* box = prep("INSERT INTO cashboxes (name) VALUES ('صندوق')");
  for (int i = 0; i < size.cashboxes; ++i) run(box);

  sqlite3_stmt* invoice = prep(
      "INSERT INTO invoices (type, party_id, date, is_credit, total_amount, discount_amount, tax_percent, paid_amount) "
      "VALUES (?, ?, ?, 1, ?, 0, 0, ?)");
  sqlite3_stmt* item =
      prep("INSERT INTO invoice_items (invoice_id, product_id, qty, unit_price, line_total) VALUES (?, ?, ?, ?, ?)");
  sqlite3_stmt* payment =
      prep("INSERT INTO payments (party_id, date, amount, type, note) VALUES (?, ?, ?, 'receive', ?)");
  sqlite3_stmt* tx = prep(
      "INSERT INTO cashbox_transactions (cashbox_id, date, amount, type, source_type, source_id, note) "
      "VALUES (?, ?, ?, 'deposit', 'payment', ?, ?)");
  std::mt19937 rng(5);
  const char* types[] = {"sale", "sale", "sale", "sale", "sale", "sale", "purchase", "purchase", "sale_return",
                         "purchase_return"};
  const qint64 start = 1'577'836'800;  // 2020-01-01
  for (int i = 1; i <= size.invoices; ++i) {
    const char* type = types[rng() % 10];
    const qint64 partyId = 1 + rng() % size.parties;
    const qint64 date = start + qint64(i) * 5 * 365 * 86400 / 365'000;
    const int lines = 1 + int(rng() % 7);  // 4.0 on average
    double total = 0;
    sqlite3_bind_text(invoice, 1, type, -1, SQLITE_STATIC);
    sqlite3_bind_int64(invoice, 2, partyId);
    sqlite3_bind_int64(invoice, 3, date);
    sqlite3_bind_double(invoice, 4, 0);
    sqlite3_bind_double(invoice, 5, 0);
    run(invoice);
    const qint64 invoiceId = sqlite3_last_insert_rowid(db);
    for (int l = 0; l < lines; ++l) {
      const double qty = 1 + rng() % 5, price = 1000 + rng() % 9000;
      sqlite3_bind_int64(item, 1, invoiceId);
      sqlite3_bind_int64(item, 2, 1 + rng() % size.products);
      sqlite3_bind_double(item, 3, qty);
      sqlite3_bind_double(item, 4, price);
      sqlite3_bind_double(item, 5, qty * price);
      run(item);
      total += qty * price;
    }
    const double paid = std::string(type) == "sale" && i % 3 == 0 ? std::floor(total / 2) : 0;
    check(sqlite3_exec(db,
                       ("UPDATE invoices SET total_amount = " + std::to_string(total - paid) + ", paid_amount = " +
                        std::to_string(paid) + " WHERE id = " + std::to_string(invoiceId))
                           .c_str(),
                       nullptr, nullptr, nullptr),
          db);
    if (paid > 0) {
      const std::string note = "دریافت بابت فاکتور فروش شماره " + std::to_string(invoiceId);
      sqlite3_bind_int64(payment, 1, partyId);
      sqlite3_bind_int64(payment, 2, date);
      sqlite3_bind_double(payment, 3, paid);
      sqlite3_bind_text(payment, 4, note.c_str(), -1, SQLITE_TRANSIENT);
      run(payment);
      sqlite3_bind_int64(tx, 1, 1 + rng() % size.cashboxes);
      sqlite3_bind_int64(tx, 2, date);
      sqlite3_bind_double(tx, 3, paid);
      sqlite3_bind_int64(tx, 4, sqlite3_last_insert_rowid(db));
      sqlite3_bind_text(tx, 5, note.c_str(), -1, SQLITE_TRANSIENT);
      run(tx);
    }
  }
  for (sqlite3_stmt* st : {product, party, box, invoice, item, payment, tx}) sqlite3_finalize(st);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

// A working copy of the seeded books of `size` in `folder` (a folder of this run), seeding the
// shared, never written seed first when it is missing. The seed is built under a name of this
// process and renamed into place, so runs at the same time never read a half-written one.
inline QString workingBooks(const BookSize& size, const QString& folder) {
  const QString cached = QStringLiteral("%1/kalvora_ledger_bench_%2_v1.sqlite").arg(QDir::tempPath(), size.name);
  if (!QFile::exists(cached)) {
    const QString building = cached + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    QFile::remove(building);
    { data::AppDatabase(building).open(); }  // the program's own schema and read indexes
    seedRaw(building, size);
    if (!QFile::rename(building, cached)) QFile::remove(building);  // another run got there first
  }
  const QString work = QDir(folder).filePath(QStringLiteral("%1.sqlite").arg(size.name));
  if (!QFile::copy(cached, work)) throw std::runtime_error("cannot copy the seeded books");
  return work;
}

}  // namespace kalvora::bench
