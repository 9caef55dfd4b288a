/*
 * Computes the check digit in one place, and both the checker and the writer take it from there,
 * so they follow the same rule.
 */
#include "core/barcode.h"

namespace kalvora::core {

std::optional<int> gs1CheckDigit(QStringView digits) {
  if (digits.isEmpty()) return std::nullopt;
  int sum = 0;
  int weight = 3;
  for (qsizetype i = digits.size() - 1; i >= 0; --i) {
    const QChar c = digits[i];
    if (c < u'0' || c > u'9') return std::nullopt;
    sum += weight * (c.unicode() - u'0');
    weight = weight == 3 ? 1 : 3;
  }
  // The outer remainder turns 10 into 0: a sum of 57 gives 3, a sum of 40 gives 0.
  return (10 - sum % 10) % 10;
}

bool hasValidGs1Check(QStringView code, int length) {
  if (code.size() != length || length < 2) return false;
  const std::optional<int> check = gs1CheckDigit(code.first(length - 1));
  const QChar last = code.back();
  return check && last >= u'0' && last <= u'9' && last.unicode() - u'0' == *check;
}

QString withGs1CheckDigit(QStringView digits) {
  const std::optional<int> check = gs1CheckDigit(digits);
  if (!check) return {};
  return digits.toString() + QChar(u'0' + *check);
}

}  // namespace kalvora::core
