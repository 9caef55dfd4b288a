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

#include <random>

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

// The product list screen on `products`, shown at the benchmarks' size and loaded.
struct ShownProductList {
  ui::PrintService printer;
  ui::ProductListScreen screen;
  explicit ShownProductList(state::ProductProvider& products) : screen(products, printer) {
    screen.resize(1280, 800);
    screen.show();
    waitLoaded(screen);
  }
};

// A search as the list runs it, on the name and the code.
constexpr const char* kSearchWhere =
    " WHERE (instr(kalvora_fold(\"products\".\"name\"), ?) > 0 OR instr(kalvora_fold(\"products\".\"code\"), ?) > 0)";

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
  for (auto _ : state) {
    ShownProductList list(*c.products);
    list.screen.view()->viewport()->repaint();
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
  ShownProductList list(*c.products);
  ui::ProductListScreen& screen = list.screen;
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
  const char* where = kSearchWhere;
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
  ShownProductList list(*c.products);
  ui::ProductListScreen& screen = list.screen;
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

// ---- a catalogue of 50,000 products with a real shop's names ----
// Seeded names: a product, often a brand (Persian or Latin) and a size with digits of either
// script; half-spaces inside words, a few spelt with Arabic ي and ك. Seeded once into the
// temporary folder and copied for each run, under a name of its own.
QString realisticName(std::mt19937& random) {
  static const QStringList kinds{
      "نوشابه‌ خانواده", "نوشابه‌ قوطی", "شیر پاستوریزه", "شیر کم‌چرب", "ماست کم‌چرب", "ماست موسیر", "پنیر لیقوان",
      "پنیر پیتزا", "روغن مایع", "روغن سرخ‌کردنی", "برنج هاشمی", "برنج طارم", "چای کیسه‌ای", "چای سیاه", "دستمال کاغذی",
      "مایع ظرف‌شویی", "بیسکویت ساقه‌طلایی", "شامپو بچه", "کنسرو تن ماهی", "رب گوجه‌فرنگی", "آب معدنی", "آبمیوه پرتقال",
      "قند حبه", "شکر سفید", "عدس", "لوبیا قرمز", "ماکارونی", "کیک یزدی", "شکلات تلخ", "پفک", "سس مایونز", "نان تست",
      "تخم‌مرغ", "کره حیوانی", "خامه صبحانه", "زعفران", "ادویه کاری", "نمک یددار", "سرکه سیب", "عسل", "مربای آلبالو",
      "ژله توت‌فرنگی", "گلاب", "دوغ گازدار", "بستنی وانیلی", "پودر لباسشویی", "صابون", "خمیردندان", "کاغذ آشپزخانه",
      "Nescafe Gold", "Lipton Yellow Label"};
  static const QStringList brands{"کاله", "میهن", "دامداران", "پاک", "مهرام", "گلستان", "طبیعت", "زر", "چی‌توز",
                                  "شیرین‌عسل", "Nestlé", "Pepsi", "Coca Cola", "Kalleh", "Tage", "Golrang"};
  static const QStringList sizes{"۱.۵ لیتری", "۱ لیتری", "۳۰۰ سی‌سی", "500 گرم", "۹۰۰ گرمی", "۲۰۰ گرم", "۱۰ کیلویی",
                                 "330 ml", "۲.۵ کیلو", "۴۵۰ گرم", "1 kg", "۱۲ عددی", "۶ عددی", "250g"};
  QString name = kinds[random() % kinds.size()];
  if (random() % 4 != 0) name += QLatin1Char(' ') + brands[random() % brands.size()];
  if (random() % 3 != 0) name += QLatin1Char(' ') + sizes[random() % sizes.size()];
  if (random() % 30 == 0) name.replace(QChar(0x06CC), QChar(0x064A)).replace(QChar(0x06A9), QChar(0x0643));
  return name;
}

QString persianCatalogueCopy(const QString& folder) {
  const QString cached = QDir::tempPath() + QStringLiteral("/kalvora_list_bench_persian_catalogue_v1.sqlite");
  if (!QFile::exists(cached)) {
    const QString building = cached + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    {
      data::AppDatabase db(building);
      std::mt19937 random(1405);
      db.transaction([&] {
        for (int i = 0; i < kProducts; ++i)
          db.execute(QStringLiteral("INSERT INTO products (name, code, unit, buy_price, sell_price, stock_qty) "
                                    "VALUES (?, ?, 'عدد', ?, ?, ?)"),
                     {realisticName(random), QString::number(6260000000000LL + qint64(random() % 10000000000LL)),
                      double(10000 + random() % 900000), double(12000 + random() % 990000), double(random() % 300)});
      });
    }
    if (!QFile::rename(building, cached)) QFile::remove(building);  // another run got there first
  }
  const QString work = folder + QStringLiteral("/catalogue.sqlite");
  QFile::remove(work);
  if (!QFile::copy(cached, work)) throw std::runtime_error("cannot copy the seeded catalogue");
  return work;
}

struct PersianCatalogue {
  QTemporaryDir dir;
  QString path = persianCatalogueCopy(dir.path());
  data::AppDatabase db{path};
  state::ProductProvider products{db};
  PersianCatalogue() { db.open(); }
};

PersianCatalogue& persianCatalogue() {
  static PersianCatalogue c;
  return c;
}

constexpr const char* kCollatedPage =
    " FROM \"products\" ORDER BY \"products\".\"name\" COLLATE kalvora_persian ASC, \"products\".\"id\" ASC "
    "LIMIT ? OFFSET ?";

// The product list screen opened on the catalogue until drawn.
void BM_PersianCatalogueOpen(benchmark::State& state) {
  PersianCatalogue& c = persianCatalogue();
  for (auto _ : state) {
    ShownProductList list(c.products);
    list.screen.view()->viewport()->repaint();
  }
}
BENCHMARK(BM_PersianCatalogueOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

// The list's SQL as it stood: the first page sorted under the collation, and the count.
void BM_PersianCatalogueOpen_RawSql(benchmark::State& state) {
  Raw raw(persianCatalogue().path);
  const QByteArray page = QByteArray("SELECT ") + kProductCols + kCollatedPage;
  for (auto _ : state) {
    if (raw.run(page.constData(), {}, {101, 0}) > 100) raw.run("SELECT COUNT(*) FROM \"products\"");
  }
}
BENCHMARK(BM_PersianCatalogueOpen_RawSql)->Unit(benchmark::kMillisecond)->Iterations(10);

// The open list jumped to a place (arg: per mille of the rows; 1000 is the last row) until
// drawn, from the top of a list whose pages were all forgotten.
void BM_PersianCatalogueJump(benchmark::State& state) {
  PersianCatalogue& c = persianCatalogue();
  ShownProductList list(c.products);
  ui::ProductListScreen& screen = list.screen;
  QTableView* view = screen.view();
  for (auto _ : state) {
    state.PauseTiming();
    view->scrollToTop();
    screen.model()->setFilter({});
    view->viewport()->repaint();
    const int row = std::min(screen.model()->rowCount() - 1, int(qint64(screen.model()->rowCount()) * state.range(0) / 1000));
    state.ResumeTiming();
    view->scrollTo(screen.model()->index(row, 0), QAbstractItemView::PositionAtCenter);
    view->viewport()->repaint();
  }
}
BENCHMARK(BM_PersianCatalogueJump)->Arg(100)->Arg(700)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The page at that place as SQL reads it under the collation.
void BM_PersianCatalogueJump_RawSql(benchmark::State& state) {
  Raw raw(persianCatalogue().path);
  const QByteArray page = QByteArray("SELECT ") + kProductCols + kCollatedPage;
  const qint64 offset = std::min<qint64>(kProducts - 100, qint64(kProducts) * state.range(0) / 1000 / 100 * 100);
  for (auto _ : state) raw.run(page.constData(), {}, {100, offset});
}
BENCHMARK(BM_PersianCatalogueJump_RawSql)->Arg(100)->Arg(700)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(10);

// One character typed until the list is counted, read and drawn again (arg 0: a letter, "شی"
// to "شیر"; 1: a code's digit, "۶۲۶۰۱" to "۶۲۶۰۱۲").
void BM_PersianCatalogueSearchKeystroke(benchmark::State& state) {
  PersianCatalogue& c = persianCatalogue();
  ShownProductList list(c.products);
  ui::ProductListScreen& screen = list.screen;
  auto* search = screen.findChild<QLineEdit*>(QStringLiteral("searchField"));
  const QString before = state.range(0) == 0 ? QStringLiteral("شی") : QStringLiteral("۶۲۶۰۱");
  const QString typed = before + (state.range(0) == 0 ? QStringLiteral("ر") : QStringLiteral("۲"));
  for (auto _ : state) {
    state.PauseTiming();
    search->setText(before);
    screen.view()->viewport()->repaint();
    state.ResumeTiming();
    search->setText(typed);
    screen.view()->viewport()->repaint();
  }
}
BENCHMARK(BM_PersianCatalogueSearchKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PersianCatalogueSearchKeystroke_RawSql(benchmark::State& state) {
  Raw raw(persianCatalogue().path);
  const char* where = kSearchWhere;
  const QByteArray count = QByteArray("SELECT COUNT(*) FROM \"products\"") + where;
  const QByteArray page = QByteArray("SELECT ") + kProductCols + " FROM \"products\"" + where +
                          " ORDER BY \"products\".\"name\" COLLATE kalvora_persian ASC, \"products\".\"id\" ASC LIMIT ? OFFSET ?";
  const QByteArray n = state.range(0) == 0 ? QStringLiteral("شیر").toUtf8() : QByteArray("626012");
  for (auto _ : state) {
    if (raw.run(page.constData(), {n, n}, {101, 0}) > 100) raw.run(count.constData(), {n, n});
  }
}
BENCHMARK(BM_PersianCatalogueSearchKeystroke_RawSql)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// A product on show renamed (to a name that moves it far down, and back) until the list has
// been read and drawn again.
void BM_PersianCatalogueRename(benchmark::State& state) {
  PersianCatalogue& c = persianCatalogue();
  ShownProductList list(c.products);
  ui::ProductListScreen& screen = list.screen;
  screen.view()->viewport()->repaint();
  const data::Product p = *screen.productAt(3);
  bool reloaded = false;
  QObject::connect(screen.model(), &ui::SqlListModel::reloaded, [&] { reloaded = true; });
  int i = 0;
  for (auto _ : state) {
    reloaded = false;
    const QString name = (i++ % 2) ? p.name : QStringLiteral("ژ ") + p.name;
    c.products.saveProduct(p.id, {name, p.code, p.unit, p.buyPrice, p.sellPrice, p.stockQty, p.imagePath});
    while (!reloaded) QCoreApplication::processEvents();
    screen.view()->viewport()->repaint();
  }
}
BENCHMARK(BM_PersianCatalogueRename)->Unit(benchmark::kMillisecond)->Iterations(20);

// The rename written, then the first page read again under the collation and counted.
void BM_PersianCatalogueRename_RawSql(benchmark::State& state) {
  Raw raw(persianCatalogue().path);
  const QByteArray page = QByteArray("SELECT ") + kProductCols + kCollatedPage;
  int i = 0;
  for (auto _ : state) {
    const QByteArray name = (i++ % 2) ? QStringLiteral("آ کالا").toUtf8() : QStringLiteral("ژ کالا").toUtf8();
    raw.run("UPDATE \"products\" SET \"name\" = ? WHERE \"id\" = ?", {name}, {7});
    if (raw.run(page.constData(), {}, {101, 0}) > 100) raw.run("SELECT COUNT(*) FROM \"products\"");
  }
}
BENCHMARK(BM_PersianCatalogueRename_RawSql)->Unit(benchmark::kMillisecond)->Iterations(20);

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

// The sale list's raw reads: its first page, its count (`count`), and its last page.
void invoiceListRaw(benchmark::State& state, const QByteArray& count) {
  Raw raw(books().path);
  const char* from =
      " FROM \"invoices\" LEFT OUTER JOIN \"parties\" ON \"parties\".\"id\" = \"invoices\".\"party_id\" WHERE "
      "(\"invoices\".\"type\" = ?)";
  const char* cols =
      "SELECT \"invoices\".\"id\", \"invoices\".\"type\", \"invoices\".\"party_id\", \"invoices\".\"date\", "
      "\"invoices\".\"is_credit\", \"invoices\".\"total_amount\", \"invoices\".\"discount_amount\", "
      "\"invoices\".\"tax_percent\", \"invoices\".\"paid_amount\", \"invoices\".\"note\", \"parties\".\"name\", "
      "\"invoices\".\"id\", \"invoices\".\"date\"";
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

void BM_InvoiceListOpenAndScrollToEnd365k_RawSql(benchmark::State& state) {
  invoiceListRaw(state, "SELECT COUNT(*) FROM \"invoices\" WHERE (\"invoices\".\"type\" = ?)");
}
BENCHMARK(BM_InvoiceListOpenAndScrollToEnd365k_RawSql)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same with the count the list really runs: it sums the totals line in the same scan.
void BM_InvoiceListOpenAndScrollToEnd365k_RawSqlWithTotals(benchmark::State& state) {
  const QByteArray amount("(\"invoices\".\"total_amount\" + \"invoices\".\"paid_amount\")");
  const QByteArray rate("\"invoices\".\"tax_percent\"");
  invoiceListRaw(state, "SELECT COUNT(*), TOTAL(\"invoices\".\"total_amount\"), TOTAL(\"invoices\".\"paid_amount\"), TOTAL(" +
                            amount + "), TOTAL(\"invoices\".\"discount_amount\"), TOTAL(CASE WHEN " + rate + " > 0 AND " +
                            amount + " > 0 THEN " + amount + " * " + rate + " / (" + rate + " + 100) ELSE 0 END) " +
                            "FROM \"invoices\" WHERE (\"invoices\".\"type\" = ?)");
}
BENCHMARK(BM_InvoiceListOpenAndScrollToEnd365k_RawSqlWithTotals)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return kalvora::bench::runWindowBenchmarks(argc, argv); }
