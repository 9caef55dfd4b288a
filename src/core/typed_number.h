// The one reader of numbers as people type them: three digit sets, two decimal signs, two
// grouping signs, and a Persian refusal instead of a silently different number.
#pragma once

#include <QString>

#include <optional>

namespace kalvora::core {

// What a field accepts.
struct NumberRules {
  int fractionDigits = 0;  // digits allowed after the decimal sign; 0: whole numbers only
  int maxDigits = 15;      // all digits together (15 keep a double exact)
  bool negative = false;   // a leading minus sign is taken (stock may stand below zero)
};

// Whole Rial amounts, quantities, percentages and a product's stock.
inline constexpr NumberRules kWholeRules{0, 15, false};
inline constexpr NumberRules kQuantityRules{3, 15, false};
inline constexpr NumberRules kPercentRules{2, 15, false};
inline constexpr NumberRules kStockRules{3, 15, true};

// The refusal of a number longer than the rules' digits.
QString tooManyDigitsMessage(int maxDigits);

struct TypedNumber {
  std::optional<double> value;  // the number read; none for an empty text or a refusal
  QString refusal;              // why the text is not a number this field takes; empty when read

  bool ok() const { return refusal.isEmpty(); }
  bool empty() const { return ok() && !value; }
};

// Reads `text`: Latin, Persian and Arabic-Indic digits; "٫" or "." as the decimal sign where the
// rules allow a fraction; "٬" or "," between groups of three digits in the whole part (a mark
// anywhere else is refused, so "1,5" is never fifteen). Spaces around the number are ignored.
// `editing` also takes what a field holds on the way to a number: a trailing decimal sign, and
// grouping marks in any place (the field regroups them as the digits come).
TypedNumber readTypedNumber(const QString& text, NumberRules rules, bool editing = false);

// The text a field shows for what was typed: the whole part grouped with "," (the sign the
// printed figures use), the decimal sign "٫" and what follows it as typed, Persian digits.
// `text` must already read under `rules` with `editing`; otherwise it comes back unchanged.
QString showTypedNumber(const QString& text, NumberRules rules);

// The text a field shows for a stored value: grouped, Persian digits, a fraction only when the
// value has one (at most the rules' fraction digits, trailing zeros dropped); empty for 0.
QString numberForField(double value, NumberRules rules);

}  // namespace kalvora::core
