/*
 * Reads the sales of recent days and the month's largest products for two charts. SalesCharts runs
 * both reads in _read() when its watch on the invoice tables fires, keeps the results in _days and
 * _products, and emits changed(). Daily amounts come from invoice totals and product amounts from
 * invoice lines, so the two need not add up to the same figure.
 */
#include "reports/sales_charts.h"

#include <QLoggingCategory>

#include "data/app_database.h"
#include "ledger/invoice_kind.h"
#include "reports/invoice_amount.h"

Q_LOGGING_CATEGORY(lcCharts, "kalvora.reports.charts")

namespace kalvora::reports {

namespace {

// One row per day from a table of day boundaries, so each day is one range of the
// (type, date) index and a day without sales still gives its row. The boundaries are the
// local midnights, which are not always 24 hours apart.
QString dailySql(int days) {
  QStringList rows;
  // Each day takes three placeholders: index, start and end. dailySales binds them in that order
  // and the invoice type last, since its placeholder comes later in the text.
  for (int i = 0; i < days; ++i) rows << QStringLiteral("(?, ?, ?)");
  return QStringLiteral(
             "WITH \"days\"(\"i\", \"s\", \"e\") AS (VALUES %1) "
             "SELECT \"days\".\"i\" AS \"i\", TOTAL(%2) AS \"v\" "
             "FROM \"days\" LEFT JOIN \"invoices\" ON \"invoices\".\"type\" = ? "
             "AND \"invoices\".\"date\" >= \"days\".\"s\" AND \"invoices\".\"date\" < \"days\".\"e\" "
             "GROUP BY \"days\".\"i\" ORDER BY \"days\".\"i\"")
      .arg(rows.join(QStringLiteral(", ")), invoiceAmountSql(QStringLiteral("\"invoices\"")));
}

// Shared by both month queries so that they cover the same lines; the total minus the top products
// is meaningful only while they do.
const QString kMonthLines = QStringLiteral(
    "FROM \"invoices\" \"inv\" JOIN \"invoice_items\" \"it\" ON \"it\".\"invoice_id\" = \"inv\".\"id\" ");
const QString kMonthWhere = QStringLiteral("WHERE \"inv\".\"type\" = ? AND \"inv\".\"date\" >= ? AND \"inv\".\"date\" < ? ");

// The inner join to products skips lines whose product row is missing. kMonthTotalSql has no such
// join, so those amounts end up in the rest slice.
const QString kTopProductsSql =
    QStringLiteral("SELECT \"it\".\"product_id\" AS \"id\", \"p\".\"name\" AS \"name\", TOTAL(\"it\".\"line_total\") AS \"v\" ") +
    kMonthLines + QStringLiteral("JOIN \"products\" \"p\" ON \"p\".\"id\" = \"it\".\"product_id\" ") + kMonthWhere +
    QStringLiteral("GROUP BY \"it\".\"product_id\", \"p\".\"name\" HAVING TOTAL(\"it\".\"line_total\") > 0 ORDER BY \"v\" DESC, \"it\".\"product_id\" LIMIT ?");

const QString kMonthTotalSql = QStringLiteral("SELECT TOTAL(\"it\".\"line_total\") AS \"v\" ") + kMonthLines + kMonthWhere;

const QString kSale = ledger::invoiceTypeText(ledger::InvoiceKind::Sale);

}  // namespace

QString restLabel() { return QStringLiteral("سایر"); }

std::vector<DaySales> dailySales(data::AppDatabase& db, const QDateTime& now, int days) {
  std::vector<DaySales> out;
  if (days <= 0) return out;
  const QDate today = now.toLocalTime().date();
  data::SqlValues args;
  for (int i = 0; i < days; ++i) {
    // With days = 30, i = 0 is 29 days before today and i = 29 is today, so i is also the position
    // in out.
    const QDate day = today.addDays(i - days + 1);
    args.push_back(data::SqlValue(qint64(i)));
    args.push_back(data::SqlValue(day.startOfDay(Qt::LocalTime).toSecsSinceEpoch()));
    args.push_back(data::SqlValue(day.addDays(1).startOfDay(Qt::LocalTime).toSecsSinceEpoch()));
    out.push_back({core::toJalali(day), 0.0});
  }
  args.push_back(data::SqlValue(kSale));
  for (const data::SqlRow& row : db.rawSelect(dailySql(days), args)) {
    const qint64 i = row.intValue(QStringLiteral("i"));
    if (i >= 0 && i < days) out[size_t(i)].amount = row.doubleValue(QStringLiteral("v"));
  }
  return out;
}

std::vector<ProductSales> monthTopProducts(data::AppDatabase& db, const QDateTime& now, int top) {
  const QDateTime first = core::startOfJalaliMonth(now);
  const qint64 start = first.toSecsSinceEpoch();
  // Goes through the calendar because Jalali months differ in length; the end is exclusive.
  const qint64 end = core::toLocalDateTime(core::addJalaliMonths(core::toJalali(first), 1)).toSecsSinceEpoch();
  const data::SqlValues range{data::SqlValue(kSale), data::SqlValue(start), data::SqlValue(end)};

  std::vector<ProductSales> out;
  double shown = 0.0;
  data::SqlValues topArgs = range;
  // SQLite reads a negative LIMIT as no limit, so it is raised to 0, which puts the whole month
  // into the rest slice.
  topArgs.push_back(data::SqlValue(qint64(std::max(top, 0))));
  for (const data::SqlRow& row : db.rawSelect(kTopProductsSql, topArgs)) {
    ProductSales p;
    p.productId = row.intValue(QStringLiteral("id"));
    p.name = row.textValue(QStringLiteral("name"));
    p.amount = row.doubleValue(QStringLiteral("v"));
    shown += p.amount;
    out.push_back(p);
  }
  const double total = db.rawSelect(kMonthTotalSql, range).at(0).doubleValue(QStringLiteral("v"));
  // Half a Rial and less is the rounding of the sums, not a sale.
  const double rest = total - shown;
  // A total of 1000 with 940 shown adds a slice of 60; a difference of 0.3 adds none.
  if (rest >= 0.5) out.push_back({0, restLabel(), rest, true});
  return out;
}

SalesCharts::SalesCharts(data::AppDatabase& db, const QDateTime& now, QObject* parent)
    : QObject(parent), _db(db), _now(now) {
  // A posting writes the invoice and its lines in one transaction: one read per posting.
  _db.watch({QStringLiteral("invoices"), QStringLiteral("invoice_items")}, [this] { _read(); }, this);
}

void SalesCharts::_read() {
  try {
    _days = dailySales(_db, _now);
    _products = monthTopProducts(_db, _now);
    _ready = true;
  } catch (const std::exception& e) {
    qCWarning(lcCharts) << "Dashboard charts failed:" << e.what();
    // _days may already hold new values when the second read throws, so both lists are cleared
    // together.
    _days.clear();
    _products.clear();
    _ready = false;
  }
  emit changed();
}

}  // namespace kalvora::reports
