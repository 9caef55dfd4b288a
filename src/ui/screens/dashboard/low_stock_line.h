// LowStockLine: the home screen's line "کالاهای رو به اتمام" with the live count of products at
// or under the threshold; a click opens the product list on them.
#pragma once

#include <QFrame>

class QPushButton;

namespace kalvora::data {
class AppDatabase;
}
namespace kalvora::reports {
class LowStockCount;
}
namespace kalvora::state {
class LowStockThreshold;
}

namespace kalvora::ui {

class LowStockLine : public QFrame {
  Q_OBJECT
 public:
  // Counts the products of `db` at or under `threshold`, following it as it changes.
  LowStockLine(data::AppDatabase& db, state::LowStockThreshold& threshold, QWidget* parent = nullptr);

  const reports::LowStockCount& figure() const { return *_count; }
  QPushButton* button() const { return _button; }

 signals:
  // The product list on the products running out, under `threshold`.
  void listRequested(int threshold);

 private:
  void _show();

  reports::LowStockCount* _count;
  QPushButton* _button;
};

}  // namespace kalvora::ui
