// The journal the books keep on disk: the rollback journal against write-ahead logging (WAL),
// both with the full disk syncs the program uses, on a working copy of the seeded five-year
// books (365,000 invoices) in this run's own folder.
//  - A 10-line sale posted through the ledger, and the same statements replayed raw through the
//    SQLite C API (recorded from one posting as it ran, then run in one transaction).
//  - The automatic backup's copy of the whole file while a till posts a sale every 50 ms: how
//    long the copy takes (given up after a minute), how often it started over, and how long the
//    sales waited meanwhile.
// Google Benchmark prints wall ("Time") and the whole process's CPU ("CPU").
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "data/app_database.h"
#include "ledger/sale_posting.h"
#include "ledger_seed.h"
#include "state/backup_service.h"
#include "window_bench_main.h"

using namespace kalvora;

namespace {

constexpr int kSaleLines = 10;

struct Books {
  QTemporaryDir dir;
  QString path = bench::workingBooks(bench::kSizes[2], dir.path());
  data::AppDatabase db{path};
  explicit Books(const char* mode) {
    db.open();
    const QString set = QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(mode));
    const QString now = db.rawSelect(set).front().textValue(QStringLiteral("journal_mode"));
    if (now != QLatin1String(mode)) throw std::runtime_error("journal mode not taken");
    ::sync();  // the fresh copy's 200 MB reach the disk before anything is timed
  }
  ledger::InvoiceDraft sale() {
    ledger::InvoiceDraft d;
    d.partyId = 1;
    d.date = QDateTime::currentDateTime();
    for (int i = 0; i < kSaleLines; ++i) {
      const auto p = db.selectSingle<data::Product>(data::eq(QStringLiteral("id"), qint64(1 + i * 997)));
      d.lines.push_back({p.id, 2, p.sellPrice});
    }
    return d;
  }
};

void postSales(benchmark::State& state, const char* mode) {
  Books b(mode);
  ledger::InvoiceDraft d = b.sale();
  int round = 0;
  for (auto _ : state) {
    d.lines[0].qty = 3 + round++;
    benchmark::DoNotOptimize(ledger::SalePosting(b.db).save(d));
  }
}
void BM_SaleSave10Lines_Rollback(benchmark::State& state) { postSales(state, "delete"); }
void BM_SaleSave10Lines_Wal(benchmark::State& state) { postSales(state, "wal"); }
BENCHMARK(BM_SaleSave10Lines_Rollback)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_SaleSave10Lines_Wal)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime()->MeasureProcessCPUTime();

// The statements one posting ran, with their values written in, its BEGIN and COMMIT among
// them: every statement stepped in this process passes here first while a recording is on.
std::vector<std::string>* recording = nullptr;

}  // namespace

extern "C" int sqlite3_step(sqlite3_stmt* statement) {
  using Step = int (*)(sqlite3_stmt*);
  static const auto real = reinterpret_cast<Step>(dlsym(RTLD_NEXT, "sqlite3_step"));
  if (recording && !sqlite3_stmt_busy(statement)) {
    if (char* sql = sqlite3_expanded_sql(statement)) {
      recording->emplace_back(sql);
      sqlite3_free(sql);
    }
  }
  return real(statement);
}

namespace {

void postSalesRaw(benchmark::State& state, const char* mode) {
  std::vector<std::string> statements;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("raw.sqlite"));
  {
    Books b(mode);
    ledger::InvoiceDraft d = b.sale();
    ledger::SalePosting(b.db).save(d);
    d.lines[0].qty = 5;
    recording = &statements;
    ledger::SalePosting(b.db).save(d);
    recording = nullptr;
    b.db.close();
    QFile::copy(b.path, path);
    ::sync();
  }
  sqlite3* raw = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(raw, (std::string("PRAGMA journal_mode = ") + mode).c_str(), nullptr, nullptr, nullptr);
  for (auto _ : state) {
    for (const std::string& s : statements) {
      if (sqlite3_exec(raw, s.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(raw));
        break;
      }
    }
  }
  state.counters["statements"] = double(statements.size());
  if (qEnvironmentVariableIsSet("KALVORA_BENCH_DUMP"))
    for (const std::string& s : statements) fprintf(stderr, "%s\n", s.substr(0, 120).c_str());
  sqlite3_close(raw);
}
void BM_SaleSave10Lines_Rollback_RawSql(benchmark::State& state) { postSalesRaw(state, "delete"); }
void BM_SaleSave10Lines_Wal_RawSql(benchmark::State& state) { postSalesRaw(state, "wal"); }
BENCHMARK(BM_SaleSave10Lines_Rollback_RawSql)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_SaleSave10Lines_Wal_RawSql)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime()->MeasureProcessCPUTime();

// The copy runs on a worker with its own connection, as the automatic backup does; the till
// posts a sale every 50 ms until the copy is done.
void backupWhileSelling(benchmark::State& state, const char* mode) {
  Books b(mode);
  ledger::InvoiceDraft d = b.sale();
  const QString target = b.dir.filePath(QStringLiteral("copy.sqlite"));
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::atomic<int> restarts{0};
    bool finished = false;
    std::string failure;
    const auto start = std::chrono::steady_clock::now();
    std::thread copier([&] {
      int last = 0;
      try {
        state::BackupService::copyDatabase(b.path, target, [&](int copied, int) {
          if (copied < last) ++restarts;
          last = copied;
          // A copy that keeps starting over is given up after a minute.
          if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) throw std::runtime_error("given up");
        });
        finished = true;
      } catch (const std::exception&) {
      }
      done = true;
    });
    std::vector<double> waits;
    int round = 0;
    while (!done) {
      d.lines[0].qty = 3 + round++;
      const auto t0 = std::chrono::steady_clock::now();
      try {
        ledger::SalePosting(b.db).save(d);
      } catch (const std::exception& e) {
        failure = std::string("a sale failed: ") + e.what();
      }
      waits.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    copier.join();
    const double copySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!failure.empty()) state.SkipWithError(failure.c_str());
    std::sort(waits.begin(), waits.end());
    state.counters["copy_s"] = copySeconds;
    state.counters["copied"] = finished ? 1 : 0;
    state.counters["restarts"] = restarts.load();
    state.counters["sales"] = double(waits.size());
    state.counters["sale_median_ms"] = waits.empty() ? 0 : waits[waits.size() / 2];
    state.counters["sale_max_ms"] = waits.empty() ? 0 : waits.back();
  }
}
void BM_BackupWhileSelling_Rollback(benchmark::State& state) { backupWhileSelling(state, "delete"); }
void BM_BackupWhileSelling_Wal(benchmark::State& state) { backupWhileSelling(state, "wal"); }
BENCHMARK(BM_BackupWhileSelling_Rollback)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_BackupWhileSelling_Wal)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) { return kalvora::bench::runBenchmarks(argc, argv); }
