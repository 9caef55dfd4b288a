// runWithProgress: long work (a copy of the books, a backup of a server book) on a worker
// thread under a modal window with its stage, a bar and a cancel button; the window's thread
// keeps painting meanwhile.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kalvora::ui {

// Told by the work how far it is: the stage in Persian and 0..100, or -1 while that is unknown.
// Called on the worker thread; after the user cancelled it throws WorkCancelled, which the
// work lets pass (its own cleanup runs on the way out).
using WorkReport = std::function<void(const QString& text, int percent)>;

struct WorkCancelled {};

struct WorkOutcome {
  enum class Kind { Done, Cancelled, Failed };
  Kind kind = Kind::Done;
  QString error;  // what the work threw, for Failed
  bool done() const { return kind == Kind::Done; }
};

// Runs `work` on a worker thread while the modal window "workProgressDialog" (title `title`,
// cancel button "cancelWorkButton") is shown over `parent`; returns when the work has ended.
// A throw of the work is its Failed outcome, never passed on.
WorkOutcome runWithProgress(QWidget* parent, const QString& title, const std::function<void(const WorkReport&)>& work);

}  // namespace kalvora::ui
