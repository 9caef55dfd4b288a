// The five-year book (365,000 invoices, 10,000 products, 5,000 parties) served from its SQLite file
// and from a PostgreSQL server book copied from the same seeded file, each operation once on each:
// NAME/sqlite beside NAME/server. The operations: the sale form opened until drawn (its invoice
// catalogue read anew, as the first form after the books are opened), the sale list opened on
// "this month" and on the year up to the book's last day until drawn, the statistics, the day close of the busiest day,
// and a 10-line sale posted through the ledger. Then four tills posting together: four child
// processes, each with its own connection, post 200 ten-line sales each into their own cashbox
// (shared customers and products); their posting times come back through pipes, and the counters
// give the sales per second over all four and the 50th and 99th percentile of one posting.
//
// The server is the one named by KALVORA_PG_TEST (scripts/run_server_bench.sh starts a private
// one); without it the server halves skip. The file is copied to the server once per process and
// every benchmark of the process reuses both books. The postings write into them (the single
// sale postings add 30 sales on each side, the tills 800 more, all dated today, after the book's
// last day), so they run after the screens, and both sides receive the same writes.
//
// KALVORA_BENCH_ANALYZE=1 runs VACUUM ANALYZE on the server book after the copy.
//
// Google Benchmark prints wall ("Time") and the main thread's CPU ("CPU"); the CPU figure leaves
// out the server's own work, so every server/sqlite ratio in the reports is taken on wall time.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/date_period.h"
#include "data/app_database.h"
#include "data/book_transfer.h"
#include "ledger/invoice_kind.h"
#include "ledger/sale_posting.h"
#include "ledger_seed.h"
#include "reports/day_close.h"
#include "reports/stats_figures.h"
#include "server_books.h"
#include "state/invoice_catalogue.h"
#include "state/low_stock_threshold.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "ui/screens/invoices/invoice_form_screen.h"
#include "ui/screens/invoices/invoice_list_screen.h"
#include "ui/widgets/print_service.h"
#include "window_bench_main.h"

using namespace kalvora;

namespace {

enum class Engine { File, Server };

constexpr int kSaleLines = 10;
constexpr int kTills = 4;
constexpr int kTillSales = 200;

// One book opened as the program opens it, with what the sale form needs.
struct OpenBook {
  std::unique_ptr<data::AppDatabase> db;
  std::unique_ptr<state::ProductProvider> products;
  std::unique_ptr<state::PartyProvider> parties;
  std::unique_ptr<state::InvoiceCatalogue> catalogue;
  state::LowStockThreshold lowStock;

  explicit OpenBook(const QString& location) {
    db = std::make_unique<data::AppDatabase>(location);
    db->open();
    products = std::make_unique<state::ProductProvider>(*db);
    parties = std::make_unique<state::PartyProvider>(*db);
  }
  ~OpenBook() {
    catalogue.reset();
    parties.reset();
    products.reset();
    db.reset();
  }
  ui::InvoiceFormScreen::Services services() {
    if (!catalogue) catalogue = std::make_unique<state::InvoiceCatalogue>(*db);
    return {*db, *products, *parties, *catalogue, lowStock};
  }
};

// The seeded file, the server book copied from it, and each opened; the busiest day and the last
// day found once on the file.
struct Books {
  QTemporaryDir dir;
  QString file;
  std::unique_ptr<bench::ServerBook> server;
  std::unique_ptr<OpenBook> open[2];
  QDateTime lastDay;  // the book's last day at noon: "now" for the periods
  QDate busiestDay;

  Books() {
    file = bench::workingBooks(bench::kSizes[2], dir.path());
    {
      data::AppDatabase db(file);
      db.open();
      const qint64 last = db.rawSelect(QStringLiteral("SELECT MAX(date) AS d FROM invoices")).front().intValue("d");
      lastDay = QDateTime(QDateTime::fromSecsSinceEpoch(last).date(), QTime(12, 0));
      busiestDay = QDate::fromString(
          db.rawSelect(QStringLiteral("SELECT date(date, 'unixepoch', 'localtime') AS d FROM invoices "
                                      "GROUP BY d ORDER BY COUNT(*) DESC LIMIT 1"))
              .front()
              .textValue("d"),
          Qt::ISODate);
    }
    if (!bench::serverAddress().isEmpty()) {
      server = std::make_unique<bench::ServerBook>();
      data::copyFileToServer(file, server->connection());
      // The move leaves the planner without statistics and the visibility map empty until the
      // server's autovacuum comes round; KALVORA_BENCH_ANALYZE=1 measures the book after it has.
      if (qEnvironmentVariableIntValue("KALVORA_BENCH_ANALYZE") == 1) server->connection().exec(QStringLiteral("VACUUM ANALYZE"));
      server->disconnect();
    }
  }
  QString location(Engine e) const { return e == Engine::File ? file : server->location(); }
  OpenBook& book(Engine e) {
    auto& b = open[int(e)];
    if (!b) b = std::make_unique<OpenBook>(location(e));
    return *b;
  }
  // Every connection of this process closed, before a fork.
  void closeAll() {
    open[0].reset();
    open[1].reset();
    if (server) server->disconnect();
  }
};

Books& books() {
  static Books b;
  return b;
}

bool skipped(benchmark::State& state, Engine e) {
  if (e == Engine::File || !bench::serverAddress().isEmpty()) return false;
  state.SkipWithError("KALVORA_PG_TEST names no server");
  return true;
}

void settle() { QApplication::processEvents(); }

// ---- the sale form opened ----

// Constructed, shown and drawn, the invoice catalogue (every product and party offered) read
// anew each time, as the first form after the books are opened does.
void BM_SaleFormOpen(benchmark::State& state, Engine e) {
  if (skipped(state, e)) return;
  OpenBook& b = books().book(e);
  { ui::InvoiceFormScreen warm(b.services(), ui::InvoiceKind::Sale); }
  for (auto _ : state) {
    state.PauseTiming();
    b.catalogue.reset();
    state.ResumeTiming();
    ui::InvoiceFormScreen form(b.services(), ui::InvoiceKind::Sale);
    form.resize(1400, 900);
    form.show();
    settle();
    form.repaint();
  }
}
BENCHMARK_CAPTURE(BM_SaleFormOpen, sqlite, Engine::File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SaleFormOpen, server, Engine::Server)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// ---- the sale list on a period ----

// Opened on the period, read (first page, count, sums) and drawn.
void saleList(benchmark::State& state, Engine e, core::PeriodKind kind) {
  if (skipped(state, e)) return;
  Books& all = books();
  data::AppDatabase& db = *all.book(e).db;
  ui::PrintService printer;
  int rows = 0;
  for (auto _ : state) {
    ui::InvoiceListScreen screen(db, printer, ledger::InvoiceKind::Sale);
    screen.periodBar()->setClock([now = all.lastDay] { return now; });
    // The year up to the last day: the book's last calendar year holds only the busy days
    // before the new year, no more sales than the month.
    if (kind == core::PeriodKind::Custom) screen.periodBar()->setCustomRange(all.lastDay.date().addDays(-364), all.lastDay.date());
    screen.periodBar()->setKind(kind);
    screen.resize(1400, 900);
    screen.show();
    while (!screen.model()->loaded()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    screen.view()->viewport()->repaint();
    rows = screen.model()->rowCount();
  }
  state.counters["rows"] = rows;
}
void BM_SaleListMonth(benchmark::State& state, Engine e) { saleList(state, e, core::PeriodKind::Month); }
void BM_SaleListYear(benchmark::State& state, Engine e) { saleList(state, e, core::PeriodKind::Custom); }
BENCHMARK_CAPTURE(BM_SaleListMonth, sqlite, Engine::File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SaleListMonth, server, Engine::Server)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SaleListYear, sqlite, Engine::File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SaleListYear, server, Engine::Server)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// ---- the statistics ----

void BM_Stats(benchmark::State& state, Engine e) {
  if (skipped(state, e)) return;
  Books& all = books();
  data::AppDatabase& db = *all.book(e).db;
  const QDateTime now = all.lastDay;
  double sales = 0;
  for (auto _ : state) {
    const reports::StatsFigures f = reports::readStatsFigures(db, now);
    if (f.totalSales <= 0 || f.thisMonth.sales <= 0) state.SkipWithError("no sales read");
    sales = f.totalSales;
    benchmark::DoNotOptimize(f);
  }
  state.counters["total_sales"] = sales;  // the same on both sides, or the books differ
}
BENCHMARK_CAPTURE(BM_Stats, sqlite, Engine::File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Stats, server, Engine::Server)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// ---- the day close of the busiest day ----

void BM_DayCloseBusiestDay(benchmark::State& state, Engine e) {
  if (skipped(state, e)) return;
  Books& all = books();
  data::AppDatabase& db = *all.book(e).db;
  qint64 sales = 0;
  for (auto _ : state) {
    const reports::DayCloseFigures f = reports::readDayClose(db, all.busiestDay);
    if (f.sales.count <= 0) state.SkipWithError("no sales read");
    sales = f.sales.count;
    benchmark::DoNotOptimize(f);
  }
  state.counters["sales"] = double(sales);
}
BENCHMARK_CAPTURE(BM_DayCloseBusiestDay, sqlite, Engine::File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_DayCloseBusiestDay, server, Engine::Server)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// ---- a 10-line sale posted ----

// Ten lines of the products first + step * k (wrapping within the 10,000), two of each, for the
// customer; paid in full into the cashbox when one is given.
ledger::InvoiceDraft saleDraft(data::AppDatabase& db, qint64 partyId, int first, int step, std::optional<qint64> cashbox) {
  ledger::InvoiceDraft d;
  d.partyId = partyId;
  d.date = QDateTime::currentDateTime();
  for (int i = 0; i < kSaleLines; ++i) {
    const qint64 id = 1 + (first + i * step) % bench::kSizes[2].products;
    const data::Product p = db.selectSingle<data::Product>(data::eq(QStringLiteral("id"), id));
    d.lines.push_back({p.id, 2, p.sellPrice});
  }
  d.cashboxId = cashbox;
  return d;
}

double draftTotal(const ledger::InvoiceDraft& d) {
  double total = 0;
  for (const auto& l : d.lines) total += l.qty * l.unitPrice;
  return total;
}

// As the sale form's save does after its questions: the ledger's posting alone. Each round
// changes the first quantity so that the sale is never the duplicate of the last.
void BM_SalePosting10Lines(benchmark::State& state, Engine e) {
  if (skipped(state, e)) return;
  data::AppDatabase& db = *books().book(e).db;
  ledger::InvoiceDraft d = saleDraft(db, 1, 0, 997, std::nullopt);
  int round = 0;
  for (auto _ : state) {
    d.lines[0].qty = 3 + round++;
    benchmark::DoNotOptimize(ledger::SalePosting(db).save(d));
  }
}
BENCHMARK_CAPTURE(BM_SalePosting10Lines, sqlite, Engine::File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_SalePosting10Lines, server, Engine::Server)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// ---- four tills posting together ----

bool readAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

// One till in a child process: opens its own book, says it is ready, waits for the start, posts
// its sales into its own cashbox and writes back each posting's milliseconds (a negative one for
// a posting that failed). Never returns; leaves without the parent's destructors, which would
// remove the parent's temporary folder.
[[noreturn]] void till(const QString& location, int index, int readyFd, int goFd, int resultFd) {
  int rc = 0;
  try {
    data::AppDatabase db(location);
    db.open();
    // Customers shared by the tills: the walk-in customer on every other sale, and a few
    // regulars; products from the whole catalogue, overlapping between the tills.
    std::vector<ledger::InvoiceDraft> drafts;
    for (int s = 0; s < kTillSales; ++s) {
      const qint64 party = s % 2 == 0 ? 1 : 2 + s % 7;
      ledger::InvoiceDraft d = saleDraft(db, party, (s * 37 + index * 11) % 500, 131, qint64(index + 1));
      d.lines[0].qty = 3 + s;  // never the duplicate of an earlier sale of this till
      d.lines[1].qty = 3 + index;  // nor of another till's
      d.paid = draftTotal(d);
      drafts.push_back(std::move(d));
    }
    const char ready = 'r';
    writeAll(readyFd, &ready, 1);
    char go = 0;
    if (!readAll(goFd, &go, 1)) ::_exit(2);
    int failures = 0;
    for (const ledger::InvoiceDraft& d : drafts) {
      const auto start = std::chrono::steady_clock::now();
      double ms = 0;
      try {
        ledger::SalePosting(db).save(d);
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      } catch (const std::exception& error) {
        ms = -std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() - 1e-9;
        if (failures++ == 0) std::fprintf(stderr, "till %d: a posting failed: %s\n", index + 1, error.what());
      }
      writeAll(resultFd, &ms, sizeof ms);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "till %d: %s\n", index + 1, error.what());
    rc = 1;
  }
  ::_exit(rc);
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t at = std::min(v.size() - 1, std::size_t(std::ceil(p / 100.0 * double(v.size()))) - 1);
  return v[at];
}

void BM_FourTills(benchmark::State& state, Engine e) {
  if (skipped(state, e)) return;
  Books& all = books();
  const QString location = all.location(e);
  for (auto _ : state) {
    all.closeAll();  // no connection of this process is carried across the fork
    int ready[2], go[2], results[kTills][2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    std::vector<pid_t> children;
    for (int t = 0; t < kTills; ++t) {
      if (::pipe(results[t]) != 0) {
        state.SkipWithError("no pipe");
        return;
      }
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        ::close(results[t][0]);
        till(location, t, ready[1], go[0], results[t][1]);
      }
      ::close(results[t][1]);
      children.push_back(pid);
    }
    ::close(ready[1]);
    ::close(go[0]);
    // Every till has opened its book and made its drafts before the clock starts.
    int readyCount = 0;
    for (char c; readyCount < kTills && readAll(ready[0], &c, 1);) ++readyCount;
    const auto start = std::chrono::steady_clock::now();
    const char goByte[kTills] = {'g', 'g', 'g', 'g'};
    writeAll(go[1], goByte, kTills);
    ::close(go[1]);
    std::vector<double> times;
    int failed = 0;
    for (int t = 0; t < kTills; ++t) {
      double ms = 0;
      while (readAll(results[t][0], &ms, sizeof ms)) {
        if (ms < 0) ++failed;
        else times.push_back(ms);
      }
      ::close(results[t][0]);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(ready[0]);
    int broken = 0;
    for (pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++broken;
    }
    state.SetIterationTime(wall);
    state.counters["sales_per_s"] = double(times.size()) / wall;
    state.counters["p50_ms"] = percentile(times, 50);
    state.counters["p99_ms"] = percentile(times, 99);
    state.counters["max_ms"] = percentile(times, 100);
    state.counters["posted"] = double(times.size());
    state.counters["failed"] = double(failed);
    if (broken > 0 || readyCount < kTills) state.SkipWithError("a till did not finish its work");
  }
}
BENCHMARK_CAPTURE(BM_FourTills, sqlite, Engine::File)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_FourTills, server, Engine::Server)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return kalvora::bench::runWindowBenchmarks(argc, argv); }
