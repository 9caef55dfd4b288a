// Dashboard figures at five-year size (365,000 invoices, 1.5 million lines, 10,000 products,
// 5,000 parties): the refresh after one posted sale to a customer, next to the same sale
// written with raw SQLite and the same four aggregates read back; the two charts' refresh
// after a sale and one keystroke of the header's search, each next to its SQL run raw.
// "Time" is wall-clock time, "CPU" the CPU time of the whole process, both per iteration.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/app_database.h"
#include "data/sql_functions.h"
#include "ledger/sale_posting.h"
#include "reports/dashboard_figures.h"
#include "reports/global_search.h"
#include "reports/sales_charts.h"

using namespace kalvora;

namespace {

constexpr int kInvoices = 365000;
constexpr int kLines = 1500000;
constexpr int kProducts = 10000;
constexpr int kParties = 5000;
constexpr qint64 kCustomer = 3;  // an active customer

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    fprintf(stderr, "seed failed: %s\n", error);
    sqlite3_free(error);
    std::abort();
  }
}

// Five busy years ending today, seeded with raw SQL in one transaction. The seed is kept in
// /tmp for the day it was made (the figures count from today), written under a name of this
// process and renamed into place, so runs at the same time never share a half-written file.
QString seedBooks() {
  const QString seed = QStringLiteral("%1/kalvora_dashboard_bench_5y_%2.sqlite")
                           .arg(QDir::tempPath(), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
  if (QFile::exists(seed)) return seed;
  const QString building = seed + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
  QFile::remove(building);
  { data::AppDatabase(building).open(); }  // the program's own schema and indexes
  sqlite3* db = nullptr;
  sqlite3_open(building.toUtf8().constData(), &db);
  exec(db, "BEGIN");
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const std::string n = std::to_string(now);
  exec(db, ("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " + std::to_string(kProducts) +
            ") INSERT INTO products (name, code, sell_price, buy_price, stock_qty) SELECT 'کالا ' || i, i, 1000 + i, 800 + i, (i % 50) + 0.25 FROM s")
               .c_str());
  exec(db, ("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " + std::to_string(kParties) +
            ") INSERT INTO parties (name, type, is_active) SELECT 'طرف ' || i, CASE i % 3 WHEN 0 THEN 'customer' WHEN 1 THEN 'supplier' ELSE 'both' END, i % 7 != 0 FROM s")
               .c_str());
  // Invoices spread evenly over five years back from now, mostly sales.
  exec(db, ("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " + std::to_string(kInvoices) +
            ") INSERT INTO invoices (type, party_id, date, is_credit, total_amount, paid_amount) SELECT CASE i % 10 WHEN 0 THEN 'purchase' WHEN 1 THEN 'sale_return' ELSE 'sale' END, 1 + i % " +
            std::to_string(kParties) + ", " + n + " - (" + std::to_string(kInvoices) + " - i) * 432, 1, 50000 + i % 1000, 0 FROM s")
               .c_str());
  exec(db, ("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " + std::to_string(kLines) +
            ") INSERT INTO invoice_items (invoice_id, product_id, qty, unit_price, line_total) SELECT 1 + i % " +
            std::to_string(kInvoices) + ", 1 + i % " + std::to_string(kProducts) + ", 2, 25000, 50000 FROM s")
               .c_str());
  exec(db, "COMMIT");
  sqlite3_close(db);
  if (!QFile::rename(building, seed)) QFile::remove(building);  // another run got there first
  return seed;
}

// A private copy of the seeded books in a folder of this run.
struct WorkingBooks {
  WorkingBooks() {
    if (!dir.isValid() || !QFile::copy(seedBooks(), path)) std::abort();
  }
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("books.sqlite"));
};

// Sale i: one line of a product with stock left, to the same customer, dated now.
qint64 productOf(int i) {
  const qint64 p = 1 + i % kProducts;
  return p % 50 == 0 ? p + 1 : p;  // the seed leaves every 50th product with a quarter unit
}
double priceOf(int i) { return 120000.0 + i; }

// The program: a real sale through the ledger (invoice, line, stock, customer balance),
// untimed; then the timed turn of the event loop in which the watched figures read again.
void BM_DashboardRefreshAfterSale(benchmark::State& state) {
  WorkingBooks books;
  data::AppDatabase db(books.path);
  reports::DashboardFigures figures(db, QDateTime::currentDateTime());
  QCoreApplication::processEvents();
  ledger::SalePosting sales(db);
  int reads = 0;
  QObject::connect(&figures, &reports::DashboardFigures::changed, [&] { ++reads; });
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ledger::InvoiceDraft d;
    d.partyId = kCustomer;
    d.date = QDateTime::currentDateTime();
    d.lines.push_back({productOf(i), 1.0, priceOf(i)});
    sales.save(d);
    ++i;
    reads = 0;
    state.ResumeTiming();
    QCoreApplication::processEvents();  // the watched queries run
    state.PauseTiming();
    if (reads != 3) std::abort();  // invoices, parties and products each read once
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(figures.todaySales());
}
BENCHMARK(BM_DashboardRefreshAfterSale)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The floor: the same sale written with prepared statements in one transaction (untimed),
// then the four aggregates, prepared once on a plain connection.
void BM_RawSaleThenFourAggregates(benchmark::State& state) {
  WorkingBooks books;
  sqlite3* db = nullptr;
  sqlite3_open(books.path.toUtf8().constData(), &db);
  const qint64 today = QDate::currentDate().startOfDay().toSecsSinceEpoch();
  const QDate d = QDate::currentDate();
  const qint64 month = QDate(d.year(), d.month(), 1).startOfDay().toSecsSinceEpoch();
  const char* sql[] = {"SELECT TOTAL(total_amount) FROM invoices WHERE type = 'sale' AND date >= ?1",
                       "SELECT COUNT(*) FROM invoices WHERE date >= ?1",
                       "SELECT COUNT(*) FROM parties WHERE type = 'customer' AND is_active = 1",
                       "SELECT TOTAL(stock_qty) FROM products"};
  sqlite3_stmt* st[4];
  for (int k = 0; k < 4; ++k) sqlite3_prepare_v2(db, sql[k], -1, &st[k], nullptr);
  const char* post[] = {
      "INSERT INTO invoices (type, party_id, date, is_credit, total_amount, discount_amount, tax_percent, paid_amount) "
      "VALUES ('sale', ?1, ?2, 1, ?3, 0, 0, 0)",
      "INSERT INTO invoice_items (invoice_id, product_id, qty, unit_price, line_total) VALUES (?1, ?2, 1, ?3, ?3)",
      "UPDATE products SET stock_qty = stock_qty - 1 WHERE id = ?1",
      "UPDATE parties SET opening_debit = MAX(opening_debit - opening_credit + ?2, 0), "
      "opening_credit = MAX(opening_credit - opening_debit - ?2, 0) WHERE id = ?1"};
  sqlite3_stmt* ps[4];
  for (int k = 0; k < 4; ++k) sqlite3_prepare_v2(db, post[k], -1, &ps[k], nullptr);
  auto step = [&](sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) std::abort();
    sqlite3_reset(s);
  };
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    exec(db, "BEGIN");
    sqlite3_bind_int64(ps[0], 1, kCustomer);
    sqlite3_bind_int64(ps[0], 2, QDateTime::currentSecsSinceEpoch());
    sqlite3_bind_double(ps[0], 3, priceOf(i));
    step(ps[0]);
    sqlite3_bind_int64(ps[1], 1, sqlite3_last_insert_rowid(db));
    sqlite3_bind_int64(ps[1], 2, productOf(i));
    sqlite3_bind_double(ps[1], 3, priceOf(i));
    step(ps[1]);
    sqlite3_bind_int64(ps[2], 1, productOf(i));
    step(ps[2]);
    sqlite3_bind_int64(ps[3], 1, kCustomer);
    sqlite3_bind_double(ps[3], 2, priceOf(i));
    step(ps[3]);
    exec(db, "COMMIT");
    ++i;
    state.ResumeTiming();
    for (int k = 0; k < 4; ++k) {
      sqlite3_reset(st[k]);
      if (k < 2) sqlite3_bind_int64(st[k], 1, k == 0 ? today : month);
      sqlite3_step(st[k]);
      benchmark::DoNotOptimize(sqlite3_column_double(st[k], 0));
    }
  }
  for (auto* s : st) sqlite3_finalize(s);
  for (auto* s : ps) sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(BM_RawSaleThenFourAggregates)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The charts: a real sale through the ledger (untimed), then the timed turn of the event loop
// in which the charts read the thirty days and the month's products again.
void BM_ChartsRefreshAfterSale(benchmark::State& state) {
  WorkingBooks books;
  data::AppDatabase db(books.path);
  reports::SalesCharts charts(db, QDateTime::currentDateTime());
  QCoreApplication::processEvents();
  ledger::SalePosting sales(db);
  int reads = 0;
  QObject::connect(&charts, &reports::SalesCharts::changed, [&] { ++reads; });
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ledger::InvoiceDraft d;
    d.partyId = kCustomer;
    d.date = QDateTime::currentDateTime();
    d.lines.push_back({productOf(i), 1.0, priceOf(i)});
    sales.save(d);
    ++i;
    reads = 0;
    state.ResumeTiming();
    QCoreApplication::processEvents();  // the watched query runs
    state.PauseTiming();
    if (reads != 1 || charts.days().back().amount <= 0) std::abort();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(charts.products().size());
}
BENCHMARK(BM_ChartsRefreshAfterSale)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The floor: the charts' three statements, prepared once on a plain connection (the sale
// itself is left out: it is untimed above).
void BM_RawChartQueries(benchmark::State& state) {
  WorkingBooks books;
  { data::AppDatabase(books.path).open(); }  // the same read indexes as the program's copy
  sqlite3* db = nullptr;
  sqlite3_open(books.path.toUtf8().constData(), &db);
  std::string days = "WITH days(i, s, e) AS (VALUES ";
  for (int k = 0; k < 30; ++k) days += std::string(k ? ", " : "") + "(?, ?, ?)";
  days += ") SELECT days.i, TOTAL(invoices.total_amount + invoices.paid_amount) FROM days LEFT JOIN invoices "
          "ON invoices.type = 'sale' AND invoices.date >= days.s AND invoices.date < days.e GROUP BY days.i ORDER BY days.i";
  const char* top =
      "SELECT it.product_id, p.name, TOTAL(it.line_total) AS v FROM invoices inv JOIN invoice_items it ON it.invoice_id = inv.id "
      "JOIN products p ON p.id = it.product_id WHERE inv.type = 'sale' AND inv.date >= ?1 AND inv.date < ?2 "
      "GROUP BY it.product_id HAVING v > 0 ORDER BY v DESC, it.product_id LIMIT 10";
  const char* total =
      "SELECT TOTAL(it.line_total) FROM invoices inv JOIN invoice_items it ON it.invoice_id = inv.id "
      "WHERE inv.type = 'sale' AND inv.date >= ?1 AND inv.date < ?2";
  sqlite3_stmt* st[3];
  sqlite3_prepare_v2(db, days.c_str(), -1, &st[0], nullptr);
  sqlite3_prepare_v2(db, top, -1, &st[1], nullptr);
  sqlite3_prepare_v2(db, total, -1, &st[2], nullptr);
  const QDate today = QDate::currentDate();
  for (int k = 0; k < 30; ++k) {
    const QDate d = today.addDays(k - 29);
    sqlite3_bind_int64(st[0], 3 * k + 1, k);
    sqlite3_bind_int64(st[0], 3 * k + 2, d.startOfDay().toSecsSinceEpoch());
    sqlite3_bind_int64(st[0], 3 * k + 3, d.addDays(1).startOfDay().toSecsSinceEpoch());
  }
  // A month's range as wide as the longest Jalali month.
  const qint64 monthStart = today.addDays(-30).startOfDay().toSecsSinceEpoch();
  const qint64 monthEnd = today.addDays(1).startOfDay().toSecsSinceEpoch();
  for (int k = 1; k < 3; ++k) {
    sqlite3_bind_int64(st[k], 1, monthStart);
    sqlite3_bind_int64(st[k], 2, monthEnd);
  }
  for (auto _ : state) {
    for (sqlite3_stmt* s : st) {
      sqlite3_reset(s);
      while (sqlite3_step(s) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_double(s, 0));
    }
  }
  for (auto* s : st) sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(BM_RawChartQueries)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What the user types into the header's search, one keystroke per iteration: a name in
// Persian, a code in Persian digits, and a number that is also an invoice.
const QStringList kTyped = {QStringLiteral("ک"), QStringLiteral("کا"), QStringLiteral("کالا ۱"),
                            QStringLiteral("کالا ۱۲۳"), QStringLiteral("۴"), QStringLiteral("۴۵۶"),
                            QStringLiteral("طرف ۹"), QStringLiteral("9876")};

void BM_SearchKeystroke(benchmark::State& state) {
  WorkingBooks books;
  data::AppDatabase db(books.path);
  db.open();
  size_t hits = 0;
  int i = 0;
  for (auto _ : state) {
    const reports::SearchResults r = reports::globalSearch(db, kTyped[i++ % kTyped.size()]);
    hits += r.products.size() + r.parties.size() + r.invoices.size();
  }
  if (hits == 0) std::abort();
}
BENCHMARK(BM_SearchKeystroke)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(80)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The floor: the same three statements on a plain connection with the same fold function.
void BM_RawSearchKeystroke(benchmark::State& state) {
  WorkingBooks books;
  sqlite3* db = nullptr;
  sqlite3_open(books.path.toUtf8().constData(), &db);
  data::registerSqlFunctions(db);
  const char* sql[] = {
      "SELECT id, name, code FROM products WHERE instr(kalvora_fold(name), ?1) > 0 OR instr(kalvora_fold(code), ?1) > 0 "
      "ORDER BY kalvora_fold(code) IS ?1 DESC, instr(kalvora_fold(name), ?1) = 1 DESC, name, id LIMIT 5",
      "SELECT id, name, code, mobile FROM parties WHERE instr(kalvora_fold(name), ?1) > 0 OR instr(kalvora_fold(code), ?1) > 0 "
      "OR instr(kalvora_fold(mobile), ?1) > 0 "
      "ORDER BY kalvora_fold(code) IS ?1 DESC, instr(kalvora_fold(name), ?1) = 1 DESC, name, id LIMIT 5",
      "SELECT i.id, i.type, i.date, p.name FROM invoices i LEFT JOIN parties p ON p.id = i.party_id WHERE i.id = ?1"};
  sqlite3_stmt* st[3];
  for (int k = 0; k < 3; ++k) sqlite3_prepare_v2(db, sql[k], -1, &st[k], nullptr);
  int i = 0;
  for (auto _ : state) {
    const QByteArray needle = data::foldForSearch(kTyped[i++ % kTyped.size()]).toUtf8();
    for (int k = 0; k < 3; ++k) {
      sqlite3_reset(st[k]);
      if (k < 2) sqlite3_bind_text(st[k], 1, needle.constData(), int(needle.size()), SQLITE_TRANSIENT);
      else sqlite3_bind_int64(st[k], 1, needle.toLongLong());
      while (sqlite3_step(st[k]) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int64(st[k], 0));
    }
  }
  for (auto* s : st) sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(BM_RawSearchKeystroke)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(80)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::printf("Time = wall-clock time per iteration; CPU = CPU time of the whole process per iteration.\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
