// The balance rule around one invoice: before, after, after an edit, and what a payment leaves of an invoice.
#include <gtest/gtest.h>

#include "ledger/balance_rule.h"

namespace kalvora::ledger {
namespace {

TEST(BalanceRuleTest, AfterAnInvoiceByKind) {
  const struct {
    InvoiceKind kind;
    double before, net, after;
  } cases[] = {
      {InvoiceKind::Sale, 100'000, 436'140, 536'140},
      {InvoiceKind::Sale, -50'000, 20'000, -30'000},
      {InvoiceKind::Sale, 0, -5'000, -5'000},  // paid beyond the invoice: the store owes
      {InvoiceKind::SaleReturn, 100'000, 30'000, 70'000},
      {InvoiceKind::SaleReturn, 0, 0, 0},
      {InvoiceKind::Purchase, 0, 20'000, -20'000},
      {InvoiceKind::Purchase, -10'000, -3'000, -7'000},
      {InvoiceKind::PurchaseReturn, -50'000, 4'000, -46'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(invoiceTypeText(c.kind).toStdString() + " before " + std::to_string(c.before));
    EXPECT_DOUBLE_EQ(balanceAfterInvoice(c.kind, c.before, c.net), c.after);
    EXPECT_DOUBLE_EQ(balanceAfterInvoice(invoiceTypeText(c.kind), c.before, c.net), c.after);
  }
  // A document of no invoice kind moves nothing.
  EXPECT_DOUBLE_EQ(balanceAfterInvoice(QStringLiteral("receive"), 700, 300), 700);
  EXPECT_DOUBLE_EQ(balanceBeforeStoredInvoice(QStringLiteral("receive"), 700, 300), 700);
}

TEST(BalanceRuleTest, StoredAndEditedInvoicesAgreeWithThePrintedBalance) {
  const struct {
    InvoiceKind kind;
    double now, stored, before;  // the party's balance now already holds the stored total
    double net, afterEdit;
  } cases[] = {
      {InvoiceKind::Sale, 700'000, 300'000, 400'000, 150'000, 550'000},
      {InvoiceKind::SaleReturn, 250'000, 50'000, 300'000, 100'000, 200'000},
      {InvoiceKind::Purchase, -20'000, 20'000, 0, 5'000, -5'000},
      {InvoiceKind::PurchaseReturn, 0, 1'000, -1'000, 3'000, 2'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(invoiceTypeText(c.kind).toStdString());
    EXPECT_DOUBLE_EQ(balanceBeforeStoredInvoice(c.kind, c.now, c.stored), c.before);
    EXPECT_DOUBLE_EQ(balanceBeforeStoredInvoice(invoiceTypeText(c.kind), c.now, c.stored), c.before);
    EXPECT_DOUBLE_EQ(balanceAfterEditedInvoice(c.kind, c.now, c.stored, c.net), c.afterEdit);
    // The form shows the edit's balance; the printout starts from the balance before it.
    EXPECT_DOUBLE_EQ(balanceAfterInvoice(c.kind, c.before, c.net), c.afterEdit);
    // Edited to the same amount, the balance stays where it is.
    EXPECT_DOUBLE_EQ(balanceAfterEditedInvoice(c.kind, c.now, c.stored, c.stored), c.now);
    // What the form starts from: the stored invoice taken out; a new one from the balance as it
    // stands; without a party, 0.
    EXPECT_DOUBLE_EQ(balanceBeforeInvoice(c.kind, c.now, c.stored), c.before);
    EXPECT_DOUBLE_EQ(balanceBeforeInvoice(c.kind, c.now, std::nullopt), c.now);
    EXPECT_DOUBLE_EQ(balanceBeforeInvoice(c.kind, std::nullopt, c.stored), 0);
  }
}

TEST(BalanceRuleTest, WhatAPaymentLeavesOfAnInvoice) {
  const struct {
    double total, paying, left;
  } cases[] = {{1'000, 400, 600}, {1'000, 1'000, 0}, {1'000, 1'500, -500}, {0, 0, 0}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(invoiceLeftAfterPayment(c.total, c.paying), c.left) << c.total << " " << c.paying;
}

}  // namespace
}  // namespace kalvora::ledger
