// The money lists on five years of books (about 120,000 cashbox movements): the cashbox list
// opened until drawn, balances from one grouped pass; and one cashbox's movements of a month.
// The payment editor opened on a stored cheque receipt (its party, cashboxes and the offered
// parties read). Each next to the same SQL run raw. Google Benchmark prints wall ("Time") and CPU time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTableView>

#include "data/app_database.h"
#include "ledger/cashbox_posting.h"
#include "ledger/payment_posting.h"
#include "ledger_seed.h"
#include "state/invoice_catalogue.h"
#include "state/party_provider.h"
#include "ui/screens/money/cashbox_detail_screen.h"
#include "ui/screens/money/cashbox_list_screen.h"
#include "ui/screens/money/payment_edit_screen.h"
#include "ui/screens/money/payment_list_screen.h"
#include "ui/theme.h"
#include "ui/widgets/print_service.h"

using namespace kalvora;

namespace {

// Members are initialised in this order: path needs dir's folder, and db needs path. Destruction
// runs in reverse, so db is gone before the temporary folder is removed. Reordering the fields
// breaks both.
struct Books {
  QTemporaryDir dir;  // this run's own working copy of the seeded five-year books
  QString path = bench::workingBooks(bench::kSizes[2], dir.path());
  data::AppDatabase db{path};
  qint64 monthStart = 0;
  qint64 receiptId = 0;  // a receipt by cheque, added to this run's copy
  Books() {
    db.open();  // brings the read indexes
    // The last month of the books, where a shop looks most.
    monthStart = db.rawSelect(QStringLiteral("SELECT MAX(date) - 30 * 86400 AS d FROM cashbox_transactions"))
                     .front()
                     .intValue("d");
    // Saved after monthStart is read and dated on it, 30 days before the newest movement, so the
    // receipt falls inside the month being measured without moving its start.
    ledger::PaymentDraft d;
    d.type = ledger::PaymentType::Receive;
    d.partyId = 4321;
    d.date = QDateTime::fromSecsSinceEpoch(monthStart);
    d.amount = 2'500'000;
    d.method = ledger::PaymentMethod::Cheque;
    d.cheque = {d.date.addDays(30), QStringLiteral("ملت"), {}, QStringLiteral("778899"), {}};
    // Goes through the program's own posting, so the editor opens a document stored the usual way.
    // The returned id is what both editor benchmarks look up.
    receiptId = ledger::PaymentPosting(db).save(d);
  }
};

// Built once, at the first call, and shared by every benchmark here, so rows one of them inserts
// stay for those that run later. Each benchmark calls it before its timed loop, which keeps the
// seeding out of the measurements.
Books& books() {
  static Books b;
  return b;
}

// Polls by running the event loop, at most 5 ms a turn, because a screen's model may finish
// loading only through events. Returns at once when the model is already loaded.
void waitLoaded(ui::ListScreen& screen) {
  while (!screen.model()->loaded()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Prepares, binds, steps and finalises on each call, so the raw times include parsing and
// planning. Values fill the ? marks in the order given; a statement without parameters takes the
// empty default.
void runRaw(sqlite3* db, const char* sql, std::vector<qint64> ints = {}) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  // SQLite numbers parameters from 1, though result columns count from 0.
  int i = 1;
  for (qint64 v : ints) sqlite3_bind_int64(st, i++, v);
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
  sqlite3_finalize(st);
}

// The screen is made and destroyed inside the loop, so each iteration pays for construction,
// loading, drawing and teardown.
void BM_CashboxListOpen5y(benchmark::State& state) {
  Books& b = books();
  for (auto _ : state) {
    ui::CashboxListScreen screen(b.db);
    screen.resize(1280, 800);
    screen.show();
    waitLoaded(screen);
    // repaint() draws before it returns, whereas update() would only queue the drawing and leave
    // it out of the time.
    screen.view()->viewport()->repaint();
    if (screen.model()->rowCount() != 5) state.SkipWithError("expected five cashboxes");
  }
}
BENCHMARK(BM_CashboxListOpen5y)->Unit(benchmark::kMillisecond)->Iterations(10);

// The shared tail of the balance queries, from FROM on, so that a count or a page can be put in
// front. Deposits of 500 and a withdrawal of 200 give 300.0. The outer join keeps a cashbox
// without movements; its balance is then NULL, which the callers turn into 0.0 with COALESCE.
constexpr const char* kBalances =
    " FROM \"cashboxes\" LEFT OUTER JOIN (SELECT \"cashbox_id\", TOTAL(CASE \"type\" WHEN 'deposit' THEN \"amount\" "
    "WHEN 'withdraw' THEN -\"amount\" ELSE 0 END) AS \"balance\" FROM \"cashbox_transactions\" GROUP BY \"cashbox_id\") "
    "AS \"balances\" ON \"balances\".\"cashbox_id\" = \"cashboxes\".\"id\"";

void BM_CashboxListOpen5y_RawSql(benchmark::State& state) {
  sqlite3* db = nullptr;
  // A second connection to the same working copy, opened and closed outside the loop so that only
  // the statements are timed.
  sqlite3_open_v2(books().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  const QByteArray count = QByteArray("SELECT COUNT(*)") + kBalances;
  const QByteArray page = QByteArray("SELECT \"cashboxes\".*, COALESCE(\"balances\".\"balance\", 0.0)") + kBalances +
                          " ORDER BY \"cashboxes\".\"id\" LIMIT 100 OFFSET 0";
  for (auto _ : state) {
    runRaw(db, count.constData());
    runRaw(db, page.constData());
  }
  sqlite3_close(db);
}
BENCHMARK(BM_CashboxListOpen5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(10);

// Every balance after a new movement: the connection's kept totals (its triggers ran on the
// insert) against the grouped pass over every movement that the raw form needs.
void BM_CashboxBalancesAfterAMovement5y(benchmark::State& state) {
  Books& b = books();
  ledger::CashboxPosting cashboxes(b.db);
  cashboxes.allWithBalances();  // the connection builds its totals once, at the first read
  for (auto _ : state) {
    // The insert is left out of the time, so only the read after it counts. Its date is 0, far
    // before the books' last month, so the added rows don't enter the month benchmarks; 20
    // iterations raise cashbox 1 by 20,000.
    state.PauseTiming();
    b.db.execute(QStringLiteral("INSERT INTO cashbox_transactions (cashbox_id, date, type, amount) VALUES (1, 0, 'deposit', 1000)"));
    state.ResumeTiming();
    benchmark::DoNotOptimize(cashboxes.allWithBalances());
  }
}
BENCHMARK(BM_CashboxBalancesAfterAMovement5y)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CashboxBalancesAfterAMovement5y_RawSql(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(books().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  const QByteArray page = QByteArray("SELECT \"cashboxes\".*, COALESCE(\"balances\".\"balance\", 0.0)") + kBalances +
                          " ORDER BY \"cashboxes\".\"id\"";
  for (auto _ : state) {
    state.PauseTiming();
    // With no transaction open the insert commits by itself before timing resumes, so the timed
    // part is the read alone.
    sqlite3_exec(db, "INSERT INTO cashbox_transactions (cashbox_id, date, type, amount) VALUES (1, 0, 'deposit', 1000)",
                 nullptr, nullptr, nullptr);
    state.ResumeTiming();
    runRaw(db, page.constData());
  }
  sqlite3_close(db);
}
BENCHMARK(BM_CashboxBalancesAfterAMovement5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CashboxDetailLastMonth5y(benchmark::State& state) {
  Books& b = books();
  // The first cashbox stands for the one the raw pair names as cashbox_id = 1; the two compare
  // like with like only while these are the same.
  const data::Cashbox box = b.db.select<data::Cashbox>().front();
  const QDateTime from = QDateTime::fromSecsSinceEpoch(b.monthStart);
  for (auto _ : state) {
    ui::CashboxDetailScreen screen(b.db, box);
    screen.periodBar()->setCustomRange(from.date(), from.date().addDays(31));
    screen.periodBar()->setKind(core::PeriodKind::Custom);
    screen.resize(1280, 800);
    screen.show();
    waitLoaded(screen);
    screen.view()->viewport()->repaint();
    // An empty month would time an empty list, so it's reported as an error instead of a fast
    // result.
    if (screen.model()->rowCount() == 0) state.SkipWithError("no movements in the month");
  }
}
BENCHMARK(BM_CashboxDetailLastMonth5y)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CashboxDetailLastMonth5y_RawSql(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(books().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  const qint64 from = books().monthStart;
  // The screen is given day 0 to day 31, which is 32 days with both ends counted; the end here is
  // exclusive, hence 32 * 86400 seconds.
  const qint64 to = from + 32 * 86400;
  const char* where = " FROM \"cashbox_transactions\" WHERE \"cashbox_id\" = 1 AND \"date\" >= ? AND \"date\" < ?";
  const QByteArray count = QByteArray("SELECT COUNT(*)") + where;
  // The id settles the order of movements sharing a date, so the 100 rows of the page are well
  // defined.
  const QByteArray page = QByteArray("SELECT *") + where + " ORDER BY \"date\" DESC, \"id\" DESC LIMIT 100";
  // Sums the whole period, not just the page's 100 rows. TOTAL gives 0.0 where SUM would give NULL
  // on no rows.
  const QByteArray totals = QByteArray("SELECT TOTAL(CASE WHEN \"type\" = 'deposit' THEN \"amount\" ELSE 0 END), "
                                       "TOTAL(CASE WHEN \"type\" = 'withdraw' THEN \"amount\" ELSE 0 END)") + where;
  for (auto _ : state) {
    runRaw(db, count.constData(), {from, to});
    runRaw(db, page.constData(), {from, to});
    runRaw(db, totals.constData(), {from, to});
  }
  sqlite3_close(db);
}
BENCHMARK(BM_CashboxDetailLastMonth5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PaymentEditorOpen5y(benchmark::State& state) {
  Books& b = books();
  // The catalogue of offered parties is the application's, read once when the books open.
  state::InvoiceCatalogue catalogue(b.db);
  ui::PrintService printer;
  for (auto _ : state) {
    ui::PaymentEditScreen screen(b.db, catalogue, printer, QStringLiteral("receive"), b.receiptId);
    screen.resize(1280, 800);
    screen.show();
    screen.repaint();
    // Checks that the stored receipt was really loaded, since the seeded one was saved with a
    // cheque.
    if (screen.method() != ledger::PaymentMethod::Cheque) state.SkipWithError("the cheque was not read back");
  }
}
BENCHMARK(BM_PaymentEditorOpen5y)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same reads: the document, its party, its cashbox movement, its cheques, the sale it
// may settle, the party's invoices, every cashbox and every party by name.
void BM_PaymentEditorOpen5y_RawSql(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(books().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  const qint64 id = books().receiptId;
  for (auto _ : state) {
    runRaw(db, "SELECT * FROM \"payments\" WHERE \"id\" = ?", {id});
    // 4321 is the party the Books constructor puts on the receipt; the two must change together.
    runRaw(db, "SELECT * FROM \"parties\" WHERE \"id\" = 4321");
    runRaw(db, "SELECT * FROM \"cashbox_transactions\" WHERE \"source_type\" = 'payment' AND \"source_id\" = ? LIMIT 1", {id});
    runRaw(db, "SELECT * FROM \"cheques\" WHERE \"payment_id\" = ?", {id});
    runRaw(db, "SELECT * FROM \"cheques\" WHERE \"payment_id\" = ?", {id});
    runRaw(db, "SELECT * FROM \"invoices\" WHERE \"party_id\" = 4321");
    runRaw(db, "SELECT * FROM \"cashboxes\" ORDER BY \"id\"");
    runRaw(db, "SELECT * FROM \"parties\" ORDER BY \"name\"");
    // SQLite's own table of the largest id given out for each AUTOINCREMENT table.
    runRaw(db, "SELECT \"seq\" FROM \"sqlite_sequence\" WHERE \"name\" = 'payments'");
  }
  sqlite3_close(db);
}
BENCHMARK(BM_PaymentEditorOpen5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(10);

// The statements a screen runs, caught on every connection of this process (the trace is
// set on each new connection), so that the raw pair replays exactly them.
std::vector<std::string>* g_caught = nullptr;

// Does nothing while g_caught is null, so the other benchmarks don't collect statements.
int catchStatement(unsigned, void*, void* statement, void*) {
  if (!g_caught) return 0;
  // The expanded text has the bound values written in, so it can be replayed without binding.
  // SQLite allocates it, so it's released with sqlite3_free once copied, and it may be null.
  if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
    g_caught->emplace_back(sql);
    sqlite3_free(sql);
  }
  return 0;
}

// Has the form of an SQLite extension's entry point, which main registers to run on each new
// connection. Any result but SQLITE_OK would make opening that connection fail.
int traceEveryConnection(sqlite3* db, const char**, const sqlite3_api_routines*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &catchStatement, nullptr);
  return SQLITE_OK;
}

// A money list opened on a period of the books' last month or last year, until drawn.
enum class MoneyList { Receipts, CashboxDetail };

std::unique_ptr<ui::ListScreen> openMoneyList(Books& b, MoneyList which, bool wholeYear, ui::PrintService& printer) {
  std::unique_ptr<ui::ListScreen> screen;
  if (which == MoneyList::Receipts)
    screen = std::make_unique<ui::PaymentListScreen>(b.db, printer, QStringLiteral("receive"));
  else
    screen = std::make_unique<ui::CashboxDetailScreen>(b.db, b.db.select<data::Cashbox>().front());
  const QDateTime last = QDateTime::fromSecsSinceEpoch(b.monthStart + 30 * 86400);
  // monthStart plus 30 days is the newest seeded movement, and the period bar takes that as the
  // present. Without it "this month" would follow the real date and could miss the books
  // altogether.
  screen->periodBar()->setClock([last] { return last; });
  if (wholeYear) {
    // 364 days back, with both ends counted, makes 365 days.
    screen->periodBar()->setCustomRange(last.date().addDays(-364), last.date());
    screen->periodBar()->setKind(core::PeriodKind::Custom);
  } else {
    screen->periodBar()->setKind(core::PeriodKind::Month);
  }
  screen->resize(1280, 800);
  screen->show();
  waitLoaded(*screen);
  screen->view()->viewport()->repaint();
  return screen;
}

void BM_MoneyList5y(benchmark::State& state, MoneyList which, bool wholeYear) {
  Books& b = books();
  ui::PrintService printer;
  int rows = 0;
  // The returned screen is a temporary, destroyed at the end of this statement once its rows are
  // counted, so its teardown is timed too.
  for (auto _ : state) rows = openMoneyList(b, which, wholeYear, printer)->model()->rowCount();
  state.counters["rows"] = rows;
}
BENCHMARK_CAPTURE(BM_MoneyList5y, receipts_this_month, MoneyList::Receipts, false)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_MoneyList5y, receipts_one_year, MoneyList::Receipts, true)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_MoneyList5y, cashbox_detail_this_month, MoneyList::CashboxDetail, false)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_MoneyList5y, cashbox_detail_one_year, MoneyList::CashboxDetail, true)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same statements, with their values, replayed on a raw connection.
void BM_MoneyList5y_RawSql(benchmark::State& state, MoneyList which, bool wholeYear) {
  Books& b = books();
  ui::PrintService printer;
  std::vector<std::string> caught;
  g_caught = &caught;
  // One untimed opening collects the statements. The unused result is destroyed at once, while
  // catching is still on.
  openMoneyList(b, which, wholeYear, printer);
  // Must be cleared before the replay: the raw connection is traced as well, and would otherwise
  // append to the vector being walked.
  g_caught = nullptr;
  std::erase_if(caught, [](const std::string& sql) { return sql.rfind("SELECT", 0) != 0 || sql.find("data_version") != std::string::npos; });
  sqlite3* db = nullptr;
  sqlite3_open_v2(b.path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  for (auto _ : state)
    for (const std::string& sql : caught) runRaw(db, sql.c_str());
  // Shows how many statements one opening replays, to read beside the time.
  state.counters["statements"] = double(caught.size());
  sqlite3_close(db);
}
BENCHMARK_CAPTURE(BM_MoneyList5y_RawSql, receipts_this_month, MoneyList::Receipts, false)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_MoneyList5y_RawSql, receipts_one_year, MoneyList::Receipts, true)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_MoneyList5y_RawSql, cashbox_detail_this_month, MoneyList::CashboxDetail, false)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_MoneyList5y_RawSql, cashbox_detail_one_year, MoneyList::CashboxDetail, true)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is constructed, which is when Qt picks its platform plugin. A value
  // already in the environment wins, so the screens can be shown on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Affects only connections opened afterwards, so it comes before the benchmarks, whose first
  // call to books() opens the database.
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(&traceEveryConnection));
  QApplication app(argc, argv);
  ui::applyTheme(app);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
