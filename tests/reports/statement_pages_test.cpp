// The statement read a page at a time gives accountStatement's rows, order and balances, and
// its summary the same opening, closing and sums: on a small book with every kind of row and
// ties of moment and text, and on seeded random books.
#include <gtest/gtest.h>

#include <random>

#include "core/clock.h"
#include "data/database_error.h"
#include "ledger/invoice_math.h"
#include "ledger/sale_posting.h"
#include "ledger_driver.h"
#include "reports/customer_account_report.h"
#include "reports/statement_pages.h"

namespace kalvora::reports {
namespace {

using namespace ledger::testing;

DateRange days(int from, int to) { return {at(from).date(), at(to).date()}; }

bool near(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a) + std::abs(b)); }

// Compares the pages of `pages` (each `size` rows, read forwards, then backwards from the end)
// with the whole statement, field by field; balances within `exact` or near.
void expectPagesMatch(const StatementResult& whole, const StatementPages& pages, const std::vector<int>& sizes, bool exact,
                      const std::string& where) {
  SCOPED_TRACE(where);
  const StatementSummary& s = pages.summary();
  const auto same = [exact](double a, double b) { return exact ? a == b : near(a, b); };
  ASSERT_EQ(s.rows, int(whole.rows.size()));
  EXPECT_TRUE(same(s.opening, whole.opening)) << s.opening << " vs " << whole.opening;
  EXPECT_TRUE(same(s.closing, whole.closing)) << s.closing << " vs " << whole.closing;
  double debit = 0, credit = 0;
  for (const StatementRow& r : whole.rows) {
    debit += r.debit;
    credit += r.credit;
  }
  EXPECT_TRUE(same(s.debit, debit)) << s.debit << " vs " << debit;
  EXPECT_TRUE(same(s.credit, credit)) << s.credit << " vs " << credit;

  const auto check = [&](const std::vector<StatementRow>& got, const std::string& how) {
    ASSERT_EQ(got.size(), whole.rows.size()) << how;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const StatementRow& a = got[i];
      const StatementRow& b = whole.rows[i];
      ASSERT_EQ(a.date, b.date) << how << " row " << i;
      ASSERT_EQ(a.description, b.description) << how << " row " << i;
      ASSERT_EQ(a.debit, b.debit) << how << " row " << i << " " << b.description.toStdString();
      ASSERT_EQ(a.credit, b.credit) << how << " row " << i << " " << b.description.toStdString();
      ASSERT_TRUE(same(a.balance, b.balance)) << how << " row " << i << " " << b.description.toStdString() << ": " << a.balance
                                              << " vs " << b.balance;
    }
  };
  const int count = s.rows;
  for (const int size : sizes) {
    std::vector<StatementRow> forwards;
    for (int offset = 0; offset < count; offset += size) {
      const std::vector<StatementRow> page = pages.page(offset, size);
      ASSERT_EQ(int(page.size()), std::min(size, count - offset)) << "page at " << offset << " of " << size;
      forwards.insert(forwards.end(), page.begin(), page.end());
    }
    check(forwards, "forwards by " + std::to_string(size));
    // From the end, the first page cut short.
    std::vector<std::vector<StatementRow>> backwards;
    for (int end = count; end > 0; end -= size) backwards.push_back(pages.page(std::max(0, end - size), std::min(size, end)));
    std::vector<StatementRow> joined;
    for (auto it = backwards.rbegin(); it != backwards.rend(); ++it) joined.insert(joined.end(), it->begin(), it->end());
    check(joined, "backwards by " + std::to_string(size));
  }
  EXPECT_TRUE(pages.page(count, 10).empty());
  EXPECT_TRUE(pages.page(0, 0).empty());
}

class StatementPagesTest : public LedgerTest {
 protected:
  qint64 customer = addParty(db, "مشتری", 5000, 0);
  qint64 other = addParty(db, "دیگری");

  qint64 invoiceRow(qint64 party, const QString& type, const QDateTime& date, double total, double paid) {
    db.execute("INSERT INTO invoices (type, party_id, date, total_amount, paid_amount) VALUES (?, ?, ?, ?, ?)",
               {type, party, date.toSecsSinceEpoch(), total, paid});
    return db.lastInsertId();
  }
  void paymentRow(qint64 party, const QString& type, const QDateTime& date, double amount, const std::optional<QString>& note) {
    db.execute("INSERT INTO payments (party_id, type, date, amount, note) VALUES (?, ?, ?, ?, ?)",
               {party, type, date.toSecsSinceEpoch(), amount, data::SqlValue(note)});
  }
  void chequeRow(qint64 party, const QString& direction, const QString& status, double amount, const QDateTime& due,
                 const std::optional<QDateTime>& cleared, const std::optional<QString>& number) {
    db.execute("INSERT INTO cheques (party_id, direction, amount, due_date, status, cleared_date, cheque_number) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
               {party, direction, amount, due.toSecsSinceEpoch(), status,
                cleared ? data::SqlValue(cleared->toSecsSinceEpoch()) : data::SqlValue(std::nullopt), data::SqlValue(number)});
  }

  // Every kind of row, many of them at one moment, some with one text.
  void fill() {
    const QString settles = QStringLiteral("دریافت بابت فاکتور فروش شماره ");
    const QDateTime t0 = at(0);
    // Payments read before a cheque and an invoice of their texts still follow them.
    paymentRow(customer, "receive", t0, 13, "برگشت چک دریافتی شماره 12");
    paymentRow(customer, "receive", t0, 14, "فاکتور فروش شماره 4");
    const qint64 unpaid = invoiceRow(customer, "sale", t0, 1000, 0);
    const qint64 paid = invoiceRow(customer, "sale", t0, 600, 400);
    paymentRow(customer, "receive", t0, 400, settles + QString::number(paid));  // the sale's own receipt
    paymentRow(customer, "receive", t0, 400, settles + QString::number(paid) + " (ویرایش)");
    paymentRow(customer, "receive", t0, 50, QString());
    paymentRow(customer, "receive", t0, 70, std::nullopt);
    paymentRow(customer, "pay", t0, 30, "x");
    paymentRow(customer, "receive", t0, 20, "x");
    paymentRow(customer, "receive", t0, 25, "فاکتور فروش شماره " + QString::number(unpaid));  // the invoice's own text
    chequeRow(customer, "in", "bounced", 300, at(-20), t0, " 12 ");
    chequeRow(customer, "in", "canceled", 200, at(-20), t0, "12");
    chequeRow(customer, "in", "bounced", 310, at(-20), t0, "12");
    chequeRow(customer, "out", "bounced", 150, at(-20), t0, std::nullopt);
    invoiceRow(other, "sale", t0, 999, 0);
    paymentRow(other, "receive", t0, 99, std::nullopt);
    invoiceRow(customer, "sale", t0, 500, 0);  // number 4

    const qint64 elsewhere = invoiceRow(other, "sale", at(1, 8), 100, 100);
    invoiceRow(customer, "purchase", at(1, 9), 700, 100);
    invoiceRow(customer, "sale_return", at(1, 9), 80, 10);
    invoiceRow(customer, "purchase_return", at(1, 11), 90, 0);
    invoiceRow(customer, "other", at(1, 11), 40, 5);
    paymentRow(customer, "receive", at(1, 12), 60, settles + "99999");  // left by a sale deleted in older books
    paymentRow(customer, "receive", at(1, 12), 65, settles + QString::number(elsewhere));  // another party's sale
    paymentRow(customer, "receive", at(1, 12), 66, settles + "0" + QString::number(paid));

    // Beyond the basic plane and just below its end: QString puts the former first, UTF-8 bytes
    // the latter.
    paymentRow(customer, "receive", at(2), 11, QString::fromUtf8("\xF0\x9F\x98\x80"));
    paymentRow(customer, "receive", at(2), 12, QString(QChar(0xFB8A)));
    chequeRow(customer, "in", "bounced", 500, at(3, 9), std::nullopt, "77");  // an older row: due date stands in
    chequeRow(customer, "in", "cleared", 800, at(3), at(3), "78");
    chequeRow(customer, "in", "pending", 900, at(9), std::nullopt, "79");
    for (int day = 3; day < 7; ++day)
      for (int i = 0; i < 9; ++i) {
        invoiceRow(customer, i % 3 ? "sale" : "purchase", at(day, 8 + i % 4), 100 + 10 * i, i % 2 ? 20 : 0);
        if (i % 4 == 0) paymentRow(customer, i % 8 ? "pay" : "receive", at(day, 8 + i % 4), 5 + i, std::nullopt);
      }
    chequeRow(customer, "out", "canceled", 120, at(20), at(12), "80");  // after every window but the last
    invoiceRow(customer, "sale", at(12), 333, 0);
  }
};

TEST_F(StatementPagesTest, PagesAndSummaryMatchTheWholeStatement) {
  fill();
  struct Window {
    int from, to;
  };
  const Window windows[] = {{-1, 14}, {0, 0}, {1, 3}, {2, 2}, {4, 5}, {5, 9}, {7, 9}, {-5, -1}, {0, 30}};
  bool tiesSeen = false;
  for (const Window& w : windows) {
    const DateRange range = days(w.from, w.to);
    const StatementResult whole = accountStatement(db, customer, range);
    const StatementPages pages(db, customer, range);
    expectPagesMatch(whole, pages, {1, 2, 3, 5, 8, 100}, true, "days " + std::to_string(w.from) + ".." + std::to_string(w.to));
    for (std::size_t i = 1; i < whole.rows.size(); ++i)
      tiesSeen |= whole.rows[i].date == whole.rows[i - 1].date && whole.rows[i].description == whole.rows[i - 1].description;
  }
  EXPECT_TRUE(tiesSeen);  // the fixture holds rows of one moment and one text

  // The first moment's rows: by text as QString orders it, then cheques, invoices and payments
  // each by id.
  struct Row {
    QString description;
    double debit, credit;
  };
  const std::vector<Row> expected{
      {"x", 30, 0},
      {"x", 0, 20},
      {"ابطال چک دریافتی شماره 12", 200, 0},
      {"برگشت چک دریافتی شماره 12", 300, 0},
      {"برگشت چک دریافتی شماره 12", 310, 0},
      {"برگشت چک دریافتی شماره 12", 0, 13},
      {"برگشت چک پرداختی", 0, 150},
      {"دریافت از طرف حساب", 0, 50},
      {"دریافت از طرف حساب", 0, 70},
      {"فاکتور فروش شماره 1", 1000, 0},
      {"فاکتور فروش شماره 1", 0, 25},
      {"فاکتور فروش شماره 2", 1000, 400},
      {"فاکتور فروش شماره 4", 500, 0},
      {"فاکتور فروش شماره 4", 0, 14},
  };
  const StatementResult first = accountStatement(db, customer, days(0, 0));
  ASSERT_EQ(first.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(first.rows[i].description, expected[i].description);
    EXPECT_EQ(first.rows[i].debit, expected[i].debit);
    EXPECT_EQ(first.rows[i].credit, expected[i].credit);
  }
  // Beyond the basic plane first, as QString orders it.
  const StatementResult second = accountStatement(db, customer, days(2, 2));
  ASSERT_EQ(second.rows.size(), 2u);
  EXPECT_EQ(second.rows[0].credit, 11);
}

TEST_F(StatementPagesTest, AMissingPartyThrows) {
  EXPECT_THROW(StatementPages(db, 999, days(0, 1)), data::DataError);
}

// On seeded random books, every party's statement over the whole run and over windows, read in
// pages of sizes drawn from the seed.
TEST(StatementPagesProperty, PagesMatchTheWholeStatementOnRandomBooks) {
  TempDatabase temp;
  data::AppDatabase db(temp.book());
  skipDiskSync(db);
  const unsigned seed = LedgerDriver::seedFromEnvironment(std::random_device{}());
  std::cout << "seed " << seed << " (replay with KALVORA_LEDGER_SEED=" << seed << ")\n";
  SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with KALVORA_LEDGER_SEED=" + std::to_string(seed) + ")");
  LedgerDriver driver(db, seed, false, false);
  driver.seedBooks();
  for (int i = 0; i < 900; ++i) driver.step();
  std::mt19937 rng(seed);
  const QDate first = at(0).date();
  int rows = 0;
  for (const data::Party& p : db.select<data::Party>()) {
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{-1, 400}, {0, 10}, {5, 40}, {33, 90}}) {
      const DateRange range{first.addDays(from), first.addDays(to)};
      const StatementResult whole = accountStatement(db, p.id, range);
      rows += int(whole.rows.size());
      const int a = 1 + int(rng() % 7), b = 5 + int(rng() % 60);
      expectPagesMatch(whole, StatementPages(db, p.id, range), {a, b}, false,
                       "party " + std::to_string(p.id) + " days " + std::to_string(from) + ".." + std::to_string(to));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  EXPECT_GT(rows, 300);
}

}  // namespace
}  // namespace kalvora::reports
