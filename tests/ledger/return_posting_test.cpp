// Sale and purchase returns: saving, editing in the return direction and deleting.
#include <gtest/gtest.h>

#include "ledger/return_posting.h"
#include "ledger/sale_posting.h"
#include "ledger_fixture.h"

namespace kalvora::ledger::testing {
namespace {

using data::eq;

// Posts sale and purchase returns and reads back stock and party balances. A sale return adds
// stock and lowers the customer's balance, while a purchase return takes stock out and raises the
// supplier's. The customer starts 1,000,000 in debit and the supplier 1,000,000 in credit, so a
// return first shrinks that side and spills over to the other only when it is larger. Edit and
// remove must undo the stored return in its own direction before anything else is right.
class ReturnPostingTest : public LedgerTest {
 protected:
  void SetUp() override {
    customer = addParty(db, "مشتری", 1'000'000, 0);
    supplier = addParty(db, "فروشنده", 0, 1'000'000);
    item = addProduct(db, "کالا", 10, 700, 12500.75);
    thin = addProduct(db, "کم", 3, 700, 900);
  }
  qint64 customer = 0, supplier = 0, item = 0, thin = 0;
  SaleReturnPosting saleReturns{db};
  PurchaseReturnPosting purchaseReturns{db};
};

TEST_F(ReturnPostingTest, SaleReturnPutsStockBackAndLowersBalance) {
  InvoiceDraft d = invoice(customer, {{item, 3, 100'000}, {thin, 1, 100'000}});
  d.cashboxId = addCashbox(db, "صندوق");  // no receipt for a return, whatever is passed
  d.paid = 300'000;
  // The lines come to 400,000 and 300,000 is paid, so only 100,000 comes off the debit of
  // 1,000,000.
  const qint64 id = saleReturns.save(d);
  EXPECT_EQ(db.selectSingle<data::Invoice>(eq("id", id)).type, "sale_return");
  EXPECT_DOUBLE_EQ(stockOf(db, item), 13);
  EXPECT_DOUBLE_EQ(product(db, item).sellPrice, 12500.75);
  EXPECT_DOUBLE_EQ(product(db, item).buyPrice, 700);
  EXPECT_EQ(party(db, customer).openingDebit, 900'000);
  EXPECT_EQ(rowCount(db, "payments") + rowCount(db, "cashbox_transactions"), 0);

  // 1,000,000 against a remaining debit of 900,000 crosses zero: debit becomes 0 and the other
  // 100,000 moves to credit, so the two columns are never both filled here.
  saleReturns.save(invoice(customer, {{item, 1, 1'000'000}}, 0, 0, 0));
  EXPECT_EQ(party(db, customer).openingDebit, 0);
  EXPECT_EQ(party(db, customer).openingCredit, 100'000);
}

TEST_F(ReturnPostingTest, SaleReturnEditStaysInTheReturnDirection) {
  const qint64 id = saleReturns.save(invoice(customer, {{item, 3, 100'000}}, 0, 0, 0));  // stock 13, debit 700,000
  saleReturns.edit(id, invoice(customer, {{item, 5, 80'000}, {thin, 2, 50'000}}));
  EXPECT_DOUBLE_EQ(stockOf(db, item), 15);
  EXPECT_DOUBLE_EQ(stockOf(db, thin), 5);
  // The first 300,000 is put back before the new 5 × 80,000 + 2 × 50,000 = 500,000 is taken off.
  // Without that step the debit would end at 200,000.
  EXPECT_EQ(party(db, customer).openingDebit, 1'000'000 - 500'000);
  EXPECT_EQ(db.selectSingle<data::Invoice>(eq("id", id)).totalAmount, 500'000);
  EXPECT_EQ(rowCount(db, "payments"), 0);

  // A sale return is not a sale: the sale operations refuse it.
  EXPECT_THROW(SalePosting(db).edit(id, invoice(customer, {{item, 1, 1}})), PostingError);
  EXPECT_THROW(SalePosting(db).remove(id), PostingError);

  saleReturns.remove(id);
  EXPECT_DOUBLE_EQ(stockOf(db, item), 10);
  EXPECT_DOUBLE_EQ(stockOf(db, thin), 3);
  EXPECT_EQ(party(db, customer).openingDebit, 1'000'000);
}

TEST_F(ReturnPostingTest, PurchaseReturnMayDriveStockNegativeAndRaisesBalance) {
  // Unlike a sale, a purchase return has no stock check: 3 − 4 = −1 is stored. Credit falls by 4 ×
  // 75,000 to 700,000.
  const qint64 id = purchaseReturns.save(invoice(supplier, {{thin, 4, 75'000}}));
  EXPECT_DOUBLE_EQ(stockOf(db, thin), -1);
  EXPECT_EQ(party(db, supplier).openingCredit, 700'000);
  EXPECT_DOUBLE_EQ(product(db, thin).buyPrice, 700);

  // Undoing gives stock 3 and credit 1,000,000; the new 1,200,000 then uses up the credit and
  // leaves 200,000 as debit.
  purchaseReturns.edit(id, invoice(supplier, {{thin, 1, 1'200'000}}));
  EXPECT_DOUBLE_EQ(stockOf(db, thin), 2);
  EXPECT_EQ(party(db, supplier).openingDebit, 200'000);

  purchaseReturns.remove(id);
  EXPECT_DOUBLE_EQ(stockOf(db, thin), 3);
  EXPECT_EQ(party(db, supplier).openingCredit, 1'000'000);
}

TEST_F(ReturnPostingTest, RefusalsAndMissingRows) {
  const QString before = dumpAll(db);
  // Each case holds a call instead of a draft, because save, edit and remove of both classes are
  // covered by one loop. The lambdas capture by reference and run only inside that loop.
  const std::tuple<std::function<void()>, QString> cases[] = {
      {[&] { saleReturns.save(invoice(std::nullopt, {{item, 1, 1}})); }, "لطفاً مشتری را انتخاب کنید."},
      {[&] { purchaseReturns.save(invoice(std::nullopt, {{item, 1, 1}})); }, "لطفاً فروشنده/طرف حساب را انتخاب کنید."},
      {[&] { saleReturns.save(invoice(customer, {{std::nullopt, 1, 1}})); },
       "حداقل یک سطر معتبر (کالا + تعداد + قیمت) لازم است."},
      {[&] { saleReturns.save(invoice(customer, {{item, 1, 1}}, 0, 0, 1e16)); },
       "مبلغ، تعداد یا قیمت واردشده بیش از ۱۵ رقم است و پذیرفته نمی‌شود."},
      {[&] { saleReturns.edit(99, invoice(customer, {{item, 1, 1}})); }, "فاکتور یا مشتری یافت نشد."},
      {[&] { purchaseReturns.edit(99, invoice(customer, {{item, 1, 1}})); }, "فاکتور یا طرف حساب یافت نشد."},
      {[&] { purchaseReturns.remove(99); }, "فاکتور یافت نشد."},
      {[&] { purchaseReturns.save(invoice(4040, {{item, 1, 1}})); }, "طرف حساب یافت نشد."},
  };
  for (const auto& [run, text] : cases) {
    try {
      run();
      ADD_FAILURE() << text.toStdString();
    } catch (const PostingError& e) {
      EXPECT_EQ(e.text(), text);
    }
    EXPECT_EQ(dumpAll(db), before);
  }
}

TEST_F(ReturnPostingTest, DeletingSkipsMissingProductAndParty) {
  const qint64 id = purchaseReturns.save(invoice(supplier, {{item, 2, 10}, {thin, 1, 10}}));
  db.remove<data::Product>(eq("id", item));
  db.remove<data::Party>(eq("id", supplier));
  // With item and supplier gone, the delete must still go through for the rest: thin gets its 1
  // back, 2 + 1 = 3, and the invoice row disappears.
  purchaseReturns.remove(id);
  EXPECT_DOUBLE_EQ(stockOf(db, thin), 3);
  EXPECT_EQ(rowCount(db, "invoices"), 0);
}

}  // namespace
}  // namespace kalvora::ledger::testing
