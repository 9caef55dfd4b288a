// Dashboard figures at five-year size (365,000 invoices, 1.5 million lines, 10,000 products,
// 5,000 parties): the refresh after one posting, next to the same four aggregates in raw SQLite.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include "data/app_database.h"
#include "reports/dashboard_figures.h"

using namespace kalvora;

namespace {

constexpr int kInvoices = 365000;
constexpr int kLines = 1500000;
constexpr int kProducts = 10000;
constexpr int kParties = 5000;
const QString kSeedPath = QStringLiteral("/tmp/kalvora_dashboard_bench_5y.sqlite");

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    fprintf(stderr, "seed failed: %s\n", error);
    sqlite3_free(error);
    std::abort();
  }
}

// Five busy years ending today, seeded once with raw SQL in one transaction and kept in /tmp.
void ensureSeeded() {
  if (QFile::exists(kSeedPath)) return;
  { data::AppDatabase(kSeedPath).open(); }  // the program's own schema and indexes
  sqlite3* db = nullptr;
  sqlite3_open(kSeedPath.toUtf8().constData(), &db);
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
}

// One sale: the invoice, a line and the stock it moves, in one transaction.
void postSale(data::AppDatabase& db, int i) {
  db.transaction([&] {
    data::InvoicesCompanion inv;
    inv.partyId = qint64(3);
    inv.type = QStringLiteral("sale");
    inv.date = QDateTime::currentDateTime();
    inv.totalAmount = 120000.0 + i;
    const qint64 id = db.insert(inv);
    data::InvoiceItemsCompanion line;
    line.invoiceId = id;
    line.productId = qint64(1 + i % kProducts);
    line.qty = 1.0;
    line.unitPrice = 120000.0;
    line.lineTotal = 120000.0;
    db.insert(line);
    db.execute(QStringLiteral("UPDATE products SET stock_qty = stock_qty - 1 WHERE id = ?"), {data::SqlValue(qint64(1 + i % kProducts))});
  });
}

void BM_DashboardRefreshAfterPosting(benchmark::State& state) {
  ensureSeeded();
  data::AppDatabase db(kSeedPath);
  reports::DashboardFigures figures(db, QDateTime::currentDateTime());
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    postSale(db, i++);
    state.ResumeTiming();
    QCoreApplication::processEvents();  // the watched queries run: all four figures
  }
  benchmark::DoNotOptimize(figures.todaySales());
}
BENCHMARK(BM_DashboardRefreshAfterPosting)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true);

// The floor: the same four aggregates prepared once on a plain connection.
void BM_RawSqliteFourAggregates(benchmark::State& state) {
  ensureSeeded();
  sqlite3* db = nullptr;
  sqlite3_open(kSeedPath.toUtf8().constData(), &db);
  const qint64 today = QDate::currentDate().startOfDay().toSecsSinceEpoch();
  const QDate d = QDate::currentDate();
  const qint64 month = QDate(d.year(), d.month(), 1).startOfDay().toSecsSinceEpoch();
  const char* sql[] = {"SELECT TOTAL(total_amount) FROM invoices WHERE type = 'sale' AND date >= ?1",
                       "SELECT COUNT(*) FROM invoices WHERE date >= ?1",
                       "SELECT COUNT(*) FROM parties WHERE type = 'customer' AND is_active = 1",
                       "SELECT TOTAL(stock_qty) FROM products"};
  sqlite3_stmt* st[4];
  for (int k = 0; k < 4; ++k) sqlite3_prepare_v2(db, sql[k], -1, &st[k], nullptr);
  for (auto _ : state) {
    for (int k = 0; k < 4; ++k) {
      sqlite3_reset(st[k]);
      if (k < 2) sqlite3_bind_int64(st[k], 1, k == 0 ? today : month);
      sqlite3_step(st[k]);
      benchmark::DoNotOptimize(sqlite3_column_double(st[k], 0));
    }
  }
  for (auto* s : st) sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteFourAggregates)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
