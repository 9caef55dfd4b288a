// DayClose: the figures of one day's close (the X and Z reports) — sales and returns, the money
// received and paid by the way the books know, incomes and expenses, and each cashbox's balance
// at the start and the end of the day — each read with SQL aggregates.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::reports {

// One kind of invoice over the day. gross is the sum of the line totals, net the amount before
// payment (stored total + paid), tax what makes gross − discount + tax = net, paid the amount
// settled on the invoices when they were saved.
struct InvoiceDayFigures {
  qint64 count = 0;
  double gross = 0, discount = 0, tax = 0, net = 0, paid = 0;
  friend bool operator==(const InvoiceDayFigures&, const InvoiceDayFigures&) = default;
};

// Payment documents of one direction, split by the way the books show: a cheque row of the
// payment, else a movement of a cashbox, else neither (no box was chosen).
struct MoneyByMethod {
  qint64 count = 0;
  double total = 0, cheque = 0, cashbox = 0, unrecorded = 0;
  friend bool operator==(const MoneyByMethod&, const MoneyByMethod&) = default;
};

struct CashboxDayFigures {
  qint64 id = 0;
  QString name;
  double opening = 0;      // all movements before the day
  double deposits = 0;     // the day's "deposit" movements
  double withdrawals = 0;  // the day's "withdraw" movements
  double closing = 0;      // all movements before the end of the day
  double incomes = 0, expenses = 0;  // the day's incomes and expenses in this box
  friend bool operator==(const CashboxDayFigures&, const CashboxDayFigures&) = default;
};

struct DayCloseFigures {
  QDate day;
  QDateTime from, to;  // [from, to): 00:00 of the day and of the next
  InvoiceDayFigures sales, saleReturns, purchases, purchaseReturns;
  // Receipts and payment documents of the day. A sale's own receipt (the ledger's settlement
  // rule) is left out: its money is already in sales.paid.
  MoneyByMethod receipts, payments;
  qint64 incomeCount = 0, expenseCount = 0;
  double incomes = 0, expenses = 0;
  std::vector<CashboxDayFigures> cashboxes;  // every cashbox in table order

  // Money received on the day: paid on sales and purchase returns, receipts, incomes.
  double totalReceived() const { return sales.paid + purchaseReturns.paid + receipts.total + incomes; }
  // Money paid out: paid on purchases and sale returns, payment documents, expenses.
  double totalPaid() const { return purchases.paid + saleReturns.paid + payments.total + expenses; }
  double cashboxesOpening() const;
  double cashboxesClosing() const;
  const CashboxDayFigures* cashbox(qint64 id) const;
};

// The figures of the local day `day`. Throws data::DataError when a read fails.
DayCloseFigures readDayClose(data::AppDatabase& db, const QDate& day);

// Counted cash against the expected balance: counted − expected (negative: a shortage).
enum class CashCountResult { Short, Over, Even };
struct CashCount {
  double difference = 0;
  CashCountResult result = CashCountResult::Even;
};
CashCount compareCounted(double expected, double counted);
// "کسری", "اضافه" or "بدون اختلاف".
QString cashCountLabel(CashCountResult result);

}  // namespace kalvora::reports
