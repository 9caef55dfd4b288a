// Scale codes: the EAN-13 a counter scale prints on weighed goods, carrying the item number and
// the weight or the price, and the layout that says where each part stands.
#pragma once

#include <vector>
#include <QString>
#include <QStringView>

#include <optional>

namespace kalvora::core {

// What the value digits of a scale code hold.
enum class ScaleValueKind { Weight, Price };

// A code reads: two prefix digits, the item number, any digits the layout does not read (an inner
// price check some scales print), the value, and the check digit — thirteen in all.
struct ScaleCodeLayout {
  std::vector<int> prefixes{21, 22, 23, 24, 25, 26, 27, 28, 29};  // two-digit prefixes, 0–99, ascending
  int itemDigits = 5;
  ScaleValueKind kind = ScaleValueKind::Weight;
  int valueDigits = 5;
  // The value's digits carry this many decimals of kilograms (weight; 3: grams) or of Rials (price).
  int valueDecimals = 3;

  bool operator==(const ScaleCodeLayout&) const = default;

  static constexpr int kMaxReadDigits = 10;  // prefix and check digit leave ten
};

// Why a layout cannot be used, in Persian; nothing when it can.
std::optional<QString> scaleLayoutProblem(const ScaleCodeLayout& layout);

// Prefixes as a shop writes them: "21-29", "20, 22-24" (Latin, Persian or Arabic-Indic digits;
// "," "،" or spaces between parts; "-" or "–" in a range). Sorted, without repeats; nothing when
// the text is not such a list or names a number outside 0–99.
std::optional<std::vector<int>> parseScalePrefixes(const QString& text);
// The shortest such text for `prefixes`, Latin digits, runs of three or more written as ranges.
QString scalePrefixesText(const std::vector<int>& prefixes);

struct ScaleCodeReading {
  enum class Status {
    NotScaleCode,     // not thirteen digits, or a prefix the layout does not name: an ordinary code
    WrongCheckDigit,  // a scale code whose last digit does not check: misread, nothing to sell
    Read,
  };
  Status status = Status::NotScaleCode;
  QString itemNumber;  // the item digits as printed, leading zeros kept
  double value = 0;    // kilograms or Rials, the double of the decimal text ("01235", 3 → 1.235)
};

// Reads `code` (ASCII digits, as a scanner sends them) under `layout`. A layout with a problem
// reads nothing as a scale code.
ScaleCodeReading readScaleCode(QStringView code, const ScaleCodeLayout& layout);

}  // namespace kalvora::core
