/*
 * Checks how a 13-digit label code is split by a layout into item number and value, how an
 * unusable layout is reported, and how prefix lists are read and written. The layout ties the
 * three together: its prefixes come from the list text, its digit counts must pass the layout
 * check, and the reader then applies it to a code. Two prefix digits and one check digit leave ten
 * for item and value.
 */
#include <gtest/gtest.h>

#include "core/scale_code.h"

using namespace kalvora::core;

namespace {

// Builds a layout for prefix 24 alone whose value is a whole price. The digit counts are not
// checked here, so the caller must keep their sum within ten.
ScaleCodeLayout priceLayout(int itemDigits, int valueDigits) {
  ScaleCodeLayout l;
  l.prefixes = {24};
  l.itemDigits = itemDigits;
  l.kind = ScaleValueKind::Price;
  l.valueDigits = valueDigits;
  l.valueDecimals = 0;
  return l;
}

}  // namespace

// Codes worked by hand: prefix, item, (unread digits,) value, check digit.
TEST(ScaleCodeTest, ReadsItemAndValueOrSaysWhyNot) {
  using S = ScaleCodeReading::Status;
  ScaleCodeLayout grams;  // 21–29, five item digits, five digits of grams
  ScaleCodeLayout centigrams = grams;
  // With two decimals the digits 00125 mean 1.25; the default layout has three, so 01235 means
  // 1.235.
  centigrams.valueDecimals = 2;
  struct Case {
    const char* code;
    ScaleCodeLayout layout;
    S status;
    const char* item;
    double value;
  };
  // In 2100123012350 the check digit follows from 10 in the odd places plus three times 10 in the
  // even ones: 40, so 0. Swapping the 3 and the 5 gives 12 + 24 = 36, which needs a 4. In the
  // layout with four item digits, 2112345678900 splits into 21, 1234, an unread 5, 67890 and the
  // check digit 0.
  const Case cases[] = {
      {"2100123012350", grams, S::Read, "00123", 1.235},
      {"2200045005000", grams, S::Read, "00045", 0.5},
      {"2900012000006", grams, S::Read, "00012", 0},
      {"2300123999990", grams, S::Read, "00123", 99.999},
      {"2100123001255", centigrams, S::Read, "00123", 1.25},
      {"2400123456780", priceLayout(5, 5), S::Read, "00123", 45678},
      {"2112345678900", [] { auto l = priceLayout(4, 5); l.prefixes = {21}; return l; }(), S::Read, "1234", 67890},
      {"2100123012351", grams, S::WrongCheckDigit, "", 0},
      {"2100123012530", grams, S::WrongCheckDigit, "", 0},   // two digits swapped
      {"2000123012353", grams, S::NotScaleCode, "", 0},      // prefix 20 is not the shop's
      {"6260100300019", grams, S::NotScaleCode, "", 0},      // an ordinary EAN-13
      {"2400123456780", grams, S::Read, "00123", 45.678},    // the same digits read as grams
      {"2400123456780", priceLayout(5, 5), S::Read, "00123", 45678},
      {"210012301235", grams, S::NotScaleCode, "", 0},       // twelve digits
      {"21001230123a0", grams, S::NotScaleCode, "", 0},
      {"۲۱۰۰۱۲۳۰۱۲۳۵۰", grams, S::NotScaleCode, "", 0},      // digits are folded before, not here
      {"2100123012350", [] { ScaleCodeLayout l; l.itemDigits = 6; return l; }(), S::NotScaleCode, "", 0},
  };
  for (const Case& c : cases) {
    const QString code = QString::fromUtf8(c.code);
    SCOPED_TRACE(c.code);
    const ScaleCodeReading r = readScaleCode(code, c.layout);
    EXPECT_EQ(r.status, c.status);
    // A refused code must leave the item empty and the value 0, so that no half-read result
    // reaches the caller.
    EXPECT_EQ(r.itemNumber, QString::fromLatin1(c.item));
    // Exactly the double of the decimal text, not a product of a division that drifted.
    EXPECT_EQ(r.value, c.value);
  }
}

TEST(ScaleCodeTest, ALayoutThatCannotBeReadIsRefusedInPersian) {
  // Starts from the default layout, which is valid, so a refusal can only come from the change
  // made.
  const auto with = [](auto change) {
    ScaleCodeLayout l;
    change(l);
    return l;
  };
  EXPECT_FALSE(scaleLayoutProblem(ScaleCodeLayout{}).has_value());
  // Four and six digits fill the ten places exactly, the largest sum allowed.
  EXPECT_FALSE(scaleLayoutProblem(with([](auto& l) { l.itemDigits = 4; l.valueDigits = 6; })).has_value());
  for (const ScaleCodeLayout& bad : {with([](auto& l) { l.prefixes.clear(); }),
                                     with([](auto& l) { l.prefixes = {21, 100}; }),
                                     with([](auto& l) { l.itemDigits = 0; }),
                                     with([](auto& l) { l.itemDigits = 6; }),  // 6 + 5 > 10
                                     with([](auto& l) { l.valueDecimals = 4; }),
                                     with([](auto& l) { l.valueDigits = 2; l.valueDecimals = 3; })}) {
    const std::optional<QString> problem = scaleLayoutProblem(bad);
    // Stops the test here, because the next line reads through the optional.
    ASSERT_TRUE(problem.has_value());
    EXPECT_FALSE(problem->isEmpty());
  }
}

// Reading takes Latin and Persian digits, commas of both scripts, spaces, and a hyphen or en dash
// for ranges, and returns the prefixes sorted without duplicates. A backward range such as 29-21
// is refused, not turned round.
TEST(ScaleCodeTest, PrefixesAreWrittenAsListsAndRanges) {
  struct Case {
    const char* text;
    std::vector<int> prefixes;  // empty: refused
  };
  const Case cases[] = {
      {"21-29", {21, 22, 23, 24, 25, 26, 27, 28, 29}},
      {"۲۰، ۲۲-۲۴", {20, 22, 23, 24}},
      {"22,21 21", {21, 22}},
      {"21–23", {21, 22, 23}},
      {" 2 ", {2}},
      {"", {}},
      {"29-21", {}},
      {"2a", {}},
      {"100", {}},
      {"21-", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::vector<int>> read = parseScalePrefixes(QString::fromUtf8(c.text));
    EXPECT_EQ(read.value_or(std::vector<int>{}), c.prefixes);
  }
  // Writing joins a run of three into a range but leaves the pair 21, 22 as a list, and pads a
  // single digit to two.
  EXPECT_EQ(scalePrefixesText({20, 22, 23, 24}), "20, 22-24");
  EXPECT_EQ(scalePrefixesText({22, 21}), "21, 22");
  EXPECT_EQ(scalePrefixesText({5}), "05");
  EXPECT_EQ(parseScalePrefixes(scalePrefixesText(ScaleCodeLayout{}.prefixes)), ScaleCodeLayout{}.prefixes);
}
