// Small books for the ledger tests: a fresh database, row builders, a dump of every table and the books' invariants.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>

#include "data/app_database.h"
#include "ledger/drafts.h"
#include "support/temp_database.h"

// Readable QString values in assertion messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace kalvora::ledger::testing {

qint64 addProduct(data::AppDatabase& db, const QString& name, double stock, double buyPrice = 0, double sellPrice = 0);
qint64 addParty(data::AppDatabase& db, const QString& name, double openingDebit = 0, double openingCredit = 0);
qint64 addCashbox(data::AppDatabase& db, const QString& name);

data::Product product(data::AppDatabase& db, qint64 id);
data::Party party(data::AppDatabase& db, qint64 id);
double balanceOf(data::AppDatabase& db, qint64 partyId);
double stockOf(data::AppDatabase& db, qint64 productId);
int rowCount(data::AppDatabase& db, const QString& table);

// A fixed moment, whole seconds, so dates survive the round trip exactly.
QDateTime at(int day, int hour = 10);

InvoiceDraft invoice(std::optional<qint64> partyId, std::vector<InvoiceLine> lines, double discount = 0,
                     double taxPercent = 0, double paid = 0);

// Every table, every column as typed literal text, in id order, and after them the tables' id
// counters (under "== id counters"), on either engine.
QString dumpAll(data::AppDatabase& db);

// Long seeded runs need no disk sync per commit: off for the file (the test server runs
// without it anyway).
void skipDiskSync(data::AppDatabase& db);

// Balances and stock as they stood when the books were seeded, before any posting.
struct Openings {
  QHash<qint64, double> balance;  // party id -> opening debit − opening credit
  QHash<qint64, double> stock;    // product id -> stock
  // Balance moves the rules leave behind without a row to explain them (a settlement receipt
  // edited or deleted through the payment operations), per party.
  QHash<qint64, double> residue;
};
Openings readOpenings(data::AppDatabase& db);

// The invariants of the books, as a list of broken ones (empty when all hold):
// - each party's balance = opening + signed totals of its invoices + signed amounts of its
//   payments, except receipts whose note marks them as sale settlements (they never moved
//   it) + the residue + the debts bounced or cancelled cheques put back;
// - each product's stock = opening + the signed quantities of the lines of existing invoices;
// - each sourced cashbox transaction points to an existing payment, income or expense of the
//   same amount and direction; each cheque of a payment to an existing payment of the same
//   amount;
// - a payment settled by cheque moves a box only as the one movement of its cleared cheque,
//   and every cleared cheque naming a box has it; each box's balance read equals its incomes
//   − expenses + its payments' own movements ± its cleared cheques + unsourced movements.
std::vector<std::string> brokenInvariants(data::AppDatabase& db, const Openings& openings);

class LedgerTest : public ::testing::Test {
 protected:
  LedgerTest() : db(temp.book()) {}
  TempDatabase temp;
  data::AppDatabase db;
};

}  // namespace kalvora::ledger::testing
