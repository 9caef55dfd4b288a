// The catalogue at shop scale: a 100,000-row product CSV import next to sqlite3's own .import
// of the same file into an indexed table, and, with 50,000 products, opening the product list
// and one search keystroke until the list has been drawn again.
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
#include "ui/screens/products/product_list_screen.h"
#include "ui/screens/products/product_table_model.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"

using namespace kalvora;

namespace {

void waitUntilLoaded(ui::ProductListScreen& screen) {
  while (!screen.model()->loaded()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

constexpr int kImportRows = 100000;
constexpr int kListProducts = 50000;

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

struct SeededCatalogue {
  QTemporaryDir dir;
  data::AppDatabase db{dir.filePath("k.sqlite")};
  state::ProductProvider products{db};
  SeededCatalogue() { state::ProductCsv::importRows(db, core::readCsv(productFile(kListProducts))); }
};

// From the screen's construction to its first drawing of the loaded list.
void BM_OpenProductList50k(benchmark::State& state) {
  SeededCatalogue seed;
  ui::PrintService printer;
  for (auto _ : state) {
    ui::ProductListScreen screen(seed.products, printer);
    screen.resize(1280, 800);
    screen.show();
    waitUntilLoaded(screen);
    screen.view()->viewport()->repaint();
  }
}
BENCHMARK(BM_OpenProductList50k)->Unit(benchmark::kMillisecond)->Iterations(15);

// One character typed into the search field until the filtered list has been drawn.
void BM_SearchKeystroke50k(benchmark::State& state) {
  SeededCatalogue seed;
  ui::PrintService printer;
  ui::ProductListScreen screen(seed.products, printer);
  screen.resize(1280, 800);
  screen.show();
  waitUntilLoaded(screen);
  auto* search = screen.findChild<QLineEdit*>(QStringLiteral("searchField"));
  // Each keystroke adds one character: "لب" to "لبن" keeps all 50,000 rows (the most to
  // redraw), "۶۲۶۰۰۰۰۰۱۲" to "۶۲۶۰۰۰۰۰۱۲۳" folds Persian digits against every code.
  const QStringList before{QStringLiteral("لب"), QStringLiteral("۶۲۶۰۰۰۰۰۱۲")};
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString typed = before[i++ % 2];
    search->setText(typed);
    state.ResumeTiming();
    search->setText(typed + (i % 2 ? QStringLiteral("ن") : QStringLiteral("۳")));
    screen.view()->viewport()->repaint();
  }
}
BENCHMARK(BM_SearchKeystroke50k)->Unit(benchmark::kMillisecond)->Iterations(31);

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
