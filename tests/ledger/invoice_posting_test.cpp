// InvoicePosting: each kind's save, edit and removal reach that kind's own posting, with its stock and balance effects.
#include <gtest/gtest.h>

#include "ledger/invoice_posting.h"
#include "ledger_fixture.h"

namespace kalvora::ledger::testing {
namespace {

using data::eq;

// Checks the mapping in both directions, since stored rows are found again by this text. The
// lookup is exact: a capital letter, a trailing space, a partial name or an empty text gives
// nullopt instead of a near match.
TEST(InvoiceKindTest, StoredTypeTextReadsBackAsItsKind) {
  const struct {
    InvoiceKind kind;
    const char* text;
  } cases[] = {{InvoiceKind::Sale, "sale"},
               {InvoiceKind::SaleReturn, "sale_return"},
               {InvoiceKind::Purchase, "purchase"},
               {InvoiceKind::PurchaseReturn, "purchase_return"}};
  for (const auto& c : cases) {
    EXPECT_EQ(invoiceTypeText(c.kind), QLatin1String(c.text));
    EXPECT_EQ(invoiceKindOf(QLatin1String(c.text)), c.kind) << c.text;
  }
  for (const char* unknown : {"", "Sale", "sale ", "return", "receive"})
    EXPECT_EQ(invoiceKindOf(QLatin1String(unknown)), std::nullopt) << unknown;
}

class InvoicePostingTest : public LedgerTest {
 protected:
  // Gives every test one party with no opening balance and one product with stock 10, buy price
  // 100 and sell price 1,000. The expected figures in the case table are worked out from these.
  void SetUp() override {
    partyId = addParty(db, "طرف حساب");
    item = addProduct(db, "کالا", 10, 100, 1000);
  }
  qint64 partyId = 0, item = 0;
};

TEST_F(InvoicePostingTest, EachKindSavesEditsAndRemovesThroughItsOwnPosting) {
  // Saved: 2 × 1,000; edited: 3 × 1,000. Starting stock 10 at buy price 100, balance 0.
  const struct {
    InvoiceKind kind;
    const char* storedType;
    // The buy price is checked only after the save. Stock and balance are checked again after the
    // edit.
    double savedStock, savedBalance, savedBuyPrice;
    double editedStock, editedBalance;
  } cases[] = {
      {InvoiceKind::Sale, "sale", 8, 2000, 100, 7, 3000},
      {InvoiceKind::SaleReturn, "sale_return", 12, -2000, 100, 13, -3000},
      // Only the purchase moves the buy price, to the weighted average (10 × 100 + 2 × 1,000) / 12.
      {InvoiceKind::Purchase, "purchase", 12, -2000, 250, 13, -3000},
      {InvoiceKind::PurchaseReturn, "purchase_return", 8, 2000, 100, 7, 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.storedType);
    InvoicePosting posting(db, c.kind);
    const qint64 id = posting.save(invoice(partyId, {{item, 2, 1000}}));
    EXPECT_EQ(db.selectSingle<data::Invoice>(eq("id", id)).type, QLatin1String(c.storedType));
    EXPECT_DOUBLE_EQ(stockOf(db, item), c.savedStock);
    EXPECT_DOUBLE_EQ(balanceOf(db, partyId), c.savedBalance);
    EXPECT_DOUBLE_EQ(product(db, item).buyPrice, c.savedBuyPrice);

    // An edit replaces the saved lines and does not add to them: a sale goes from 10 − 2 = 8 to 10
    // − 3 = 7, not to 5.
    posting.edit(id, invoice(partyId, {{item, 3, 1000}}));
    EXPECT_DOUBLE_EQ(stockOf(db, item), c.editedStock);
    EXPECT_DOUBLE_EQ(balanceOf(db, partyId), c.editedBalance);
    EXPECT_EQ(db.selectSingle<data::Invoice>(eq("id", id)).totalAmount, 3000);

    // Another kind's entry points do not touch this invoice.
    for (InvoiceKind other : kInvoiceKinds) {
      if (other == c.kind) continue;
      // Both calls must throw, and the stock check after the loop shows that the refused attempts
      // moved nothing.
      EXPECT_THROW(InvoicePosting(db, other).remove(id), PostingError);
      EXPECT_THROW(InvoicePosting(db, other).edit(id, invoice(partyId, {{item, 1, 1}})), PostingError);
    }
    EXPECT_DOUBLE_EQ(stockOf(db, item), c.editedStock);

    posting.remove(id);
    EXPECT_DOUBLE_EQ(stockOf(db, item), 10);
    EXPECT_DOUBLE_EQ(balanceOf(db, partyId), 0);
    // Row counts cannot be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(rowCount(db, "invoices") + rowCount(db, "invoice_items"), 0);

    // Back to the starting books for the next kind.
    data::ProductsCompanion reset;
    // All cases share one product and expect to start from buy price 100, but the purchase case
    // raises it to 250. Stock and balance were just checked to be back at 10 and 0, so only this
    // field needs resetting.
    reset.buyPrice = 100.0;
    db.update(eq("id", item), reset);
  }
}

}  // namespace
}  // namespace kalvora::ledger::testing
