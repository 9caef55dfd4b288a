// The invoice screens on five years of books (365,000 invoices, about 1.46 M lines, 10,000
// products, 5,000 parties): the sale form opened until drawn (first after the books are opened,
// and again), a 10-line sale saved from the answered question to its message, the sale list
// opened on "این ماه" and on a whole year, and one sale opened in the editor. Each is paired
// with the same work done without the screen — the same statements through the SQLite C API,
// or the ledger's posting alone for the save — in its own temporary folder. Google Benchmark
// prints wall ("Time") and the benchmark thread's CPU time ("CPU") for every line.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

#include "core/date_period.h"
#include "data/app_database.h"
#include "data/sql_functions.h"
#include "ledger/invoice_kind.h"
#include "ledger/sale_posting.h"
#include "ledger_seed.h"
#include "state/invoice_catalogue.h"
#include "state/list_source.h"
#include "state/low_stock_threshold.h"
#include "state/party_provider.h"
#include "state/product_provider.h"
#include "ui/screens/invoices/invoice_form_screen.h"
#include "ui/screens/invoices/invoice_line_row.h"
#include "ui/screens/invoices/invoice_list_screen.h"
#include "ui/widgets/type_ahead_field.h"
#include "ui/widgets/print_service.h"
#include "ui/widgets/toast.h"
#include "window_bench_main.h"

using namespace kalvora;

namespace {

constexpr int kSaleLines = 10;

// A working copy of the seeded five-year books in a folder of this benchmark's own.
struct Books {
  QTemporaryDir dir;
  QString path;
  std::unique_ptr<data::AppDatabase> db;
  std::unique_ptr<state::ProductProvider> products;
  std::unique_ptr<state::PartyProvider> parties;
  std::unique_ptr<state::InvoiceCatalogue> catalogue;  // made by the first form, as the application does
  state::LowStockThreshold lowStock;
  QDateTime lastDay;  // the books' last day at noon: "now" for the period buttons
  qint64 middleSale = 0;

  Books() {
    path = bench::workingBooks(bench::kSizes[2], dir.path());
    db = std::make_unique<data::AppDatabase>(path);
    db->open();
    products = std::make_unique<state::ProductProvider>(*db);
    parties = std::make_unique<state::PartyProvider>(*db);
    const qint64 last = db->rawSelect(QStringLiteral("SELECT MAX(date) AS d FROM invoices")).front().intValue("d");
    lastDay = QDateTime(QDateTime::fromSecsSinceEpoch(last).date(), QTime(12, 0));
    middleSale = db->rawSelect(QStringLiteral("SELECT id FROM invoices WHERE type = 'sale' ORDER BY id LIMIT 1 OFFSET 100000"))
                     .front()
                     .intValue("id");
  }
  ui::InvoiceFormScreen::Services services() {
    if (!catalogue) catalogue = std::make_unique<state::InvoiceCatalogue>(*db);
    return {*db, *products, *parties, *catalogue, lowStock};
  }
};

// Every benchmark gets fresh books: the saves below write into them.
std::unique_ptr<Books> freshBooks() { return std::make_unique<Books>(); }

// ---- the raw floor ----
struct Raw {
  sqlite3* db = nullptr;
  explicit Raw(const QString& path) {
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    data::registerSqlFunctions(db);
  }
  ~Raw() { sqlite3_close(db); }
  // Prepares, binds, steps every row reading each column once; the rows read.
  int run(const QString& sql, const std::vector<QByteArray>& texts = {}, std::vector<qint64> ints = {}) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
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

void settle() { QApplication::processEvents(); }

// ---- the sale form opened ----

// Constructed, shown and drawn: the form is ready for the first key. The products and parties
// come from the books' invoice catalogue: "first" reads it anew each time (the first form
// after the books are opened), the plain case finds it kept from an earlier form.
void BM_SaleFormOpen5y(benchmark::State& state, bool first) {
  auto books = freshBooks();
  { ui::InvoiceFormScreen warm(books->services(), ui::InvoiceKind::Sale); }
  for (auto _ : state) {
    if (first) {
      state.PauseTiming();
      books->catalogue.reset();
      state.ResumeTiming();
    }
    ui::InvoiceFormScreen form(books->services(), ui::InvoiceKind::Sale);
    form.resize(1400, 900);
    form.show();
    settle();
    form.repaint();
  }
}
BENCHMARK_CAPTURE(BM_SaleFormOpen5y, first, true)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_SaleFormOpen5y, again, false)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SaleFormOpen5y_RawSql(benchmark::State& state) {
  auto books = freshBooks();
  Raw raw(books->path);
  const QString products = data::selectPrefix<data::Product>() + QStringLiteral(" ORDER BY \"name\" ASC");
  const QString parties = data::selectPrefix<data::Party>() + QStringLiteral(" ORDER BY \"name\" ASC");
  const QString cashboxes = data::selectPrefix<data::Cashbox>();
  for (auto _ : state) {
    raw.run(products);
    raw.run(parties);
    raw.run(cashboxes);
    raw.run(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'invoices'"));
  }
}
BENCHMARK(BM_SaleFormOpen5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(20);

// ---- a 10-line sale saved ----

// The form filled once with a customer and ten lines; each round changes the first quantity
// (untimed) so that the sale is never the duplicate of the last, then saves it and lets the
// window take the message and the redraws that follow the write.
void BM_SaleSave10Lines5y(benchmark::State& state) {
  auto books = freshBooks();
  ui::InvoiceFormScreen form(books->services(), ui::InvoiceKind::Sale);
  form.resize(1400, 900);
  form.show();
  settle();
  emit form.findChild<ui::TypeAheadField*>(QStringLiteral("partyField"))->picked(1);
  auto* addLine = form.findChild<QPushButton*>(QStringLiteral("addLineButton"));
  for (int i = 1; i < kSaleLines; ++i) addLine->click();
  for (int i = 0; i < kSaleLines; ++i) {
    emit form.lineAt(i)->productField()->picked(1 + i * 997);
    form.lineAt(i)->qtyField()->setText(QStringLiteral("2"));
  }
  settle();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    form.lineAt(0)->qtyField()->setText(QString::number(3 + round++));
    settle();
    state.ResumeTiming();
    form.saveAnswered();
    settle();
  }
  ui::Toast* toast = ui::Toast::current(&form);
  if (!toast || toast->text() != QStringLiteral("فاکتور با موفقیت ثبت شد.")) state.SkipWithError("the sale was not saved");
}
BENCHMARK(BM_SaleSave10Lines5y)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SaleSave10Lines5y_LedgerOnly(benchmark::State& state) {
  auto books = freshBooks();
  ledger::InvoiceDraft d;
  d.partyId = 1;
  d.date = QDateTime::currentDateTime();
  for (int i = 0; i < kSaleLines; ++i) {
    const data::Product p = books->db->selectSingle<data::Product>(data::eq(QStringLiteral("id"), qint64(1 + i * 997)));
    d.lines.push_back({p.id, 2, p.sellPrice});
  }
  int round = 0;
  for (auto _ : state) {
    d.lines[0].qty = 3 + round++;
    benchmark::DoNotOptimize(ledger::SalePosting(*books->db).save(d));
  }
}
BENCHMARK(BM_SaleSave10Lines5y_LedgerOnly)->Unit(benchmark::kMillisecond)->Iterations(30);

// ---- the sale list on a period ----

void waitLoaded(ui::ListScreen& screen) {
  while (!screen.model()->loaded()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

core::Period yearOf(const Books& b) {
  const int year = b.lastDay.date().year();
  return core::periodRange(core::PeriodKind::Custom, b.lastDay, QDate(year, 1, 1), QDate(year, 12, 31));
}

// Opened on the period, read (first page, count, sums) and drawn.
void BM_SaleList5y(benchmark::State& state, core::PeriodKind kind) {
  auto books = freshBooks();
  ui::PrintService printer;
  int rows = 0;
  for (auto _ : state) {
    ui::InvoiceListScreen screen(*books->db, printer, ledger::InvoiceKind::Sale);
    screen.periodBar()->setClock([now = books->lastDay] { return now; });
    if (kind == core::PeriodKind::Custom) {
      const int year = books->lastDay.date().year();
      screen.periodBar()->setCustomRange(QDate(year, 1, 1), QDate(year, 12, 31));
    }
    screen.periodBar()->setKind(kind);
    screen.resize(1400, 900);
    screen.show();
    waitLoaded(screen);
    screen.view()->viewport()->repaint();
    rows = screen.model()->rowCount();
  }
  state.counters["rows"] = rows;
}
BENCHMARK_CAPTURE(BM_SaleList5y, this_month, core::PeriodKind::Month)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_SaleList5y, whole_year, core::PeriodKind::Custom)->Unit(benchmark::kMillisecond)->Iterations(20);

// The list's three statements: the first page with one row more, the count (the page is
// full) and the sums.
void BM_SaleList5y_RawSql(benchmark::State& state, core::PeriodKind kind) {
  auto books = freshBooks();
  Raw raw(books->path);
  const core::Period p =
      kind == core::PeriodKind::Custom ? yearOf(*books) : core::periodRange(kind, books->lastDay);
  const QString from =
      QStringLiteral(" FROM \"invoices\" LEFT OUTER JOIN \"parties\" ON \"parties\".\"id\" = \"invoices\".\"party_id\"");
  const QString where = QStringLiteral(
      " WHERE (\"invoices\".\"type\" = ?) AND \"invoices\".\"date\" >= ? AND \"invoices\".\"date\" < ?");
  const QString page = QStringLiteral("SELECT ") + state::recordColumns<data::Invoice>().join(QStringLiteral(", ")) +
                       QStringLiteral(", \"parties\".\"name\" AS \"party_name\", \"invoices\".\"id\" AS _id, "
                                      "\"invoices\".\"date\" AS _o0") +
                       from + where +
                       QStringLiteral(" ORDER BY \"invoices\".\"date\" DESC, \"invoices\".\"id\" DESC LIMIT ? OFFSET ?");
  const QString count = QStringLiteral("SELECT COUNT(*) AS n FROM \"invoices\"") + where;
  const QString amount = QStringLiteral("(\"invoices\".\"total_amount\" + \"invoices\".\"paid_amount\")");
  const QString rate = QStringLiteral("\"invoices\".\"tax_percent\"");
  const QString sums =
      QStringLiteral("SELECT TOTAL(\"invoices\".\"total_amount\") AS \"sum_total\", TOTAL(\"invoices\".\"paid_amount\") AS "
                     "\"sum_paid\", TOTAL(%1) AS \"sum_amount\", TOTAL(\"invoices\".\"discount_amount\") AS \"sum_discount\", "
                     "TOTAL(CASE WHEN %2 > 0 AND %1 > 0 THEN %1 * %2 / (%2 + 100) ELSE 0 END) AS \"sum_tax\"")
          .arg(amount, rate) +
      from + where;
  const QByteArray sale("sale");
  const qint64 a = p.from.toSecsSinceEpoch(), b = p.to.toSecsSinceEpoch();
  int rows = 0;
  for (auto _ : state) {
    if (raw.run(page, {sale}, {a, b, 101, 0}) > 100) raw.run(count, {sale}, {a, b});
    rows = raw.run(sums, {sale}, {a, b});
  }
  benchmark::DoNotOptimize(rows);
}
BENCHMARK_CAPTURE(BM_SaleList5y_RawSql, this_month, core::PeriodKind::Month)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_SaleList5y_RawSql, whole_year, core::PeriodKind::Custom)->Unit(benchmark::kMillisecond)->Iterations(20);

// ---- one sale opened in the editor ----

// With the catalogue kept from an earlier form, as when the editor is opened from the list.
void BM_SaleEditorOpen5y(benchmark::State& state) {
  auto books = freshBooks();
  { ui::InvoiceFormScreen warm(books->services(), ui::InvoiceKind::Sale); }
  for (auto _ : state) {
    ui::InvoiceFormScreen form(books->services(), books->middleSale);
    form.resize(1400, 900);
    form.show();
    settle();
    form.repaint();
    if (!form.loaded()) state.SkipWithError("the sale did not load");
  }
}
BENCHMARK(BM_SaleEditorOpen5y)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SaleEditorOpen5y_RawSql(benchmark::State& state) {
  auto books = freshBooks();
  Raw raw(books->path);
  const QString invoice = data::selectPrefix<data::Invoice>() + QStringLiteral(" WHERE \"id\" = ? LIMIT 2");
  const QString party = data::selectPrefix<data::Party>() + QStringLiteral(" WHERE \"id\" = ? LIMIT 2");
  const QString items = QStringLiteral(
      "SELECT \"invoice_items\".*, \"products\".* FROM \"invoice_items\" LEFT OUTER JOIN \"products\" ON "
      "\"products\".\"id\" = \"invoice_items\".\"product_id\" WHERE \"invoice_items\".\"invoice_id\" = ?");
  const QString products = data::selectPrefix<data::Product>() + QStringLiteral(" ORDER BY \"name\" ASC");
  const QString cashboxes = data::selectPrefix<data::Cashbox>();
  const qint64 partyId =
      books->db->selectSingle<data::Invoice>(data::eq(QStringLiteral("id"), books->middleSale)).partyId;
  for (auto _ : state) {
    raw.run(invoice, {}, {books->middleSale});
    raw.run(party, {}, {partyId});
    raw.run(items, {}, {books->middleSale});
    raw.run(products);
    raw.run(cashboxes);
  }
}
BENCHMARK(BM_SaleEditorOpen5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return kalvora::bench::runWindowBenchmarks(argc, argv); }
