/*
 * Keeps four totals for the home screen, each read by an SQL aggregate and held as an optional
 * that is empty while no value is known. The constructor fixes the day and month starts and
 * registers a watch per table; each watch calls the reader for its table, which stores the result
 * and emits changed(). A failed read is logged and empties its figures, and the static text
 * functions turn an empty figure into "...".
 */
#include "reports/dashboard_figures.h"

#include <QLoggingCategory>
#include <cmath>

#include "core/jalali_calendar.h"
#include "core/number_utils.h"
#include "data/app_database.h"
#include "ledger/invoice_kind.h"
#include "reports/invoice_amount.h"

Q_LOGGING_CATEGORY(lcFigures, "kalvora.reports")

namespace kalvora::reports {

namespace {

// Sales at their invoice amount, as the statistics and the daily chart count them.
QString todaySalesSql() {
  // TOTAL gives 0.0 when there are no sales, so a quiet day shows zero and not the "..." of a
  // missing figure. Only a lower date bound is set.
  return QStringLiteral("SELECT TOTAL(%1) AS \"v\" FROM \"invoices\" WHERE \"type\" = ? AND \"date\" >= ?")
      .arg(invoiceAmountSql(QStringLiteral("\"invoices\"")));
}
// Counts invoices of every type, returns and purchases included.
const QString kMonthInvoicesSql = QStringLiteral("SELECT COUNT(*) AS \"v\" FROM \"invoices\" WHERE \"date\" >= ?");
// Parties of type "both" are deliberately left out: the tile counts pure customers.
const QString kActiveCustomersSql =
    QStringLiteral("SELECT COUNT(*) AS \"v\" FROM \"parties\" WHERE \"type\" = ? AND \"is_active\" = 1");
const QString kTotalStockSql = QStringLiteral("SELECT TOTAL(\"stock_qty\") AS \"v\" FROM \"products\"");

}  // namespace

DashboardFigures::DashboardFigures(data::AppDatabase& db, const QDateTime& now, QObject* parent)
    : QObject(parent), _db(db), _todayStart(startOfDay(now)), _monthStart(startOfMonth(now)) {
  // The two invoice figures share one watch: a posting wakes it once.
  _db.watch({QStringLiteral("invoices")}, [this] { _readInvoiceFigures(); }, this);
  _db.watch({QStringLiteral("parties")}, [this] { _readCustomers(); }, this);
  _db.watch({QStringLiteral("products")}, [this] { _readStock(); }, this);
}

QDateTime DashboardFigures::startOfDay(const QDateTime& now) {
  // Goes to local time before taking the date: a `now` of 22:00 UTC is already 01:30 of the next
  // day at UTC+3:30.
  return now.toLocalTime().date().startOfDay(Qt::LocalTime);
}

QDateTime DashboardFigures::startOfMonth(const QDateTime& now) { return core::startOfJalaliMonth(now); }

// Each reader emits changed() itself, so a listener hears it three times from one call.
void DashboardFigures::refreshAll() {
  _readInvoiceFigures();
  _readCustomers();
  _readStock();
}

void DashboardFigures::_readInvoiceFigures() {
  try {
    // Both queries run before either figure is stored, so a failure in the second cannot leave a
    // new sales sum beside an old count; the handler empties both.
    const auto sales = _db.rawSelect(todaySalesSql(), {data::SqlValue(ledger::invoiceTypeText(ledger::InvoiceKind::Sale)),
                                                       data::SqlValue(_todayStart.toSecsSinceEpoch())});
    const auto count = _db.rawSelect(kMonthInvoicesSql, {data::SqlValue(_monthStart.toSecsSinceEpoch())});
    _todaySales = sales.at(0).doubleValue(QStringLiteral("v"));
    _monthInvoices = count.at(0).intValue(QStringLiteral("v"));
  } catch (const std::exception& e) {
    qCWarning(lcFigures) << "Dashboard invoice figures failed:" << e.what();
    _todaySales.reset();
    _monthInvoices.reset();
  }
  // Emitted after a failure too, so that the tile drops its old number.
  emit changed();
}

void DashboardFigures::_readCustomers() {
  try {
    _activeCustomers =
        _db.rawSelect(kActiveCustomersSql, {data::SqlValue(QStringLiteral("customer"))}).at(0).intValue(QStringLiteral("v"));
  } catch (const std::exception& e) {
    qCWarning(lcFigures) << "Dashboard customer figure failed:" << e.what();
    _activeCustomers.reset();
  }
  emit changed();
}

void DashboardFigures::_readStock() {
  try {
    _totalStock = _db.rawSelect(kTotalStockSql).at(0).doubleValue(QStringLiteral("v"));
  } catch (const std::exception& e) {
    qCWarning(lcFigures) << "Dashboard stock figure failed:" << e.what();
    _totalStock.reset();
  }
  emit changed();
}

// Only a missing sum shows "..."; a sum of zero is formatted as an amount.
QString DashboardFigures::salesText(std::optional<double> sum) {
  return sum ? core::formatRial(*sum) : QStringLiteral("...");
}

QString DashboardFigures::customersText(std::optional<qint64> count) {
  return count ? core::toPersianDigits(QString::number(*count)) + QStringLiteral(" نفر") : QStringLiteral("...");
}

QString DashboardFigures::stockText(std::optional<double> sum) {
  if (!sum) return QStringLiteral("...");
  // Cut toward zero, ungrouped: 12.75 gives ۱۲, -3.5 gives -۳.
  const double whole = std::trunc(*sum);
  // Converting a double beyond the qint64 range (about 9.22e18) is undefined, so larger values are
  // printed from the double. The integer path also prints -0.4, cut to negative zero, as a plain
  // 0.
  const QString digits = std::abs(whole) < 9.0e18 ? QString::number(qint64(whole)) : QString::number(whole, 'f', 0);
  return core::toPersianDigits(digits) + QStringLiteral(" قلم");
}

QString DashboardFigures::invoicesText(std::optional<qint64> count) {
  return count ? core::toPersianDigits(QString::number(*count)) + QStringLiteral(" مورد") : QStringLiteral("...");
}

}  // namespace kalvora::reports
