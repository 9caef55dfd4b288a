// Number fields as people type into them: grouped Persian digits while typing, every digit set and
// both decimal signs taken, and an edit that would change the number's meaning refused with a message.
#include "ui/forms/number_field.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/widgets/toast.h"

namespace kalvora::ui {
namespace {

// QTest::keyClicks knows only ASCII keys; other characters come as a key with their text.
void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, c.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

class NumberFieldTest : public testing::Test {
 protected:
  void SetUp() override {
    window_.resize(400, 200);
    edit_ = new QLineEdit(&window_);
    window_.show();
    edit_->setFocus();
  }
  QString toast() {
    Toast* t = Toast::current(&window_);
    return t && t->isVisible() ? t->text() : QString();
  }

  QWidget window_;
  QLineEdit* edit_ = nullptr;
};

TEST_F(NumberFieldTest, GroupsWhileTypingWithTheCaretAtTheEnd) {
  makeNumberField(edit_, NumberKind::Rial);
  QTest::keyClicks(edit_, QStringLiteral("1234"));
  EXPECT_EQ(edit_->text(), QStringLiteral("۱,۲۳۴"));
  EXPECT_EQ(edit_->cursorPosition(), 5);

  QTest::keyClick(edit_, Qt::Key_Backspace);
  EXPECT_EQ(edit_->text(), QStringLiteral("۱۲۳"));

  // A digit typed in the middle regroups the whole number.
  edit_->setCursorPosition(1);
  QTest::keyClicks(edit_, QStringLiteral("5"));
  EXPECT_EQ(edit_->text(), QStringLiteral("۱,۵۲۳"));
  EXPECT_EQ(numberFieldValue(edit_), 1523);
}

TEST_F(NumberFieldTest, TypedNumbersAreStoredExactlyOrRefusedWithTheirMessage) {
  const struct {
    const char* what;
    NumberKind kind;
    QString typed;
    QString shown;
    double value;
    bool refused;  // a message at the bottom of the window
  } cases[] = {
      {"persian digits, rial", NumberKind::Rial, "۱۲۰۰۰", "۱۲,۰۰۰", 12000, false},
      {"arabic-indic digits, rial", NumberKind::Rial, "١٢٣٤", "۱,۲۳۴", 1234, false},
      {"persian grouping typed", NumberKind::Rial, "۱٬۲۰۰", "۱,۲۰۰", 1200, false},
      {"persian decimal, quantity", NumberKind::Quantity, "۲٫۵", "۲٫۵", 2.5, false},
      {"latin decimal, quantity", NumberKind::Quantity, "2.5", "۲٫۵", 2.5, false},
      {"arabic-indic quantity", NumberKind::Quantity, "٢٫٥", "۲٫۵", 2.5, false},
      {"percent with a fraction", NumberKind::Percent, "۹٫۵", "۹٫۵", 9.5, false},
      {"stock below zero", NumberKind::Stock, "-۳", "-۳", -3, false},
      // a fraction of a Rial stays as typed, marked and said, and reads as no number (its
      // digits never join the whole part)
      {"a fraction in rials", NumberKind::Rial, "۱۲۰۰۰٫۵", "۱۲,۰۰۰٫۵", 0, true},
      {"a latin point in rials", NumberKind::Rial, "12.5", "۱۲٫۵", 0, true},
      // refused: the field keeps what it had and says why
      {"sixteen digits", NumberKind::Rial, "1234567890123456", "۱۲۳,۴۵۶,۷۸۹,۰۱۲,۳۴۵", 123456789012345, true},
      {"a fourth decimal", NumberKind::Quantity, "1.2345", "۱٫۲۳۴", 1.234, true},
      {"a letter", NumberKind::Quantity, "2x", "۲", 2, true},
      {"a minus in a quantity", NumberKind::Quantity, "-2", "۲", 2, true},
      {"two decimal signs", NumberKind::Percent, "1.5.", "۱٫۵", 1.5, true},
  };
  for (const auto& c : cases) {
    QLineEdit edit(&window_);
    edit.show();
    edit.setFocus();
    makeNumberField(&edit, c.kind);
    if (Toast* t = Toast::current(&window_)) t->hide();
    typeText(&edit, c.typed);
    EXPECT_EQ(edit.text(), c.shown) << c.what;
    EXPECT_EQ(numberFieldValue(&edit), c.value) << c.what;
    EXPECT_EQ(!toast().isEmpty(), c.refused) << c.what << ": " << toast().toStdString();
    EXPECT_EQ(readNumberField(&edit).ok(), c.value != 0 || !c.refused) << c.what;
  }
}

TEST_F(NumberFieldTest, APasteIsReadStrictlySoACommaNeverMakesTenTimesTheNumber) {
  makeNumberField(edit_, NumberKind::Quantity);
  QApplication::clipboard()->setText(QStringLiteral("1,5"));
  QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit_->text(), QString());
  EXPECT_FALSE(toast().isEmpty());

  QApplication::clipboard()->setText(QStringLiteral("۱٬۲۵۰٫۵"));
  QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit_->text(), QStringLiteral("۱,۲۵۰٫۵"));
  EXPECT_EQ(numberFieldValue(edit_), 1250.5);
}

TEST_F(NumberFieldTest, StoredValuesShowAsTypedOnesAndTextSetByTheProgramIsLeftAlone) {
  makeNumberField(edit_, NumberKind::Quantity);
  setNumberField(edit_, 1250.5);
  EXPECT_EQ(edit_->text(), QStringLiteral("۱,۲۵۰٫۵"));
  edit_->setText(QStringLiteral("1234"));
  EXPECT_EQ(edit_->text(), QStringLiteral("1234"));
  EXPECT_EQ(numberFieldValue(edit_), 1234);
}

}  // namespace
}  // namespace kalvora::ui
