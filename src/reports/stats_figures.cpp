#include "reports/stats_figures.h"

#include "core/jalali_calendar.h"
#include "data/app_database.h"
#include "ledger/sale_posting.h"
#include "reports/invoice_amount.h"

namespace kalvora::reports {

namespace {

// ?1 today's start, ?2 the week's start, ?3 the month's start, ?4 the end of today. Each figure
// is summed over the widest period and split by CASE, so one pass reads each document once.
QString invoiceSql() {
  return QStringLiteral(
             "SELECT "
             "TOTAL(CASE WHEN i.\"type\" = 'sale' AND i.\"date\" >= ?1 THEN %1 END) AS sales_d, "
             "TOTAL(CASE WHEN i.\"type\" = 'sale' AND i.\"date\" >= ?2 THEN %1 END) AS sales_w, "
             "TOTAL(CASE WHEN i.\"type\" = 'sale' AND i.\"date\" >= ?3 THEN %1 END) AS sales_m, "
             "TOTAL(CASE WHEN i.\"type\" = 'sale' AND i.\"date\" >= ?1 AND c.is_customer AND i.\"paid_amount\" > 0 THEN i.\"paid_amount\" END) AS recv_d, "
             "TOTAL(CASE WHEN i.\"type\" = 'sale' AND i.\"date\" >= ?2 AND c.is_customer AND i.\"paid_amount\" > 0 THEN i.\"paid_amount\" END) AS recv_w, "
             "TOTAL(CASE WHEN i.\"type\" = 'sale' AND i.\"date\" >= ?3 AND c.is_customer AND i.\"paid_amount\" > 0 THEN i.\"paid_amount\" END) AS recv_m, "
             "TOTAL(CASE WHEN i.\"type\" = 'purchase' AND i.\"date\" >= ?1 AND c.is_supplier AND i.\"paid_amount\" > 0 THEN i.\"paid_amount\" END) AS buy_d, "
             "TOTAL(CASE WHEN i.\"type\" = 'purchase' AND i.\"date\" >= ?2 AND c.is_supplier AND i.\"paid_amount\" > 0 THEN i.\"paid_amount\" END) AS buy_w, "
             "TOTAL(CASE WHEN i.\"type\" = 'purchase' AND i.\"date\" >= ?3 AND c.is_supplier AND i.\"paid_amount\" > 0 THEN i.\"paid_amount\" END) AS buy_m "
             "FROM \"invoices\" AS i "
             "LEFT JOIN (SELECT \"id\", \"type\" IN ('customer', 'both') AS is_customer, \"type\" IN ('supplier', 'both') AS is_supplier "
             "FROM \"parties\") AS c ON c.\"id\" = i.\"party_id\" "
             "WHERE i.\"type\" IN ('sale', 'purchase') AND i.\"date\" >= min(?2, ?3) AND i.\"date\" < ?4")
      .arg(invoiceAmountSql(QStringLiteral("i")));
}

// Read from the covering index "idx_invoices_sale_amount" alone.
QString totalSalesSql() {
  return QStringLiteral("SELECT TOTAL(%1) AS v FROM \"invoices\" WHERE \"type\" = 'sale'")
      .arg(invoiceAmountSql(QStringLiteral("\"invoices\"")));
}

// Kind of a payment: 1 a receipt from a customer that is not a sale's own receipt, 2 a payment to
// a supplier, 3 a payment to anyone else; other rows count nowhere.
QString paymentSql() {
  return QStringLiteral(
             "SELECT "
             "TOTAL(CASE WHEN k = 1 AND d >= ?1 THEN a END) AS recv_d, TOTAL(CASE WHEN k = 1 AND d >= ?2 THEN a END) AS recv_w, "
             "TOTAL(CASE WHEN k = 1 AND d >= ?3 THEN a END) AS recv_m, TOTAL(CASE WHEN k = 2 AND d >= ?1 THEN a END) AS buy_d, "
             "TOTAL(CASE WHEN k = 2 AND d >= ?2 THEN a END) AS buy_w, TOTAL(CASE WHEN k = 2 AND d >= ?3 THEN a END) AS buy_m, "
             "TOTAL(CASE WHEN k = 3 AND d >= ?1 THEN a END) AS other_d, TOTAL(CASE WHEN k = 3 AND d >= ?2 THEN a END) AS other_w, "
             "TOTAL(CASE WHEN k = 3 AND d >= ?3 THEN a END) AS other_m "
             "FROM (SELECT pay.\"date\" AS d, pay.\"amount\" AS a, "
             "CASE WHEN pay.\"type\" = 'receive' THEN "
             "  (CASE WHEN pt.\"type\" IN ('customer', 'both') AND NOT %1 THEN 1 ELSE 0 END) "
             "WHEN pay.\"type\" = 'pay' THEN (CASE WHEN pt.\"type\" IN ('supplier', 'both') THEN 2 ELSE 3 END) "
             "ELSE 0 END AS k "
             "FROM \"payments\" AS pay LEFT JOIN \"parties\" AS pt ON pt.\"id\" = pay.\"party_id\" "
             "WHERE pay.\"type\" IN ('receive', 'pay') AND pay.\"date\" >= min(?2, ?3) AND pay.\"date\" < ?4) AS moves")
      .arg(ledger::saleSettlementCondition(QStringLiteral("pay")));
}

const QString kStockSql = QStringLiteral("SELECT TOTAL(\"stock_qty\" * \"buy_price\") AS v FROM \"products\"");

const QString kDebtSql = QStringLiteral(
    "SELECT "
    "TOTAL(CASE WHEN \"type\" IN ('customer', 'both') AND \"opening_debit\" - \"opening_credit\" > 0 "
    "THEN \"opening_debit\" - \"opening_credit\" END) AS customers, "
    "TOTAL(CASE WHEN \"type\" IN ('supplier', 'both') AND \"opening_debit\" - \"opening_credit\" < 0 "
    "THEN \"opening_credit\" - \"opening_debit\" END) AS suppliers "
    "FROM \"parties\"");

PeriodStats periodOf(const data::SqlRow& inv, const data::SqlRow& pay, const QString& p) {
  PeriodStats s;
  s.sales = inv.doubleValue(QStringLiteral("sales_") + p);
  s.receivedFromCustomers = inv.doubleValue(QStringLiteral("recv_") + p) + pay.doubleValue(QStringLiteral("recv_") + p);
  s.paidForPurchases = inv.doubleValue(QStringLiteral("buy_") + p) + pay.doubleValue(QStringLiteral("buy_") + p);
  s.otherPayments = pay.doubleValue(QStringLiteral("other_") + p);
  return s;
}

}  // namespace

StatsFigures readStatsFigures(data::AppDatabase& db, const QDateTime& now) {
  // The boundaries of the rule: today from its local midnight to the next, the week from the
  // midnight six days before (local midnights are not always 24 hours apart), the month from
  // the first of the Jalali month, as the dashboard's month figures count it.
  const QDateTime t0 = now.toLocalTime().date().startOfDay(Qt::LocalTime);
  const qint64 today = t0.toSecsSinceEpoch();
  const QDate d = t0.date();
  const qint64 end = d.addDays(1).startOfDay(Qt::LocalTime).toSecsSinceEpoch();
  const qint64 week = d.addDays(-6).startOfDay(Qt::LocalTime).toSecsSinceEpoch();
  const qint64 month = core::startOfJalaliMonth(now).toSecsSinceEpoch();
  const data::SqlValues bounds{data::SqlValue(today), data::SqlValue(week), data::SqlValue(month), data::SqlValue(end)};

  StatsFigures f;
  const data::SqlRow inv = db.rawSelect(invoiceSql(), bounds).at(0);
  const data::SqlRow pay = db.rawSelect(paymentSql(), bounds).at(0);
  f.today = periodOf(inv, pay, QStringLiteral("d"));
  f.lastSevenDays = periodOf(inv, pay, QStringLiteral("w"));
  f.thisMonth = periodOf(inv, pay, QStringLiteral("m"));
  f.totalSales = db.rawSelect(totalSalesSql()).at(0).doubleValue(QStringLiteral("v"));
  f.stockValue = db.rawSelect(kStockSql).at(0).doubleValue(QStringLiteral("v"));
  const data::SqlRow debt = db.rawSelect(kDebtSql).at(0);
  f.customersDebt = debt.doubleValue(QStringLiteral("customers"));
  f.suppliersDebt = debt.doubleValue(QStringLiteral("suppliers"));
  return f;
}

}  // namespace kalvora::reports
