// Numbers as people type them: every digit set, both decimal and grouping signs, and a refusal
// in place of a number that would be stored differently from what was typed.
#include "core/typed_number.h"

#include <gtest/gtest.h>

namespace kalvora::core {
namespace {

// Whole rules refuse a fraction, while quantity and percent rules take one. These three refuse a
// minus sign or leave it untested; kStockRules is the one shown to accept it.
constexpr NumberRules kWhole = kWholeRules;
constexpr NumberRules kQty = kQuantityRules;
constexpr NumberRules kPercent = kPercentRules;

// An empty value has two meanings: the field was blank, which is fine, or the text was refused.
// The flag keeps them apart.
struct ReadCase {
  const char* what;
  QString text;
  NumberRules rules;
  std::optional<double> value;  // none with refused: a refusal
  bool refused = false;
};

TEST(TypedNumberTest, ReadsEveryDigitSetAndSignOrRefusesWithAReason) {
  // The refusals guard against a number silently changing size: dropping the point of "12.5" would
  // store 125, and "1,5" could be meant as 15 or as 1.5. Grouping marks must therefore stand
  // exactly three digits apart and before the decimal sign. Fifteen digits are accepted and
  // sixteen refused; whole numbers up to fifteen digits are exact in a double.
  const ReadCase cases[] = {
      {"empty", "", kWhole, std::nullopt},
      {"spaces", "   ", kWhole, std::nullopt},
      {"latin", "1234", kWhole, 1234},
      {"persian", "۱۲۳۴", kWhole, 1234},
      {"arabic-indic", "١٢٣٤", kWhole, 1234},
      {"mixed digit sets", "۱2٣4", kWhole, 1234},
      {"persian grouping", "۱٬۲۳۴٬۵۶۷", kWhole, 1234567},
      {"latin grouping", "1,234,567", kWhole, 1234567},
      {"spaces and direction marks around", " \u200F۱۲۰۰۰ ", kWhole, 12000},
      {"persian decimal in a quantity", "۲٫۵", kQty, 2.5},
      {"latin decimal in a quantity", "2.5", kQty, 2.5},
      {"arabic-indic with persian decimal", "٢٫٥", kQty, 2.5},
      {"decimal percent", "۹٫۵", kPercent, 9.5},
      {"trailing decimal sign", "۱۲٫", kQty, 12},
      {"fraction with grouping", "۱٬۰۰۰٫۲۵", kQty, 1000.25},
      {"fifteen digits", "999999999999999", kWhole, 999999999999999.0},
      // refusals: nothing is multiplied by ten, dropped or rounded
      {"a fraction where none is allowed", "۱۲۰۰۰٫۵", kWhole, std::nullopt, true},
      {"a latin point where none is allowed", "12.5", kWhole, std::nullopt, true},
      {"comma as a decimal sign", "1,5", kQty, std::nullopt, true},
      {"misplaced grouping", "12,34", kWhole, std::nullopt, true},
      {"grouping at the end", "1234,", kWhole, std::nullopt, true},
      {"grouping after the decimal sign", "1.234,5", kQty, std::nullopt, true},
      {"two decimal signs", "1.2.3", kQty, std::nullopt, true},
      {"too many fraction digits", "1.2345", kQty, std::nullopt, true},
      {"sixteen digits", "1234567890123456", kWhole, std::nullopt, true},
      {"a letter", "12a", kWhole, std::nullopt, true},
      {"a currency word", "۱۲۰۰ ریال", kWhole, std::nullopt, true},
      {"a minus sign", "-5", kWhole, std::nullopt, true},
      {"a sign alone", "٫", kQty, std::nullopt, true},
      {"stock below zero", "-۳٫۵", kStockRules, -3.5},
  };
  for (const ReadCase& c : cases) {
    const TypedNumber n = readTypedNumber(c.text, c.rules);
    EXPECT_EQ(n.value, c.value) << c.what;
    // The value alone cannot show a refusal, since a blank field has none either, so ok() is
    // compared as well.
    EXPECT_EQ(n.ok(), !c.refused) << c.what << ": " << n.refusal.toStdString();
  }
}

// While a number is being typed, marks may be out of place for a moment. Inserting a digit into
// "۱,۵۲۳" can leave "۱,۵۲۳4"; the old mark is ignored, the digits 15234 are grouped afresh and
// "۱۵,۲۳۴" is shown. A fraction keeps its trailing zero, as more digits may follow.
TEST(TypedNumberTest, WhileTypingTakesUnfinishedNumbersAndShowsThemGrouped) {
  const struct {
    const char* what;
    QString typed;
    NumberRules rules;
    QString shown;
  } cases[] = {
      {"regrouped after a digit in the middle", "۱,۵۲۳4", kWhole, "۱۵,۲۳۴"},
      {"persian grouping typed is shown as the printed one", "۱٬۲۳۴", kWhole, "۱,۲۳۴"},
      {"a decimal sign on its way", "12.", kQty, "۱۲٫"},
      {"a decimal sign first", ".", kQty, "۰٫"},
      {"fraction kept as typed", "1234.50", kQty, "۱,۲۳۴٫۵۰"},
      {"arabic-indic digits", "١٢٣٤٥", kWhole, "۱۲,۳۴۵"},
      {"a refusal is left as it is", "12a", kWhole, "12a"},
  };
  for (const auto& c : cases) {
    // The third argument asks for the lenient reading. Text refused even then must be shown
    // unchanged, so the user does not lose what was typed.
    EXPECT_TRUE(readTypedNumber(c.typed, c.rules, true).ok() || c.shown == c.typed) << c.what;
    EXPECT_EQ(showTypedNumber(c.typed, c.rules), c.shown) << c.what;
  }
  // Strict reading refuses the misplaced mark that typing leaves for a moment.
  EXPECT_FALSE(readTypedNumber("۱,۵۲۳4", kWhole).ok());
}

TEST(TypedNumberTest, StoredValuesComeBackAsTheFieldShowsThem) {
  EXPECT_EQ(numberForField(0, kWhole), "");
  EXPECT_EQ(numberForField(1250000, kWhole), "۱,۲۵۰,۰۰۰");
  EXPECT_EQ(numberForField(2.5, kQty), "۲٫۵");
  EXPECT_EQ(numberForField(3, kQty), "۳");
  EXPECT_EQ(numberForField(1000.125, kQty), "۱,۰۰۰٫۱۲۵");
  EXPECT_EQ(numberForField(-3, kStockRules), "-۳");
  // What the field shows reads back as the stored value.
  for (const double v : {1.0, 2.5, 1234.75, 999999999999.0})
    EXPECT_EQ(readTypedNumber(numberForField(v, kQty), kQty).value, v) << v;
}

}  // namespace
}  // namespace kalvora::core
