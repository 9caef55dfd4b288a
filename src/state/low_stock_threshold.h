// LowStockThreshold: the stock at or under which a product counts as running out — the
// dashboard's line, the product list's low-stock view and the sale form's amber stock follow it.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QSettings;

namespace kalvora::state {

class AuthProvider;

class LowStockThreshold : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDefault = 5;
  static constexpr int kMaximum = 1000000;
  static constexpr const char* kSettingsKey = "low_stock_threshold";

  // kDefault until bound to the settings. The application's services hold one for the open
  // books and hand it to every screen that shows or changes it.
  explicit LowStockThreshold(QObject* parent = nullptr);

  // Reads the stored threshold (kDefault when absent or unreadable) and writes every later
  // change back. `settings` must outlive this object.
  void bindSettings(QSettings& settings);

  int value() const { return _value; }
  // Kept within [0, kMaximum]; emits changed() when the value moves.
  void setValue(int value);
  // setValue for a user: only a manager may; anyone else gets the Persian refusal and nothing changes.
  std::optional<QString> change(int value, const AuthProvider& auth);

 signals:
  void changed(int value);

 private:
  int _value = kDefault;
  QSettings* _settings = nullptr;
};

}  // namespace kalvora::state
