// The catalogue at shop scale: a 100,000-row product CSV import next to sqlite3's own .import
// of the same file into an indexed table (the lists are measured in list_bench).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include "core/csv.h"
#include "state/product_csv.h"
#include "state/product_provider.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"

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

void BM_ImportProductsCsv(benchmark::State& state) {
  const QByteArray file = productFile(kImportRows);
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    data::AppDatabase db(dir.filePath("k.sqlite"));
    db.open();
    state.ResumeTiming();
    const state::CsvImportResult result = state::ProductCsv::importRows(db, core::readCsv(file));
    if (result.added != kImportRows) state.SkipWithError("rows lost");
  }
}
BENCHMARK(BM_ImportProductsCsv)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: the sqlite3 shell reading the same file into a products table indexed on name and code.
void BM_Sqlite3ShellImport(benchmark::State& state) {
  QTemporaryDir dir;
  const QByteArray file = productFile(kImportRows);
  QFile csv(dir.filePath("p.csv"));
  csv.open(QIODevice::WriteOnly);
  csv.write(file.mid(3));  // the shell would read the byte-order mark into the first header
  csv.close();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString db = dir.filePath(QStringLiteral("s%1.sqlite").arg(++run));
    const QString script =
        QStringLiteral(
            "CREATE TABLE products (code TEXT, name TEXT NOT NULL, unit TEXT NOT NULL, buy_price REAL NOT NULL, "
            "sell_price REAL NOT NULL, stock_qty REAL NOT NULL);\n"
            "CREATE INDEX n ON products (name);\nCREATE INDEX c ON products (code);\n"
            ".import --csv --skip 1 %1 products\n")
            .arg(csv.fileName());
    QProcess shell;
    state.ResumeTiming();
    shell.start(QStringLiteral("sqlite3"), {db});
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    if (shell.exitCode() != 0) state.SkipWithError(shell.readAllStandardError().constData());
  }
}
BENCHMARK(BM_Sqlite3ShellImport)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::applyTheme(app);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
