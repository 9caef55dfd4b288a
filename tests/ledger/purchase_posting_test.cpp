// Purchase invoices: the weighted purchase price, refusals, editing and deleting.
#include <gtest/gtest.h>

#include "ledger/purchase_posting.h"
#include "ledger_fixture.h"

namespace kalvora::ledger::testing {
namespace {

using data::eq;

// Posts purchases through the database and reads back stock, buying price and the supplier's
// balance. SetUp gives the tests a supplier, glue with 30 in stock at 1,000, and fresh with
// neither stock nor price, so both averaging and a first purchase can be exercised. Within a test,
// later figures build on what earlier calls stored, so the order of the calls matters.
class PurchasePostingTest : public LedgerTest {
 protected:
  void SetUp() override {
    supplier = addParty(db, "تأمین‌کننده");
    glue = addProduct(db, "چسب", 30, 1000, 1800);
    fresh = addProduct(db, "دفتر", 0, 0, 500);
  }
  qint64 supplier = 0, glue = 0, fresh = 0;
  PurchasePosting purchases{db};
};

TEST_F(PurchasePostingTest, SaveMovesStockWeightedPriceAndCredit) {
  // Tax of 9% on 900,000 gives 981,000; less the 200,000 paid, 781,000 is both the stored total
  // and the supplier's credit.
  const qint64 id = purchases.save(
      invoice(supplier, {{glue, 10, 2000}, {fresh, 2, 100}, {fresh, 3, 200}, {std::nullopt, 1, 1'000'000}},
              120'800, 9, 200'000));
  // Gross 1,020,800 (the productless line counts), discount 120,800: base 900,000.
  EXPECT_DOUBLE_EQ(db.selectSingle<data::Invoice>(eq("id", id)).totalAmount, 781'000);
  EXPECT_DOUBLE_EQ(product(db, glue).stockQty, 40);
  // (30 × 1,000 + 10 × 2,000) / 40 = 1,250.
  EXPECT_DOUBLE_EQ(product(db, glue).buyPrice, 1250);
  EXPECT_DOUBLE_EQ(product(db, glue).sellPrice, 1800);
  EXPECT_DOUBLE_EQ(product(db, fresh).stockQty, 5);
  // Two lines of one product average together: (2 × 100 + 3 × 200) / 5 = 160.
  EXPECT_DOUBLE_EQ(product(db, fresh).buyPrice, 160);
  EXPECT_EQ(party(db, supplier).openingCredit, 781'000);
  EXPECT_EQ(party(db, supplier).openingDebit, 0);
  // The paid part only lowers the credit; a purchase writes no payment or cashbox row for it.
  EXPECT_EQ(rowCount(db, "payments") + rowCount(db, "cashbox_transactions"), 0);
}

TEST_F(PurchasePostingTest, BuyingOntoNegativeStockTakesThePrice) {
  db.update(eq("id", glue), [] {
    data::ProductsCompanion c;
    c.stockQty = -8.0;
    return c;
  }());
  purchases.save(invoice(supplier, {{glue, 5, 3000}}));
  EXPECT_DOUBLE_EQ(product(db, glue).stockQty, -3);
  EXPECT_DOUBLE_EQ(product(db, glue).buyPrice, 3000);
  // 5 at 200 onto −3 at 3,000: no stock to average with, so 200 (the formula gave −4,000).
  purchases.save(invoice(supplier, {{glue, 5, 200}}));
  EXPECT_DOUBLE_EQ(product(db, glue).stockQty, 2);
  EXPECT_DOUBLE_EQ(product(db, glue).buyPrice, 200);
}

TEST_F(PurchasePostingTest, RefusalsWriteNothing) {
  const QString before = dumpAll(db);
  const std::pair<InvoiceDraft, QString> cases[] = {
      {invoice(std::nullopt, {{glue, 1, 1}}), "لطفاً فروشنده/طرف حساب را انتخاب کنید."},
      {invoice(supplier, {{glue, 1, 0}, {std::nullopt, 1, 10}}), "حداقل یک سطر معتبر (کالا + تعداد + قیمت) لازم است."},
      {invoice(supplier, {{glue, -1, 10}}), "مبلغ، تعداد یا قیمت منفی پذیرفته نمی‌شود."},
      {invoice(supplier, {{glue, 1, 10}, {31337, 1, 10}}), "کالای شماره ۳۱۳۳۷ یافت نشد."},
  };
  // One snapshot serves all the cases, so a row left behind by one refusal also fails those after
  // it. The last draft has a valid glue line ahead of the unknown product, and that line must
  // leave no trace either.
  for (const auto& [draft, text] : cases) {
    try {
      purchases.save(draft);
      ADD_FAILURE() << text.toStdString();
    } catch (const PostingError& e) {
      EXPECT_EQ(e.text(), text);
    }
    EXPECT_EQ(dumpAll(db), before);
  }
}

TEST_F(PurchasePostingTest, EditUndoesStoredQuantitiesWithoutTouchingPrices) {
  const qint64 id = purchases.save(invoice(supplier, {{glue, 10, 2000}}, 0, 9, 200'000));  // stock 40, price 1250
  InvoiceDraft d = invoice(supplier, {{glue, 4, 2000}, {fresh, 5, 100}});
  purchases.edit(id, d);
  // 40 − 10 from the stored line + 4 from the draft = 34.
  EXPECT_DOUBLE_EQ(product(db, glue).stockQty, 34);
  EXPECT_DOUBLE_EQ(product(db, glue).buyPrice, 1250);
  EXPECT_DOUBLE_EQ(product(db, fresh).stockQty, 5);
  // An edit moves stock only: fresh arrives at 100 a piece, yet its buying price stays 0.
  EXPECT_DOUBLE_EQ(product(db, fresh).buyPrice, 0);
  // 4 × 2,000 + 5 × 100 = 8,500 owed to the supplier, with nothing left of the first version's
  // balance.
  EXPECT_DOUBLE_EQ(balanceOf(db, supplier), -8500);
  EXPECT_EQ(db.selectSingle<data::Invoice>(eq("id", id)).taxPercent, 0);

  EXPECT_THROW(purchases.edit(id + 1, d), PostingError);
  db.remove<data::Party>(eq("id", supplier));
  try {
    purchases.edit(id, d);
    FAIL();
  } catch (const PostingError& e) {
    EXPECT_EQ(e.text(), "فاکتور یا طرف حساب یافت نشد.");
  }
}

TEST_F(PurchasePostingTest, DeleteTakesStockOutAndRestoresBalance) {
  const qint64 id = purchases.save(invoice(supplier, {{glue, 10, 2000}}, 0, 9, 200'000));
  // Paying 200,000 on a 21,800 purchase turns the balance positive, by 178,200.
  EXPECT_DOUBLE_EQ(balanceOf(db, supplier), -(21800 - 200'000));
  db.update(eq("id", glue), [] {
    data::ProductsCompanion c;
    c.stockQty = 4.0;
    return c;
  }());
  // Deletion subtracts the stored 10 from whatever stock there is now, and 4 − 10 = −6 is
  // accepted.
  purchases.remove(id);
  EXPECT_DOUBLE_EQ(product(db, glue).stockQty, -6);
  EXPECT_DOUBLE_EQ(product(db, glue).buyPrice, 1250);  // not restored
  EXPECT_DOUBLE_EQ(balanceOf(db, supplier), 0);
  EXPECT_EQ(rowCount(db, "invoices") + rowCount(db, "invoice_items"), 0);
}

}  // namespace
}  // namespace kalvora::ledger::testing
