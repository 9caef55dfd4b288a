/*
 * Runs a piece of work on its own thread while a nested event loop keeps the modal window
 * painting. Progress travels to the window as queued calls; a cancel travels back through a shared
 * atomic flag, which the report function turns into a WorkCancelled throw. The worker records the
 * outcome and asks the loop to quit, and the calling thread joins it before returning.
 */
#include "ui/widgets/work_progress.h"

#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <thread>

Q_LOGGING_CATEGORY(lcWorkProgress, "kalvora.work")

namespace kalvora::ui {

namespace {

// The window stays until the work has really stopped: Escape and the close button ask for a
// cancel like the button does, so nothing half done is left running behind a closed window.
class ProgressWindow : public QDialog {
 public:
  ProgressWindow(QWidget* parent, const QString& title, std::function<void()> onCancel)
      : QDialog(parent), _onCancel(std::move(onCancel)) {
    setObjectName(QStringLiteral("workProgressDialog"));
    setWindowTitle(title);
    setLayoutDirection(Qt::RightToLeft);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    auto* heading = new QLabel(title, this);
    heading->setProperty("role", "dialogTitle");
    layout->addWidget(heading);
    _text = new QLabel(QStringLiteral("در حال آماده‌سازی…"), this);
    _text->setObjectName(QStringLiteral("workProgressText"));
    _text->setMinimumWidth(380);
    _text->setWordWrap(true);
    layout->addWidget(_text);
    _bar = new QProgressBar(this);
    _bar->setObjectName(QStringLiteral("workProgressBar"));
    // A range of 0 to 0 makes Qt draw a busy bar without a percentage.
    _bar->setRange(0, 0);
    layout->addWidget(_bar);
    _cancel = new QPushButton(QStringLiteral("انصراف"), this);
    _cancel->setObjectName(QStringLiteral("cancelWorkButton"));
    _cancel->setAutoDefault(false);
    connect(_cancel, &QPushButton::clicked, this, &ProgressWindow::reject);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(_cancel);
    layout->addLayout(row);
  }

  void report(const QString& text, int percent) {
    // Reports queued before the cancel may still arrive and must not overwrite the cancelling
    // text.
    if (_cancelled) return;
    _text->setText(text);
    if (percent < 0) {
      _bar->setRange(0, 0);
    } else {
      _bar->setRange(0, 100);
      _bar->setValue(percent);
    }
  }

  // Leaves out QDialog::reject(), which would hide the window while the worker runs. A second
  // Escape finds _cancelled set and returns.
  void reject() override {
    if (_cancelled) return;
    _cancelled = true;
    _cancel->setEnabled(false);
    _text->setText(QStringLiteral("در حال لغو… کار نیمه‌تمام پاک می‌شود."));
    _bar->setRange(0, 0);
    _onCancel();
  }

 private:
  std::function<void()> _onCancel;
  bool _cancelled = false;
  QLabel* _text;
  QProgressBar* _bar;
  QPushButton* _cancel;
};

}  // namespace

WorkOutcome runWithProgress(QWidget* parent, const QString& title, const std::function<void(const WorkReport&)>& work) {
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  ProgressWindow window(parent, title, [cancelled] { *cancelled = true; });
  QPointer<ProgressWindow> target(&window);
  QEventLoop loop;
  WorkOutcome outcome;

  const WorkReport report = [cancelled, target](const QString& text, int percent) {
    // A cancel takes effect at the next report: work that reports 40 and then 50 percent runs on
    // between them.
    if (*cancelled) throw WorkCancelled{};
    // Posted to the window's thread; dropped if the window is gone by then.
    QMetaObject::invokeMethod(
        target.data(), [target, text, percent] { if (target) target->report(text, percent); }, Qt::QueuedConnection);
  };
  // Captures locals by reference, which holds because join() below runs before they go.
  std::thread worker([&] {
    try {
      work(report);
      // A cancel after the last report counts too, so work that ran to its end can come back
      // Cancelled.
      outcome.kind = *cancelled ? WorkOutcome::Kind::Cancelled : WorkOutcome::Kind::Done;
    } catch (const WorkCancelled&) {
      outcome.kind = WorkOutcome::Kind::Cancelled;
    } catch (const std::exception& e) {
      // A cancel may surface as the work's own error on the way out; the user asked for it.
      outcome.kind = *cancelled ? WorkOutcome::Kind::Cancelled : WorkOutcome::Kind::Failed;
      outcome.error = QString::fromUtf8(e.what());
      qCWarning(lcWorkProgress).noquote() << "Long work failed:" << outcome.error;
    } catch (...) {
      outcome.kind = *cancelled ? WorkOutcome::Kind::Cancelled : WorkOutcome::Kind::Failed;
      outcome.error = QStringLiteral("خطای ناشناخته");
    }
    // Queued, so that if the work ends before exec() starts, the quit waits for the loop; a direct
    // quit() would be lost.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  window.show();
  loop.exec();
  // The worker writes outcome without a lock; after the join that write is complete and can be
  // read.
  worker.join();
  return outcome;
}

}  // namespace kalvora::ui
