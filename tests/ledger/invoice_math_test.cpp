// The books' arithmetic against the figures the shop's rules give.
#include <gtest/gtest.h>

#include "ledger/invoice_math.h"

namespace kalvora::ledger {
namespace {

// Checks the ledger's arithmetic on plain numbers and drafts, with no database: invoice totals,
// the merging of a party's debit and credit, the text of a balance, the average buying price,
// contained tax and a cashbox's sum. The tests for totals and party balances run tables of cases,
// with the inputs first and the expected figures last, and SCOPED_TRACE names the case that fails.
struct TotalsCase {
  const char* what;
  double gross, discount, taxPercent, paid;
  double base, tax, net;
};

TEST(InvoiceMath, Totals) {
  // Tax is taken on the base and the paid amount comes off last: 1000 − 100 = 900, 10 % of it is
  // 90, and 900 + 90 − 500 = 490. A base of 0 or below carries no tax, so −500 does not turn into
  // −550.
  const TotalsCase cases[] = {
      {"sale 1000, discount 100, tax 10 %, 500 paid", 1000, 100, 10, 500, 900, 90, 490},
      {"purchase 1,000,000, discount 100,000, tax 9 %, 200,000 paid", 1'000'000, 100'000, 9, 200'000, 900'000, 81'000,
       781'000},
      {"discount above gross: no tax, negative net", 1000, 1500, 10, 0, -500, 0, -500},
      {"base exactly 0: no tax", 1000, 1000, 10, 0, 0, 0, 0},
      {"paid equal to the value leaves 0", 400'000, 0, 0, 400'000, 400'000, 0, 0},
      {"fractional tax stays unrounded", 333, 0, 9, 0, 333, 29.97, 362.97},
  };
  for (const TotalsCase& c : cases) {
    SCOPED_TRACE(c.what);
    const InvoiceTotals t = invoiceTotals(c.gross, c.discount, c.taxPercent, c.paid);
    EXPECT_DOUBLE_EQ(t.base, c.base);
    EXPECT_DOUBLE_EQ(t.tax, c.tax);
    EXPECT_DOUBLE_EQ(t.net, c.net);
  }
}

TEST(InvoiceMath, GrossCountsEveryLineEvenWithoutProduct) {
  // 2 × 100 + 3 × 50 + 0 × 999 = 350: the line without a product still counts, though isValid
  // turns it down.
  const std::vector<InvoiceLine> lines = {{1, 2, 100}, {std::nullopt, 3, 50}, {2, 0, 999}};
  EXPECT_DOUBLE_EQ(grossTotal(lines), 350);
  InvoiceDraft d;
  d.lines = lines;
  d.discount = 50;
  d.taxPercent = 10;
  d.paid = 30;
  // 350 − 50 = 300, plus 30 tax, less 30 paid.
  EXPECT_DOUBLE_EQ(invoiceTotals(d).net, 300);
  EXPECT_FALSE(lines[1].isValid());
  EXPECT_FALSE(lines[2].isValid());
  EXPECT_TRUE(lines[0].isValid());
}

struct RuleCase {
  const char* what;
  double debit, credit, change;
  BalancePair expected;
};

TEST(InvoiceMath, PartyBalanceRule) {
  // A positive change raises what the party owes. The result is debit − credit + change, kept in
  // one column: 0 − 300 + 1000 = 700 goes to debit, 0 − 300 − 1000 goes to credit as 1300.
  const RuleCase cases[] = {
      {"return 400,000 from debit 1,000,000", 1'000'000, 0, -400'000, {600'000, 0}},
      {"return 1,500,000 from debit 1,000,000", 1'000'000, 0, -1'500'000, {0, 500'000}},
      {"purchase return 300,000 on credit 1,000,000", 0, 1'000'000, 300'000, {0, 700'000}},
      {"purchase return 1,200,000 on credit 1,000,000", 0, 1'000'000, 1'200'000, {200'000, 0}},
      {"payment 1,000 to credit 300", 0, 300, 1000, {700, 0}},
      {"receipt 1,000 from credit 300", 0, 300, -1000, {0, 1300}},
      {"exact settlement", 500'000, 0, -500'000, {0, 0}},
      {"both columns set are merged", 800, 300, 0, {500, 0}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(applyBalanceRule(c.debit, c.credit, c.change), c.expected);
  }
}

TEST(InvoiceMath, BalanceText) {
  EXPECT_EQ(balanceText(0), QStringLiteral("تسویه"));
  // The fraction is rounded, here up, and the sign is told by the word after the amount.
  EXPECT_EQ(balanceText(1234567.6), QStringLiteral("۱,۲۳۴,۵۶۸ ریال بدهکار"));
  EXPECT_EQ(balanceText(-781000), QStringLiteral("۷۸۱,۰۰۰ ریال بستانکار"));
}

TEST(InvoiceMath, WeightedPurchasePrice) {
  struct Case {
    double stock, price, qty, paid, expected;
  };
  const Case cases[] = {
      {30, 1000, 10, 2000, 1250},  // 10 at 2,000 onto 30 at 1,000
      {0, 0, 2, 100, 100},         // first line of 2 at 100 ...
      {2, 100, 3, 200, 160},       // ... then 3 at 200: 5 at 160
      {-5, 700, 5, 3000, 3000},    // new stock 0: the price paid
      {-8, 700, 5, 3000, 3000},    // new stock below 0: the price paid
      {-3, 100, 5, 200, 200},      // onto stock below 0: nothing to average, the price paid (not 350)
      {0, 700, 4, 300, 300},       // onto no stock: the price paid
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(weightedBuyPrice(c.stock, c.price, c.qty, c.paid), c.expected);
}

TEST(InvoiceMath, TaxContainedAndCashboxBalance) {
  // The amount already holds its tax: 981,000 × 9 / 109 = 81,000, the reverse of adding 9 % to
  // 900,000.
  EXPECT_DOUBLE_EQ(taxContained(981'000, 9), 81'000);
  EXPECT_DOUBLE_EQ(taxContained(981'000, 0), 0);
  EXPECT_DOUBLE_EQ(taxContained(0, 9), 0);

  auto tx = [](const char* type, double amount) {
    data::CashboxTransaction t;
    t.type = QString::fromLatin1(type);
    t.amount = amount;
    return t;
  };
  EXPECT_DOUBLE_EQ(cashboxBalance({}), 0);
  EXPECT_DOUBLE_EQ(cashboxBalance({tx("deposit", 1000), tx("withdraw", 300)}), 700);
  // 1000 + 500 − 2000 = −500; a type that is neither deposit nor withdraw adds nothing.
  EXPECT_DOUBLE_EQ(cashboxBalance({tx("deposit", 1000), tx("deposit", 500), tx("withdraw", 2000), tx("move", 99)}),
                   -500);
}

}  // namespace
}  // namespace kalvora::ledger
