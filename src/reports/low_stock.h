// LowStockCount: how many active products are at or under the low-stock threshold, kept current by a
// watched query like the dashboard's tiles.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace kalvora::data {
class AppDatabase;
}

namespace kalvora::reports {

// The condition on "products" of a product running out: an active product whose stock is at
// or under the one bound value, the threshold. Negative stock passes too.
QString lowStockCondition();

class LowStockCount : public QObject {
  Q_OBJECT
 public:
  LowStockCount(data::AppDatabase& db, int threshold, QObject* parent = nullptr);

  int threshold() const { return _threshold; }
  // Counts again under the new threshold.
  void setThreshold(int threshold);

  // Nothing until the first result arrived (or after a read failed).
  std::optional<qint64> count() const { return _count; }

  // "کالاهای رو به اتمام: ۱۲"; "..." before the first result.
  static QString lineText(std::optional<qint64> count);

 signals:
  void changed();

 private:
  void _read();

  data::AppDatabase& _db;
  int _threshold;
  std::optional<qint64> _count;
};

}  // namespace kalvora::reports
