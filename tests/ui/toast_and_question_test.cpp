// The bottom message strip and the yes/no question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/toast.h"

using namespace kalvora::ui;

// Checks that a second toast replaces the first in its window and goes away after its time, and
// that among Yes, No and Escape only Yes makes the question return true.
TEST(Toast, OneMessageAtTheBottomThatGoesAway) {
  QWidget window;
  window.resize(900, 600);
  window.show();
  QWidget* child = new QWidget(&window);
  Toast::show(child, "اول", 50);
  Toast* t = Toast::show(child, "دوم", 50);
  EXPECT_EQ(window.findChildren<Toast*>().size(), 1);
  EXPECT_EQ(Toast::current(&window)->text(), "دوم");
  EXPECT_GT(t->y(), 500);
  QTest::qWait(120);
  EXPECT_EQ(Toast::current(&window), nullptr);
}

TEST(Question, OnlyYesConfirms) {
  QWidget window;
  window.show();
  for (const char* button : {"yesButton", "noButton", ""}) {
    // Queued before the question is asked, because askYesNo blocks until answered; the timer then
    // fires inside the dialog's event loop. The empty name selects Escape.
    QTimer::singleShot(0, [button] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_TRUE(dialog);
      if (*button) QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
      else QTest::keyClick(dialog, Qt::Key_Escape);
    });
    const bool answer = askYesNo(&window, {"حذف کالا", "کالای \"پنیر\" حذف شود؟", "بله", "خیر", true});
    EXPECT_EQ(answer, std::string(button) == "yesButton") << button;
  }
}
