#include "state/offers.h"

#include "core/keyboard_fold.h"
#include "data/sql_functions.h"

namespace kalvora::state {

namespace {

// The lists' search fold: Arabic ي and ك find the Persian letters too, as they sort with them.
QString foldKey(const QString& text) { return data::foldForSearch(text.trimmed()); }

// The same text as the keys typing it would give on the Latin layout (a scanner's code typed
// while the keyboard is set to Persian); empty when that changes nothing.
QString keyboardKey(const QString& text, const QString& key) {
  const QString latin = data::foldForSearch(core::foldPersianKeyboard(text.trimmed()));
  return latin == key ? QString() : latin;
}

}  // namespace

Offer makeOffer(qint64 id, const QString& name, const std::optional<QString>& code) {
  return {id, name, foldKey(name), code ? foldKey(*code) : QString()};
}

std::vector<int> matchOffers(const std::vector<Offer>& offers, const QString& text) {
  const QString key = foldKey(text);
  const QString latin = keyboardKey(text, key);
  std::vector<int> exact, rest, keyed;
  rest.reserve(key.isEmpty() ? offers.size() : 64);
  for (int i = 0; i < static_cast<int>(offers.size()); ++i) {
    const Offer& o = offers[i];
    if (key.isEmpty()) {
      rest.push_back(i);
    } else if (!o.codeKey.isEmpty() && o.codeKey == key) {
      exact.push_back(i);
    } else if (o.nameKey.contains(key) || o.codeKey.contains(key)) {
      rest.push_back(i);
    } else if (!latin.isEmpty() && o.codeKey.contains(latin)) {
      keyed.push_back(i);
    }
  }
  exact.insert(exact.end(), rest.begin(), rest.end());
  exact.insert(exact.end(), keyed.begin(), keyed.end());
  return exact;
}

std::optional<qint64> offerWithCode(const std::vector<Offer>& offers, const QString& code) {
  const QString key = foldKey(code);
  if (key.isEmpty()) return std::nullopt;
  bool aName = false;
  for (const Offer& o : offers) {
    if (o.codeKey == key) return o.id;
    aName = aName || o.nameKey.contains(key);
  }
  // Typed on the Persian layout: the code of the same keys, unless the text is part of a name —
  // a Persian word keeps finding its names.
  const QString latin = keyboardKey(code, key);
  if (latin.isEmpty() || aName) return std::nullopt;
  for (const Offer& o : offers)
    if (o.codeKey == latin) return o.id;
  return std::nullopt;
}

}  // namespace kalvora::state
