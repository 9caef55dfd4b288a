#include <gtest/gtest.h>

#include "documents/pdf_output.h"
#include "documents/printer_test_page.h"
#include "print/page_layout.h"

using namespace kalvora;

// The receipt printer's test page shows the shopkeeper every letter the receipts may need, both
// kinds of digits and the store's name, on one roll page of the printer's width.
TEST(PrinterTestPage, HoldsTheStoreNameBothDigitsAndEveryPersianLetter) {
  const QString letters = QStringLiteral("ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی");
  ASSERT_EQ(letters.size(), 32);
  for (const QChar letter : letters) EXPECT_TRUE(documents::persianPangram().contains(letter)) << QString(letter).toStdString();

  for (const double roll : {80.0, 58.0}) {
    const print::DocumentLayout layout = print::layoutDocument(
        documents::printerTestPage(QStringLiteral("فروشگاه نمونه"), QDateTime(QDate(2026, 12, 16), QTime(9, 5)), roll,
                                   roll == 80 ? 72 : 48),
        *documents::documentFonts());
    ASSERT_EQ(layout.pages.size(), 1u);
    EXPECT_NEAR(layout.pages[0].format.width, print::millimetres(roll), 0.01);
    QStringList texts;
    for (const print::PlacedText& t : layout.pages[0].texts()) texts << t.text;
    const QString all = texts.join(QLatin1Char('\n'));
    for (const QString& expected : {QStringLiteral("فروشگاه نمونه"), QStringLiteral("۰۱۲۳۴۵۶۷۸۹"), QStringLiteral("0123456789"),
                                    QStringLiteral("۰۹:۰۵")})
      EXPECT_TRUE(all.contains(expected)) << expected.toStdString();
    QString flowing = all;
    flowing.remove(QLatin1Char('\n'));
    flowing.remove(QLatin1Char(' '));
    QString pangram = documents::persianPangram();
    pangram.remove(QLatin1Char(' '));
    EXPECT_TRUE(flowing.contains(pangram));  // wrapped over lines, but all of it
  }
}
