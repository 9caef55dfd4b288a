// Ledger postings over seeded books of three sizes, each beside its raw-SQLite floor (the same statements, prepared, one transaction).
// "Time" is wall-clock time, "CPU" the CPU time of the whole process, both per iteration.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

#include "ledger/ledger_reads.h"
#include "ledger/payment_posting.h"
#include "ledger/purchase_posting.h"
#include "ledger/sale_posting.h"
#include "ledger_seed.h"

using namespace kalvora;

namespace {

// One set of books reached through two connections on the same file: the ledger code writes
// through db, the floor through raw. Drafts, payments and the sales list are shared by both sides,
// so their runs work on the same growing data.
struct Books {
  QTemporaryDir dir;  // this run's own copy of the books
  QString path;
  std::unique_ptr<data::AppDatabase> db;
  sqlite3* raw = nullptr;
  // Keyed by the SQL text, so a statement is prepared on its first use and later iterations pay
  // only for binding and stepping.
  std::map<std::string, sqlite3_stmt*> statements;
  std::vector<qint64> sales;  // stored sales to edit and load
  int products = 0, parties = 0;
  // Lies in 2033, later than every seeded date. It also picks the party and the products, so
  // moving it forward varies the rows touched.
  qint64 clock = 2'000'000'000;  // distinct dates, so no sale is a duplicate

  // Hands out the cached statement with its previous row and bindings gone. Asking for the same
  // text again ends the earlier use, so a caller must have copied the columns it needs by then.
  sqlite3_stmt* st(const char* sql) {
    auto it = statements.find(sql);
    if (it == statements.end()) {
      sqlite3_stmt* s = nullptr;
      bench::check(sqlite3_prepare_v2(raw, sql, -1, &s, nullptr), raw);
      it = statements.emplace(sql, s).first;
    }
    // The reset comes before any binding because SQLite refuses to bind to a statement that has
    // been stepped and not reset.
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
};

// Builds the books of a size on first use and keeps them for the whole process, so rows added by
// one benchmark are still there for the next. The size is an index into kSizes and must be 0, 1 or
// 2.
Books& books(int size) {
  static std::map<int, std::unique_ptr<Books>> all;
  auto& b = all[size];
  if (!b) {
    b = std::make_unique<Books>();
    const bench::BookSize& s = bench::kSizes[size];
    b->path = bench::workingBooks(s, b->dir.path());
    b->db = std::make_unique<data::AppDatabase>(b->path);
    b->db->open();
    b->products = s.products;
    b->parties = s.parties;
    bench::check(sqlite3_open(b->path.toUtf8().constData(), &b->raw), b->raw);
    // The multiplier scatters the picked ids over the whole table, yet in the same order on each
    // run: ids 1, 2 and 3 get the keys 427799, 855598 and 283394, so they sort as 3, 1, 2. The new
    // shop has no invoices and yields an empty list.
    for (const auto& r :
         b->db->rawSelect("SELECT id FROM invoices WHERE type = 'sale' ORDER BY (id * 2654435761) % 1000003 LIMIT 500"))
      b->sales.push_back(r.intValue("id"));
  }
  return *b;
}

// The party comes from the clock before it advances, the date and products from the clock after.
// With 10 parties and 20 products, the first draft has party 1, date 2,000,000,001 and products 8,
// 1, 14 and so on. The step of 13 shares no factor with the product counts, so the ten lines of a
// draft name ten different products.
ledger::InvoiceDraft draft(Books& b, int lines, bool withCashbox) {
  ledger::InvoiceDraft d;
  d.partyId = 1 + (b.clock % b.parties);
  d.date = QDateTime::fromSecsSinceEpoch(++b.clock);
  for (int i = 0; i < lines; ++i)
    d.lines.push_back({1 + (b.clock * 7 + i * 13) % b.products, double(1 + i % 3), double(1000 + 100 * i)});
  // Less than the lines add up to, 8,100 for four lines and 27,700 for ten, so the invoice is only
  // part paid.
  d.paid = 5000;
  if (withCashbox) d.cashboxId = 1;
  return d;
}

void ensureSales(Books& b) {
  while (b.sales.size() < 50) b.sales.push_back(ledger::SalePosting(*b.db).save(draft(b, 4, false)));
}

// ---- the raw floor: the statements a posting runs ----

void rawStep(Books& b, sqlite3_stmt* s) { bench::check(sqlite3_step(s), b.raw); }

// Treats the two columns as one signed balance, debit minus credit, and writes it back to one side
// with zero on the other. A credit of 300 moved by +1000 becomes a debit of 700.
void rawMoveBalance(Books& b, qint64 party, double change) {
  sqlite3_stmt* s = b.st("SELECT opening_debit, opening_credit FROM parties WHERE id = ?");
  sqlite3_bind_int64(s, 1, party);
  rawStep(b, s);
  const double v = sqlite3_column_double(s, 0) - sqlite3_column_double(s, 1) + change;
  sqlite3_stmt* u = b.st("UPDATE parties SET opening_debit = ?, opening_credit = ? WHERE id = ?");
  sqlite3_bind_double(u, 1, v > 0 ? v : 0);
  sqlite3_bind_double(u, 2, v < 0 ? -v : 0);
  sqlite3_bind_int64(u, 3, party);
  rawStep(b, u);
}

// Runs three statements a line, so ten lines cost thirty. The sign is -1 when goods leave the
// stock and +1 when they arrive; price asks for a new average buying price.
void rawLines(Books& b, qint64 invoiceId, const ledger::InvoiceDraft& d, double sign, bool price) {
  for (const ledger::InvoiceLine& l : d.lines) {
    sqlite3_stmt* i = b.st("INSERT INTO invoice_items (invoice_id, product_id, qty, unit_price, line_total) VALUES (?, ?, ?, ?, ?)");
    sqlite3_bind_int64(i, 1, invoiceId);
    sqlite3_bind_int64(i, 2, *l.productId);
    sqlite3_bind_double(i, 3, l.qty);
    sqlite3_bind_double(i, 4, l.unitPrice);
    sqlite3_bind_double(i, 5, l.qty * l.unitPrice);
    rawStep(b, i);
    sqlite3_stmt* s = b.st("SELECT stock_qty, buy_price FROM products WHERE id = ?");
    sqlite3_bind_int64(s, 1, *l.productId);
    rawStep(b, s);
    const double stock = sqlite3_column_double(s, 0), buy = sqlite3_column_double(s, 1);
    sqlite3_stmt* u = b.st("UPDATE products SET stock_qty = ?, buy_price = ? WHERE id = ?");
    sqlite3_bind_double(u, 1, stock + sign * l.qty);
    // The average is weighted by the stock before this line: 10 pieces at 1000 and 5 more at 1300
    // give 16,500 / 15 = 1100.
    sqlite3_bind_double(u, 2, price ? (stock * buy + l.qty * l.unitPrice) / (stock + l.qty) : buy);
    sqlite3_bind_int64(u, 3, *l.productId);
    rawStep(b, u);
  }
}

qint64 rawInvoice(Books& b, const char* type, const ledger::InvoiceDraft& d) {
  sqlite3_stmt* s = b.st(
      "INSERT INTO invoices (type, party_id, date, is_credit, total_amount, discount_amount, tax_percent, paid_amount, note) "
      "VALUES (?, ?, ?, 1, ?, 0, 0, ?, NULL)");
  // SQLITE_STATIC makes SQLite keep the pointer without copying, so the type must outlive the
  // step; the callers pass string literals.
  sqlite3_bind_text(s, 1, type, -1, SQLITE_STATIC);
  sqlite3_bind_int64(s, 2, *d.partyId);
  sqlite3_bind_int64(s, 3, d.date.toSecsSinceEpoch());
  // A fixed total instead of the sum of the lines; the posting floors move the party's balance by
  // the same 1000.
  sqlite3_bind_double(s, 4, 1000);
  sqlite3_bind_double(s, 5, d.paid);
  rawStep(b, s);
  // Must be read before the lines are inserted, as each insert on this connection replaces the
  // value.
  return sqlite3_last_insert_rowid(b.raw);
}

void rawReceipt(Books& b, qint64 party, double amount, const char* note) {
  sqlite3_stmt* p = b.st("INSERT INTO payments (party_id, date, amount, type, note) VALUES (?, ?, ?, 'receive', ?)");
  sqlite3_bind_int64(p, 1, party);
  sqlite3_bind_int64(p, 2, b.clock);
  sqlite3_bind_double(p, 3, amount);
  sqlite3_bind_text(p, 4, note, -1, SQLITE_STATIC);
  rawStep(b, p);
  sqlite3_stmt* t = b.st(
      "INSERT INTO cashbox_transactions (cashbox_id, date, amount, type, source_type, source_id, note) "
      "VALUES (1, ?, ?, 'deposit', 'payment', ?, ?)");
  sqlite3_bind_int64(t, 1, b.clock);
  sqlite3_bind_double(t, 2, amount);
  // Still the payment's row id, because the cash movement has not been inserted yet. This is what
  // links the movement to its payment.
  sqlite3_bind_int64(t, 3, sqlite3_last_insert_rowid(b.raw));
  sqlite3_bind_text(t, 4, note, -1, SQLITE_STATIC);
  rawStep(b, t);
}

// Undo of the stored lines and deletion, as an edit or a deletion runs them.
void rawUndo(Books& b, qint64 invoiceId, double sign) {
  // The sign is the one the lines were posted with, and is subtracted here: a sale of 3 that took
  // the stock from 100 to 97 gives 97 - (-1 * 3) = 100. The buying price is left alone.
  sqlite3_stmt* items = b.st("SELECT product_id, qty FROM invoice_items WHERE invoice_id = ?");
  sqlite3_bind_int64(items, 1, invoiceId);
  // The lines are read to the end first, so the query on invoice_items is finished before stock is
  // changed and the lines are deleted.
  std::vector<std::pair<qint64, double>> lines;
  while (sqlite3_step(items) == SQLITE_ROW) lines.emplace_back(sqlite3_column_int64(items, 0), sqlite3_column_double(items, 1));
  for (const auto& [product, qty] : lines) {
    sqlite3_stmt* s = b.st("SELECT stock_qty FROM products WHERE id = ?");
    sqlite3_bind_int64(s, 1, product);
    rawStep(b, s);
    const double stock = sqlite3_column_double(s, 0);
    sqlite3_stmt* u = b.st("UPDATE products SET stock_qty = ? WHERE id = ?");
    sqlite3_bind_double(u, 1, stock - sign * qty);
    sqlite3_bind_int64(u, 2, product);
    rawStep(b, u);
  }
  sqlite3_stmt* d = b.st("DELETE FROM invoice_items WHERE invoice_id = ?");
  sqlite3_bind_int64(d, 1, invoiceId);
  rawStep(b, d);
}

// Every statement is reset after a floor operation, so the raw connection holds no read lock
// while the ledger's connection writes.
void exec(Books& b, const char* sql) {
  bench::check(sqlite3_exec(b.raw, sql, nullptr, nullptr, nullptr), b.raw);
  // The single-row SELECTs are stepped once and stay on their row, which keeps them active even
  // after the commit until they are reset.
  if (std::string(sql) == "COMMIT")
    for (auto& [text, statement] : b.statements) sqlite3_reset(statement);
}

// ---- benchmarks ----

void BM_PostSale10(benchmark::State& state) {
  // The argument is the book size. Books not yet open are copied, and if need be seeded, here,
  // outside the timed loop.
  Books& b = books(int(state.range(0)));
  for (auto _ : state) ledger::SalePosting(*b.db).save(draft(b, 10, true));
}
void BM_Floor_PostSale10(benchmark::State& state) {
  Books& b = books(int(state.range(0)));
  for (auto _ : state) {
    // Built inside the timed loop, as in the ledger's benchmark, so both sides bear its cost.
    const ledger::InvoiceDraft d = draft(b, 10, true);
    exec(b, "BEGIN");
    const qint64 id = rawInvoice(b, "sale", d);
    rawLines(b, id, d, -1, false);
    rawMoveBalance(b, *d.partyId, 1000);
    rawReceipt(b, *d.partyId, d.paid, "دریافت بابت فاکتور فروش شماره");
    exec(b, "COMMIT");
  }
}

void BM_PostPurchase10(benchmark::State& state) {
  Books& b = books(int(state.range(0)));
  for (auto _ : state) ledger::PurchasePosting(*b.db).save(draft(b, 10, false));
}
void BM_Floor_PostPurchase10(benchmark::State& state) {
  Books& b = books(int(state.range(0)));
  for (auto _ : state) {
    const ledger::InvoiceDraft d = draft(b, 10, false);
    exec(b, "BEGIN");
    const qint64 id = rawInvoice(b, "purchase", d);
    // A purchase adds to the stock and, unlike a sale, recomputes the buying price.
    rawLines(b, id, d, +1, true);
    rawMoveBalance(b, *d.partyId, -1000);
    exec(b, "COMMIT");
  }
}

void BM_EditSale(benchmark::State& state) {
  Books& b = books(int(state.range(0)));
  // The new shop starts without sales and gets 50 here, before timing begins; the larger books
  // already have enough.
  ensureSales(b);
  std::size_t i = 0;
  for (auto _ : state) ledger::SalePosting(*b.db).edit(b.sales[i++ % b.sales.size()], draft(b, 10, false));
}
void BM_Floor_EditSale(benchmark::State& state) {
  Books& b = books(int(state.range(0)));
  ensureSales(b);
  std::size_t i = 0;
  for (auto _ : state) {
    // Sales are taken in turn and start over at the end of the list. A seeded sale has one to
    // seven lines at first, but ten once it has been edited.
    const qint64 id = b.sales[i++ % b.sales.size()];
    const ledger::InvoiceDraft d = draft(b, 10, false);
    exec(b, "BEGIN");
    sqlite3_stmt* s = b.st("SELECT party_id, total_amount FROM invoices WHERE id = ?");
    sqlite3_bind_int64(s, 1, id);
    rawStep(b, s);
    const qint64 party = sqlite3_column_int64(s, 0);
    const double total = sqlite3_column_double(s, 1);
    // The old lines must go before the new ones are written, since the undo deletes by invoice id
    // and would take the new lines too.
    rawUndo(b, id, -1);
    rawMoveBalance(b, party, -total);
    rawLines(b, id, d, -1, false);
    sqlite3_stmt* u = b.st("UPDATE invoices SET date = ?, total_amount = ?, paid_amount = ? WHERE id = ?");
    sqlite3_bind_int64(u, 1, b.clock);
    // The old total is stored again, so the two balance moves cancel out, but both are still run
    // and timed.
    sqlite3_bind_double(u, 2, total);
    sqlite3_bind_double(u, 3, d.paid);
    sqlite3_bind_int64(u, 4, id);
    rawStep(b, u);
    rawMoveBalance(b, party, total);
    exec(b, "COMMIT");
  }
}

void BM_DeleteSale(benchmark::State& state) {
  Books& b = books(int(state.range(0)));
  for (auto _ : state) {
    // Each deletion uses up a sale, so a fresh one is saved off the clock. The shared sales list
    // is not touched and its ids stay valid for the edit and load benchmarks.
    state.PauseTiming();
    const qint64 id = ledger::SalePosting(*b.db).save(draft(b, 10, false));
    state.ResumeTiming();
    ledger::SalePosting(*b.db).remove(id);
  }
}
void BM_Floor_DeleteSale(benchmark::State& state) {
  Books& b = books(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // Saved through the ledger here too, so both sides delete the same kind of invoice.
    const qint64 id = ledger::SalePosting(*b.db).save(draft(b, 10, false));
    state.ResumeTiming();
    exec(b, "BEGIN");
    sqlite3_stmt* s = b.st("SELECT party_id, total_amount FROM invoices WHERE id = ?");
    sqlite3_bind_int64(s, 1, id);
    rawStep(b, s);
    const qint64 party = sqlite3_column_int64(s, 0);
    const double total = sqlite3_column_double(s, 1);
    rawUndo(b, id, -1);
    rawMoveBalance(b, party, -total);
    sqlite3_stmt* d = b.st("DELETE FROM invoices WHERE id = ?");
    sqlite3_bind_int64(d, 1, id);
    rawStep(b, d);
    exec(b, "COMMIT");
  }
}

void BM_SavePaymentWithCashbox(benchmark::State& state) {
  Books& b = books(int(state.range(0)));
  for (auto _ : state) {
    ledger::PaymentDraft d;
    // The clock advances first, so party and date come from the same value; the floor does
    // likewise.
    d.partyId = 1 + (++b.clock % b.parties);
    d.date = QDateTime::fromSecsSinceEpoch(b.clock);
    d.amount = 125'000;
    d.cashboxId = 1;
    d.note = QStringLiteral("دریافت نقدی");
    ledger::PaymentPosting(*b.db).save(d);
  }
}
void BM_Floor_SavePaymentWithCashbox(benchmark::State& state) {
  Books& b = books(int(state.range(0)));
  for (auto _ : state) {
    const qint64 party = 1 + (++b.clock % b.parties);
    exec(b, "BEGIN");
    rawReceipt(b, party, 125'000, "دریافت نقدی");
    // Money received lowers the party's balance, the opposite of a sale.
    rawMoveBalance(b, party, -125'000);
    exec(b, "COMMIT");
  }
}

void BM_LoadInvoice(benchmark::State& state) {
  Books& b = books(int(state.range(0)));
  ensureSales(b);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ledger::loadInvoice(*b.db, b.sales[i++ % b.sales.size()]));
}
void BM_Floor_LoadInvoice(benchmark::State& state) {
  Books& b = books(int(state.range(0)));
  ensureSales(b);
  std::size_t i = 0;
  for (auto _ : state) {
    const qint64 id = b.sales[i++ % b.sales.size()];
    sqlite3_stmt* s = b.st("SELECT * FROM invoices WHERE id = ?");
    sqlite3_bind_int64(s, 1, id);
    rawStep(b, s);
    sqlite3_stmt* p = b.st("SELECT * FROM parties WHERE id = ?");
    // Counted from zero in the table's own column order, so this relies on party_id being the
    // third column of invoices. The invoice statement must still be on its row here.
    sqlite3_bind_int64(p, 1, sqlite3_column_int64(s, 2));
    rawStep(b, p);
    sqlite3_stmt* l = b.st(
        "SELECT * FROM invoice_items LEFT OUTER JOIN products ON products.id = invoice_items.product_id "
        "WHERE invoice_items.invoice_id = ? ORDER BY invoice_items.id");
    sqlite3_bind_int64(l, 1, id);
    int n = 0;
    while (sqlite3_step(l) == SQLITE_ROW) ++n;
    benchmark::DoNotOptimize(n);
    // No COMMIT runs here to trigger the reset in exec, so the statements are released by hand.
    sqlite3_reset(s);
    sqlite3_reset(p);
    sqlite3_reset(l);
  }
}

// Process CPU time includes work done on other threads, and real time makes the wall clock decide
// the number of iterations, so waiting for the disk counts. Only the aggregates of the five
// repetitions are printed.
#define KALVORA_LEDGER_BENCH(fn) \
  BENCHMARK(fn)                      \
      ->Arg(0)                         \
      ->Arg(1)                         \
      ->Arg(2)                         \
      ->Unit(benchmark::kMicrosecond)  \
      ->MeasureProcessCPUTime()        \
      ->UseRealTime()                  \
      ->Repetitions(5)                 \
      ->ReportAggregatesOnly(true)

// Benchmarks run in the order of registration, which puts each floor right after its ledger
// counterpart in the report.
KALVORA_LEDGER_BENCH(BM_PostSale10);
KALVORA_LEDGER_BENCH(BM_Floor_PostSale10);
KALVORA_LEDGER_BENCH(BM_PostPurchase10);
KALVORA_LEDGER_BENCH(BM_Floor_PostPurchase10);
KALVORA_LEDGER_BENCH(BM_EditSale);
KALVORA_LEDGER_BENCH(BM_Floor_EditSale);
KALVORA_LEDGER_BENCH(BM_DeleteSale);
KALVORA_LEDGER_BENCH(BM_Floor_DeleteSale);
KALVORA_LEDGER_BENCH(BM_SavePaymentWithCashbox);
KALVORA_LEDGER_BENCH(BM_Floor_SavePaymentWithCashbox);
KALVORA_LEDGER_BENCH(BM_LoadInvoice);
KALVORA_LEDGER_BENCH(BM_Floor_LoadInvoice);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the database posts its change notices to the event loop
  std::printf("Time = wall-clock time per iteration; CPU = CPU time of the whole process per iteration.\n");
  // Takes the library's own flags, such as a filter, out of the arguments before the run. Books
  // are opened only for the benchmarks that are selected.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
