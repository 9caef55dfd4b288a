// runWithProgress: the work runs on a worker while the modal window shows its stage; the
// cancel button stops it at its next report and the call waits for it; a throw is a failure.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <stdexcept>

#include "ui/theme.h"
#include "ui/widgets/work_progress.h"

using namespace kalvora;
using ui::WorkOutcome;
using ui::WorkReport;

namespace {

class WorkProgressTest : public testing::Test {
 protected:
  QWidget window;
  void SetUp() override {
    ui::applyTheme(*qApp);
    window.resize(600, 400);
    window.show();
  }
  static QWidget* progressWindow() {
    QWidget* w = QApplication::activeModalWidget();
    return w && w->objectName() == QLatin1String("workProgressDialog") ? w : nullptr;
  }
};

}  // namespace

TEST_F(WorkProgressTest, CancelStopsTheWorkAtItsNextReportAndWaitsForIt) {
  std::atomic<int> reports{0};
  std::atomic<bool> cleanedUp{false};
  QString shownText;
  int shownValue = -2;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(QTest::qWaitFor([] { return progressWindow() != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports > 3; }, 5000));
    QWidget* w = progressWindow();
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->findChild<QProgressBar*>("workProgressBar")->value() == 40; }, 5000));
    shownText = w->findChild<QLabel*>("workProgressText")->text();
    shownValue = w->findChild<QProgressBar*>("workProgressBar")->value();
    QTest::mouseClick(w->findChild<QPushButton*>("cancelWorkButton"), Qt::LeftButton);
  });
  const WorkOutcome outcome = ui::runWithProgress(&window, "کار بلند", [&](const WorkReport& report) {
    struct Cleanup {
      std::atomic<bool>& done;
      ~Cleanup() { done = true; }
    } cleanup{cleanedUp};
    // Bounded: a cancel that never arrives ends the work as done, which fails the test.
    for (int i = 0; i < 2000; ++i) {
      report("رونوشت ردیف‌ها: products", 40);
      ++reports;
      QThread::msleep(5);
    }
  });
  EXPECT_EQ(outcome.kind, WorkOutcome::Kind::Cancelled);
  // Stopped at a report soon after the click, not run to its end.
  EXPECT_LT(reports, 1000);
  EXPECT_TRUE(cleanedUp);
  EXPECT_EQ(shownText, "رونوشت ردیف‌ها: products");
  EXPECT_EQ(shownValue, 40);
  EXPECT_FALSE(progressWindow());
}

TEST_F(WorkProgressTest, AThrowIsAFailureWithItsTextAndAnEndIsDone) {
  struct Case {
    const char* name;
    std::function<void(const WorkReport&)> work;
    WorkOutcome::Kind kind;
    QString error;
  };
  const Case cases[] = {
      {"throws", [](const WorkReport&) { throw std::runtime_error("سرور پاسخ نداد."); }, WorkOutcome::Kind::Failed,
       "سرور پاسخ نداد."},
      {"ends", [](const WorkReport& r) { r("وارسی", -1); }, WorkOutcome::Kind::Done, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WorkOutcome outcome = ui::runWithProgress(&window, "کار", c.work);
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.error, c.error);
  }
}
