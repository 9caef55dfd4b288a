// Offers: the names a type-ahead field offers (products, parties), with their search keys folded once.
#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kalvora::state {

// One thing a type-ahead field can offer, with its keys folded once when the list arrives.
struct Offer {
  qint64 id = 0;
  QString text;     // what is shown and written into the field when picked
  QString nameKey;  // the name folded like the lists' search (lower case, Latin digits, Persian ی ک)
  QString codeKey;  // the code likewise, empty without a code
};
using OfferList = std::shared_ptr<const std::vector<Offer>>;

Offer makeOffer(qint64 id, const QString& name, const std::optional<QString>& code);

// The positions in `offers` matching `text`: every offer for a blank text; otherwise those whose
// name or code contains the text (lower case, digits folded). An offer whose code equals the text
// comes first, so a scanned code is the one Enter picks; last come the codes holding the text as
// the same keys type it on the Latin layout (core::foldPersianKeyboard).
std::vector<int> matchOffers(const std::vector<Offer>& offers, const QString& text);

// The offer whose code equals `code` (folded like the search: digits in either script, Arabic
// yeh and kaf), if any: what a scanner or a typed code finds. Failing that, the offer whose code
// equals what the same keys type on the Latin layout — a scanner typing while the keyboard is
// set to Persian — unless the text is part of an offer's name.
std::optional<qint64> offerWithCode(const std::vector<Offer>& offers, const QString& code);

}  // namespace kalvora::state
