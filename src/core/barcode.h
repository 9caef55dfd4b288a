// The check digit of the EAN and UPC family (GS1 modulo 10) and the codes that carry it.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace kalvora::core {

// The check digit that ends `digits` (the code without its last digit): from the right, the
// digits are weighed 3, 1, 3, 1, ... and the check digit tops the sum up to a multiple of ten.
// Nothing when `digits` is empty or holds anything but the ASCII digits 0–9.
std::optional<int> gs1CheckDigit(QStringView digits);

// `code` is all ASCII digits, `length` of them, and its last digit is the check digit.
bool hasValidGs1Check(QStringView code, int length);
inline bool isValidEan13(QStringView code) { return hasValidGs1Check(code, 13); }
inline bool isValidEan8(QStringView code) { return hasValidGs1Check(code, 8); }

// `digits` followed by its check digit; empty when `digits` are not all ASCII digits.
QString withGs1CheckDigit(QStringView digits);

}  // namespace kalvora::core
