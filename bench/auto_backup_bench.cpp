// The automatic backup: one whole copy of seeded books (a new shop, one busy year, five busy
// years) into the backup folder, with the rotation after it. This is how long the window shows
// its closing progress. Wall time, and the CPU time of the copying thread.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include "ledger_seed.h"
#include "state/auto_backup.h"
#include "window_bench_main.h"

namespace {

void BM_AutomaticBackup(benchmark::State& state) {
  const auto& size = kalvora::bench::kSizes[state.range(0)];
  QTemporaryDir dir;
  const QString books = kalvora::bench::workingBooks(size, dir.path());
  kalvora::state::AutoBackup::Job job{books, QDir(dir.path()).filePath(QStringLiteral("backups")), 3,
                                      QDateTime(QDate(2026, 12, 15), QTime(9, 0))};
  for (auto _ : state) {
    job.at = job.at.addSecs(1);  // a new name each time, so the rotation removes as it would
    benchmark::DoNotOptimize(kalvora::state::AutoBackup::run(job));
  }
  state.SetLabel(size.name);
  state.counters["MB"] = double(QFileInfo(books).size()) / (1024 * 1024);
}
BENCHMARK(BM_AutomaticBackup)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return kalvora::bench::runBenchmarks(argc, argv); }
