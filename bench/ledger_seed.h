// Seeded books for the ledger benchmarks: a new shop, one busy year, five busy years; seeded once into the temporary folder, copied per run.
// The books have a real shop's shape: party 1 is the walk-in customer with about 45 % of the
// sales, paid at the counter; most sales carry a settlement receipt and its cash movement; a few
// days before the new year hold hundreds of sales each; cheques come and go every day, and so do
// incomes and expenses.
#pragma once

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cmath>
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
// returns; the walk-in customer's sales paid in full and other customers' every other sale half,
// each payment a settlement receipt into a cashbox; one cheque to about 24 invoices; an income and
// two expenses a day.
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
  sqlite3_stmt* party = prep("INSERT INTO parties (name, type, opening_debit, opening_credit) VALUES (?, ?, 0, 0)");
  for (int i = 1; i <= size.parties; ++i) {
    const std::string name = i == 1 ? std::string("مشتری گذری") : "طرف حساب " + std::to_string(i);
    sqlite3_bind_text(party, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(party, 2, i == 1 ? "customer" : "both", -1, SQLITE_STATIC);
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
  // 1 % of the invoices fall on the last three days before each new year (about 17–19 March,
  // late Esfand), several hundred invoices a day.
  const auto busyDay = [start](qint64 date, std::mt19937& r) {
    const QDate d = QDateTime::fromSecsSinceEpoch(date).date();
    const QDate eve(d.month() > 3 || (d.month() == 3 && d.day() > 19) ? d.year() + 1 : d.year(), 3, 17 + int(r() % 3));
    const qint64 day = QDateTime(eve, QTime(9, 0)).toSecsSinceEpoch();
    return day < start ? date : day + qint64(r() % (12 * 3600));
  };
  for (int i = 1; i <= size.invoices; ++i) {
    const char* type = types[rng() % 10];
    const bool sale = std::string(type) == "sale";
    const bool walkIn = sale && size.parties > 1 && rng() % 100 < 45;
    const qint64 partyId = walkIn ? 1 : 2 + rng() % std::max(1, size.parties - 1);
    qint64 date = start + qint64(i) * 5 * 365 * 86400 / 365'000;
    if (rng() % 100 == 0) date = busyDay(date, rng);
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
    const double paid = walkIn ? total : sale && i % 2 == 0 ? std::floor(total / 2) : 0;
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
  // Cheques, received and given, due up to 90 days after they are written: those due before the
  // last day cleared into a cashbox (a few bounced or cancelled), the rest pending.
  const qint64 end = start + qint64(size.invoices) * 5 * 365 * 86400 / 365'000;
  sqlite3_stmt* cheque = prep(
      "INSERT INTO cheques (party_id, direction, amount, issue_date, due_date, bank_name, cheque_number, status, "
      "cashbox_id, cleared_date) VALUES (?, ?, ?, ?, ?, 'ملت', ?, ?, ?, ?)");
  for (int c = 1; size.parties > 1 && c <= size.invoices / 24; ++c) {
    const qint64 issued = start + qint64(c) * (end - start) / (size.invoices / 24 + 1);
    const qint64 due = issued + qint64(rng() % 90) * 86400;
    const int fate = int(rng() % 20);
    const char* status = due >= end ? "pending" : fate == 0 ? "bounced" : fate == 1 ? "canceled" : "cleared";
    sqlite3_bind_int64(cheque, 1, 2 + rng() % (size.parties - 1));
    sqlite3_bind_text(cheque, 2, rng() % 3 == 0 ? "out" : "in", -1, SQLITE_STATIC);
    sqlite3_bind_double(cheque, 3, double(1'000'000 + rng() % 50'000'000));
    sqlite3_bind_int64(cheque, 4, issued);
    sqlite3_bind_int64(cheque, 5, due);
    const std::string number = std::to_string(100000 + c);
    sqlite3_bind_text(cheque, 6, number.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(cheque, 7, status, -1, SQLITE_STATIC);
    if (std::string(status) == "cleared") {
      sqlite3_bind_int64(cheque, 8, 1 + rng() % size.cashboxes);
      sqlite3_bind_int64(cheque, 9, due);
    } else {
      sqlite3_bind_null(cheque, 8);
      sqlite3_bind_null(cheque, 9);
    }
    run(cheque);
  }
  // An income and two expenses every day, each with its cash movement.
  sqlite3_stmt* income = prep("INSERT INTO incomes (date, title, category, amount, cashbox_id) VALUES (?, ?, 'متفرقه', ?, ?)");
  sqlite3_stmt* expense = prep("INSERT INTO expenses (date, title, category, amount, cashbox_id) VALUES (?, ?, 'جاری', ?, ?)");
  sqlite3_stmt* movement = prep(
      "INSERT INTO cashbox_transactions (cashbox_id, date, amount, type, source_type, source_id, note) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)");
  for (qint64 day = start + 18 * 3600; size.invoices > 0 && day < end; day += 86400) {
    for (int k = 0; k < 3; ++k) {
      const bool in = k == 0;
      sqlite3_stmt* st = in ? income : expense;
      const std::string title = in ? "درآمد خدمات" : k == 1 ? "حمل‌ونقل" : "پذیرایی";
      const double amount = double(100'000 + rng() % 2'000'000);
      const qint64 box = 1 + rng() % size.cashboxes;
      sqlite3_bind_int64(st, 1, day);
      sqlite3_bind_text(st, 2, title.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 3, amount);
      sqlite3_bind_int64(st, 4, box);
      run(st);
      sqlite3_bind_int64(movement, 1, box);
      sqlite3_bind_int64(movement, 2, day);
      sqlite3_bind_double(movement, 3, amount);
      sqlite3_bind_text(movement, 4, in ? "deposit" : "withdraw", -1, SQLITE_STATIC);
      sqlite3_bind_text(movement, 5, in ? "income" : "expense", -1, SQLITE_STATIC);
      sqlite3_bind_int64(movement, 6, sqlite3_last_insert_rowid(db));
      sqlite3_bind_text(movement, 7, title.c_str(), -1, SQLITE_TRANSIENT);
      run(movement);
    }
  }
  for (sqlite3_stmt* st : {product, party, box, invoice, item, payment, tx, cheque, income, expense, movement})
    sqlite3_finalize(st);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

// A working copy of the seeded books of `size` in `folder` (a folder of this run), seeding the
// shared, never written seed first when it is missing. The seed is built under a name of this
// process and renamed into place, so runs at the same time never read a half-written one.
inline QString workingBooks(const BookSize& size, const QString& folder) {
  const QString cached = QStringLiteral("%1/kalvora_ledger_bench_%2_v2.sqlite").arg(QDir::tempPath(), size.name);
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
