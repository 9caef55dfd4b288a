// LowStockSettingRow: the store settings' row for the low-stock threshold — a number and its own
// save button, written to the program's settings, a manager's to change.
#pragma once

#include <QWidget>

class QPushButton;
class QSpinBox;

namespace kalvora::data {
class AppDatabase;
}
namespace kalvora::state {
class AuthProvider;
}

namespace kalvora::ui {

class LowStockSettingRow : public QWidget {
  Q_OBJECT
 public:
  LowStockSettingRow(data::AppDatabase& db, const state::AuthProvider& auth, QWidget* parent = nullptr);

  QSpinBox* field() const { return _field; }
  QPushButton* saveButton() const { return _save; }

 private:
  void _saveThreshold();

  data::AppDatabase& _db;
  const state::AuthProvider& _auth;
  QSpinBox* _field;
  QPushButton* _save;
};

}  // namespace kalvora::ui
