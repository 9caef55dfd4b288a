// Two programs posting sales into one book at the same moment (a second program of ours, a
// tool, a backup): every posting must wait its turn for the file, never fail as "locked".
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "ledger/sale_posting.h"
#include "ledger_driver.h"

namespace kalvora::ledger::testing {
namespace {

// What a posting program tells the test when it is done.
struct PosterReport {
  int posted = 0;
  int failed = 0;
  char firstError[480] = {};
};

constexpr int kPrograms = 2;

// The sale number `i` of program `program`: its own moment, so no two drafts look like one
// invoice saved twice; one or two of the product; every third paid into the till.
InvoiceDraft saleOf(int program, int i, int perProgram, qint64 customer, qint64 product, qint64 box) {
  InvoiceDraft d = invoice(customer, {{product, double(1 + i % 2), 1000.0 + program}}, 0, 0, i % 3 == 0 ? 500 : 0);
  d.date = at(0).addSecs(qint64(program) * perProgram + i);
  if (d.paid > 0) d.cashboxId = box;
  return d;
}

// A posting program: its own connection, started when the gate opens. No event loop, no gtest,
// no exit handlers.
[[noreturn]] void postSales(const QString& path, int program, int perProgram, qint64 customer, qint64 product,
                            qint64 box, int gateFd, int reportFd) {
  char go = 0;
  if (read(gateFd, &go, 1) < 0) _exit(3);
  PosterReport report;
  {
    data::AppDatabase db(path);
    SalePosting sales(db);
    for (int i = 0; i < perProgram; ++i) {
      try {
        sales.save(saleOf(program, i, perProgram, customer, product, box));
        ++report.posted;
      } catch (const std::exception& e) {
        if (report.failed++ == 0)
          std::strncpy(report.firstError, (std::to_string(i) + ": " + e.what()).c_str(), sizeof report.firstError - 1);
      }
    }
  }
  if (write(reportFd, &report, sizeof report) != sizeof report) _exit(4);
  _exit(0);
}

TEST(ConcurrentSalesTest, TwoProgramsPostingAtOnceLoseNoSale) {
  // The sanitizer run sets a smaller count; every other run posts at least 4,000 from each.
  const int perProgram = qEnvironmentVariableIntValue("KALVORA_CONCURRENT_SALES") > 0
                             ? qEnvironmentVariableIntValue("KALVORA_CONCURRENT_SALES")
                             : 4000;
  TempDatabase temp;
  qint64 customer = 0, product = 0, box = 0;
  Openings openings;
  {
    data::AppDatabase db(temp.path());
    customer = addParty(db, "مشتری");
    product = addProduct(db, "خودکار", 2.0 * kPrograms * perProgram, 500, 1000);
    box = addCashbox(db, "صندوق");
    openings = readOpenings(db);
  }  // closed: no connection is carried into the children

  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> children;
  std::vector<int> reports;
  for (int program = 0; program < kPrograms; ++program) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(gate[1]);
      close(report[0]);
      postSales(temp.path(), program, perProgram, customer, product, box, gate[0], report[1]);
    }
    close(report[1]);
    children.push_back(pid);
    reports.push_back(report[0]);
  }
  close(gate[0]);
  close(gate[1]);  // both start now

  int failed = 0;
  for (int program = 0; program < kPrograms; ++program) {
    PosterReport report;
    const bool read_ = read(reports[std::size_t(program)], &report, sizeof report) == sizeof report;
    close(reports[std::size_t(program)]);
    int status = 0;
    waitpid(children[std::size_t(program)], &status, 0);
    ASSERT_TRUE(read_ && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "program " << program << " status " << status;
    EXPECT_EQ(report.failed, 0) << "program " << program << ", first failure at sale " << report.firstError;
    EXPECT_EQ(report.posted + report.failed, perProgram);
    failed += report.failed;
  }
  RecordProperty("failed", failed);

  data::AppDatabase db(temp.path());
  const int total = kPrograms * perProgram;
  EXPECT_EQ(rowCount(db, "invoices"), total);
  const auto numbers = db.rawSelect(
      "SELECT COUNT(DISTINCT id) AS n, MIN(id) AS low, MAX(id) AS high FROM invoices WHERE type = 'sale'");
  EXPECT_EQ(numbers.front().intValue("n"), total);  // every invoice number once, none skipped
  EXPECT_EQ(numbers.front().intValue("low"), 1);
  EXPECT_EQ(numbers.front().intValue("high"), total);

  double sold = 0, owed = 0, paid = 0;
  for (int program = 0; program < kPrograms; ++program) {
    for (int i = 0; i < perProgram; ++i) {
      const InvoiceDraft d = saleOf(program, i, perProgram, customer, product, box);
      sold += d.lines.front().qty;
      owed += d.lines.front().qty * d.lines.front().unitPrice - d.paid;
      paid += d.paid;
    }
  }
  EXPECT_DOUBLE_EQ(stockOf(db, product), openings.stock.value(product) - sold);
  EXPECT_DOUBLE_EQ(balanceOf(db, customer), owed);
  EXPECT_DOUBLE_EQ(db.rawSelect("SELECT TOTAL(amount) AS t FROM cashbox_transactions").front().doubleValue("t"), paid);
  const std::vector<std::string> broken = brokenInvariants(db, openings);
  EXPECT_TRUE(broken.empty()) << broken.front();
}

}  // namespace
}  // namespace kalvora::ledger::testing
