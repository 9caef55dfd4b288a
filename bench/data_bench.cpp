// The data layer against the SQLite C API doing the same statements: 10,000 inserts in one
// transaction, and 1,000 live-query refreshes (a committed write, then the watched select).
// "Time" is wall-clock time, "CPU" the CPU time of the whole process, both per iteration.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "data/app_database.h"

using namespace kalvora::data;

namespace {

// Four benchmarks form two pairs, each setting AppDatabase beside hand-written SQLite calls on the
// same schema. Insert runs start every iteration on a new file in a temporary folder, while
// refresh runs fill one database of 200 products and reuse it throughout. The raw side gets its
// tables by letting AppDatabase open the file first. Row counts, value formulas and iteration
// counts must stay equal within a pair, or the two timings stop being comparable.
constexpr int kInserts = 10000;
constexpr int kRefreshes = 1000;

void BM_AppDatabaseInserts(benchmark::State& state) {
  for (auto _ : state) {
    // Creating the folder, file and schema is kept off the clock; a new file each time means every
    // iteration inserts into an empty table.
    state.PauseTiming();
    QTemporaryDir dir;
    AppDatabase db(dir.filePath("k.sqlite"));
    db.open();
    state.ResumeTiming();
    db.transaction([&] {
      for (int i = 0; i < kInserts; ++i) {
        ProductsCompanion p;
        p.name = QStringLiteral("کالای %1").arg(i);
        p.code = QString::number(100000 + i);
        p.sellPrice = 1000.0 + i;
        p.stockQty = 5.0;
        db.insert(p);
      }
    });
  }
}
// A reported time covers all 10,000 rows, so 250 ms would mean 25 µs per insert.
BENCHMARK(BM_AppDatabaseInserts)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);

// The caller owns the returned connection and must pass it to sqlite3_close.
sqlite3* openRaw(const QString& path) {
  {
    // The inner braces end this object's life before the raw connection is opened.
    AppDatabase schema(path);  // same tables
    schema.open();
  }
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  return db;
}

void BM_RawSqliteInserts(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    sqlite3* db = openRaw(dir.filePath("k.sqlite"));
    state.ResumeTiming();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO \"products\" (\"code\", \"name\", \"sell_price\", \"stock_qty\") VALUES (?, ?, ?, ?)",
                       -1, &st, nullptr);
    // Same values as the AppDatabase loop: i = 7 gives code 100007 and price 1007.
    for (int i = 0; i < kInserts; ++i) {
      const QByteArray name = QStringLiteral("کالای %1").arg(i).toUtf8();
      const QByteArray code = QByteArray::number(100000 + i);
      // SQLITE_TRANSIENT makes SQLite copy the bytes, since both QByteArrays die at the end of
      // each round. Index 1 is the code and 2 the name, following the column list.
      sqlite3_bind_text(st, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 3, 1000.0 + i);
      sqlite3_bind_double(st, 4, 5.0);
      sqlite3_step(st);
      // Without the reset, the next round's binds would be refused on a statement already stepped.
      sqlite3_reset(st);
    }
    // Finalized before the close, because sqlite3_close refuses a connection that still has
    // statements.
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_RawSqliteInserts)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);

// Each refresh: one committed update of a watched table, then the watched select of 50 rows.
void BM_AppDatabaseLiveRefreshes(benchmark::State& state) {
  QTemporaryDir dir;
  AppDatabase db(dir.filePath("k.sqlite"));
  db.transaction([&] {
    for (int i = 0; i < 200; ++i) {
      ProductsCompanion p;
      p.name = QStringLiteral("کالا %1").arg(i);
      db.insert(p);
    }
  });
  db.execute("PRAGMA synchronous = OFF");  // both sides measure the layer, not the disk
  QObject context;
  std::size_t rows = 0;
  // Adds up to 50 per run, so the total depends on every select made.
  db.watch({"products"}, [&] { rows += db.select<Product>({}, {asc("name")}, 50).size(); }, &context);
  for (auto _ : state) {
    for (int i = 0; i < kRefreshes; ++i) {
      // The quantity differs from the previous round's, even when a new iteration goes from 999
      // back to 0.
      db.execute("UPDATE \"products\" SET \"stock_qty\" = ? WHERE \"id\" = 1", {double(i)});
      // No event loop is running here, so events posted by the update are delivered by this call.
      QCoreApplication::processEvents();
    }
  }
  benchmark::DoNotOptimize(rows);
}
BENCHMARK(BM_AppDatabaseLiveRefreshes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);

void BM_RawSqliteRefreshes(benchmark::State& state) {
  QTemporaryDir dir;
  sqlite3* db = openRaw(dir.filePath("k.sqlite"));
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < 200; ++i) {
    const std::string sql = "INSERT INTO products (name) VALUES ('کالا " + std::to_string(i) + "')";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  // Set after the COMMIT, as SQLite does not change this setting inside a transaction.
  sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  sqlite3_stmt *upd = nullptr, *sel = nullptr;
  sqlite3_prepare_v2(db, "UPDATE \"products\" SET \"stock_qty\" = ? WHERE \"id\" = 1", -1, &upd, nullptr);
  sqlite3_prepare_v2(db,
                     "SELECT \"id\", \"code\", \"name\", \"category\", \"unit\", \"buy_price\", \"sell_price\", "
                     "\"stock_qty\", \"is_active\", \"image_path\" FROM \"products\" ORDER BY \"name\" ASC LIMIT 50",
                     -1, &sel, nullptr);
  std::size_t rows = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRefreshes; ++i) {
      sqlite3_bind_double(upd, 1, double(i));
      // With no BEGIN open, each step commits on its own.
      sqlite3_step(upd);
      sqlite3_reset(upd);
      while (sqlite3_step(sel) == SQLITE_ROW) {
        // The bound of 10 matches the ten selected columns and must change with them.
        for (int c = 0; c < 10; ++c) benchmark::DoNotOptimize(sqlite3_column_text(sel, c));
        ++rows;
      }
      sqlite3_reset(sel);
    }
  }
  benchmark::DoNotOptimize(rows);
  sqlite3_finalize(upd);
  sqlite3_finalize(sel);
  sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteRefreshes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Must exist before the benchmarks run, since the live-refresh one processes Qt events.
  QCoreApplication app(argc, argv);
  std::printf("Time = wall-clock time per iteration; CPU = CPU time of the whole process per iteration.\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
