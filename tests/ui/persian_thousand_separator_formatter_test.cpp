// Typing into a price field regroups its digits with "٬" in Persian digits.
#include "ui/widgets/persian_thousand_separator_formatter.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kalvora::ui {
namespace {

// QTest::keyClicks knows only ASCII keys; a Persian digit comes as a key with its text.
void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, c.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

class PersianThousandSeparatorFormatterTest : public testing::Test {
 protected:
  void SetUp() override {
    PersianThousandSeparatorFormatter::attach(&edit_);
    edit_.show();
    edit_.setFocus();
  }

  QLineEdit edit_;
};

TEST_F(PersianThousandSeparatorFormatterTest, GroupsWhileTypingWithTheCaretAtTheEnd) {
  QTest::keyClicks(&edit_, QStringLiteral("1234"));
  EXPECT_EQ(edit_.text(), QStringLiteral("۱٬۲۳۴"));
  EXPECT_EQ(edit_.cursorPosition(), 5);

  QTest::keyClick(&edit_, Qt::Key_Backspace);
  EXPECT_EQ(edit_.text(), QStringLiteral("۱۲۳"));
  EXPECT_EQ(edit_.cursorPosition(), 3);

  // A digit typed in the middle regroups the whole number and sends the caret to the end.
  edit_.setCursorPosition(1);
  QTest::keyClicks(&edit_, QStringLiteral("5"));
  EXPECT_EQ(edit_.text(), QStringLiteral("۱٬۵۲۳"));
  EXPECT_EQ(edit_.cursorPosition(), 5);
}

TEST_F(PersianThousandSeparatorFormatterTest, DropsEverythingButDigits) {
  typeText(&edit_, QStringLiteral("۱۲a-3.۴5"));
  EXPECT_EQ(edit_.text(), QStringLiteral("۱۲٬۳۴۵"));

  edit_.selectAll();
  QTest::keyClick(&edit_, Qt::Key_Delete);
  EXPECT_EQ(edit_.text(), QString());
  EXPECT_EQ(edit_.cursorPosition(), 0);

  QTest::keyClicks(&edit_, QStringLiteral("x"));
  EXPECT_EQ(edit_.text(), QString());
}

TEST_F(PersianThousandSeparatorFormatterTest, LeavesTextSetByTheProgramAlone) {
  edit_.setText(QStringLiteral("1234"));
  EXPECT_EQ(edit_.text(), QStringLiteral("1234"));
}

}  // namespace
}  // namespace kalvora::ui
