// The Jalali date picker driven with keys and clicks.
#include "core/clock.h"
#include "ui/widgets/jalali_date_picker.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace kalvora::ui {
namespace {

using core::JalaliDate;

// Finds a child button by object name and records a test failure that names it if there is none.
// EXPECT is used because gtest's fatal ASSERT macros work only in functions that return void.
QPushButton* button(const JalaliDatePicker& picker, const QString& name) {
  auto* found = picker.findChild<QPushButton*>(name);
  EXPECT_NE(found, nullptr) << name.toStdString();
  return found;
}

// The object name holds the day in Latin digits, so day 15 is looked up as "day_15", although the
// button's text is in Persian digits.
QPushButton* dayButton(const JalaliDatePicker& picker, int day) {
  return button(picker, QStringLiteral("day_%1").arg(day));
}

// Writes a date as 1403/1/1, without zero padding, for the failure messages of the key table.
std::string text(const JalaliDate& d) {
  return std::to_string(d.year) + "/" + std::to_string(d.month) + "/" + std::to_string(d.day);
}

TEST(JalaliDatePickerTest, ShowsTheMonthRightToLeftInPersian) {
  JalaliDatePicker picker({1403, 1, 1});
  picker.show();
  // The checks further down compare x and y positions, which are settled only once the window is
  // shown and laid out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));

  EXPECT_TRUE(picker.isModal());
  EXPECT_EQ(picker.findChild<QLabel*>("monthTitleLabel")->text(), QStringLiteral("فروردین ۱۴۰۳"));
  EXPECT_EQ(dayButton(picker, 1)->text(), QStringLiteral("۱"));
  EXPECT_TRUE(dayButton(picker, 1)->property("selected").toBool());
  EXPECT_FALSE(dayButton(picker, 2)->property("selected").toBool());
  // Farvardin has 31 days, so the last button of the longest month length must be on show.
  EXPECT_TRUE(dayButton(picker, 31)->isVisible());

  // Weekday names from right to left, Saturday first.
  QList<QLabel*> headers;
  // The month title is a QLabel too, so the weekday names are picked out by their property.
  for (QLabel* label : picker.findChildren<QLabel*>()) {
    if (label->property("weekdayHeader").toBool()) headers.append(label);
  }
  // findChildren follows the object tree, not the screen. Sorting by falling x puts the rightmost
  // header at index 0, which the column checks below rely on.
  std::sort(headers.begin(), headers.end(),
            [](QLabel* a, QLabel* b) { return a->x() > b->x(); });
  QStringList names;
  for (QLabel* label : headers) names.append(label->text());
  EXPECT_EQ(names, (QStringList{"شنبه", "یک\u200cشنبه", "دوشنبه", "سه\u200cشنبه", "چهارشنبه",
                                "پنج\u200cشنبه", "جمعه"}));

  // 1403/01/01 was a Wednesday: under the fifth header; the next day sits to its left
  // and the Saturday after it starts the next row at the right edge.
  EXPECT_EQ(dayButton(picker, 1)->geometry().center().x(), headers[4]->geometry().center().x());
  // In a right-to-left grid a later day in the same week has the smaller x.
  EXPECT_LT(dayButton(picker, 2)->x(), dayButton(picker, 1)->x());
  // Counting on from Wednesday the 1st, the 2nd is Thursday, the 3rd Friday and the 4th Saturday,
  // hence header 0.
  EXPECT_EQ(dayButton(picker, 4)->geometry().center().x(), headers[0]->geometry().center().x());
  EXPECT_GT(dayButton(picker, 4)->y(), dayButton(picker, 1)->y());

  // Esfand of a common year has 29 days.
  picker.setSelectedDate({1402, 12, 1});
  // Setting the date also turns the calendar to that date's month.
  EXPECT_EQ(picker.findChild<QLabel*>("monthTitleLabel")->text(), QStringLiteral("اسفند ۱۴۰۲"));
  EXPECT_TRUE(dayButton(picker, 29)->isVisible());
  // The button for day 30 must still exist here, or the lookup itself would fail: days past the
  // month's end are hidden, not removed.
  EXPECT_FALSE(dayButton(picker, 30)->isVisible());
}

TEST(JalaliDatePickerTest, KeysMoveTheSelection) {
  // Left goes forward and Right goes back, matching the right-to-left grid. Up and Down move a
  // week: 1403/1/1 less seven days is 1402/12/23, as Esfand 1402 has 29 days. Page keys move a
  // month, or a year with Shift, and shorten the day to fit: 6/31 becomes 7/30, and 1403/12/30
  // becomes 1404/12/29. A move that would pass a limit stops on the limit itself, so 1380/1/20
  // with PageUp gives 1380/1/1.
  const struct {
    JalaliDate from;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    JalaliDate expected;
  } cases[] = {
      {{1403, 1, 1}, Qt::Key_Left, Qt::NoModifier, {1403, 1, 2}},
      {{1403, 1, 1}, Qt::Key_Right, Qt::NoModifier, {1402, 12, 29}},
      {{1403, 1, 1}, Qt::Key_Up, Qt::NoModifier, {1402, 12, 23}},
      {{1403, 1, 1}, Qt::Key_Down, Qt::NoModifier, {1403, 1, 8}},
      {{1403, 1, 10}, Qt::Key_PageUp, Qt::NoModifier, {1402, 12, 10}},
      {{1403, 6, 31}, Qt::Key_PageDown, Qt::NoModifier, {1403, 7, 30}},
      {{1403, 1, 10}, Qt::Key_PageUp, Qt::ShiftModifier, {1402, 1, 10}},
      {{1403, 12, 30}, Qt::Key_PageDown, Qt::ShiftModifier, {1404, 12, 29}},
      {{1403, 12, 5}, Qt::Key_End, Qt::NoModifier, {1403, 12, 30}},
      {{1403, 12, 5}, Qt::Key_Home, Qt::NoModifier, {1403, 12, 1}},
      // the limits hold
      {{1380, 1, 1}, Qt::Key_Right, Qt::NoModifier, {1380, 1, 1}},
      {{1380, 1, 3}, Qt::Key_Up, Qt::NoModifier, {1380, 1, 1}},
      {{1380, 1, 20}, Qt::Key_PageUp, Qt::NoModifier, {1380, 1, 1}},
      {{1450, 12, 29}, Qt::Key_Left, Qt::NoModifier, {1450, 12, 29}},
      {{1450, 12, 25}, Qt::Key_Down, Qt::NoModifier, {1450, 12, 29}},
      {{1450, 6, 10}, Qt::Key_PageDown, Qt::ShiftModifier, {1450, 12, 29}},
  };
  for (const auto& c : cases) {
    // A new picker for each case keeps one move from affecting the next.
    JalaliDatePicker picker(c.from);
    picker.show();
    QTest::keyClick(&picker, c.key, c.modifiers);
    EXPECT_EQ(picker.selectedDate(), c.expected) << text(c.from) << " key " << c.key;
    // Day names repeat from month to month, so this check adds to the one on selectedDate: the
    // highlight has to follow the move as well.
    EXPECT_TRUE(dayButton(picker, c.expected.day)->property("selected").toBool()) << text(c.from);
    EXPECT_TRUE(picker.isVisible());
  }
}

TEST(JalaliDatePickerTest, NeverOffersDaysOutsideTheLimits) {
  // A start date before the first selectable day is moved to 1380/1/1, not refused.
  JalaliDatePicker early({1379, 6, 15});
  EXPECT_EQ(early.selectedDate(), (JalaliDate{1380, 1, 1}));
  EXPECT_FALSE(button(early, "prevMonthButton")->isEnabled());
  EXPECT_FALSE(button(early, "prevYearButton")->isEnabled());
  EXPECT_TRUE(button(early, "nextMonthButton")->isEnabled());
  // A click on the disabled button must leave the date where it is.
  QTest::mouseClick(button(early, "prevMonthButton"), Qt::LeftButton);
  EXPECT_EQ(early.selectedDate(), (JalaliDate{1380, 1, 1}));

  // The upper limit works the same way: 1460/1/1 becomes 1450/12/29, the last day on offer.
  JalaliDatePicker late({1460, 1, 1});
  EXPECT_EQ(late.selectedDate(), (JalaliDate{1450, 12, 29}));
  EXPECT_FALSE(button(late, "nextMonthButton")->isEnabled());
  EXPECT_FALSE(button(late, "nextYearButton")->isEnabled());
  EXPECT_TRUE(button(late, "prevYearButton")->isEnabled());

  // In the last year the year button is off while later months can still be reached. The keyboard
  // differs: Shift+PageDown from 1450/6/10 in the table above goes to the last day.
  JalaliDatePicker lastYear({1450, 3, 10});
  EXPECT_FALSE(button(lastYear, "nextYearButton")->isEnabled());
  EXPECT_TRUE(button(lastYear, "nextMonthButton")->isEnabled());
}

TEST(JalaliDatePickerTest, MouseChoosesAMonthAndADay) {
  JalaliDatePicker picker({1403, 1, 1});
  picker.show();
  QTest::mouseClick(button(picker, "nextMonthButton"), Qt::LeftButton);
  EXPECT_EQ(picker.findChild<QLabel*>("monthTitleLabel")->text(), QStringLiteral("اردیبهشت ۱۴۰۳"));
  // One year back and one forward must return to Ordibehesht 1403, so the day clicked next belongs
  // to that month.
  QTest::mouseClick(button(picker, "prevYearButton"), Qt::LeftButton);
  QTest::mouseClick(button(picker, "nextYearButton"), Qt::LeftButton);
  QTest::mouseClick(dayButton(picker, 15), Qt::LeftButton);
  EXPECT_TRUE(dayButton(picker, 15)->property("selected").toBool());
  // Choosing day 15 must take the mark off day 1, as one day is selected at a time.
  EXPECT_FALSE(dayButton(picker, 1)->property("selected").toBool());
  // A click on a day selects it but leaves the dialog open; the OK button accepts it.
  EXPECT_TRUE(picker.isVisible());

  QTest::mouseClick(button(picker, "okButton"), Qt::LeftButton);
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_FALSE(picker.isVisible());
  EXPECT_EQ(picker.selectedDate(), (JalaliDate{1403, 2, 15}));
  // 1403/1/1 is 20 March 2024. Farvardin's 31 days lead to 20 April for 2/1, and 14 more to 4 May
  // for 2/15.
  EXPECT_EQ(picker.selectedDateTime(), QDateTime(QDate(2024, 5, 4), QTime(0, 0)));
}

TEST(JalaliDatePickerTest, EnterAcceptsAndEscapeDismisses) {
  JalaliDatePicker accepted({1403, 1, 1});
  accepted.show();
  // Down moves a week, from 20 to 27 March 2024, so the accepted value shows that Return took the
  // moved date and not the starting one.
  QTest::keyClick(&accepted, Qt::Key_Down);
  QTest::keyClick(&accepted, Qt::Key_Return);
  EXPECT_EQ(accepted.result(), QDialog::Accepted);
  EXPECT_EQ(accepted.selectedDateTime(), QDateTime(QDate(2024, 3, 27), QTime(0, 0)));

  JalaliDatePicker dismissed({1403, 1, 1});
  dismissed.show();
  QTest::keyClick(&dismissed, Qt::Key_Escape);
  EXPECT_EQ(dismissed.result(), QDialog::Rejected);
  // A QDialog that was never closed also reports Rejected, so it is this check that shows Escape
  // had an effect.
  EXPECT_FALSE(dismissed.isVisible());
}

TEST(JalaliDatePickerTest, MarksToday) {
  const JalaliDate today = core::toJalali(core::today());
  // Past the last selectable day the picker would move to the limit, and today's button would not
  // be in the month shown.
  if (today > core::kLastSelectableDate) GTEST_SKIP() << "today is past the selectable days";
  JalaliDatePicker picker(today);
  EXPECT_TRUE(dayButton(picker, today.day)->property("today").toBool());
  // Days 1 and 2 exist in any month, so the other day is on the same page whatever today is.
  const int otherDay = today.day == 1 ? 2 : 1;
  EXPECT_FALSE(dayButton(picker, otherDay)->property("today").toBool());
}

// pick() runs the dialog modally; the keys go to it once its event loop runs.
TEST(JalaliDatePickerTest, PickGivesTheChosenDayAtMidnightOrNothing) {
  // This is 1403/1/1 in the afternoon. The time of day is there to show that the result does not
  // carry it over.
  const QDateTime current(QDate(2024, 3, 20), QTime(15, 30));
  // Has to be called before pick(), which blocks until the dialog closes. The timer fires inside
  // the dialog's event loop, after this lambda has returned, so the keys are captured by value.
  auto pressOnDialog = [](QList<Qt::Key> keys) {
    QTimer::singleShot(0, [keys] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      for (Qt::Key key : keys) QTest::keyClick(dialog, key);
    });
  };

  // Left moves to 21 March. Key_Enter is the keypad key; the test above uses Key_Return, so both
  // are covered.
  pressOnDialog({Qt::Key_Left, Qt::Key_Enter});
  EXPECT_EQ(JalaliDatePicker::pick(nullptr, current),
            std::optional<QDateTime>(QDateTime(QDate(2024, 3, 21), QTime(0, 0))));

  // The selection is moved first, so the empty result shows that Escape drops a changed date too.
  pressOnDialog({Qt::Key_Left, Qt::Key_Escape});
  EXPECT_EQ(JalaliDatePicker::pick(nullptr, current), std::nullopt);
}

}  // namespace
}  // namespace kalvora::ui
