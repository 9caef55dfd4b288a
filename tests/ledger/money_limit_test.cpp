// The 15-digit limit on computed money: line totals, invoice totals and party balances.
#include <gtest/gtest.h>

#include <functional>

#include "ledger/payment_posting.h"
#include "ledger/purchase_posting.h"
#include "ledger/return_posting.h"
#include "ledger/sale_posting.h"
#include "ledger_fixture.h"

namespace kalvora::ledger::testing {
namespace {

// Drives every posting kind to the 15-digit ceiling and checks which side of it each one lands on.
// The first test walks a table of cases: each gets new books, a setup that must succeed and an
// action that must be refused with an exact text, and a dump taken between the two must match the
// books afterwards. The second test posts right up to the ceiling and expects success. The amounts
// are whole numbers far below 2^53, so a double holds them exactly and a difference of 1 still
// counts.
constexpr double kMax = 999'999'999'999'999.0;  // the largest 15-digit amount
// Leaves 99,999,999,999,999 of room. Adding 1e14 gives 1e15, one past kMax, while the 5e13 that
// some setups post stops at 9.5e14 and goes through.
constexpr double kNear = 900'000'000'000'000.0;  // where the seeded balances stand

const QString kTotalsText = QStringLiteral("جمع یک سطر یا مبلغ فاکتور بیش از ۱۵ رقم می‌شود و پذیرفته نمی‌شود.");
// The text names the party, so a match also proves which account went over. When a payment edit
// moves from one party to another, it has to be the new one.
QString balanceText(const QString& name) {
  return QStringLiteral("مانده حساب «%1» با این سند بیش از ۱۵ رقم می‌شود و پذیرفته نمی‌شود.").arg(name);
}

// Books near the limit: a customer owing kNear, a supplier owed kNear, a party at zero.
struct Books {
  // The stock of 2,000,000 covers the lines of 1,000,000 pieces, so those cases meet the money
  // limit and not a shortage of goods.
  Books() {
    customer = addParty(db, "مشتری", kNear, 0);
    supplier = addParty(db, "فروشنده", 0, kNear);
    plain = addParty(db, "عادی");
    item = addProduct(db, "کالا", 2'000'000, 100, 200);
  }
  // Quantity 1 with no discount, tax or paid part, so the whole amount lands on the party's
  // balance.
  InvoiceDraft one(qint64 partyId, double amount) { return invoice(partyId, {{item, 1, amount}}); }
  PaymentDraft payment(PaymentType type, qint64 partyId, double amount) {
    PaymentDraft d;
    d.type = type;
    d.partyId = partyId;
    d.date = at(1);
    d.amount = amount;
    return d;
  }

  // Order matters here: the database opens the book temp provides, and the postings below are
  // built on db. Destruction runs the other way round, so db goes before temp.
  TempDatabase temp;
  data::AppDatabase db{temp.book()};
  SalePosting sales{db};
  SaleReturnPosting saleReturns{db};
  PurchasePosting purchases{db};
  PurchaseReturnPosting purchaseReturns{db};
  PaymentPosting payments{db};
  qint64 customer = 0, supplier = 0, plain = 0, item = 0;
  qint64 stored = 0;  // the document a case's setup posted
};

struct Case {
  const char* what;
  std::function<void(Books&)> setup;  // postings that must succeed
  std::function<void(Books&)> act;    // the posting that must be refused
  QString text;
};

// For cases that need no setup. An empty std::function would throw when the loop calls it.
void none(Books&) {}

TEST(MoneyLimitTest, PostingsPastFifteenDigitsAreRefusedBeforeAnyWrite) {
  const QString customer = QStringLiteral("مشتری"), supplier = QStringLiteral("فروشنده");
  const Case cases[] = {
      // Totals computed from typed numbers that are each within the limit.
      {"sale line 1,000,000 × 10,000,000,000", none,
       [](Books& b) { b.sales.save(invoice(b.plain, {{b.item, 1'000'000, 10'000'000'000}})); }, kTotalsText},
      {"a line without a product still counts", none,
       [](Books& b) { b.sales.save(invoice(b.plain, {{b.item, 1, 100}, {std::nullopt, 1'000'000, 1e10}})); },
       kTotalsText},
      {"purchase gross of two lines", none,
       [](Books& b) { b.purchases.save(invoice(b.plain, {{b.item, 1, 6e14}, {b.item, 1, 6e14}})); }, kTotalsText},
      {"purchase return total with tax", none,
       [](Books& b) { b.purchaseReturns.save(invoice(b.plain, {{b.item, 1, 9e14}}, 0, 20)); }, kTotalsText},
      {"sale return net below minus 15 digits", none,
       [](Books& b) { b.saleReturns.save(invoice(b.plain, {{b.item, 1, 1000}}, kMax, 0, kMax)); }, kTotalsText},
      {"sale edit to an oversized line", [](Books& b) { b.stored = b.sales.save(b.one(b.plain, 100)); },
       [](Books& b) { b.sales.edit(b.stored, invoice(b.plain, {{b.item, 1'000'000, 1e10}})); }, kTotalsText},
      // The party balance each kind leaves.
      {"sale onto a customer's debt", none, [](Books& b) { b.sales.save(b.one(b.customer, 1e14)); },
       balanceText(customer)},
      {"purchase onto a supplier's credit", none, [](Books& b) { b.purchases.save(b.one(b.supplier, 1e14)); },
       balanceText(supplier)},
      {"sale return onto a credit", none, [](Books& b) { b.saleReturns.save(b.one(b.supplier, 1e14)); },
       balanceText(supplier)},
      {"purchase return onto a debt", none, [](Books& b) { b.purchaseReturns.save(b.one(b.customer, 1e14)); },
       balanceText(customer)},
      {"sale edit raising the debt", [](Books& b) { b.stored = b.sales.save(b.one(b.customer, 5e13)); },
       [](Books& b) { b.sales.edit(b.stored, b.one(b.customer, 1e14)); }, balanceText(customer)},
      {"purchase edit raising the credit", [](Books& b) { b.stored = b.purchases.save(b.one(b.supplier, 5e13)); },
       [](Books& b) { b.purchases.edit(b.stored, b.one(b.supplier, 1e14)); }, balanceText(supplier)},
      {"sale return edit raising the credit",
       [](Books& b) { b.stored = b.saleReturns.save(b.one(b.supplier, 5e13)); },
       [](Books& b) { b.saleReturns.edit(b.stored, b.one(b.supplier, 1e14)); }, balanceText(supplier)},
      {"deleting a sale return that held a debt down",
       [](Books& b) {
         // The return has to come first: 9e14 − 5e14 = 4e14 makes room for the sale, which brings
         // the debt back to 9e14. Removing the return would then leave 1.4e15.
         b.stored = b.saleReturns.save(b.one(b.customer, 5e14));
         b.sales.save(b.one(b.customer, 5e14));
       },
       [](Books& b) { b.saleReturns.remove(b.stored); }, balanceText(customer)},
      {"payment onto a debt", none,
       [](Books& b) { b.payments.save(b.payment(PaymentType::Pay, b.customer, 1e14)); }, balanceText(customer)},
      {"receipt onto a credit", none,
       [](Books& b) { b.payments.save(b.payment(PaymentType::Receive, b.supplier, 1e14)); }, balanceText(supplier)},
      {"payment edit raising the debt",
       [](Books& b) { b.stored = b.payments.save(b.payment(PaymentType::Pay, b.customer, 5e13)); },
       [](Books& b) { b.payments.edit(b.stored, b.payment(PaymentType::Pay, b.customer, 1e14)); },
       balanceText(customer)},
      {"payment edit moving it to a party near the limit",
       [](Books& b) { b.stored = b.payments.save(b.payment(PaymentType::Pay, b.plain, 1e14)); },
       [](Books& b) { b.payments.edit(b.stored, b.payment(PaymentType::Pay, b.customer, 1e14)); },
       balanceText(customer)},
      {"deleting a receipt that held a debt down",
       [](Books& b) {
         // Same path with a receipt: 9e14 to 4e14, back to 9e14 with the sale, and 1.4e15 if the
         // receipt went away.
         b.stored = b.payments.save(b.payment(PaymentType::Receive, b.customer, 5e14));
         b.sales.save(b.one(b.customer, 5e14));
       },
       [](Books& b) { b.payments.remove(b.stored); }, balanceText(customer)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Books b;
    // A setup that throws ends the whole test, so the cases after it do not run.
    ASSERT_NO_THROW(c.setup(b));
    const QString before = dumpAll(b.db);
    try {
      c.act(b);
      ADD_FAILURE() << "posted";
    } catch (const PostingError& e) {
      EXPECT_EQ(e.text(), c.text);
      EXPECT_EQ(e.kind(), PostingError::Kind::Refused);
    }
    // The dump includes the id counters as well as the rows, so the comparison covers more than
    // the visible documents.
    EXPECT_EQ(dumpAll(b.db), before);
  }
}

// Up to the last Rial the limit allows every posting goes through, and an edit is measured
// against the books without the document it replaces.
TEST(MoneyLimitTest, AmountsAtTheLimitArePosted) {
  Books b;
  const qint64 sale = b.sales.save(b.one(b.customer, kMax - kNear));
  // openingDebit carries the running balance, not just the opening figure: the unpaid sale has
  // raised it from kNear to exactly kMax.
  EXPECT_EQ(party(b.db, b.customer).openingDebit, kMax);
  // Saving the same amount again works only if the old sale is taken out first. Counted twice, the
  // debt would be 1,099,999,999,999,998.
  EXPECT_NO_THROW(b.sales.edit(sale, b.one(b.customer, kMax - kNear)));

  const qint64 receipt = b.payments.save(b.payment(PaymentType::Receive, b.supplier, kMax - kNear));
  EXPECT_EQ(party(b.db, b.supplier).openingCredit, kMax);
  EXPECT_NO_THROW(b.payments.edit(receipt, b.payment(PaymentType::Receive, b.supplier, kMax - kNear)));

  // The line comes to 999,999,999,000,000, which is 999,999 below kMax, and the party starts from
  // zero, so both the total and the balance fit.
  EXPECT_NO_THROW(b.sales.save(invoice(b.plain, {{b.item, 1'000'000, 999'999'999}})));
}

}  // namespace
}  // namespace kalvora::ledger::testing
