#include "state/offers.h"

#include "data/sql_functions.h"

namespace kalvora::state {

namespace {

// The lists' search fold: Arabic ي and ك find the Persian letters too, as they sort with them.
QString foldKey(const QString& text) { return data::foldForSearch(text.trimmed()); }

}  // namespace

Offer makeOffer(qint64 id, const QString& name, const std::optional<QString>& code) {
  return {id, name, foldKey(name), code ? foldKey(*code) : QString()};
}

std::vector<int> matchOffers(const std::vector<Offer>& offers, const QString& text) {
  const QString key = foldKey(text);
  std::vector<int> exact, rest;
  rest.reserve(key.isEmpty() ? offers.size() : 64);
  for (int i = 0; i < static_cast<int>(offers.size()); ++i) {
    const Offer& o = offers[i];
    if (key.isEmpty()) {
      rest.push_back(i);
    } else if (!o.codeKey.isEmpty() && o.codeKey == key) {
      exact.push_back(i);
    } else if (o.nameKey.contains(key) || o.codeKey.contains(key)) {
      rest.push_back(i);
    }
  }
  exact.insert(exact.end(), rest.begin(), rest.end());
  return exact;
}

std::optional<qint64> offerWithCode(const std::vector<Offer>& offers, const QString& code) {
  const QString key = foldKey(code);
  if (key.isEmpty()) return std::nullopt;
  for (const Offer& o : offers)
    if (o.codeKey == key) return o.id;
  return std::nullopt;
}

}  // namespace kalvora::state
