// SalesCharts: the figures behind the dashboard's two charts — the sales of each of the last
// thirty days and the best-selling products of the current Jalali month — kept current by one
// watched read of the invoice tables.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <vector>

#include "core/jalali_calendar.h"

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::reports {

// One bar: a local day and what was sold on it.
struct DaySales {
  core::JalaliDate day;
  double amount = 0.0;
  bool operator==(const DaySales&) const = default;
};

// One slice: a product, or the rest of the month's sales when `isRest`.
struct ProductSales {
  qint64 productId = 0;  // 0 for the rest
  QString name;
  double amount = 0.0;
  bool isRest = false;
  bool operator==(const ProductSales&) const = default;
};

inline constexpr int kChartDays = 30;
inline constexpr int kTopProducts = 10;

// The sale invoices' amounts of the `days` local days ending with the day of `now`, oldest
// first, a day without sales at 0. An invoice's amount is what it came to before the payment
// on it (stored total plus paid amount): money paid at the counter is counted here, once, and
// the receipt a sale writes for it is never added on top. Returns are not sales.
std::vector<DaySales> dailySales(data::AppDatabase& db, const QDateTime& now, int days = kChartDays);

// The products with the largest sold amount (sum of their sale lines) in the Jalali month of
// `now`, largest first, at most `top`; then one "سایر" slice for every other sale line of the
// month (lines of deleted products included) when that is above 0.
std::vector<ProductSales> monthTopProducts(data::AppDatabase& db, const QDateTime& now, int top = kTopProducts);

// The label of the rest slice.
QString restLabel();

class SalesCharts : public QObject {
  Q_OBJECT
 public:
  // The days and the month are taken from `now` once, like the tiles' boundaries.
  SalesCharts(data::AppDatabase& db, const QDateTime& now, QObject* parent = nullptr);

  const std::vector<DaySales>& days() const { return _days; }
  const std::vector<ProductSales>& products() const { return _products; }
  // False until the first read arrived, and after a read failed.
  bool ready() const { return _ready; }

 signals:
  void changed();

 private:
  void _read();

  data::AppDatabase& _db;
  QDateTime _now;
  std::vector<DaySales> _days;
  std::vector<ProductSales> _products;
  bool _ready = false;
};

}  // namespace kalvora::reports
