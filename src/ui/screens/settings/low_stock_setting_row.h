// LowStockSettingRow: the store settings' row for the low-stock threshold — a number and its own
// save button, written to the program's settings, a manager's to change.
#pragma once

#include <QWidget>

class QPushButton;
class QSpinBox;

namespace kalvora::state {
class AuthProvider;
class LowStockThreshold;
}

namespace kalvora::ui {

class LowStockSettingRow : public QWidget {
  Q_OBJECT
 public:
  LowStockSettingRow(state::LowStockThreshold& threshold, const state::AuthProvider& auth, QWidget* parent = nullptr);

  QSpinBox* field() const { return _field; }
  QPushButton* saveButton() const { return _save; }

 private:
  void _saveThreshold();

  state::LowStockThreshold& _threshold;
  const state::AuthProvider& _auth;
  QSpinBox* _field;
  QPushButton* _save;
};

}  // namespace kalvora::ui
