// The list framework at shop scale, next to the same SQL run raw through the SQLite C API:
// with 50,000 products, the product list opened until drawn, one search keystroke until
// redrawn, one product saved until its row is redrawn; with five years of books (365,000
// invoices), a sale list opened and scrolled to its end. Google Benchmark prints wall ("Time")
// and CPU time of the benchmark thread ("CPU") for every line.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include "ledger_seed.h"
#include "data/app_database.h"
#include "data/sql_functions.h"
#include "state/document_lists.h"
#include "state/product_provider.h"
#include "ui/lists/sql_list_model.h"
#include "ui/screens/products/product_list_screen.h"
#include "ui/widgets/print_service.h"
#include "window_bench_main.h"

using namespace kalvora;

namespace {

constexpr int kProducts = 50000;

struct Catalogue {
  QTemporaryDir dir;
  QString path = dir.filePath("k.sqlite");
  std::unique_ptr<data::AppDatabase> db;
  std::unique_ptr<state::ProductProvider> products;
  Catalogue() {
    db = std::make_unique<data::AppDatabase>(path);
    db->transaction([&] {
      for (int i = 0; i < kProducts; ++i)
        db->execute(QStringLiteral("INSERT INTO products (name, code, unit, buy_price, sell_price, stock_qty) "
                                   "VALUES (?, ?, 'عدد', ?, ?, ?)"),
                    {QStringLiteral("کالای شماره %1 لبنیات").arg(i), QString::number(6260000000000LL + i),
                     100000 + i * 7 % 90000, 130000 + i * 11 % 90000, i % 300});
    });
    products = std::make_unique<state::ProductProvider>(*db);
  }
};

Catalogue& catalogue() {
  static Catalogue c;
  return c;
}

void waitLoaded(ui::ListScreen& screen) {
  while (!screen.model()->loaded()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// ---- the raw floor ----
struct Raw {
  sqlite3* db = nullptr;
  explicit Raw(const QString& path) {
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    data::registerSqlFunctions(db);
  }
  ~Raw() { sqlite3_close(db); }
  // Prepares, binds the texts, steps every row, reading each column once.
  int run(const char* sql, const std::vector<QByteArray>& texts = {}, std::vector<qint64> ints = {}) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    int i = 1;
    for (const QByteArray& t : texts) sqlite3_bind_text(st, i++, t.constData(), int(t.size()), SQLITE_STATIC);
    for (qint64 v : ints) sqlite3_bind_int64(st, i++, v);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
    }
    sqlite3_finalize(st);
    return rows;
  }
};

constexpr const char* kProductCols =
    "\"products\".\"id\", \"products\".\"name\", \"products\".\"code\", \"products\".\"category\", "
    "\"products\".\"unit\", \"products\".\"buy_price\", \"products\".\"sell_price\", \"products\".\"stock_qty\", "
    "\"products\".\"image_path\", \"products\".\"is_active\", \"products\".\"id\", \"products\".\"name\"";

void BM_ProductListOpen(benchmark::State& state) {
  Catalogue& c = catalogue();
  ui::PrintService printer;
  for (auto _ : state) {
    ui::ProductListScreen screen(*c.products, printer);
    screen.resize(1280, 800);
    screen.show();
    waitLoaded(screen);
    screen.view()->viewport()->repaint();
  }
}
BENCHMARK(BM_ProductListOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ProductListOpen_RawSql(benchmark::State& state) {
  Raw raw(catalogue().path);
  const QByteArray page = QByteArray("SELECT ") + kProductCols +
                          " FROM \"products\" ORDER BY \"products\".\"name\" ASC, \"products\".\"id\" ASC LIMIT ? OFFSET ?";
  for (auto _ : state) {
    // What the list runs: the first page with one row more, then the count.
    if (raw.run(page.constData(), {}, {101, 0}) > 100) raw.run("SELECT COUNT(*) FROM \"products\"");
  }
}
BENCHMARK(BM_ProductListOpen_RawSql)->Unit(benchmark::kMillisecond)->Iterations(20);

// One character typed, until the list has been counted, read and drawn again: "لب" to "لبن"
// keeps all 50,000 rows; "۶۲۶۰۰۰۰۰۱۲" to "۶۲۶۰۰۰۰۰۱۲۳" folds Persian digits against every code.
void BM_ProductSearchKeystroke(benchmark::State& state) {
  Catalogue& c = catalogue();
  ui::PrintService printer;
  ui::ProductListScreen screen(*c.products, printer);
  screen.resize(1280, 800);
  screen.show();
  waitLoaded(screen);
  auto* search = screen.findChild<QLineEdit*>(QStringLiteral("searchField"));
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
BENCHMARK(BM_ProductSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ProductSearchKeystroke_RawSql(benchmark::State& state) {
  Raw raw(catalogue().path);
  const char* where =
      " WHERE (instr(kalvora_fold(\"products\".\"name\"), ?) > 0 OR instr(kalvora_fold(\"products\".\"code\"), ?) > 0)";
  const QByteArray count = QByteArray("SELECT COUNT(*) FROM \"products\"") + where;
  const QByteArray page = QByteArray("SELECT ") + kProductCols + " FROM \"products\"" + where +
                          " ORDER BY \"products\".\"name\" ASC, \"products\".\"id\" ASC LIMIT ? OFFSET ?";
  const QList<QByteArray> needles{QStringLiteral("لبن").toUtf8(), QByteArray("6260000012" "3")};
  int i = 0;
  for (auto _ : state) {
    const QByteArray n = needles[i++ % 2];
    if (raw.run(page.constData(), {n, n}, {101, 0}) > 100) raw.run(count.constData(), {n, n});
  }
}
BENCHMARK(BM_ProductSearchKeystroke_RawSql)->Unit(benchmark::kMillisecond)->Iterations(30);

// A product on show saved (its price changes) until its row has been read and drawn again.
void BM_ProductSavedRowRedrawn(benchmark::State& state) {
  Catalogue& c = catalogue();
  ui::PrintService printer;
  ui::ProductListScreen screen(*c.products, printer);
  screen.resize(1280, 800);
  screen.show();
  waitLoaded(screen);
  screen.view()->viewport()->repaint();
  const data::Product p = *screen.productAt(3);
  bool changed = false;
  QObject::connect(screen.model(), &QAbstractItemModel::dataChanged, [&] { changed = true; });
  double price = p.sellPrice;
  for (auto _ : state) {
    changed = false;
    c.products->saveProduct(p.id, {p.name, p.code, p.unit, p.buyPrice, ++price, p.stockQty, p.imagePath});
    while (!changed) QCoreApplication::processEvents();
    screen.view()->viewport()->repaint();
  }
}
BENCHMARK(BM_ProductSavedRowRedrawn)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ProductSavedRowRedrawn_RawSql(benchmark::State& state) {
  Raw raw(catalogue().path);
  const QByteArray row = QByteArray("SELECT ") + kProductCols + " FROM \"products\" WHERE \"products\".\"id\" IN (?)";
  qint64 price = 1;
  for (auto _ : state) {
    raw.run("UPDATE \"products\" SET \"name\" = \"name\", \"code\" = \"code\", \"unit\" = \"unit\", "
            "\"buy_price\" = \"buy_price\", \"sell_price\" = ?, \"stock_qty\" = \"stock_qty\", "
            "\"image_path\" = \"image_path\" WHERE \"id\" = ?",
            {}, {++price, 4});
    raw.run(row.constData(), {}, {4});
  }
}
BENCHMARK(BM_ProductSavedRowRedrawn_RawSql)->Unit(benchmark::kMillisecond)->Iterations(30);

// ---- five years of invoices ----
struct Books {
  QTemporaryDir dir;  // this run's own working copy
  QString path = bench::workingBooks(bench::kSizes[2], dir.path());
  data::AppDatabase db{path};
  Books() { db.open(); }
};

Books& books() {
  static Books b;
  return b;
}

std::vector<ui::ListColumn> invoiceColumns() {
  const auto field = [](const char* name) {
    return [name = QString::fromLatin1(name)](const data::SqlRow& row, int, int role) -> QVariant {
      return role == Qt::DisplayRole ? QVariant(row.value(name).isNull() ? QString() : row.textValue(name)) : QVariant();
    };
  };
  return {{QStringLiteral("شماره"), field("id")},
          {QStringLiteral("تاریخ"), field("date")},
          {QStringLiteral("طرف حساب"), field("party_name")},
          {QStringLiteral("مبلغ"), field("total_amount")}};
}

// The sale list of five years opened (all its rows) and drawn, then scrolled to its last row
// and drawn again.
void BM_InvoiceListOpenAndScrollToEnd365k(benchmark::State& state) {
  Books& b = books();
  for (auto _ : state) {
    auto source = state::invoiceListSource(b.db, ledger::InvoiceKind::Sale);
    ui::SqlListModel model(*source, invoiceColumns());
    QTableView view;
    view.setModel(&model);
    view.resize(1280, 800);
    view.show();
    model.setFilter({});
    view.viewport()->repaint();
    view.scrollToBottom();
    view.viewport()->repaint();
    if (model.rowCount() < 200000) state.SkipWithError("too few sales");
  }
}
BENCHMARK(BM_InvoiceListOpenAndScrollToEnd365k)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_InvoiceListOpenAndScrollToEnd365k_RawSql(benchmark::State& state) {
  Raw raw(books().path);
  const char* from =
      " FROM \"invoices\" LEFT OUTER JOIN \"parties\" ON \"parties\".\"id\" = \"invoices\".\"party_id\" WHERE "
      "(\"invoices\".\"type\" = ?)";
  const char* cols =
      "SELECT \"invoices\".\"id\", \"invoices\".\"type\", \"invoices\".\"party_id\", \"invoices\".\"date\", "
      "\"invoices\".\"is_credit\", \"invoices\".\"total_amount\", \"invoices\".\"discount_amount\", "
      "\"invoices\".\"tax_percent\", \"invoices\".\"paid_amount\", \"invoices\".\"note\", \"parties\".\"name\", "
      "\"invoices\".\"id\", \"invoices\".\"date\"";
  const QByteArray count = QByteArray("SELECT COUNT(*) FROM \"invoices\" WHERE (\"invoices\".\"type\" = ?)");
  const QByteArray first = QByteArray(cols) + from +
                           " ORDER BY \"invoices\".\"date\" DESC, \"invoices\".\"id\" DESC LIMIT ? OFFSET ?";
  const QByteArray last = QByteArray(cols) + from +
                          " ORDER BY \"invoices\".\"date\" ASC, \"invoices\".\"id\" ASC LIMIT ? OFFSET ?";
  const QByteArray sale("sale");
  for (auto _ : state) {
    raw.run(first.constData(), {sale}, {101, 0});
    raw.run(count.constData(), {sale});
    raw.run(last.constData(), {sale}, {100, 0});
  }
}
BENCHMARK(BM_InvoiceListOpenAndScrollToEnd365k_RawSql)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return kalvora::bench::runWindowBenchmarks(argc, argv); }
