// The counter's reading of a scanned or typed code: a product's own code, or a scale code that
// names the item and its weight or price, turned into the product and the quantity to sell.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/scale_code.h"
#include "data/records.h"
#include "state/offers.h"

namespace kalvora::state {

class InvoiceCatalogue;

struct CounterCode {
  std::optional<data::Product> product;
  // A weighed good's quantity (kilograms from the weight, or what the price buys at the product's
  // sale price); none for a product's own code, which sells one more of it.
  std::optional<double> qty;
  QString refusal;  // why nothing is sold, in Persian; empty when a product was found
};

// A text the counter acts on when Enter ends it: a product's code (offerWithCode) or a code
// the layout reads as a scale code, even one it refuses — the refusal is then said, instead of
// the text being searched as a name.
bool isCounterCode(const std::vector<Offer>& offers, const QString& typed, const core::ScaleCodeLayout& layout);

// What `typed` sells. A product's own code wins; otherwise a scale code: its check digit must
// hold, and its item number names the product whose code is those digits — written exactly so
// ("00123"), or as the same number without leading zeros ("123", "0123") when no code is written
// exactly so and only one product's is. A price becomes the quantity it buys at the sale price,
// rounded half away from zero to three decimals (a quantity field's precision).
CounterCode readCounterCode(const InvoiceCatalogue& catalogue, const QString& typed, const core::ScaleCodeLayout& layout);

}  // namespace kalvora::state
