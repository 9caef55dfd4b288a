// Digits, grouping, Rial text and the reading of typed amounts.
#include "core/number_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace kalvora::core {
namespace {

// Each row stores the call, not its result, so functions taking whole numbers, doubles and text
// fit in one table and each call runs inside the loop that reports its name.
struct TextCase {
  const char* what;
  std::function<QString()> run;
  // QString decodes a narrow literal as UTF-8 and compares by code point, so Persian "۳" and the
  // look-alike Arabic-Indic "٣" count as different here.
  QString expected;
};

// Two grouping marks are in play: numbers are grouped with ",", digits typed as text with "٬".
// Rounding comes before grouping and before the sign is chosen: -2.5 becomes 3 with a minus, while
// -0.4 becomes a plain zero. The value just under a half catches rounding done by adding 0.5,
// since that sum is already 1.0 in a double. The most negative qint64 catches code that negates
// first, because its magnitude does not fit the type.
TEST(NumberUtilsTest, FormatsDigitsGroupingAndRialAsShown) {
  const std::vector<TextCase> cases = {
      // digit tables: only the matching ten digits change
      {"latin to persian", [] { return toPersianDigits("a0123456789-"); }, "a۰۱۲۳۴۵۶۷۸۹-"},
      {"arabic-indic three untouched by toPersianDigits", [] { return toPersianDigits("٣3"); }, "٣۳"},
      {"persian to latin keeps the grouping mark",
       [] { return toEnglishDigits("۱۲۳٬۴۵۶"); }, "123٬456"},
      {"arabic-indic digits untouched by toEnglishDigits",
       [] { return toEnglishDigits("٠١٢۰"); }, "٠١٢0"},

      // "," grouping of whole numbers
      {"0", [] { return formatWithThousandsSeparator(0); }, "0"},
      {"three digits", [] { return formatWithThousandsSeparator(999); }, "999"},
      {"four digits", [] { return formatWithThousandsSeparator(1000); }, "1,000"},
      {"seven digits", [] { return formatWithThousandsSeparator(1234567); }, "1,234,567"},
      {"-123", [] { return formatWithThousandsSeparator(-123); }, "-123"},
      {"-1234", [] { return formatWithThousandsSeparator(-1234); }, "-1,234"},
      {"-123456", [] { return formatWithThousandsSeparator(-123456); }, "-123,456"},
      {"most negative",
       [] { return formatWithThousandsSeparator(std::numeric_limits<qint64>::min()); },
       "-9,223,372,036,854,775,808"},

      // rounding half away from zero, then grouping, then Persian digits
      {"1234567.6", [] { return formatNumberWithSeparator(1234567.6); }, "۱,۲۳۴,۵۶۸"},
      {"100", [] { return formatNumberWithSeparator(100); }, "۱۰۰"},
      {"2.5", [] { return formatNumberWithSeparator(2.5); }, "۳"},
      {"-2.5", [] { return formatNumberWithSeparator(-2.5); }, "-۳"},
      {"just under a half", [] { return formatNumberWithSeparator(0.49999999999999994); }, "۰"},
      {"-0.4 has no minus", [] { return formatNumberWithSeparator(-0.4); }, "۰"},
      {"largest 15-digit amount", [] { return formatNumberWithSeparator(999999999999999.0); },
       "۹۹۹,۹۹۹,۹۹۹,۹۹۹,۹۹۹"},
      {"half above it", [] { return formatNumberWithSeparator(999999999999999.5); },
       "۱,۰۰۰,۰۰۰,۰۰۰,۰۰۰,۰۰۰"},
      {"beyond qint64", [] { return formatNumberWithSeparator(-1e20); },
       "-۱۰۰,۰۰۰,۰۰۰,۰۰۰,۰۰۰,۰۰۰,۰۰۰"},
      {"rial 0", [] { return formatRial(0); }, "۰ ریال"},
      {"rial 999.5", [] { return formatRial(999.5); }, "۱,۰۰۰ ریال"},
      {"rial -1500", [] { return formatRial(-1500); }, "-۱,۵۰۰ ریال"},
      {"rial 250000", [] { return formatRial(250000); }, "۲۵۰,۰۰۰ ریال"},

      // the "٬" grouping of typed digits
      {"typed empty", [] { return formatNumberWithThousandsAndPersian(""); }, ""},
      {"typed no digits", [] { return formatNumberWithThousandsAndPersian("-.a ٬"); }, ""},
      {"typed leading zeros", [] { return formatNumberWithThousandsAndPersian("007"); }, "۰۰۷"},
      {"typed 1234", [] { return formatNumberWithThousandsAndPersian("1234"); }, "۱٬۲۳۴"},
      {"typed letter inside", [] { return formatNumberWithThousandsAndPersian("12a345"); },
       "۱۲٬۳۴۵"},
      {"typed regrouped", [] { return formatNumberWithThousandsAndPersian("۱٬۲۳۴5"); },
       "۱۲٬۳۴۵"},
      {"typed sign and point dropped",
       [] { return formatNumberWithThousandsAndPersian("-1,234.5"); }, "۱۲٬۳۴۵"},
      {"typed arabic-indic dropped", [] { return formatNumberWithThousandsAndPersian("١2"); },
       "۲"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

// parseAmount keeps the Latin and Persian digits and passes over the rest, so it has no way to
// refuse: "12.5" gives 125, and text without digits gives 0, the same as a typed zero. A caller
// that must tell these apart needs parseGroupedNumber, tested next.
TEST(NumberUtilsTest, ParsesTypedAmounts) {
  const struct {
    QString text;
    double expected;
  } cases[] = {
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {" 1500 ", 1500},
      {"۱۲۳٬۴۵۶", 123456},
      {"۱,۲۵۰,۰۰۰ ریال", 1250000},
      {"-250", 250},      // the sign is not a digit
      {"12.5", 125},      // nor is the point
      {"٣4", 4},          // Arabic-Indic digits are not read
      {"999999999999999", 999999999999999.0},
  };
  // Comparing doubles exactly is sound here, as whole numbers of up to fifteen digits have an
  // exact double.
  for (const auto& c : cases) EXPECT_EQ(parseAmount(c.text), c.expected) << c.text.toStdString();
}

// Unlike parseAmount, this reader keeps the sign and the decimal point and gives no value for text
// that is not a number. "12a" is not cut down to 12, and "inf" is refused although QString's own
// conversion to double accepts it.
TEST(NumberUtilsTest, ReadsBackGroupedNumbers) {
  const struct {
    QString text;
    std::optional<double> expected;
  } cases[] = {
      {"۱٬۲۳۴", 1234},
      {"1,234,567", 1234567},
      {"۱۲.۵", 12.5},
      {" 42 ", 42},
      {"-۷۵", -75},
      {"", std::nullopt},
      {"٬", std::nullopt},
      {"12a", std::nullopt},
      {"inf", std::nullopt},
  };
  for (const auto& c : cases) {
    // An empty optional equals only another empty one, so a 0 returned for unreadable text would
    // fail.
    EXPECT_EQ(parseGroupedNumber(c.text), c.expected) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace kalvora::core
