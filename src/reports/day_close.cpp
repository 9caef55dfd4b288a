/*
 * Gathers the figures for closing one day and compares a counted amount of cash with the expected
 * one. readDayClose runs four grouped queries over the same pair of bounds: invoices by kind,
 * payments by the way they were made, cashbox balances, then incomes and expenses. Row by row it
 * fills one DayCloseFigures, whose methods sum or look up the cashboxes. compareCounted and
 * cashCountLabel work on plain values and need no database.
 */
#include "reports/day_close.h"

#include <cmath>

#include "data/app_database.h"
#include "ledger/invoice_kind.h"
#include "ledger/sale_posting.h"
#include "reports/invoice_amount.h"

namespace kalvora::reports {

namespace {

// ?1 the day's start, ?2 the next day's start. The gross of each invoice is read from the
// covering index of its lines.
QString invoiceSql() {
  // The lines are summed in a subquery per invoice and not joined: with a join, an invoice of
  // three lines would count three times, and so would its discount, net and paid amounts.
  return QStringLiteral(
             "SELECT i.\"type\" AS type, COUNT(*) AS n, "
             "TOTAL((SELECT TOTAL(l.\"line_total\") FROM \"invoice_items\" AS l WHERE l.\"invoice_id\" = i.\"id\")) AS gross, "
             "TOTAL(i.\"discount_amount\") AS discount, TOTAL(%1) AS net, TOTAL(i.\"paid_amount\") AS paid "
             "FROM \"invoices\" AS i WHERE i.\"date\" >= ?1 AND i.\"date\" < ?2 GROUP BY i.\"type\"")
      .arg(invoiceAmountSql(QStringLiteral("i")));
}

// A payment's way: its cheque first (a cleared cheque also moves a box, as the same money),
// then a movement of a box, else none.
QString paymentSql() {
  // EXISTS gives each payment one way however many cheques or movements point to it, so no amount
  // is counted twice. A CASE that does not match yields NULL, which TOTAL skips. A sale's own
  // receipt is left out, as its money is already in the invoices' paid sum.
  return QStringLiteral(
             "SELECT pay.\"type\" AS type, COUNT(*) AS n, TOTAL(pay.\"amount\") AS total, "
             "TOTAL(CASE WHEN k = 1 THEN pay.\"amount\" END) AS cheque, "
             "TOTAL(CASE WHEN k = 2 THEN pay.\"amount\" END) AS cashbox "
             "FROM (SELECT p.*, CASE "
             "WHEN EXISTS (SELECT 1 FROM \"cheques\" AS ch WHERE ch.\"payment_id\" = p.\"id\") THEN 1 "
             "WHEN EXISTS (SELECT 1 FROM \"cashbox_transactions\" AS t WHERE t.\"source_type\" = 'payment' "
             "AND t.\"source_id\" = p.\"id\") THEN 2 ELSE 0 END AS k "
             "FROM \"payments\" AS p WHERE p.\"date\" >= ?1 AND p.\"date\" < ?2 AND p.\"type\" IN ('receive', 'pay') "
             "AND NOT %1) AS pay GROUP BY pay.\"type\"")
      .arg(ledger::saleSettlementCondition(QStringLiteral("p")));
}

// Grouped by cashbox so that one read serves both the day's totals and each box's share. The
// column names come from the first SELECT of the union.
const QString kMovementSql = QStringLiteral(
    "SELECT 'income' AS kind, \"cashbox_id\" AS box, COUNT(*) AS n, TOTAL(\"amount\") AS total FROM \"incomes\" "
    "WHERE \"date\" >= ?1 AND \"date\" < ?2 GROUP BY \"cashbox_id\" "
    "UNION ALL "
    "SELECT 'expense', \"cashbox_id\", COUNT(*), TOTAL(\"amount\") FROM \"expenses\" "
    "WHERE \"date\" >= ?1 AND \"date\" < ?2 GROUP BY \"cashbox_id\"");

// The balance rule (deposits − withdrawals, any other type counts for neither). The balance
// before the day is the whole balance (the books' kept cashbox totals, as the cashbox list shows
// it) less what came after the start, so that a recent day — the usual close — reads only a few
// movements.
const QString kCashboxSql = QStringLiteral(
    "SELECT c.\"id\" AS id, c.\"name\" AS name, "
    "COALESCE((SELECT b.\"balance\" FROM \"temp\".\"%1\" AS b WHERE b.\"cashbox_id\" = c.\"id\"), 0.0) AS whole, "
    "(SELECT TOTAL(CASE t.\"type\" WHEN 'deposit' THEN t.\"amount\" WHEN 'withdraw' THEN -t.\"amount\" END) "
    " FROM \"cashbox_transactions\" AS t WHERE t.\"cashbox_id\" = c.\"id\" AND t.\"date\" >= ?2) AS later, "
    "(SELECT TOTAL(CASE WHEN t.\"type\" = 'deposit' THEN t.\"amount\" END) "
    " FROM \"cashbox_transactions\" AS t WHERE t.\"cashbox_id\" = c.\"id\" AND t.\"date\" >= ?1 AND t.\"date\" < ?2) AS dep, "
    "(SELECT TOTAL(CASE WHEN t.\"type\" = 'withdraw' THEN t.\"amount\" END) "
    " FROM \"cashbox_transactions\" AS t WHERE t.\"cashbox_id\" = c.\"id\" AND t.\"date\" >= ?1 AND t.\"date\" < ?2) AS wd "
    "FROM \"cashboxes\" AS c ORDER BY c.\"id\"")
        .arg(QLatin1String(data::AppDatabase::kCashboxTotals));

InvoiceDayFigures invoiceFigures(const data::SqlRow& r) {
  InvoiceDayFigures f;
  f.count = r.intValue(QStringLiteral("n"));
  f.gross = r.doubleValue(QStringLiteral("gross"));
  f.discount = r.doubleValue(QStringLiteral("discount"));
  f.net = r.doubleValue(QStringLiteral("net"));
  f.paid = r.doubleValue(QStringLiteral("paid"));
  // Tax is what is left once the lines and the discount are accounted for: gross 1000, discount
  // 100 and net 990 give 990 - 900 = 90.
  f.tax = f.net - (f.gross - f.discount);
  return f;
}

}  // namespace

double DayCloseFigures::cashboxesOpening() const {
  double s = 0;
  for (const CashboxDayFigures& c : cashboxes) s += c.opening;
  return s;
}

double DayCloseFigures::cashboxesClosing() const {
  double s = 0;
  for (const CashboxDayFigures& c : cashboxes) s += c.closing;
  return s;
}

// The pointer leads into this object's own list, so it holds only while that list is neither
// changed nor destroyed. An unknown id gives null.
const CashboxDayFigures* DayCloseFigures::cashbox(qint64 id) const {
  for (const CashboxDayFigures& c : cashboxes)
    if (c.id == id) return &c;
  return nullptr;
}

DayCloseFigures readDayClose(data::AppDatabase& db, const QDate& day) {
  DayCloseFigures f;
  f.day = day;
  f.from = day.startOfDay(Qt::LocalTime);
  f.to = day.addDays(1).startOfDay(Qt::LocalTime);
  const data::SqlValues bounds{data::SqlValue(f.from.toSecsSinceEpoch()), data::SqlValue(f.to.toSecsSinceEpoch())};

  // The reads run one after another on the program's one connection: no write falls between them.
  for (const data::SqlRow& r : db.rawSelect(invoiceSql(), bounds)) {
    const std::optional<ledger::InvoiceKind> kind = ledger::invoiceKindOf(r.textValue(QStringLiteral("type")));
    // An invoice of an unknown type is counted in none of the four groups.
    if (!kind) continue;
    switch (*kind) {
      // Plain assignment is enough because the query groups by type; a kind with no invoices that
      // day keeps its default figures.
      case ledger::InvoiceKind::Sale: f.sales = invoiceFigures(r); break;
      case ledger::InvoiceKind::SaleReturn: f.saleReturns = invoiceFigures(r); break;
      case ledger::InvoiceKind::Purchase: f.purchases = invoiceFigures(r); break;
      case ledger::InvoiceKind::PurchaseReturn: f.purchaseReturns = invoiceFigures(r); break;
    }
  }
  for (const data::SqlRow& r : db.rawSelect(paymentSql(), bounds)) {
    MoneyByMethod m;
    m.count = r.intValue(QStringLiteral("n"));
    m.total = r.doubleValue(QStringLiteral("total"));
    m.cheque = r.doubleValue(QStringLiteral("cheque"));
    m.cashbox = r.doubleValue(QStringLiteral("cashbox"));
    // What has neither a cheque nor a cashbox movement: of 1000 in total, 400 by cheque and 500
    // through a box, 100 remains. The query lets through only 'receive' and 'pay', so whatever is
    // not a receipt below is a payment.
    m.unrecorded = m.total - m.cheque - m.cashbox;
    (r.textValue(QStringLiteral("type")) == QLatin1String("receive") ? f.receipts : f.payments) = m;
  }
  // Has to run before the next query, which takes each box's whole balance from the kept totals;
  // outdated totals would shift opening and closing alike.
  db.freshCashboxTotals();
  for (const data::SqlRow& r : db.rawSelect(kCashboxSql, bounds)) {
    CashboxDayFigures c;
    c.id = r.intValue(QStringLiteral("id"));
    c.name = r.textValue(QStringLiteral("name"));
    c.deposits = r.doubleValue(QStringLiteral("dep"));
    c.withdrawals = r.doubleValue(QStringLiteral("wd"));
    // `later` starts at the next day's start, so this is the balance at the end of the day. With a
    // whole balance of 1000 and 200 moved since, closing is 800.
    c.closing = r.doubleValue(QStringLiteral("whole")) - r.doubleValue(QStringLiteral("later"));
    // Undoes the day's own movements: from a closing of 800, with 300 deposited and 100 withdrawn,
    // the opening is 600.
    c.opening = c.closing - (c.deposits - c.withdrawals);
    f.cashboxes.push_back(c);
  }
  // Comes after the cashbox loop because it adds each box's share to the entries made there.
  // Opening and closing stay as they are, since they rest on the cashbox movements alone.
  for (const data::SqlRow& r : db.rawSelect(kMovementSql, bounds)) {
    const bool income = r.textValue(QStringLiteral("kind")) == QLatin1String("income");
    const double total = r.doubleValue(QStringLiteral("total"));
    (income ? f.incomeCount : f.expenseCount) += r.intValue(QStringLiteral("n"));
    (income ? f.incomes : f.expenses) += total;
    // An amount whose box is not in the list still counts in the day's totals above.
    for (CashboxDayFigures& c : f.cashboxes)
      if (c.id == r.intValue(QStringLiteral("box"))) (income ? c.incomes : c.expenses) += total;
  }
  return f;
}

// The sign follows the count: 5000 expected and 4800 counted give -200, which is Short.
CashCount compareCounted(double expected, double counted) {
  CashCount c;
  c.difference = counted - expected;
  // Amounts are whole Rials: less than half a Rial is no difference.
  if (std::abs(c.difference) < 0.5) {
    // Set to exact zero so that the number agrees with Even; a difference of 0.3 is reported as 0,
    // while one of exactly 0.5 counts as Over.
    c.difference = 0;
    c.result = CashCountResult::Even;
  } else {
    c.result = c.difference < 0 ? CashCountResult::Short : CashCountResult::Over;
  }
  return c;
}

QString cashCountLabel(CashCountResult result) {
  switch (result) {
    case CashCountResult::Short: return QStringLiteral("کسری");
    case CashCountResult::Over: return QStringLiteral("اضافه");
    // Shares the final return, which also answers for a value outside the enum.
    case CashCountResult::Even: break;
  }
  return QStringLiteral("بدون اختلاف");
}

}  // namespace kalvora::reports
