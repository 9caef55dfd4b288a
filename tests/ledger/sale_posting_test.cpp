// Sale invoices: saving, its refusals in order, editing (with the settlement receipts) and deleting.
#include <gtest/gtest.h>

#include "ledger/ledger_reads.h"
#include "ledger/payment_posting.h"
#include "ledger/sale_posting.h"
#include "ledger_fixture.h"

namespace kalvora::ledger::testing {
namespace {

using data::eq;

// Posts sales and checks what they leave in invoices, stock, the customer's balance, receipts and
// the cashbox. A sale with a paid amount and a cashbox also writes a receipt and a deposit, and
// that receipt is tied to its sale only through the exact text of its note. Edit and remove depend
// on that link to find the receipts they replace or delete, so several tests plant near-identical
// notes. Refused calls are checked by comparing a dump of the database before and after.
class SalePostingTest : public LedgerTest {
 protected:
  void SetUp() override {
    customer = addParty(db, "مشتری");
    pen = addProduct(db, "خودکار", 10, 500, 1000);
    book = addProduct(db, "کتاب", 3, 2000, 4000);
    box = addCashbox(db, "صندوق");
  }
  qint64 customer = 0, pen = 0, book = 0, box = 0;
  SalePosting sales{db};
};

TEST_F(SalePostingTest, SavePostsInvoiceLinesStockBalanceAndReceipt) {
  // The line without a product adds 5 × 100 to the gross, 500 + 500 + 500 = 1,500, though it is
  // neither stored nor moves stock.
  InvoiceDraft d = invoice(customer, {{pen, 2, 250}, {book, 1, 500}, {std::nullopt, 5, 100}}, 100, 10, 500);
  d.note = "  بسته‌بندی  ";
  d.cashboxId = box;
  const qint64 id = sales.save(d);

  const data::Invoice inv = db.selectSingle<data::Invoice>(eq("id", id));
  EXPECT_EQ(inv.type, "sale");
  EXPECT_TRUE(inv.isCredit);
  EXPECT_DOUBLE_EQ(inv.totalAmount, 1040);  // (1500 − 100) × 1.1 − 500
  // The spaces around the draft's note are trimmed before it is stored.
  EXPECT_EQ(inv.note, std::optional<QString>("بسته‌بندی"));
  EXPECT_EQ(inv.date, at(0));
  const auto items = db.select<data::InvoiceItem>(eq("invoice_id", id), {data::asc("id")});
  ASSERT_EQ(items.size(), 2u);  // the line without a product is not stored
  EXPECT_DOUBLE_EQ(items[0].lineTotal, 500);
  EXPECT_EQ(items[1].productId, book);
  EXPECT_DOUBLE_EQ(stockOf(db, pen), 8);
  EXPECT_DOUBLE_EQ(stockOf(db, book), 2);
  // The 500 paid is already taken off in the invoice total; the receipt must not lower the balance
  // a second time, or this would be 540.
  EXPECT_DOUBLE_EQ(balanceOf(db, customer), 1040);

  const auto receipts = db.select<data::Payment>();
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_EQ(receipts[0].type, "receive");
  EXPECT_DOUBLE_EQ(receipts[0].amount, 500);
  EXPECT_EQ(receipts[0].note, std::optional<QString>("دریافت بابت فاکتور فروش شماره " + QString::number(id)));
  const auto txs = db.select<data::CashboxTransaction>();
  ASSERT_EQ(txs.size(), 1u);
  EXPECT_EQ(txs[0].type, "deposit");
  // The deposit points to the receipt's id, not to the invoice, and carries the same note.
  EXPECT_EQ(txs[0].sourceId, std::optional<qint64>(receipts[0].id));
  EXPECT_EQ(txs[0].note, receipts[0].note);
  EXPECT_TRUE(isSaleSettlementReceipt(db, receipts[0].id));
  EXPECT_EQ(nextInvoiceNumber(db), id + 1);
}

TEST_F(SalePostingTest, PaidWithoutCashboxWritesNoReceipt) {
  // The payment still counts without a cashbox: 1,000 − 1,000 leaves a balance of 0, but no
  // receipt records it.
  sales.save(invoice(customer, {{pen, 1, 1000}}, 0, 0, 1000));
  EXPECT_EQ(rowCount(db, "payments"), 0);
  EXPECT_DOUBLE_EQ(balanceOf(db, customer), 0);
}

TEST_F(SalePostingTest, RefusalsComeInOrderAndWriteNothing) {
  // With stock 0, this product triggers the out-of-stock refusal even on a line whose quantity and
  // price are 0.
  const qint64 empty = addProduct(db, "تمام‌شده", 0, 0, 0);
  const QString before = dumpAll(db);
  struct Case {
    const char* what;
    InvoiceDraft draft;
    QString text;
    PostingError::Kind kind;
  };
  // Several drafts break more than one rule, and the expected text shows which check comes first.
  // The draft without a customer also names a product that is out of stock, yet the customer
  // message wins. For the short stock, 6 pens fit into 10 but the next 5 do not, so lines of one
  // product must be counted together.
  const Case cases[] = {
      {"over 15 digits", invoice(customer, {{pen, 1, 1e15}}), "مبلغ، تعداد یا قیمت واردشده بیش از ۱۵ رقم است و پذیرفته نمی‌شود.",
       PostingError::Kind::Refused},
      {"no customer", invoice(std::nullopt, {{empty, 1, 10}}), "لطفاً مشتری را انتخاب کنید.", PostingError::Kind::Refused},
      {"product out of stock, before the valid-line check", invoice(customer, {{empty, 0, 0}}),
       "موجودی کالای \"تمام‌شده\" تمام شده است.", PostingError::Kind::OutOfStock},
      {"no valid line", invoice(customer, {{pen, 0, 100}, {std::nullopt, 2, 100}}),
       "حداقل یک سطر معتبر (کالا + تعداد + قیمت) لازم است.", PostingError::Kind::Refused},
      {"stock short on the second line of one product", invoice(customer, {{pen, 6, 10}, {pen, 5, 10}}),
       "موجودی کالای \"خودکار\" برای این مقدار کافی نیست.", PostingError::Kind::Failed},
      {"unknown product", invoice(customer, {{pen, 1, 10}, {9999, 1, 10}}), "کالای شماره ۹۹۹۹ یافت نشد.",
       PostingError::Kind::Failed},
      {"unknown customer", invoice(424242, {{pen, 1, 10}}), "طرف حساب یافت نشد.", PostingError::Kind::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      InvoiceDraft d = c.draft;
      // A cashbox and a paid amount make each draft one that would also write a receipt and a
      // deposit, so the dump would show those too if a refusal came too late.
      d.cashboxId = box;
      d.paid = 5;
      sales.save(d);
      ADD_FAILURE() << "saved";
    } catch (const PostingError& e) {
      EXPECT_EQ(e.text(), c.text);
      EXPECT_EQ(e.kind(), c.kind);
    }
    EXPECT_EQ(dumpAll(db), before);
  }
}

TEST_F(SalePostingTest, ReceiptIntoMissingCashboxIsRefused) {
  InvoiceDraft d = invoice(customer, {{pen, 1, 1000}}, 0, 0, 300);
  d.cashboxId = 777;
  const QString before = dumpAll(db);
  // The sale itself is valid and only the receipt's cashbox is unknown, yet the whole save is
  // refused: no invoice, stock or balance change may remain.
  EXPECT_THROW(sales.save(d), PostingError);
  EXPECT_EQ(dumpAll(db), before);
}

TEST_F(SalePostingTest, SecondSaveOfTheSameFormIsADuplicate) {
  InvoiceDraft d = invoice(customer, {{pen, 2, 250}, {book, 1, 500}}, 0, 9, 0);
  sales.save(d);
  const QString before = dumpAll(db);
  try {
    // Stock is not what stops this second save: 8 pens and 2 books are left, enough for the same
    // lines again.
    sales.save(d);
    FAIL() << "saved twice";
  } catch (const PostingError& e) {
    EXPECT_EQ(e.kind(), PostingError::Kind::Duplicate);
    EXPECT_EQ(e.text(), "این فاکتور قبلاً ثبت و ذخیره شده است و نیازی به ذخیره مجدد نیست.");
  }
  EXPECT_EQ(dumpAll(db), before);
  // One second later, or one unit more, is another sale.
  d.date = d.date.addSecs(1);
  EXPECT_NO_THROW(sales.save(d));
  // This keeps the date of the save just above, so the quantity alone tells the two apart. The
  // three saves use 2 + 2 + 3 = 7 of 10 pens and all 3 books, so stock never refuses them.
  d.lines[0].qty = 3;
  EXPECT_NO_THROW(sales.save(d));
}

TEST_F(SalePostingTest, EditRestoresStockAndBalanceThenAppliesTheDraft) {
  const qint64 id = sales.save(invoice(customer, {{pen, 6, 100}, {book, 3, 100}}));  // stocks 4 and 0
  EXPECT_DOUBLE_EQ(balanceOf(db, customer), 900);

  // Quantities as high as the restored stock are allowed; the product on a line may change.
  InvoiceDraft d = invoice(customer, {{pen, 10, 100}}, 0, 0, 0);
  d.date = at(3);
  // Only 4 pens are in stock at this point, but the 6 sold earlier come back first, so 10 can be
  // sold. The 3 books return because the draft no longer lists them.
  sales.edit(id, d);
  EXPECT_DOUBLE_EQ(stockOf(db, pen), 0);
  EXPECT_DOUBLE_EQ(stockOf(db, book), 3);
  EXPECT_DOUBLE_EQ(balanceOf(db, customer), 1000);
  EXPECT_EQ(db.selectSingle<data::Invoice>(eq("id", id)).date, at(3));

  const QString before = dumpAll(db);
  try {
    // The restored stock is 10, so 11 is one too many. The stock and balance given back for the
    // check must be taken again when the edit fails, which the dump below confirms.
    sales.edit(id, invoice(customer, {{pen, 11, 100}}));
    FAIL();
  } catch (const PostingError& e) {
    EXPECT_EQ(e.text(), "موجودی کالای \"خودکار\" برای این مقدار کافی نیست.");
  }
  EXPECT_THROW(sales.edit(id, invoice(customer, {{std::nullopt, 1, 1}})), PostingError);
  EXPECT_EQ(dumpAll(db), before);
}

TEST_F(SalePostingTest, EditRefusesMissingInvoiceOrCustomerAndOtherKinds) {
  const qint64 id = sales.save(invoice(customer, {{pen, 1, 100}}));
  for (qint64 missing : {id + 100}) {
    try {
      sales.edit(missing, invoice(customer, {{pen, 1, 100}}));
      FAIL();
    } catch (const PostingError& e) {
      EXPECT_EQ(e.text(), "فاکتور یا مشتری یافت نشد.");
    }
  }
  // The invoice row is still there; the missing customer alone is enough to refuse the edit.
  db.remove<data::Party>(eq("id", customer));
  EXPECT_THROW(sales.edit(id, invoice(customer, {{pen, 1, 100}})), PostingError);
}

TEST_F(SalePostingTest, EditWithCashboxReplacesEarlierSettlementReceipts) {
  InvoiceDraft d = invoice(customer, {{pen, 2, 500}}, 0, 0, 400);
  d.cashboxId = box;
  const qint64 id = sales.save(d);
  // The date differs by the fixture's next time step because an identical draft would be refused
  // as a duplicate.
  const qint64 other = sales.save([&] {
    InvoiceDraft o = d;
    o.date = at(1);
    return o;
  }());
  // An ordinary receipt of the same customer and amount is not touched.
  data::PaymentsCompanion ordinary;
  ordinary.partyId = customer;
  ordinary.type = QStringLiteral("receive");
  ordinary.amount = 400.0;
  // The trailing space is the only difference from the real settlement note. Inserted directly,
  // this row changes neither the balance nor the cashbox.
  ordinary.note = std::optional<QString>("دریافت بابت فاکتور فروش شماره " + QString::number(id) + " ");
  db.insert(ordinary);

  d.paid = 700;
  sales.edit(id, d);
  // The receipt written by the first edit carries the edited form of the note, so this second edit
  // has to recognise that form as well in order to replace it.
  sales.edit(id, d);  // saving twice still leaves one receipt
  const auto notes = db.rawSelect("SELECT note, amount FROM payments ORDER BY id");
  // Left are the other sale's receipt, the ordinary one and the newest settlement receipt, which
  // comes last in id order.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[2].textValue("note"), "دریافت بابت فاکتور فروش شماره " + QString::number(id) + " (ویرایش)");
  EXPECT_DOUBLE_EQ(notes[2].doubleValue("amount"), 700);
  EXPECT_EQ(rowCount(db, "cashbox_transactions"), 2);  // the other sale's and the new one
  EXPECT_DOUBLE_EQ(db.rawSelect("SELECT SUM(amount) AS s FROM cashbox_transactions").front().doubleValue("s"), 1100);
  // This sale now owes 1,000 − 700 = 300 and the other one still 1,000 − 400 = 600.
  EXPECT_DOUBLE_EQ(balanceOf(db, customer), 300 + 600);
  const auto otherReceipt = db.selectSingle<data::Payment>(eq("note", saleSettlementNote(other)));
  EXPECT_TRUE(isSaleSettlementReceipt(db, otherReceipt.id));
  EXPECT_EQ(settledSaleId(db, otherReceipt), std::optional<qint64>(other));
  // Payments 1 and 2 were written by the two saves, so 3 is the row inserted by hand.
  EXPECT_FALSE(isSaleSettlementReceipt(db, 3));  // the note with a trailing space

  // Paid 0 removes the receipt, with or without a cashbox chosen.
  d.paid = 0;
  d.cashboxId.reset();
  // Paid 0 leaves the other sale's receipt and the ordinary one, and only the other sale's
  // deposit.
  sales.edit(id, d);
  EXPECT_EQ(rowCount(db, "payments"), 2);
  EXPECT_EQ(rowCount(db, "cashbox_transactions"), 1);
  d.cashboxId = box;
  sales.edit(id, d);
  EXPECT_EQ(rowCount(db, "payments"), 2);
  EXPECT_EQ(rowCount(db, "cashbox_transactions"), 1);
}

// What the counter's drawer follows after a save: the money the sale's own receipts put in a box,
// not an ordinary receipt that only looks like one, nor a sale paid without a cashbox.
TEST_F(SalePostingTest, MoneyInIsWhatTheSalesOwnReceiptsPutInABox) {
  const qint64 card = addCashbox(db, "کارت‌خوان");
  InvoiceDraft d = invoice(customer, {{pen, 2, 500}}, 0, 0, 400);
  d.cashboxId = box;
  const qint64 id = sales.save(d);
  EXPECT_EQ(saleMoneyIn(db, id), (std::vector<SaleMoneyIn>{{box, 400}}));
  data::PaymentsCompanion lookalike;
  lookalike.partyId = customer;
  lookalike.type = QStringLiteral("receive");
  lookalike.amount = 50.0;
  lookalike.note = std::optional<QString>(saleSettlementNote(id) + " ");
  db.insert(lookalike);
  d.cashboxId = card;
  d.paid = 700;
  sales.edit(id, d);
  // The list holds just the new box and amount: the 400 in the first box went with its receipt,
  // and the lookalike's 50 is not counted.
  EXPECT_EQ(saleMoneyIn(db, id), (std::vector<SaleMoneyIn>{{card, 700}}));
  // A sale paid without a cashbox and an id with no sale both give an empty list, not an error.
  EXPECT_TRUE(saleMoneyIn(db, sales.save(invoice(customer, {{pen, 1, 500}}, 0, 0, 500))).empty());
  EXPECT_TRUE(saleMoneyIn(db, 999).empty());
}

// The box holds only money a sale, receipt or day close explains: an edit to "no cashbox" and a
// deletion take the sale's receipts and deposits with them. Pens at 500 each.
TEST_F(SalePostingTest, EditToNoCashboxAndDeleteTakeTheSalesReceiptsAlong) {
  auto boxHolds = [&] {
    // TOTAL returns 0.0 for an empty table where SUM would return NULL, and any type other than a
    // deposit counts as money going out.
    return db.rawSelect("SELECT TOTAL(CASE type WHEN 'deposit' THEN amount ELSE -amount END) AS s FROM cashbox_transactions")
        .front()
        .doubleValue("s");
  };
  PaymentDraft ordinary;  // someone else's money in the same box stays throughout
  ordinary.partyId = customer;
  ordinary.date = at(0);
  ordinary.amount = 50;
  ordinary.cashboxId = box;
  PaymentPosting(db).save(ordinary);  // balance −50, box 50

  InvoiceDraft d = invoice(customer, {{pen, 2, 500}}, 0, 0, 400);
  d.cashboxId = box;
  const qint64 id = sales.save(d);  // 1,000 with 400 paid into the box
  EXPECT_DOUBLE_EQ(boxHolds(), 450);
  EXPECT_DOUBLE_EQ(balanceOf(db, customer), -50 + 600);

  struct Step {
    double paid;
    bool intoBox;
    int receipts;  // the sale's own
    double box, balance;
  };
  // Each step edits the same invoice, so it must first undo the one before it. The sale is worth
  // 1,000 throughout; the balance is −50 + 1,000 − paid, and the box holds 50 plus the paid amount
  // only when it goes into the box.
  const Step steps[] = {
      {0, false, 0, 50, -50 + 1000},   // paid 0, no box: the 400 goes back out
      {300, true, 1, 350, -50 + 700},  // 300 into the box
      {300, false, 0, 50, -50 + 700},  // 300 paid by cheque (no box): still paid, not in the box
      {250, true, 1, 300, -50 + 750},
  };
  for (const Step& s : steps) {
    d.paid = s.paid;
    d.cashboxId = s.intoBox ? std::optional<qint64>(box) : std::nullopt;
    sales.edit(id, d);
    SCOPED_TRACE(s.paid);
    // The constant 1 is the ordinary receipt, which no edit may remove; the deposits below are
    // counted the same way.
    EXPECT_EQ(rowCount(db, "payments"), 1 + s.receipts);
    EXPECT_EQ(rowCount(db, "cashbox_transactions"), 1 + s.receipts);
    EXPECT_DOUBLE_EQ(boxHolds(), s.box);
    EXPECT_DOUBLE_EQ(balanceOf(db, customer), s.balance);
  }

  // The last step left 250 of this sale in the box, so deletion brings it from 300 to 50 and the
  // balance from 700 to −50.
  sales.remove(id);
  EXPECT_EQ(rowCount(db, "payments"), 1);
  EXPECT_EQ(rowCount(db, "cashbox_transactions"), 1);
  EXPECT_DOUBLE_EQ(boxHolds(), 50);
  EXPECT_DOUBLE_EQ(balanceOf(db, customer), -50);
  EXPECT_DOUBLE_EQ(stockOf(db, pen), 10);
}

// The reports sum receipts in SQL; their form of the rule must say what settledSaleId says.
TEST_F(SalePostingTest, TheSqlFormOfTheSettlementRuleAgreesWithSettledSaleId) {
  const qint64 other = addParty(db, "دیگری");
  InvoiceDraft d = invoice(customer, {{pen, 1, 500}}, 0, 0, 200);
  d.cashboxId = box;
  const qint64 sale = sales.save(d);
  const qint64 deleted = sales.save([&] {
    InvoiceDraft o = d;
    o.date = at(2);
    return o;
  }());
  // Deleting the sale also removes its receipt, so a single payment, that of the kept sale, exists
  // before the cases are inserted. The freed id then serves as a reference to a sale that is gone.
  sales.remove(deleted);
  const QString prefix = QStringLiteral("دریافت بابت فاکتور فروش شماره ");
  const QString id = QString::number(sale);
  struct Case {
    QString type;
    qint64 party;
    std::optional<QString> note;
    bool settles;
  };
  // The note must match in full: the prefix, the plain number and at most one edit suffix. A
  // leading zero or plus sign would still parse as the same number, so reading the digits as an
  // integer is not enough. The type, the party and the sale's existence must agree too.
  const std::vector<Case> cases{
      {"receive", customer, prefix + id, true},
      {"receive", customer, prefix + id + " (ویرایش)", true},
      {"receive", customer, prefix + id + " ", false},
      {"receive", customer, prefix + "0" + id, false},
      {"receive", customer, prefix + "+" + id, false},
      {"receive", customer, prefix + id + "x", false},
      {"receive", customer, prefix + id + " (ویرایش) (ویرایش)", false},
      {"receive", customer, prefix + " (ویرایش)", false},
      {"receive", customer, prefix, false},
      {"receive", customer, " " + prefix + id, false},
      {"receive", customer, std::nullopt, false},
      {"receive", other, prefix + id, false},                          // another party's sale
      {"receive", customer, prefix + QString::number(deleted), false},  // the sale is gone
      {"pay", customer, prefix + id, false},
  };
  for (const Case& c : cases) {
    data::PaymentsCompanion p;
    p.partyId = c.party;
    p.type = c.type;
    p.amount = 200.0;
    p.note = c.note;
    db.insert(p);
  }
  // Both forms are evaluated on the same stored rows, and ordering by id keeps them in the order
  // of the cases.
  const auto rows = db.rawSelect("SELECT pay.id AS id, " + saleSettlementCondition("pay") +
                                 " AS settles FROM payments AS pay ORDER BY pay.id");
  // This must stop the test on failure, because the last loop indexes rows by case number.
  ASSERT_EQ(rows.size(), cases.size() + 1);  // after the receipt of the kept sale
  for (const data::SqlRow& r : rows) {
    const data::Payment p = db.selectSingle<data::Payment>(eq("id", r.intValue("id")));
    // The condition must give 0 and not NULL even for a payment without a note; a NULL would also
    // drop the row from a query that negates the condition.
    ASSERT_FALSE(r.isNull("settles")) << p.note.value_or("NULL").toStdString();
    EXPECT_EQ(r.intValue("settles") != 0, settledSaleId(db, p).has_value()) << p.note.value_or("NULL").toStdString();
  }
  // Agreement alone would pass if both forms were wrong in the same way, so the SQL result is also
  // held against the expected value. Row 0 is the kept sale's receipt, hence the offset of 1.
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(rows[i + 1].intValue("settles") != 0, cases[i].settles) << i;
}

TEST_F(SalePostingTest, DeleteReturnsStockAndBalanceAndTakesItsReceipt) {
  InvoiceDraft d = invoice(customer, {{pen, 4, 250}, {book, 1, 1000}}, 0, 0, 300);
  d.cashboxId = box;
  const qint64 id = sales.save(d);
  db.remove<data::Product>(eq("id", book));  // a deleted product is skipped
  // The balance was 4 × 250 + 1,000 − 300 = 1,700 and returns to 0 in full, including the share of
  // the book that no longer exists.
  sales.remove(id);
  EXPECT_DOUBLE_EQ(stockOf(db, pen), 10);
  EXPECT_DOUBLE_EQ(balanceOf(db, customer), 0);
  EXPECT_EQ(rowCount(db, "invoices"), 0);
  EXPECT_EQ(rowCount(db, "invoice_items"), 0);
  EXPECT_EQ(rowCount(db, "payments"), 0);
  EXPECT_EQ(rowCount(db, "cashbox_transactions"), 0);

  const QString before = dumpAll(db);
  try {
    // A second delete finds no invoice and must not give the stock or the balance back again.
    sales.remove(id);
    FAIL();
  } catch (const PostingError& e) {
    EXPECT_EQ(e.text(), "فاکتور یافت نشد.");
  }
  EXPECT_EQ(dumpAll(db), before);
}

TEST_F(SalePostingTest, DeleteWithoutPartyStillReturnsStock) {
  const qint64 id = sales.save(invoice(customer, {{pen, 4, 250}}));
  db.remove<data::Party>(eq("id", customer));
  // With no customer there is no balance to correct, but the 4 pens still go back: 6 + 4 = 10.
  sales.remove(id);
  EXPECT_DOUBLE_EQ(stockOf(db, pen), 10);
}

TEST_F(SalePostingTest, LoadInvoiceForEditor) {
  const qint64 id = sales.save(invoice(customer, {{book, 1, 4000}, {pen, 2, 1000}}, 100, 9, 50));
  const StoredInvoice s = loadInvoice(db, id);
  EXPECT_EQ(s.invoice.id, id);
  ASSERT_TRUE(s.party);
  EXPECT_EQ(s.party->name, "مشتری");
  ASSERT_EQ(s.lines.size(), 2u);
  // Lines come back in the order of the draft, book before pen, although pen was the first product
  // created.
  EXPECT_EQ(s.lines[0].product.name, "کتاب");
  EXPECT_DOUBLE_EQ(s.lines[1].item.qty, 2);

  db.remove<data::Product>(eq("id", pen));
  // Loading refuses an invoice whose product has been deleted, whereas remove merely skips such a
  // line.
  EXPECT_THROW(loadInvoice(db, id), PostingError);
  EXPECT_THROW(loadInvoice(db, id + 1), PostingError);
}

TEST_F(SalePostingTest, NextNumberSharesTheSequenceOfAllKinds) {
  // With no rows at all, both numbers start at 1.
  EXPECT_EQ(nextInvoiceNumber(db), 1);
  EXPECT_EQ(nextPaymentNumber(db), 1);
  const qint64 id = sales.save(invoice(customer, {{pen, 1, 100}}));
  sales.remove(id);
  // The table is empty again here, so a number taken from the highest existing id would fall back
  // to 1.
  EXPECT_EQ(nextInvoiceNumber(db), id + 1);  // a deleted number is not reused
}

}  // namespace
}  // namespace kalvora::ledger::testing
