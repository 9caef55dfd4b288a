#include <gtest/gtest.h>

#include "core/barcode.h"

using namespace kalvora::core;

// Codes read off real packets and the standard's own examples, with their check digits.
TEST(BarcodeTest, CheckDigitsOfKnownCodes) {
  struct Case {
    const char* code;
    int length;
  };
  for (const Case& c : {Case{"4006381333931", 13}, Case{"6260100300019", 13}, Case{"5901234123457", 13},
                        Case{"96385074", 8}, Case{"40170725", 8}, Case{"2000000000008", 13}}) {
    const QString code = QString::fromLatin1(c.code);
    SCOPED_TRACE(c.code);
    EXPECT_TRUE(hasValidGs1Check(code, c.length));
    EXPECT_EQ(withGs1CheckDigit(QStringView(code).first(c.length - 1)), code);
  }
}

TEST(BarcodeTest, RefusesWrongDigitsLengthsAndLetters) {
  EXPECT_FALSE(isValidEan13(u"4006381333932"));  // last digit off by one
  EXPECT_FALSE(isValidEan13(u"400638133393"));   // twelve digits
  EXPECT_FALSE(isValidEan8(u"4006381333931"));
  EXPECT_FALSE(isValidEan13(u"40063813339a1"));
  EXPECT_FALSE(isValidEan13(u"۴۰۰۶۳۸۱۳۳۳۹۳۱"));  // Persian digits are a scanner's mistake, not a code
  EXPECT_FALSE(gs1CheckDigit(u"").has_value());
  EXPECT_TRUE(withGs1CheckDigit(u"12a").isEmpty());
  // Every single-digit slip is caught.
  const QString good = QStringLiteral("6260100300019");
  for (int i = 0; i < good.size(); ++i) {
    for (char d = '0'; d <= '9'; ++d) {
      QString slipped = good;
      if (slipped[i] == QLatin1Char(d)) continue;
      slipped[i] = QLatin1Char(d);
      EXPECT_FALSE(isValidEan13(slipped)) << slipped.toStdString();
    }
  }
}
