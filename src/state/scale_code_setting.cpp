/*
 * Loads the scale code layout from QSettings, holds it in memory and writes accepted changes back.
 * Binding and changing both end by comparing with the held layout, so changed() fires only when it
 * really differs. Until bindSettings() has run, a change lives in memory alone.
 */
#include "state/scale_code_setting.h"

#include <QSettings>

#include "state/auth_provider.h"

namespace kalvora::state {

namespace {

// An absent key and text that is no integer, such as "5x", both end in `fallback`; range is left
// to the check of the whole layout.
int readInt(QSettings& settings, const char* key, int fallback) {
  bool ok = false;
  const int value = settings.value(QLatin1String(key), fallback).toInt(&ok);
  return ok ? value : fallback;
}

}  // namespace

ScaleCodeSetting::ScaleCodeSetting(QObject* parent) : QObject(parent) {}

core::ScaleCodeLayout ScaleCodeSetting::read(QSettings& settings) {
  const core::ScaleCodeLayout fallback;
  core::ScaleCodeLayout layout;
  // An absent key keeps the default prefixes, but text that does not parse becomes an empty list,
  // not the defaults.
  if (settings.contains(QLatin1String(kPrefixesKey)))
    layout.prefixes = core::parseScalePrefixes(settings.value(QLatin1String(kPrefixesKey)).toString())
                          .value_or(std::vector<int>{});
  layout.itemDigits = readInt(settings, kItemDigitsKey, fallback.itemDigits);
  // Only the exact text "price" selects Price; an absent key or other text means Weight.
  layout.kind = settings.value(QLatin1String(kKindKey)).toString() == QLatin1String("price") ? core::ScaleValueKind::Price
                                                                                             : core::ScaleValueKind::Weight;
  layout.valueDigits = readInt(settings, kValueDigitsKey, fallback.valueDigits);
  layout.valueDecimals = readInt(settings, kValueDecimalsKey, fallback.valueDecimals);
  // A file edited by hand into a layout that cannot be read gives the default, not a till that
  // takes no weighed goods at all.
  return core::scaleLayoutProblem(layout) ? fallback : layout;
}

void ScaleCodeSetting::bindSettings(QSettings& settings) {
  _settings = &settings;
  const core::ScaleCodeLayout stored = read(settings);
  if (stored == _layout) return;
  _layout = stored;
  emit changed();
}

std::optional<QString> ScaleCodeSetting::change(const core::ScaleCodeLayout& layout, const AuthProvider& auth) {
  if (!auth.isManager()) return QStringLiteral("فقط مدیر می‌تواند قالب کدهای ترازو را تغییر دهد.");
  if (const std::optional<QString> problem = core::scaleLayoutProblem(layout)) return problem;
  // Written even when the layout equals the held one: after read() fell back to the default,
  // accepting that default still replaces the unreadable stored values.
  if (_settings) {
    _settings->setValue(QLatin1String(kPrefixesKey), core::scalePrefixesText(layout.prefixes));
    _settings->setValue(QLatin1String(kItemDigitsKey), layout.itemDigits);
    _settings->setValue(QLatin1String(kKindKey),
                        layout.kind == core::ScaleValueKind::Price ? QStringLiteral("price") : QStringLiteral("weight"));
    _settings->setValue(QLatin1String(kValueDigitsKey), layout.valueDigits);
    _settings->setValue(QLatin1String(kValueDecimalsKey), layout.valueDecimals);
    _settings->sync();
  }
  if (layout == _layout) return std::nullopt;
  // Set before the signal, so a directly connected slot calling layout() gets the new one.
  _layout = layout;
  emit changed();
  return std::nullopt;
}

}  // namespace kalvora::state
