/*
 * Counts the products that lowStockCondition() selects and keeps the number in _count. Both the
 * watch on the products table and a changed threshold lead to _read(), which emits changed()
 * whether the query succeeded or failed.
 */
#include "reports/low_stock.h"

#include <QLoggingCategory>

#include "core/number_utils.h"
#include "data/app_database.h"

Q_LOGGING_CATEGORY(lcLowStock, "kalvora.reports")

namespace kalvora::reports {

QString lowStockCondition() {
  return QStringLiteral("(\"products\".\"is_active\" = 1 AND \"products\".\"stock_qty\" <= ?)");
}

LowStockCount::LowStockCount(data::AppDatabase& db, int threshold, QObject* parent)
    : QObject(parent), _db(db), _threshold(threshold) {
  _db.watch({QStringLiteral("products")}, [this] { _read(); }, this);
}

void LowStockCount::setThreshold(int threshold) {
  if (threshold == _threshold) return;
  _threshold = threshold;
  _read();
}

void LowStockCount::_read() {
  try {
    const QString sql = QStringLiteral("SELECT COUNT(*) AS \"v\" FROM \"products\" WHERE ") + lowStockCondition();
    // The threshold fills the condition's single placeholder. COUNT without GROUP BY returns one
    // row even for an empty table, so at(0) has a row.
    _count = _db.rawSelect(sql, {data::SqlValue(qint64(_threshold))}).at(0).intValue(QStringLiteral("v"));
  } catch (const std::exception& e) {
    qCWarning(lcLowStock) << "Low stock count failed:" << e.what();
    _count.reset();
  }
  emit changed();
}

QString LowStockCount::lineText(std::optional<qint64> count) {
  return QStringLiteral("کالاهای رو به اتمام: ") +
         (count ? core::toPersianDigits(QString::number(*count)) : QStringLiteral("..."));
}

}  // namespace kalvora::reports
