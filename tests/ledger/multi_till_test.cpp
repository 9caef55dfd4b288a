// Four tills posting into one book at once (on the server engine, four tills of a shop on one
// server book): sales, sale returns and receipts on the same products and customers, each till
// into its own cashbox. No posting is lost, none is stored twice, none is refused, and the
// books equal the same postings made one after another. A till killed in the middle of a sale
// leaves nothing of that sale.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QMap>
#include <cstring>
#include <random>

#include "ledger/payment_posting.h"
#include "ledger/return_posting.h"
#include "ledger/sale_posting.h"
#include "ledger_driver.h"

namespace kalvora::ledger::testing {
namespace {

constexpr int kTills = 4;
constexpr int kCustomers = 3;
constexpr int kProducts = 4;

// The shared books every till starts from: ids in the order they were made.
struct Shop {
  std::vector<qint64> customers, products, boxes;
};

Shop seedShop(data::AppDatabase& db) {
  Shop shop;
  for (int c = 0; c < kCustomers; ++c) shop.customers.push_back(addParty(db, QStringLiteral("مشتری %1").arg(c)));
  for (int p = 0; p < kProducts; ++p) shop.products.push_back(addProduct(db, QStringLiteral("کالا %1").arg(p), 1e6, 500, 1000));
  for (int t = 0; t < kTills; ++t) shop.boxes.push_back(addCashbox(db, QStringLiteral("صندوق %1").arg(t)));
  return shop;
}

struct Operation {
  enum Kind { Sale, Return, Receipt } kind = Sale;
  InvoiceDraft invoice;
  PaymentDraft payment;
};

QString noteOf(int till, int i) { return QStringLiteral("till %1 op %2").arg(till).arg(i); }

// The operations of one till, the same for a seed every time: sales of one to three lines on
// the shared products, paid in full, in part or not at all into the till's own box; returns
// of one line; receipts into the till's box.
std::vector<Operation> operationsOf(unsigned seed, int till, int count, const Shop& shop) {
  std::mt19937 rng(seed * 31 + unsigned(till));
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  std::vector<Operation> out;
  for (int i = 0; i < count; ++i) {
    Operation op;
    const int roll = pick(10);
    const qint64 customer = shop.customers[std::size_t(pick(kCustomers))];
    const QDateTime when = at(0).addSecs(qint64(till) * 100000 + i);
    if (roll < 6) {
      op.kind = Operation::Sale;
      std::vector<InvoiceLine> lines;
      const int n = 1 + pick(3);
      double gross = 0;
      for (int l = 0; l < n; ++l) {
        const InvoiceLine line{shop.products[std::size_t(pick(kProducts))], double(1 + pick(3)), 1000.0 + 100 * pick(40)};
        gross += line.qty * line.unitPrice;
        lines.push_back(line);
      }
      const int way = pick(3);
      op.invoice = invoice(customer, lines, 0, 0, way == 0 ? 0 : way == 1 ? gross : std::floor(gross / 2));
      if (op.invoice.paid > 0) op.invoice.cashboxId = shop.boxes[std::size_t(till)];
      op.invoice.date = when;
      op.invoice.note = noteOf(till, i);
    } else if (roll < 8) {
      op.kind = Operation::Return;
      op.invoice = invoice(customer, {{shop.products[std::size_t(pick(kProducts))], 1, 1000.0 + 100 * pick(40)}});
      op.invoice.date = when;
      op.invoice.note = noteOf(till, i);
    } else {
      op.kind = Operation::Receipt;
      op.payment.type = PaymentType::Receive;
      op.payment.partyId = customer;
      op.payment.date = when;
      op.payment.amount = 100.0 * (1 + pick(30));
      op.payment.method = PaymentMethod::Cash;
      op.payment.cashboxId = shop.boxes[std::size_t(till)];
      op.payment.note = noteOf(till, i);
    }
    out.push_back(std::move(op));
  }
  return out;
}

void apply(data::AppDatabase& db, const Operation& op) {
  switch (op.kind) {
    case Operation::Sale:
      SalePosting(db).save(op.invoice);
      break;
    case Operation::Return:
      SaleReturnPosting(db).save(op.invoice);
      break;
    case Operation::Receipt:
      PaymentPosting(db).save(op.payment);
      break;
  }
}

// The victim's sale number k: three lines, so a sale cut halfway would show.
InvoiceDraft victimSale(int k, const Shop& shop) {
  InvoiceDraft d = invoice(shop.customers[0], {{shop.products[0], 1, 1000}, {shop.products[1], 2, 1500}, {shop.products[2], 1, 700}},
                           0, 0, 1000);
  d.cashboxId = shop.boxes[0];
  d.date = at(5).addSecs(k);
  d.note = QStringLiteral("victim %1").arg(k);
  return d;
}

struct TillReport {
  int posted = 0;
  int failed = 0;
  char firstError[480] = {};
};

// A till: its own connection, started when the gate opens. No event loop, no gtest.
[[noreturn]] void runTill(const QString& book, const std::vector<Operation>& ops, int gateFd, int reportFd) {
  char go = 0;
  if (read(gateFd, &go, 1) < 0) _exit(3);
  TillReport report;
  {
    data::AppDatabase db(book);
    for (std::size_t i = 0; i < ops.size(); ++i) {
      try {
        apply(db, ops[i]);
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

// Posts the victim's sales until it is killed, telling the test after each one.
[[noreturn]] void runVictim(const QString& book, const Shop& shop, int gateFd, int progressFd) {
  char go = 0;
  if (read(gateFd, &go, 1) < 0) _exit(3);
  data::AppDatabase db(book);
  for (int k = 0;; ++k) {
    SalePosting(db).save(victimSale(k, shop));
    if (write(progressFd, "x", 1) != 1) _exit(4);
  }
}

// What the books hold that the postings decide: stock, balances, box balances, by id.
QMap<QString, double> figures(data::AppDatabase& db) {
  QMap<QString, double> out;
  for (const data::Product& p : db.select<data::Product>()) out[QStringLiteral("stock %1").arg(p.id)] = p.stockQty;
  for (const data::Party& p : db.select<data::Party>()) out[QStringLiteral("balance %1").arg(p.id)] = balanceOf(db, p.id);
  for (const data::SqlRow& r : db.rawSelect(
           "SELECT cashbox_id AS box, TOTAL(CASE type WHEN 'deposit' THEN amount WHEN 'withdraw' THEN -amount ELSE 0 END) AS b "
           "FROM cashbox_transactions GROUP BY cashbox_id")) {
    out[QStringLiteral("box %1").arg(r.intValue("box"))] = r.doubleValue("b");
  }
  return out;
}

TEST(MultiTillTest, FourTillsPostingAtOnceEqualTheSamePostingsOneAfterAnother) {
  const unsigned seed = LedgerDriver::seedFromEnvironment(2412);
  SCOPED_TRACE("KALVORA_LEDGER_SEED=" + std::to_string(seed));
  const int perTill = qEnvironmentVariableIntValue("KALVORA_MULTI_TILL_POSTINGS") > 0
                          ? qEnvironmentVariableIntValue("KALVORA_MULTI_TILL_POSTINGS")
                          : 500;
  TempDatabase temp;
  const QString book = temp.book();
  Shop shop;
  Openings openings;
  {
    data::AppDatabase db(book);
    shop = seedShop(db);
    openings = readOpenings(db);
  }  // closed: no connection is carried into the tills
  std::vector<std::vector<Operation>> ops;
  for (int t = 0; t < kTills; ++t) ops.push_back(operationsOf(seed, t, perTill, shop));

  int gate[2];
  int victimProgress[2];
  ASSERT_EQ(pipe(gate), 0);
  ASSERT_EQ(pipe(victimProgress), 0);
  std::vector<pid_t> tills;
  std::vector<int> reports;
  for (int t = 0; t < kTills; ++t) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(gate[1]);
      close(report[0]);
      runTill(book, ops[std::size_t(t)], gate[0], report[1]);
    }
    close(report[1]);
    tills.push_back(pid);
    reports.push_back(report[0]);
  }
  const pid_t victim = fork();
  ASSERT_GE(victim, 0);
  if (victim == 0) {
    close(gate[1]);
    close(victimProgress[0]);
    runVictim(book, shop, gate[0], victimProgress[1]);
  }
  close(victimProgress[1]);
  close(gate[0]);
  close(gate[1]);  // all start now

  // The victim is killed after a few sales, at whatever point of the next one it has reached.
  char done[8];
  std::mt19937 rng(seed);
  const int before = 3 + std::uniform_int_distribution<int>(0, 20)(rng);
  for (int k = 0; k < before; ++k) ASSERT_EQ(read(victimProgress[0], done, 1), 1);
  usleep(useconds_t(std::uniform_int_distribution<int>(0, 3000)(rng)));
  kill(victim, SIGKILL);
  int status = 0;
  waitpid(victim, &status, 0);
  close(victimProgress[0]);

  for (int t = 0; t < kTills; ++t) {
    TillReport report;
    const bool got = read(reports[std::size_t(t)], &report, sizeof report) == sizeof report;
    close(reports[std::size_t(t)]);
    waitpid(tills[std::size_t(t)], &status, 0);
    ASSERT_TRUE(got && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "till " << t << " status " << status;
    EXPECT_EQ(report.failed, 0) << "till " << t << ", first failure at " << report.firstError;
    EXPECT_EQ(report.posted, perTill) << "till " << t;
  }

  data::AppDatabase db(book);
  // Each posting once: its note is found exactly once among the invoices or the receipts.
  QHash<QString, int> seen;
  for (const data::Invoice& inv : db.select<data::Invoice>()) ++seen[inv.note.value_or(QString())];
  for (const data::Payment& p : db.select<data::Payment>()) ++seen[p.note.value_or(QString())];
  for (int t = 0; t < kTills; ++t) {
    for (int i = 0; i < perTill; ++i) ASSERT_EQ(seen.value(noteOf(t, i)), 1) << noteOf(t, i).toStdString();
  }
  // The victim's sales are there whole, from the first, up to the one it was killed in.
  int victimSales = 0;
  while (seen.contains(QStringLiteral("victim %1").arg(victimSales))) ++victimSales;
  EXPECT_GE(victimSales, before);
  for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
    if (it.key().startsWith(QLatin1String("victim ")))
      EXPECT_LT(it.key().mid(7).toInt(), victimSales) << "a sale after a gap: " << it.key().toStdString();
  }
  for (const data::Invoice& inv : db.select<data::Invoice>()) {
    if (inv.note.value_or(QString()).startsWith(QLatin1String("victim ")))
      EXPECT_EQ(db.select<data::InvoiceItem>(data::eq("invoice_id", inv.id)).size(), 3u) << inv.note->toStdString();
  }
  const std::vector<std::string> broken = brokenInvariants(db, openings);
  EXPECT_TRUE(broken.empty()) << broken.front();

  // The same postings, one after another, on fresh books.
  TempDatabase serialTemp;
  data::AppDatabase serial(serialTemp.book());
  const Shop again = seedShop(serial);
  ASSERT_EQ(again.products, shop.products);
  for (int k = 0; k < victimSales; ++k) SalePosting(serial).save(victimSale(k, again));
  for (const std::vector<Operation>& till : ops) {
    for (const Operation& op : till) apply(serial, op);
  }
  const QMap<QString, double> concurrent = figures(db);
  const QMap<QString, double> replay = figures(serial);
  EXPECT_EQ(concurrent.keys(), replay.keys());
  for (auto it = replay.cbegin(); it != replay.cend(); ++it)
    EXPECT_EQ(concurrent.value(it.key()), it.value()) << it.key().toStdString();
  EXPECT_EQ(rowCount(db, "invoices"), rowCount(serial, "invoices"));
  EXPECT_EQ(rowCount(db, "payments"), rowCount(serial, "payments"));
}

}  // namespace
}  // namespace kalvora::ledger::testing
