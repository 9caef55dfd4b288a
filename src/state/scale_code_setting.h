// ScaleCodeSetting: the layout of the counter scale's codes (prefixes, item and value digits,
// weight or price), kept in the program's settings and a manager's to change.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "core/scale_code.h"

class QSettings;

namespace kalvora::state {

class AuthProvider;

class ScaleCodeSetting : public QObject {
  Q_OBJECT
 public:
  // The settings keys, under one group.
  static constexpr const char* kPrefixesKey = "scale_codes/prefixes";
  static constexpr const char* kItemDigitsKey = "scale_codes/item_digits";
  static constexpr const char* kKindKey = "scale_codes/kind";  // "weight" or "price"
  static constexpr const char* kValueDigitsKey = "scale_codes/value_digits";
  static constexpr const char* kValueDecimalsKey = "scale_codes/value_decimals";

  // The default layout (prefixes 21–29, five item digits, five digits of grams) until bound.
  explicit ScaleCodeSetting(QObject* parent = nullptr);

  // Reads the stored layout and writes every later change back. `settings` must outlive this.
  void bindSettings(QSettings& settings);
  // The layout `settings` hold; the default where a key is absent or the whole cannot be read.
  static core::ScaleCodeLayout read(QSettings& settings);

  const core::ScaleCodeLayout& layout() const { return _layout; }
  // Only a manager may change it, and only to a layout that can be read; otherwise the Persian
  // refusal and nothing changes. Emits changed() when the layout moves.
  std::optional<QString> change(const core::ScaleCodeLayout& layout, const AuthProvider& auth);

 signals:
  void changed();

 private:
  core::ScaleCodeLayout _layout;
  QSettings* _settings = nullptr;
};

}  // namespace kalvora::state
