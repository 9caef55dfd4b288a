/*
 * Pushing appends a page and shows it; popping goes back to the page beneath.
 */
#include "ui/widgets/navigation_stack.h"

namespace kalvora::ui {

NavigationStack::NavigationStack(QWidget* home, QWidget* parent) : QStackedWidget(parent) {
  setObjectName(QStringLiteral("navigationStack"));
  addWidget(home);
}

void NavigationStack::push(QWidget* screen) {
  addWidget(screen);
  setCurrentWidget(screen);
}

void NavigationStack::pop() {
  if (count() <= 1) return;
  QWidget* screen = widget(count() - 1);
  removeWidget(screen);
  // Deletion waits for the event loop, so a screen can pop itself from its own signal handler.
  screen->deleteLater();
  setCurrentIndex(count() - 1);
}

}  // namespace kalvora::ui
