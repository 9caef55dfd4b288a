/*
 * Keeps one bounded threshold, stores it once settings are bound, and signals only real changes.
 * Until bindSettings runs, a new value lives in memory alone.
 */
#include "state/low_stock_threshold.h"

#include <QSettings>

#include <algorithm>

#include "state/auth_provider.h"

namespace kalvora::state {

LowStockThreshold::LowStockThreshold(QObject* parent) : QObject(parent) {}

void LowStockThreshold::bindSettings(QSettings& settings) {
  _settings = nullptr;  // reading the stored value does not write it back
  bool ok = false;
  const int stored = settings.value(QLatin1String(kSettingsKey), kDefault).toInt(&ok);
  // Text that is no integer falls back to the default; a stored integer out of range is clamped by
  // setValue.
  setValue(ok ? stored : kDefault);
  _settings = &settings;
}

std::optional<QString> LowStockThreshold::change(int value, const AuthProvider& auth) {
  if (!auth.isManager()) return QStringLiteral("فقط مدیر می‌تواند حد کالاهای رو به اتمام را تغییر دهد.");
  setValue(value);
  return std::nullopt;
}

void LowStockThreshold::setValue(int value) {
  value = std::clamp(value, 0, kMaximum);
  // Stored before the equality test, so an unchanged value is still written.
  if (_settings) {
    _settings->setValue(QLatin1String(kSettingsKey), value);
    _settings->sync();
  }
  if (value == _value) return;
  _value = value;
  emit changed(value);
}

}  // namespace kalvora::state
