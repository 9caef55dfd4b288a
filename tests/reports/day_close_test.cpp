// The day close: a small hand-worked day, the counted-cash difference, and on seeded random books
// the agreement of its figures with the statistics and with every cashbox's own movements.
#include <gtest/gtest.h>

#include "ledger/money_movement_posting.h"
#include "ledger/payment_posting.h"
#include "ledger/return_posting.h"
#include "ledger/sale_posting.h"
#include "ledger_driver.h"
#include "reports/day_close.h"
#include "reports/stats_figures.h"
#include "state/list_source.h"
#include "state/money_lists.h"

namespace kalvora::reports {

// Readable figures in assertion messages.
void PrintTo(const InvoiceDayFigures& f, std::ostream* os) {
  *os << "{count " << f.count << ", gross " << f.gross << ", discount " << f.discount << ", tax " << f.tax << ", net "
      << f.net << ", paid " << f.paid << "}";
}
void PrintTo(const MoneyByMethod& m, std::ostream* os) {
  *os << "{count " << m.count << ", total " << m.total << ", cheque " << m.cheque << ", cashbox " << m.cashbox
      << ", unrecorded " << m.unrecorded << "}";
}
void PrintTo(const CashboxDayFigures& c, std::ostream* os) {
  *os << "{box " << c.id << ", opening " << c.opening << ", deposits " << c.deposits << ", withdrawals " << c.withdrawals
      << ", closing " << c.closing << ", incomes " << c.incomes << ", expenses " << c.expenses << "}";
}

namespace {

using namespace ledger;
using namespace ledger::testing;

class DayCloseTest : public LedgerTest {
 protected:
  qint64 customer = addParty(db, "مشتری");
  qint64 boxA = addCashbox(db, "صندوق الف");
  qint64 boxB = addCashbox(db, "صندوق ب");
  qint64 pen = addProduct(db, "خودکار", 100, 200, 500);

  void movement(MoneyMovementPosting::Side side, double amount, int day, qint64 box) {
    MoneyMovementPosting(db, side).add({QStringLiteral("عنوان"), amount, at(day), box, {}, {}});
  }
  void payment(PaymentType type, double amount, PaymentMethod method, std::optional<qint64> box) {
    PaymentDraft p;
    p.type = type;
    p.partyId = customer;
    p.date = at(0, 15);
    p.amount = amount;
    p.method = method;
    p.cashboxId = box;
    p.cheque.dueDate = at(30);
    PaymentPosting(db).save(p);
  }
};

// Day 0: a sale of 1000 less 100 discount plus 10 % tax, 400 of it paid into box A (its own
// receipt must not count again); a return of 500; a receipt of 250 into box B and one of 300 by
// cheque; a payment of 120 without a box; an income of 700 into B and an expense of 150 from A.
// The day before, an income of 1000 into A; the day after, an expense of 50 from B.
TEST_F(DayCloseTest, AHandWorkedDay) {
  movement(MoneyMovementPosting::Side::Income, 1000, -1, boxA);
  InvoiceDraft sale = invoice(customer, {{pen, 2, 500}}, 100, 10, 400);
  sale.cashboxId = boxA;
  SalePosting(db).save(sale);
  SaleReturnPosting(db).save(invoice(customer, {{pen, 1, 500}}));
  payment(PaymentType::Receive, 250, PaymentMethod::Cash, boxB);
  payment(PaymentType::Receive, 300, PaymentMethod::Cheque, std::nullopt);
  payment(PaymentType::Pay, 120, PaymentMethod::Cash, std::nullopt);
  movement(MoneyMovementPosting::Side::Income, 700, 0, boxB);
  movement(MoneyMovementPosting::Side::Expense, 150, 0, boxA);
  movement(MoneyMovementPosting::Side::Expense, 50, 1, boxB);

  const DayCloseFigures f = readDayClose(db, at(0).date());
  EXPECT_EQ(f.sales, (InvoiceDayFigures{1, 1000, 100, 90, 990, 400}));
  EXPECT_EQ(f.saleReturns, (InvoiceDayFigures{1, 500, 0, 0, 500, 0}));
  EXPECT_EQ(f.purchases, InvoiceDayFigures{});
  EXPECT_EQ(f.receipts, (MoneyByMethod{2, 550, 300, 250, 0}));
  EXPECT_EQ(f.payments, (MoneyByMethod{1, 120, 0, 0, 120}));
  EXPECT_EQ(f.incomeCount, 1);
  EXPECT_EQ(f.incomes, 700);
  EXPECT_EQ(f.expenseCount, 1);
  EXPECT_EQ(f.expenses, 150);
  ASSERT_EQ(f.cashboxes.size(), 2u);
  EXPECT_EQ(f.cashboxes[0], (CashboxDayFigures{boxA, "صندوق الف", 1000, 400, 150, 1250, 0, 150}));
  EXPECT_EQ(f.cashboxes[1], (CashboxDayFigures{boxB, "صندوق ب", 0, 950, 0, 950, 700, 0}));
  EXPECT_EQ(f.totalReceived(), 400 + 550 + 700);
  EXPECT_EQ(f.totalPaid(), 120 + 150);
  EXPECT_EQ(f.cashboxesOpening(), 1000);
  EXPECT_EQ(f.cashboxesClosing(), 2200);

  // The next day starts where this one ended.
  const DayCloseFigures next = readDayClose(db, at(1).date());
  EXPECT_EQ(next.cashboxes[1].opening, 950);
  EXPECT_EQ(next.cashboxes[1].closing, 900);
  EXPECT_EQ(next.sales, InvoiceDayFigures{});
}

TEST(CashCount, DifferenceFromTheExpectedBalance) {
  struct Case {
    double expected, counted, difference;
    CashCountResult result;
    const char* label;
  };
  const std::vector<Case> cases = {
      {1250, 1250, 0, CashCountResult::Even, "بدون اختلاف"},
      {1250, 1000, -250, CashCountResult::Short, "کسری"},
      {1250, 1300, 50, CashCountResult::Over, "اضافه"},
      {-500, 0, 500, CashCountResult::Over, "اضافه"},
      {1250.2, 1250, 0, CashCountResult::Even, "بدون اختلاف"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.expected) + " counted " + std::to_string(c.counted));
    const CashCount r = compareCounted(c.expected, c.counted);
    EXPECT_EQ(r.difference, c.difference);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(cashCountLabel(r.result), QString::fromUtf8(c.label));
  }
}

bool near(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a) + std::abs(b)); }

// On seeded random books (every party is both customer and supplier there): each day's figures
// agree with the statistics of that day, each box's movements with its detail list's totals,
// one day's closing is the next day's opening, and the last closing is the box's balance.
TEST(DayCloseProperty, AgreesWithTheStatisticsAndTheCashboxDetail) {
  for (const bool explainable : {false, true}) {
    TempDatabase temp;
    data::AppDatabase db(temp.book());
    skipDiskSync(db);
    const unsigned seed = LedgerDriver::seedFromEnvironment(explainable ? 9191u : 313u);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with KALVORA_LEDGER_SEED=" + std::to_string(seed) + ")");
    LedgerDriver driver(db, seed, explainable, false);
    driver.seedBooks();
    for (int i = 0; i < 1200; ++i) driver.step();

    std::map<qint64, double> balance;
    for (const data::SqlRow& r : state::cashboxListSource(db)->all({}))
      balance[state::cashboxEntryOf(r).cashbox.id] = state::cashboxEntryOf(r).balance;
    ASSERT_FALSE(balance.empty());

    std::map<qint64, double> previousClosing;
    double sales = 0, received = 0, movements = 0;
    for (int d = -1; d <= 92; ++d) {
      SCOPED_TRACE("day " + std::to_string(d));
      const QDate day = at(d).date();
      const DayCloseFigures f = readDayClose(db, day);
      const PeriodStats s = readStatsFigures(db, QDateTime(day, QTime(12, 0))).today;
      ASSERT_TRUE(near(f.sales.net, s.sales)) << f.sales.net << " vs " << s.sales;
      ASSERT_TRUE(near(f.sales.paid + f.receipts.total, s.receivedFromCustomers));
      ASSERT_TRUE(near(f.purchases.paid + f.payments.total, s.paidForPurchases + s.otherPayments));
      ASSERT_TRUE(near(f.sales.gross - f.sales.discount + f.sales.tax, f.sales.net));
      sales += f.sales.net;
      received += f.receipts.total;

      ASSERT_EQ(f.cashboxes.size(), balance.size());
      for (const CashboxDayFigures& c : f.cashboxes) {
        state::ListFilter period;
        period.fromSeconds = f.from.toSecsSinceEpoch();
        period.toSeconds = f.to.toSecsSinceEpoch();
        const data::SqlRow totals = *state::cashboxMovementListSource(db, c.id)->totals(period);
        ASSERT_TRUE(near(c.deposits, totals.doubleValue("sum_deposit"))) << "box " << c.id;
        ASSERT_TRUE(near(c.withdrawals, totals.doubleValue("sum_withdraw"))) << "box " << c.id;
        ASSERT_TRUE(near(c.opening, previousClosing[c.id])) << "box " << c.id;
        previousClosing[c.id] = c.closing;
        movements += c.deposits + c.withdrawals;
      }
    }
    for (const auto& [id, closing] : previousClosing) ASSERT_TRUE(near(closing, balance[id])) << "box " << id;
    // The books are not empty: the comparisons above compared something.
    EXPECT_GT(sales, 0);
    EXPECT_GT(received, 0);
    EXPECT_GT(movements, 0);
  }
}

}  // namespace
}  // namespace kalvora::reports
