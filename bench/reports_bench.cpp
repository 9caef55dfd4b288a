// The reports on five years of books (365,000 invoices, 1.5 million lines): the statistics, the
// statement of the busiest customer over its last year and over all time, and the sales of the
// best-selling product, and the day close of a busy recent day and of a busy day in the first year.
// The statement screen of the walk-in customer (its table built and drawn, and scrolled to its
// end) over all time and over a year: read whole into a table widget as the screen once did, and
// read a page at a time as it is drawn.
// Each next to the same SQL run raw. Google Benchmark prints wall ("Time")
// and CPU time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>

#include <limits>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWindow>

#include "data/app_database.h"
#include "data/sql_functions.h"
#include "documents/report_documents.h"
#include "ledger/sale_posting.h"
#include "ledger_seed.h"
#include "reports/customer_account_report.h"
#include "reports/day_close.h"
#include "reports/product_sales_report.h"
#include "reports/statement_pages.h"
#include "reports/stats_figures.h"
#include "ui/screens/reports/report_widgets.h"
#include "ui/screens/reports/statement_table_model.h"
#include "window_bench_main.h"

using namespace kalvora;

namespace {

// The books are built once and then shared. Members initialise in the order declared, so the
// folder exists before the file is placed in it and the path is known before the database object
// takes it. Destruction runs in reverse, so the database goes before its folder is removed; keep
// this order.
struct Books {
  QTemporaryDir dir;  // this run's own working copy of the seeded five-year books
  QString path = bench::workingBooks(bench::kSizes[2], dir.path());
  data::AppDatabase db{path};
  qint64 lastDate = 0;
  qint64 busyParty = 0;
  qint64 bestProduct = 0;
  // The day with the most invoices within the last 30 days, and within the first year (the
  // balances before an early day add up most of the movements).
  QDate busyRecentDay, busyEarlyDay;
  // Picks the customer, product and days that the benchmarks ask about. MAX and MIN without GROUP
  // BY return one row even from an empty table, but the grouped queries return none, so front()
  // relies on books that hold invoices and invoice lines.
  Books() {
    db.open();  // brings the read indexes
    lastDate = db.rawSelect(QStringLiteral("SELECT MAX(date) AS d FROM invoices")).front().intValue("d");
    busyParty = db.rawSelect(QStringLiteral("SELECT party_id AS p FROM invoices GROUP BY party_id ORDER BY COUNT(*) DESC LIMIT 1"))
                    .front()
                    .intValue("p");
    // Ranked by the number of invoice lines, not by quantity or money: a product on 500 lines of
    // one piece comes before one on 10 lines of 100.
    bestProduct = db.rawSelect(QStringLiteral("SELECT product_id AS p FROM invoice_items GROUP BY product_id "
                                              "ORDER BY COUNT(*) DESC LIMIT 1"))
                      .front()
                      .intValue("p");
    const qint64 firstDate = db.rawSelect(QStringLiteral("SELECT MIN(date) AS d FROM invoices")).front().intValue("d");
    // The bounds are seconds, with the upper one left out, while the grouping is by local calendar
    // day. A day cut by either bound is therefore counted only for the part inside. SQLite's
    // date() gives YYYY-MM-DD, which Qt::ISODate parses.
    const auto busiest = [this](qint64 from, qint64 to) {
      return QDate::fromString(db.rawSelect(QStringLiteral("SELECT date(date, 'unixepoch', 'localtime') AS d FROM invoices "
                                                           "WHERE date >= ? AND date < ? GROUP BY d ORDER BY COUNT(*) DESC LIMIT 1"),
                                            {data::SqlValue(from), data::SqlValue(to)})
                                   .front()
                                   .textValue("d"),
                               Qt::ISODate);
    };
    // The + 1 keeps invoices dated exactly lastDate, because the upper bound is exclusive.
    busyRecentDay = busiest(lastDate - 30 * 86400, lastDate + 1);
    busyEarlyDay = busiest(firstDate, firstDate + 365 * 86400);
  }
  // The clock for the reports is the last invoice's time, not today's, so the current month has
  // sales whenever the benchmark is run.
  QDateTime now() const { return QDateTime::fromSecsSinceEpoch(lastDate); }
};

// Built on the first call and kept until the program ends, so the costly preparation happens once
// and the reports and the raw SQL read the same file.
Books& books() {
  static Books b;
  return b;
}

// A second connection to the same file, past AppDatabase. Calling books() first makes sure the
// file exists and has been opened once, with its read indexes. SQLite keeps custom functions per
// connection, so they are registered again here. The caller must close the handle.
sqlite3* openRaw() {
  sqlite3* db = nullptr;
  sqlite3_open_v2(books().path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  data::registerSqlFunctions(db);
  return db;
}

// Prepares, binds, steps through all rows and finalises, so each call pays for the whole life of a
// statement. The values bind in list order; a query that repeats ?1 or ?2 still takes each value
// once.
int runRaw(sqlite3* db, const QByteArray& sql, const std::vector<qint64>& ints = {}) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
  // SQLite numbers parameters from 1 but columns from 0.
  int i = 1;
  for (qint64 v : ints) sqlite3_bind_int64(st, i++, v);
  int rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    // Every column is fetched as text, so the raw side also pays for reading the values out and
    // not just for stepping over the rows.
    for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
  }
  // Needed before the caller's sqlite3_close, which refuses to close a connection that still has
  // unfinalised statements.
  sqlite3_finalize(st);
  return rows;
}

void BM_StatsLoad5y(benchmark::State& state) {
  Books& b = books();
  for (auto _ : state) {
    const reports::StatsFigures f = reports::readStatsFigures(b.db, b.now());
    // A report that found nothing would look very fast, so zero sales mark the run as an error
    // instead of giving a time.
    if (f.totalSales <= 0 || f.thisMonth.sales <= 0) state.SkipWithError("no sales read");
    benchmark::DoNotOptimize(f);
  }
}
// The fixed count replaces the library's own choice of iterations; the printed time is the mean
// over these ten.
BENCHMARK(BM_StatsLoad5y)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same reads: the periods' invoices and payments, all sales, stock and balances.
void BM_StatsLoad5y_RawSql(benchmark::State& state) {
  sqlite3* db = openRaw();
  // The window runs from 31 days before the last invoice to one day after it, 32 days in all, with
  // the end exclusive.
  const qint64 end = books().lastDate + 86400, month = books().lastDate - 31 * 86400;
  // The ledger supplies this condition as SQL text written for the alias given, so the name here
  // must match "payments AS pay" in the query below.
  const QByteArray settled = ledger::saleSettlementCondition(QStringLiteral("pay")).toUtf8();
  for (auto _ : state) {
    // TOTAL skips NULLs and gives 0.0 when there is nothing to add, so a CASE without ELSE simply
    // leaves out the rows that don't match.
    runRaw(db, "SELECT TOTAL(i.total_amount + i.paid_amount), TOTAL(CASE WHEN c.type IN ('customer','both') THEN "
               "i.paid_amount END) FROM invoices AS i LEFT JOIN parties AS c ON c.id = i.party_id "
               "WHERE i.type IN ('sale', 'purchase') AND i.date >= ? AND i.date < ?",
           {month, end});
    runRaw(db, "SELECT TOTAL(CASE WHEN NOT " + settled + " THEN pay.amount END) FROM payments AS pay LEFT JOIN parties "
               "AS pt ON pt.id = pay.party_id WHERE pay.type IN ('receive', 'pay') AND pay.date >= ? AND pay.date < ?",
           {month, end});
    runRaw(db, "SELECT TOTAL(total_amount + paid_amount) FROM invoices WHERE type = 'sale'");
    runRaw(db, "SELECT TOTAL(stock_qty * buy_price) FROM products");
    runRaw(db, "SELECT TOTAL(opening_debit - opening_credit) FROM parties");
  }
  sqlite3_close(db);
}
BENCHMARK(BM_StatsLoad5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(10);

// Any days value above 0 counts back from the last invoice's date; 0 selects the all-time range,
// which starts at a fixed date. With 365 and a last day of 16 December 2026, the statement starts
// on 16 December 2025.
void statement(benchmark::State& state, int days) {
  Books& b = books();
  const QDate to = b.now().date();
  const QDate from = days > 0 ? to.addDays(-days) : QDate(2019, 12, 1);
  for (auto _ : state) {
    const reports::StatementResult s = reports::accountStatement(b.db, b.busyParty, {from, to});
    if (s.rows.empty()) state.SkipWithError("an empty statement");
    benchmark::DoNotOptimize(s);
  }
}
void BM_StatementBusyCustomerOneYear5y(benchmark::State& state) { statement(state, 365); }
void BM_StatementBusyCustomerAllTime5y(benchmark::State& state) { statement(state, 0); }
BENCHMARK(BM_StatementBusyCustomerOneYear5y)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StatementBusyCustomerAllTime5y)->Unit(benchmark::kMillisecond)->Iterations(10);

// Works in seconds, not dates: for 365 the start is 366 days before an end that lies one day past
// the last invoice, so 365 days before that invoice. For all time it starts at 0, the epoch.
void statementRaw(benchmark::State& state, int days) {
  sqlite3* db = openRaw();
  const qint64 to = books().lastDate + 86400;
  const qint64 from = days > 0 ? to - qint64(days + 1) * 86400 : 0;
  const qint64 party = books().busyParty;
  for (auto _ : state) {
    // This sum and the next have no upper bound, unlike the two row reads after them, which stop
    // at the end of the range.
    runRaw(db, "SELECT TOTAL(total_amount) FROM invoices WHERE party_id = ? AND date >= ?", {party, from});
    runRaw(db, "SELECT TOTAL(amount) FROM payments WHERE party_id = ? AND date >= ?", {party, from});
    runRaw(db, "SELECT id, type, date, total_amount, paid_amount FROM invoices WHERE party_id = ? AND date >= ? AND date < ?",
           {party, from, to});
    runRaw(db, "SELECT type, date, amount, note FROM payments WHERE party_id = ? AND date >= ? AND date < ?", {party, from, to});
  }
  sqlite3_close(db);
}
void BM_StatementBusyCustomerOneYear5y_RawSql(benchmark::State& state) { statementRaw(state, 365); }
void BM_StatementBusyCustomerAllTime5y_RawSql(benchmark::State& state) { statementRaw(state, 0); }
BENCHMARK(BM_StatementBusyCustomerOneYear5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StatementBusyCustomerAllTime5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(10);


// ---- the statement screen ----
reports::DateRange statementRange(int days) {
  // The same choice of dates as in statement(), so the screen timings and the report timings cover
  // the same range.
  const QDate to = books().now().date();
  return {days > 0 ? to.addDays(-days) : QDate(2019, 12, 1), to};
}

// The statement's view as the screen builds it: right to left, 1280 × 700, on show.
struct StatementView {
  // Used by the paged benchmarks; the table widget below serves the whole-table ones. Both are
  // always built, but only the one passed to show() appears.
  QTableView view;
  QTableWidget widget;
  StatementView() {
    // The casts give the list a single element type; without them the two pointer types differ and
    // the loop doesn't compile. Equal set-up and size make both views draw the same area.
    for (QTableView* v : {static_cast<QTableView*>(&view), static_cast<QTableView*>(&widget)}) {
      ui::setUpReportView(v);
      v->resize(1280, 700);
    }
  }
  // On show and exposed, so that repaint() draws at once.
  void show(QTableView& v) {
    // Showing only requests the window. Its exposure arrives as an event, so the loop below must
    // keep processing events, and it ends only when the platform reports the window exposed.
    v.show();
    while (!v.windowHandle() || !v.windowHandle()->isExposed()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // One more pass handles events still queued from showing, so they don't fall into the first
    // timed round.
    QCoreApplication::processEvents();
  }
};

// Run until the first page is drawn: the summary read, the model set, the columns fitted, drawn.
void openPaged(QTableView& view, std::unique_ptr<ui::StatementTableModel>& model, const reports::DateRange& range) {
  // The view lets go of the old model first, because the assignment below destroys it.
  view.setModel(nullptr);
  // A new model over new StatementPages for each opening, so nothing the previous model held can
  // shorten this one.
  model = std::make_unique<ui::StatementTableModel>(
      std::make_shared<const reports::StatementPages>(books().db, books().busyParty, range));
  view.setModel(model.get());
  // Fitting has to come after the model is set, as it measures the model's contents, and before
  // the drawing, which uses the widths.
  ui::fitReportColumns(&view, ui::StatementTableModel::kPageSize);
  // repaint() draws before it returns, whereas update() would only queue the drawing and leave it
  // outside the timing.
  view.viewport()->repaint();
}

void statementScreenOpen(benchmark::State& state, int days) {
  StatementView v;
  v.show(v.view);
  std::unique_ptr<ui::StatementTableModel> model;
  for (auto _ : state) openPaged(v.view, model, statementRange(days));
  // Read from the model of the last round, so at least one iteration must have run.
  state.counters["rows"] = double(model->rowCount());
  // The model was declared after the view and is destroyed before it, so it is detached here
  // first.
  v.view.setModel(nullptr);
}
void BM_StatementScreenOpenAllTime5y(benchmark::State& state) { statementScreenOpen(state, 0); }
void BM_StatementScreenOpenOneYear5y(benchmark::State& state) { statementScreenOpen(state, 365); }
BENCHMARK(BM_StatementScreenOpenAllTime5y)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StatementScreenOpenOneYear5y)->Unit(benchmark::kMillisecond)->Iterations(10);

// Opened (not timed), then scrolled to the last row, or to the middle, and drawn. Fitting the
// columns at the opening measures the last rows too (as QTableView does), so the end's page is
// read by then; the middle's pages are read afresh.
void statementScreenScroll(benchmark::State& state, int days, bool toEnd) {
  StatementView v;
  v.show(v.view);
  std::unique_ptr<ui::StatementTableModel> model;
  for (auto _ : state) {
    state.PauseTiming();
    openPaged(v.view, model, statementRange(days));
    state.ResumeTiming();
    // The middle is the integer half of the row count, placed at the top of the view: 1,001 rows
    // scroll to row index 500.
    if (toEnd) v.view.scrollToBottom();
    else v.view.scrollTo(model->index(model->rowCount() / 2, 0), QAbstractItemView::PositionAtTop);
    // The newly visible rows are asked of the model during this drawing, so the timing includes
    // reading any page it lacks.
    v.view.viewport()->repaint();
  }
  // Shows how many pages the last round's model kept after opening and scrolling, to set against
  // the size of the whole statement.
  state.counters["pages_held"] = model->pagesHeld();
  v.view.setModel(nullptr);
}
void BM_StatementScreenScrollToEndAllTime5y(benchmark::State& state) { statementScreenScroll(state, 0, true); }
void BM_StatementScreenScrollToEndOneYear5y(benchmark::State& state) { statementScreenScroll(state, 365, true); }
void BM_StatementScreenScrollToMiddleAllTime5y(benchmark::State& state) { statementScreenScroll(state, 0, false); }
void BM_StatementScreenScrollToMiddleOneYear5y(benchmark::State& state) { statementScreenScroll(state, 365, false); }
BENCHMARK(BM_StatementScreenScrollToEndAllTime5y)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StatementScreenScrollToEndOneYear5y)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StatementScreenScrollToMiddleAllTime5y)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StatementScreenScrollToMiddleOneYear5y)->Unit(benchmark::kMillisecond)->Iterations(10);

// The screen as it was: every row read, made texts, put in a table widget, and drawn.
void statementScreenWhole(benchmark::State& state, int days) {
  StatementView v;
  v.show(v.widget);
  for (auto _ : state) {
    // Reading, turning into texts, filling and drawing are all timed, to match what openPaged()
    // covers. The one widget is filled again each round.
    const reports::StatementResult s = reports::accountStatement(books().db, books().busyParty, statementRange(days));
    ui::fillReportTable(&v.widget, documents::statementTable(s));
    v.widget.viewport()->repaint();
  }
  state.counters["rows"] = double(v.widget.rowCount());
}
void BM_StatementScreenWholeTableAllTime5y(benchmark::State& state) { statementScreenWhole(state, 0); }
void BM_StatementScreenWholeTableOneYear5y(benchmark::State& state) { statementScreenWhole(state, 365); }
// Only three rounds here, so the mean rests on fewer samples than the ten of the paged benchmarks.
BENCHMARK(BM_StatementScreenWholeTableAllTime5y)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StatementScreenWholeTableOneYear5y)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same reads raw: the rows per day and after the range, then one page of the first (or the
// last) days.

void statementScreenRaw(benchmark::State& state, int days, bool atEnd) {
  sqlite3* db = openRaw();
  const reports::DateRange range = statementRange(days);
  const qint64 from = range.fromSecs(), end = range.endSecs(), party = books().busyParty;
  // Serves as "no upper limit" for the rows after the range. Half the largest 64-bit value leaves
  // room to add to it without overflow.
  const qint64 far = std::numeric_limits<qint64>::max() / 2;
  // The statements come from the report code itself, so a change to its SQL is measured here too.
  const QByteArray perDay = reports::statementPerDaySql().toUtf8(), after = reports::statementAfterSql().toUtf8(),
                   page = reports::statementPageSql().toUtf8();
  // Used only before the timed loop, to learn which days the wanted page covers. The end's page
  // starts at rows - 100, so a statement of 2,500 rows gives rows 2,400 to 2,499; at least 100
  // rows are needed.
  const reports::StatementPages pages(books().db, party, range);
  // The days the page covers, as StatementPages finds them.
  const std::vector<reports::StatementRow> rows = pages.page(atEnd ? pages.summary().rows - 100 : 0, 100);
  // Days are whole multiples of 86,400 seconds since the epoch: second 86,399 is in day 0 and
  // 86,400 in day 1. front() and back() need a page that isn't empty.
  const qint64 firstDay = rows.front().date.toSecsSinceEpoch() / 86400, lastDay = rows.back().date.toSecsSinceEpoch() / 86400;
  for (auto _ : state) {
    // Left out for the scroll to the end, because there the opening, which reads these counts, is
    // not timed either.
    if (!atEnd) {
      // The end is exclusive, so the last day comes from end - 1: an end of 172,800 gives day 1,
      // not day 2.
      runRaw(db, perDay, {party, from, end, from / 86400, (end - 1) / 86400});
      runRaw(db, after, {party, end, far, end / 86400, far / 86400});
    }
    // The window in seconds is one day wider than the page's days on each side, then clipped to
    // the range. Days 100 to 103 give 99 × 86,400 up to, but not including, 105 × 86,400. The
    // exact day numbers are bound as well.
    runRaw(db, page, {party, std::max(from, (firstDay - 1) * 86400), std::min(end, (lastDay + 2) * 86400), firstDay, lastDay, 0, 100, 0});
  }
  sqlite3_close(db);
}
void BM_StatementScreenOpenAllTime5y_RawSql(benchmark::State& state) { statementScreenRaw(state, 0, false); }
void BM_StatementScreenOpenOneYear5y_RawSql(benchmark::State& state) { statementScreenRaw(state, 365, false); }
void BM_StatementScreenScrollToEndAllTime5y_RawSql(benchmark::State& state) { statementScreenRaw(state, 0, true); }
void BM_StatementScreenScrollToEndOneYear5y_RawSql(benchmark::State& state) { statementScreenRaw(state, 365, true); }
BENCHMARK(BM_StatementScreenOpenAllTime5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StatementScreenOpenOneYear5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StatementScreenScrollToEndAllTime5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StatementScreenScrollToEndOneYear5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ProductSalesBestSeller5y(benchmark::State& state) {
  Books& b = books();
  for (auto _ : state) {
    const auto rows = reports::productSales(b.db, b.bestProduct);
    if (rows.empty()) state.SkipWithError("no sales of the best seller");
    // The totals are computed inside the timed loop, so the figure covers both reading the rows
    // and adding them up.
    benchmark::DoNotOptimize(reports::productSalesTotals(rows));
  }
}
BENCHMARK(BM_ProductSalesBestSeller5y)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ProductSalesBestSeller5y_RawSql(benchmark::State& state) {
  sqlite3* db = openRaw();
  // The inner join keeps only lines of sales. The left join keeps a sale whose party has no row,
  // with a NULL name. Invoice and line ids settle the order of sales with the same date.
  for (auto _ : state)
    runRaw(db, "SELECT i.id, i.date, pt.name, it.qty, it.unit_price, it.line_total FROM invoice_items AS it "
               "JOIN invoices AS i ON i.id = it.invoice_id AND i.type = 'sale' LEFT JOIN parties AS pt ON pt.id = i.party_id "
               "WHERE it.product_id = ? ORDER BY i.date, i.id, it.id",
           {books().bestProduct});
  sqlite3_close(db);
}
BENCHMARK(BM_ProductSalesBestSeller5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(10);

void dayClose(benchmark::State& state, const QDate& day) {
  Books& b = books();
  for (auto _ : state) {
    const reports::DayCloseFigures f = reports::readDayClose(b.db, day);
    if (f.sales.count <= 0) state.SkipWithError("no sales read");
    benchmark::DoNotOptimize(f);
  }
  // One more read after the loop, outside the timing, to report how many sales the day had.
  state.counters["sales"] = double(reports::readDayClose(b.db, day).sales.count);
}
// books() is evaluated before dayClose() starts, so preparing the books can't fall into its timed
// loop.
void BM_DayCloseBusyRecentDay5y(benchmark::State& state) { dayClose(state, books().busyRecentDay); }
void BM_DayCloseBusyEarlyDay5y(benchmark::State& state) { dayClose(state, books().busyEarlyDay); }
BENCHMARK(BM_DayCloseBusyRecentDay5y)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DayCloseBusyEarlyDay5y)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same reads: the day's invoices with their lines' gross, its payments by way, each box's
// whole balance, what came after the day and the day's movements, and the incomes and expenses.
void dayCloseRaw(benchmark::State& state, const QDate& day) {
  sqlite3* db = openRaw();
  // The end is the next local midnight, not start + 86,400, so a day of 23 or 25 hours at a clock
  // change is covered exactly.
  const qint64 from = day.startOfDay().toSecsSinceEpoch(), to = day.addDays(1).startOfDay().toSecsSinceEpoch();
  // The alias must match "payments AS p" in the second query.
  const QByteArray settled = ledger::saleSettlementCondition(QStringLiteral("p")).toUtf8();
  for (auto _ : state) {
    // The lines are summed in a subquery for each invoice. Joining them instead would repeat the
    // invoice's own amounts: a discount of 100 on an invoice with three lines would add up to 300.
    runRaw(db, "SELECT i.type, COUNT(*), TOTAL((SELECT TOTAL(l.line_total) FROM invoice_items AS l WHERE l.invoice_id = i.id)), "
               "TOTAL(i.discount_amount), TOTAL(i.total_amount + i.paid_amount), TOTAL(i.paid_amount) FROM invoices AS i "
               "WHERE i.date >= ?1 AND i.date < ?2 GROUP BY i.type",
           {from, to});
    // EXISTS only tests for a cheque or cashbox entry, so a payment with two cheques is still
    // counted and summed once.
    runRaw(db, "SELECT p.type, COUNT(*), TOTAL(p.amount), TOTAL(CASE WHEN EXISTS (SELECT 1 FROM cheques AS ch WHERE "
               "ch.payment_id = p.id) THEN p.amount END), TOTAL(CASE WHEN EXISTS (SELECT 1 FROM cashbox_transactions AS t "
               "WHERE t.source_type = 'payment' AND t.source_id = p.id) THEN p.amount END) FROM payments AS p "
               "WHERE p.date >= ?1 AND p.date < ?2 AND p.type IN ('receive', 'pay') AND NOT " + settled + " GROUP BY p.type",
           {from, to});
    // Deposits add, withdrawals subtract, and other types give NULL, which TOTAL skips: 500 in and
    // 120 out make 380. The second sum takes only movements from the day's end on; the whole
    // balance less that sum is the balance at closing, so 900 with 200 afterwards means 700.
    runRaw(db, "SELECT c.id, c.name, "
               "(SELECT TOTAL(CASE t.type WHEN 'deposit' THEN t.amount WHEN 'withdraw' THEN -t.amount END) "
               " FROM cashbox_transactions AS t WHERE t.cashbox_id = c.id), "
               "(SELECT TOTAL(CASE t.type WHEN 'deposit' THEN t.amount WHEN 'withdraw' THEN -t.amount END) "
               " FROM cashbox_transactions AS t WHERE t.cashbox_id = c.id AND t.date >= ?2), "
               "(SELECT TOTAL(CASE WHEN t.type = 'deposit' THEN t.amount END) FROM cashbox_transactions AS t "
               " WHERE t.cashbox_id = c.id AND t.date >= ?1 AND t.date < ?2), "
               "(SELECT TOTAL(CASE WHEN t.type = 'withdraw' THEN t.amount END) FROM cashbox_transactions AS t "
               " WHERE t.cashbox_id = c.id AND t.date >= ?1 AND t.date < ?2) FROM cashboxes AS c ORDER BY c.id",
           {from, to});
    // UNION ALL keeps both rows when a box's incomes and expenses have the same count and amount;
    // plain UNION would merge them into one.
    runRaw(db, "SELECT cashbox_id, COUNT(*), TOTAL(amount) FROM incomes WHERE date >= ?1 AND date < ?2 GROUP BY cashbox_id "
               "UNION ALL SELECT cashbox_id, COUNT(*), TOTAL(amount) FROM expenses WHERE date >= ?1 AND date < ?2 "
               "GROUP BY cashbox_id",
           {from, to});
  }
  sqlite3_close(db);
}
void BM_DayCloseBusyRecentDay5y_RawSql(benchmark::State& state) { dayCloseRaw(state, books().busyRecentDay); }
void BM_DayCloseBusyEarlyDay5y_RawSql(benchmark::State& state) { dayCloseRaw(state, books().busyEarlyDay); }
BENCHMARK(BM_DayCloseBusyRecentDay5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DayCloseBusyEarlyDay5y_RawSql)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

// The views above are real widgets, which Qt allows only once an application object exists, so the
// shared runner must have one before any benchmark starts. The books are not prepared here but by
// the first benchmark that asks for them.
int main(int argc, char** argv) { return kalvora::bench::runWindowBenchmarks(argc, argv); }
