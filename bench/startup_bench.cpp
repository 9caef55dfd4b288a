// Start-up: process start until the login screen is shown (offscreen), against a bare Qt
// Widgets window started the same way. Each run is a fresh process.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

namespace {

void runProcess(const std::string& program, const std::string& home) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("KALVORA_EXIT_WHEN_SHOWN", "1", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

// A home whose settings already name a database, so Kalvora goes straight to login.
std::string preparedHome(QTemporaryDir& dir) {
  const QString home = dir.path();
  QDir().mkpath(home + "/.config/Kalvora");
  QFile settings(home + "/.config/Kalvora/Kalvora.conf");
  settings.open(QIODevice::WriteOnly);
  settings.write(QStringLiteral("[General]\ndb_path=%1/kalvora.sqlite\n").arg(home).toUtf8());
  settings.close();
  // The first start creates the file; benchmark the starts after it.
  runProcess(KALVORA_BINARY, home.toStdString());
  return home.toStdString();
}

void BM_KalvoraStartToLogin(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string home = preparedHome(dir);
  for (auto _ : state) runProcess(KALVORA_BINARY, home);
}
BENCHMARK(BM_KalvoraStartToLogin)->Unit(benchmark::kMillisecond)->Iterations(15)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_BareWindowStart(benchmark::State& state) {
  QTemporaryDir dir;
  for (auto _ : state) runProcess(BARE_WINDOW_BINARY, dir.path().toStdString());
}
BENCHMARK(BM_BareWindowStart)->Unit(benchmark::kMillisecond)->Iterations(15)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
