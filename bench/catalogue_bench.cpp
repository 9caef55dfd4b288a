// The catalogue at shop scale: a 100,000-row product CSV import next to sqlite3's own .import
// of the same file into an indexed table, and the peak memory of importing a large file (the
// lists are measured in list_bench). Times are wall-clock ("Time") and the CPU of the whole process ("CPU"); the
// shell's CPU is the counter child_cpu_ms. Everything the program writes (database, fonts,
// settings, reports) goes into one temporary folder that is removed at the end.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

#include "core/csv.h"
#include "state/product_csv.h"
#include "state/product_provider.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"
#include "window_bench_main.h"

using namespace kalvora;

namespace {

constexpr int kImportRows = 100000;

QByteArray productFile(int rows) {
  std::vector<QStringList> out{{"کد", "نام کالا", "واحد", "قیمت خرید", "قیمت فروش", "موجودی"}};
  static const QStringList units{"عدد", "کیلوگرم", "بسته", "لیتر"};
  for (int i = 0; i < rows; ++i) {
    out.push_back({QString::number(6260000000000LL + i), QStringLiteral("کالای شماره %1 لبنیات").arg(i),
                   units[i % units.size()], QString::number(100000 + i * 7 % 90000),
                   QString::number(130000 + i * 11 % 90000), QString::number(i % 300)});
  }
  return core::writeCsv(out);
}

QString writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
  return path;
}

// The import as the list screen runs it: the file streamed from disk into a fresh database.
void BM_ImportProductsCsv(benchmark::State& state) {
  QTemporaryDir dir;
  const QString csv = writeFile(dir.filePath("p.csv"), productFile(kImportRows));
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    data::AppDatabase db(dir.filePath(QStringLiteral("k%1.sqlite").arg(++run)));
    db.open();
    QFile file(csv);
    file.open(QIODevice::ReadOnly);
    state.ResumeTiming();
    const state::CsvImportResult result = state::ProductCsv::importFile(db, file);
    if (result.added != kImportRows) state.SkipWithError("rows lost");
  }
}
BENCHMARK(BM_ImportProductsCsv)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->MeasureProcessCPUTime();

double childCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The floor: the sqlite3 shell reading the same file into a products table indexed on name and code.
void BM_Sqlite3ShellImport(benchmark::State& state) {
  QTemporaryDir dir;
  // The shell would read the byte-order mark into the first header.
  const QString csv = writeFile(dir.filePath("p.csv"), productFile(kImportRows).mid(3));
  int run = 0;
  const double cpuBefore = childCpuMs();
  for (auto _ : state) {
    state.PauseTiming();
    const QString db = dir.filePath(QStringLiteral("s%1.sqlite").arg(++run));
    const QString script =
        QStringLiteral(
            "CREATE TABLE products (code TEXT, name TEXT NOT NULL, unit TEXT NOT NULL, buy_price REAL NOT NULL, "
            "sell_price REAL NOT NULL, stock_qty REAL NOT NULL);\n"
            "CREATE INDEX n ON products (name);\nCREATE INDEX c ON products (code);\n"
            ".import --csv --skip 1 %1 products\n")
            .arg(csv);
    QProcess shell;
    state.ResumeTiming();
    shell.start(QStringLiteral("sqlite3"), {db});
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    if (shell.exitCode() != 0) state.SkipWithError(shell.readAllStandardError().constData());
  }
  state.counters["child_cpu_ms"] = benchmark::Counter(childCpuMs() - cpuBefore, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Sqlite3ShellImport)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->MeasureProcessCPUTime();

double peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// A product file of about `megabytes`, written a slice at a time so the writing itself stays small.
QString largeProductFile(const QString& path, int megabytes) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  for (int slice = 0; file.size() < qint64(megabytes) * 1024 * 1024; ++slice) {
    QByteArray bytes = productFile(20000);
    if (slice > 0) bytes = bytes.mid(bytes.indexOf('\n') + 1);  // one header only
    // Names and codes unique across slices, so every row is added.
    bytes.replace("کالای شماره", QStringLiteral("کالای %1-").arg(slice).toUtf8());
    bytes.replace("\r\n626", QStringLiteral("\r\n%1-626").arg(slice).toUtf8());
    file.write(bytes);
  }
  return path;
}

// Peak memory of importing a large file, once, run alone (--benchmark_filter=LargeFile/...):
// the peak of a process only grows. "streamed" reads the file as it imports, as the screen
// does; "parsed first" reads and parses the whole file before the first row goes in.
void BM_ImportLargeFile(benchmark::State& state) {
  const bool streamed = state.range(1) != 0;
  QTemporaryDir dir;
  const QString csv = largeProductFile(dir.filePath("big.csv"), int(state.range(0)));
  const double before = peakRssMb();
  for (auto _ : state) {
    data::AppDatabase db(dir.filePath("k.sqlite"));
    db.open();
    QFile file(csv);
    file.open(QIODevice::ReadOnly);
    const state::CsvImportResult result = streamed ? state::ProductCsv::importFile(db, file)
                                                   : state::ProductCsv::importRows(db, core::readCsv(file.readAll()));
    state.counters["rows"] = result.added;
  }
  state.counters["file_MB"] = QFileInfo(csv).size() / 1048576.0;
  state.counters["peak_rss_MB"] = peakRssMb();
  state.counters["peak_rss_growth_MB"] = peakRssMb() - before;
}
BENCHMARK(BM_ImportLargeFile)
    ->ArgsProduct({{100}, {1, 0}})
    ->ArgNames({"MB", "streamed"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The documents, cache and settings folders of this run, instead of the user's.
  const auto home = std::make_unique<QTemporaryDir>();
  if (!home->isValid()) qFatal("no temporary folder");
  qputenv("HOME", home->path().toLocal8Bit());
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
    qputenv(name, home->filePath(QString::fromLatin1(name)).toLocal8Bit());
  }
  return kalvora::bench::runWindowBenchmarks(argc, argv);
}
