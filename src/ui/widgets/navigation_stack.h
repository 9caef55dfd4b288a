// NavigationStack: the one stack of screens; the home screen at the bottom, each pushed screen
// on top until its back action pops it.
#pragma once

#include <QStackedWidget>

namespace kalvora::ui {

class NavigationStack : public QStackedWidget {
  Q_OBJECT
 public:
  explicit NavigationStack(QWidget* home, QWidget* parent = nullptr);

  void push(QWidget* screen);
  // Removes and deletes the top screen; the home screen is never popped.
  void pop();
  int depth() const { return count(); }
  QWidget* top() const { return currentWidget(); }
};

}  // namespace kalvora::ui
