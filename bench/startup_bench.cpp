// Start-up: process start until the login screen is shown (offscreen) on a real book, empty
// and five years old (with and without its read indexes), against a bare Qt Widgets window
// started the same way. Each run is a fresh process; time is wall time, and "cpu_ms" is the
// CPU time (user and system) the started process used.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "data/schema.h"
#include "ledger_seed.h"

namespace {

struct Run {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  int status = -1;
};

Run runProcess(const std::string& program, const std::string& home) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("KALVORA_EXIT_WHEN_SHOWN", "1", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    // Qt's platform notes would drown the table.
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDERR_FILENO);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run run;
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The bench's own folder: two runs at once never share a book.
QTemporaryDir& benchDir() {
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kalvora_startup_bench_XXXXXX"));
  return dir;
}

// A home whose settings name `book`, so Kalvora goes straight to login.
std::string homeFor(const QString& name, const QString& book) {
  const QString home = benchDir().filePath(name);
  QDir().mkpath(home + "/.config/Kalvora");
  QFile settings(home + "/.config/Kalvora/Kalvora.conf");
  settings.open(QIODevice::WriteOnly);
  settings.write(QStringLiteral("[General]\ndb_path=%1\n").arg(book).toUtf8());
  return home.toStdString();
}

// Seeded once per bench run: five busy years take a while to write.
const QString& fiveYearBook() {
  static const QString path = [] {
    const QString p = benchDir().filePath(QStringLiteral("five_years.sqlite"));
    { kalvora::data::AppDatabase(p).open(); }
    kalvora::bench::seedRaw(p, kalvora::bench::kSizes[2]);
    return p;
  }();
  return path;
}

void dropReadIndexes(const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  for (const QString& sql : kalvora::data::schema::readIndexStatements()) {
    const QString name = sql.section(QLatin1Char('"'), 1, 1);
    sqlite3_exec(db, ("DROP INDEX IF EXISTS \"" + name.toStdString() + "\"").c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}

void timeStarts(benchmark::State& state, const std::string& program, const std::string& home,
                const std::function<void()>& beforeEach = {}) {
  double cpu = 0;
  for (auto _ : state) {
    if (beforeEach) {
      state.PauseTiming();
      beforeEach();
      state.ResumeTiming();
    }
    const Run run = runProcess(program, home);
    if (run.status != 0) {
      state.SkipWithError("the login screen was not reached");
      return;
    }
    state.SetIterationTime(run.wallSeconds);
    cpu += run.cpuSeconds;
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

void BM_BareWindowStart(benchmark::State& state) {
  timeStarts(state, BARE_WINDOW_BINARY, benchDir().filePath(QStringLiteral("bare")).toStdString());
}
BENCHMARK(BM_BareWindowStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_KalvoraStartToLogin_EmptyBook(benchmark::State& state) {
  const QString book = benchDir().filePath(QStringLiteral("empty.sqlite"));
  const std::string home = homeFor(QStringLiteral("empty"), book);
  { kalvora::data::AppDatabase(book).open(); }
  runProcess(KALVORA_BINARY, home);  // the first start makes the administrator
  timeStarts(state, KALVORA_BINARY, home);
}
BENCHMARK(BM_KalvoraStartToLogin_EmptyBook)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_KalvoraStartToLogin_FiveYearBook(benchmark::State& state) {
  const QString book = fiveYearBook();
  const std::string home = homeFor(QStringLiteral("five_years"), book);
  runProcess(KALVORA_BINARY, home);
  timeStarts(state, KALVORA_BINARY, home);
}
BENCHMARK(BM_KalvoraStartToLogin_FiveYearBook)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

// The first start of a five-year book from before the read indexes: it builds them.
void BM_KalvoraFirstStart_FiveYearBookWithoutIndexes(benchmark::State& state) {
  const QString pristine = benchDir().filePath(QStringLiteral("five_years_no_indexes.sqlite"));
  if (!QFile::exists(pristine)) {
    QFile::copy(fiveYearBook(), pristine);
    dropReadIndexes(pristine);
  }
  const QString book = benchDir().filePath(QStringLiteral("five_years_old.sqlite"));
  const std::string home = homeFor(QStringLiteral("five_years_old"), book);
  timeStarts(state, KALVORA_BINARY, home, [&] {
    QFile::remove(book);
    QFile::copy(pristine, book);
  });
}
BENCHMARK(BM_KalvoraFirstStart_FiveYearBookWithoutIndexes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(1);

}  // namespace

BENCHMARK_MAIN();
