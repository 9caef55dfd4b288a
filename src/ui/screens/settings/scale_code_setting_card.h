// ScaleCodeSettingCard: the store settings' card for the counter scale's codes — prefixes, item
// and value digits, weight or price, and decimals — with its own save button, a manager's to change.
#pragma once

#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSettings;
class QSpinBox;

namespace kalvora::state {
class AuthProvider;
class ScaleCodeSetting;
}

namespace kalvora::ui {

class ScaleCodeSettingCard : public QWidget {
  Q_OBJECT
 public:
  // Shows and changes the layout kept in the program's settings, which the sale forms read when
  // they open.
  explicit ScaleCodeSettingCard(const state::AuthProvider& auth, QWidget* parent = nullptr);
  // Shows and changes `setting`, which must outlive the card.
  ScaleCodeSettingCard(state::ScaleCodeSetting& setting, const state::AuthProvider& auth, QWidget* parent = nullptr);
  ~ScaleCodeSettingCard() override;

  QPushButton* saveButton() const { return _save; }

 private:
  void _build();
  void _show();
  void _saveLayout();

  std::unique_ptr<QSettings> _ownSettings;
  std::unique_ptr<state::ScaleCodeSetting> _ownSetting;
  state::ScaleCodeSetting& _setting;
  const state::AuthProvider& _auth;
  QLineEdit* _prefixes = nullptr;
  QComboBox* _kind = nullptr;
  QSpinBox* _itemDigits = nullptr;
  QSpinBox* _valueDigits = nullptr;
  QSpinBox* _decimals = nullptr;
  QPushButton* _save = nullptr;
};

}  // namespace kalvora::ui
