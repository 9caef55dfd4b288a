// InStoreCodeSettingRow: the store settings' card for the range of in-store product codes — the first and last three-digit prefixes and their own save button, a manager's to change.
#pragma once

#include <QWidget>

class QPushButton;
class QSpinBox;

namespace kalvora::state {
class AuthProvider;
class InStoreCodes;
}

namespace kalvora::ui {

class InStoreCodeSettingRow : public QWidget {
  Q_OBJECT
 public:
  InStoreCodeSettingRow(state::InStoreCodes& codes, const state::AuthProvider& auth, QWidget* parent = nullptr);

  QSpinBox* firstField() const { return _first; }
  QSpinBox* lastField() const { return _last; }
  QPushButton* saveButton() const { return _save; }

 private:
  void _saveRange();

  state::InStoreCodes& _codes;
  const state::AuthProvider& _auth;
  QSpinBox* _first;
  QSpinBox* _last;
  QPushButton* _save;
};

}  // namespace kalvora::ui
