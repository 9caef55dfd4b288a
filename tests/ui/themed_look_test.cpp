// Widgets under the application's style sheet keep their own marks (selection, today).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "support/screenshots.h"
#include "ui/theme.h"
#include "ui/widgets/jalali_date_picker.h"

using namespace kalvora::ui;

TEST(ThemedLook, DatePickerSelectionStaysVisibleUnderTheAppStyle) {
  applyTheme(*qApp);
  JalaliDatePicker picker({1403, 1, 10});
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  saveScreenshot(&picker, "date_picker");

  auto colourAtCentre = [](QWidget* w) { return w->grab().toImage().pixelColor(w->width() / 2, 3); };
  const QColor selected = colourAtCentre(picker.findChild<QPushButton*>("day_10"));
  const QColor other = colourAtCentre(picker.findChild<QPushButton*>("day_11"));
  EXPECT_EQ(selected, kSeedColor);
  EXPECT_NE(other, kSeedColor);  // plain days are not painted as primary buttons
  qApp->setStyleSheet({});
}
