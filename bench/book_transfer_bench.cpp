// Moving seeded books (a new shop, one busy year, five busy years) between the SQLite file and
// a PostgreSQL server book, and comparing them, each beside its floor: every row of the file
// read through the SQLite C API, and the server's own COPY in and out of the same rows.
// The server is the one named by KALVORA_PG_TEST (the connection string scripts/pg_test_cluster.sh
// prints); each run makes its databases there and drops them. Without it the benchmarks skip.
// Wall time per move; a move includes its row for row check, which is about half of it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "data/book_transfer.h"
#include "data/pg_connection.h"
#include "data/pg_schema.h"
#include "ledger_seed.h"
#include "server_books.h"
#include "window_bench_main.h"

using namespace kalvora;
using data::PgConnection;

namespace {

using bench::ServerBook;
using bench::serverAddress;

// The seeded file of a size and a server book holding the same, made once per size.
struct Books {
  QTemporaryDir dir;
  QString file;
  std::unique_ptr<ServerBook> server;
};

Books& books(int size) {
  static std::map<int, std::unique_ptr<Books>> all;
  auto& b = all[size];
  if (!b) {
    b = std::make_unique<Books>();
    b->file = bench::workingBooks(bench::kSizes[size], b->dir.path());
    b->server = std::make_unique<ServerBook>();
    data::copyFileToServer(b->file, b->server->connection());
  }
  return *b;
}

bool skipWithoutServer(benchmark::State& state) {
  if (!serverAddress().isEmpty()) return false;
  state.SkipWithError("KALVORA_PG_TEST names no server");
  return true;
}

void label(benchmark::State& state, const Books& b) {
  state.SetLabel(bench::kSizes[state.range(0)].name);
  state.counters["MB"] = double(QFileInfo(b.file).size()) / (1024 * 1024);
}

const char* const kTables[] = {"users",    "products",  "store_infos",          "parties", "invoices", "invoice_items",
                               "payments", "cashboxes", "cashbox_transactions", "cheques", "expenses", "incomes"};

void BM_CopyFileToServer(benchmark::State& state) {
  if (skipWithoutServer(state)) return;
  Books& b = books(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<ServerBook>();
    state.ResumeTiming();
    data::copyFileToServer(b.file, target->connection());
    state.PauseTiming();
    target.reset();
    state.ResumeTiming();
  }
  label(state, b);
}
BENCHMARK(BM_CopyFileToServer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_SaveServerAsFile(benchmark::State& state) {
  if (skipWithoutServer(state)) return;
  Books& b = books(int(state.range(0)));
  const QString target = QDir(b.dir.path()).filePath(QStringLiteral("saved.sqlite"));
  for (auto _ : state) data::saveServerAsFile(b.server->connection(), target);
  label(state, b);
}
BENCHMARK(BM_SaveServerAsFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_CompareBooks(benchmark::State& state) {
  if (skipWithoutServer(state)) return;
  Books& b = books(int(state.range(0)));
  for (auto _ : state) {
    if (!data::compareBooks(b.file, b.server->connection()).empty()) state.SkipWithError("the books differ");
  }
  label(state, b);
}
BENCHMARK(BM_CompareBooks)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Floor: every value of every row of the file read through the C API.
void BM_RawFileRead(benchmark::State& state) {
  if (skipWithoutServer(state)) return;
  Books& b = books(int(state.range(0)));
  sqlite3* db = nullptr;
  bench::check(sqlite3_open_v2(b.file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db);
  qint64 bytes = 0;
  for (auto _ : state) {
    for (const char* table : kTables) {
      sqlite3_stmt* st = nullptr;
      const std::string sql = std::string("SELECT * FROM \"") + table + "\" ORDER BY \"id\"";
      bench::check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db);
      while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
          sqlite3_column_text(st, c);
          bytes += sqlite3_column_bytes(st, c);
        }
      }
      sqlite3_finalize(st);
    }
  }
  benchmark::DoNotOptimize(bytes);
  sqlite3_close(db);
  label(state, b);
}
BENCHMARK(BM_RawFileRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Floor: the server's own COPY out of every table, the rows dropped.
void BM_RawServerCopyOut(benchmark::State& state) {
  if (skipWithoutServer(state)) return;
  Books& b = books(int(state.range(0)));
  qint64 bytes = 0;
  for (auto _ : state) {
    for (const char* table : kTables) {
      b.server->connection().copyOut(QStringLiteral("COPY \"%1\" TO STDOUT").arg(QLatin1String(table)),
                                     [&](const char*, qsizetype size) { bytes += size; });
    }
  }
  benchmark::DoNotOptimize(bytes);
  label(state, b);
}
BENCHMARK(BM_RawServerCopyOut)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Floor: the server's own COPY in of every table's rows as it wrote them, into a fresh book in
// one transaction, with the read indexes made after the rows as the move makes them.
void BM_RawServerCopyIn(benchmark::State& state) {
  if (skipWithoutServer(state)) return;
  Books& b = books(int(state.range(0)));
  std::vector<QByteArray> text(std::size(kTables));
  for (std::size_t t = 0; t < std::size(kTables); ++t) {
    b.server->connection().copyOut(QStringLiteral("COPY \"%1\" TO STDOUT").arg(QLatin1String(kTables[t])),
                                   [&](const char* data, qsizetype size) { text[t].append(data, size).append('\n'); });
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<ServerBook>();
    data::pg_schema::prepare(target->connection());
    for (const QString& sql : data::pg_schema::readIndexStatements()) {
      target->connection().exec(QStringLiteral("DROP INDEX \"%1\"").arg(sql.section(QLatin1Char('"'), 1, 1)));
    }
    state.ResumeTiming();
    target->connection().transaction([&] {
      for (std::size_t t = 0; t < std::size(kTables); ++t) {
        qsizetype at = 0;
        target->connection().copyIn(QLatin1String(kTables[t]), {}, [&](QByteArray& chunk) {
          chunk = text[t].mid(at, 1 << 20);
          at += chunk.size();
          return at < text[t].size();
        });
      }
      for (const QString& sql : data::pg_schema::readIndexStatements()) target->connection().exec(sql);
    });
    state.PauseTiming();
    target.reset();
    state.ResumeTiming();
  }
  label(state, b);
}
BENCHMARK(BM_RawServerCopyIn)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return kalvora::bench::runBenchmarks(argc, argv); }
