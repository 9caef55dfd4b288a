/*
 * Keeps one message strip per top-level window: show() looks for it by object name among the
 * window's direct children, makes it if there is none, then sets the text, places it and restarts
 * the hide timer. The strip filters its window's events, so a resize while it is visible places it
 * again.
 */
#include "ui/widgets/toast.h"

#include <QEvent>
#include <QTimer>

namespace kalvora::ui {

Toast::Toast(QWidget* window) : QLabel(window), _timer(new QTimer(this)) {
  setObjectName(QStringLiteral("toast"));
  setLayoutDirection(Qt::RightToLeft);
  setWordWrap(true);
  setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  _timer->setSingleShot(true);
  connect(_timer, &QTimer::timeout, this, &QWidget::hide);
  window->installEventFilter(this);
}

Toast* Toast::current(QWidget* anyWidget) {
  if (!anyWidget) return nullptr;
  auto* t = anyWidget->window()->findChild<Toast*>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly);
  return t && t->isVisible() ? t : nullptr;
}

Toast* Toast::show(QWidget* anyWidget, const QString& text, int msecs) {
  QWidget* window = anyWidget->window();
  auto* toast = window->findChild<Toast*>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly);
  if (!toast) toast = new Toast(window);
  toast->setText(text);
  toast->place();
  toast->QLabel::show();
  toast->raise();
  toast->_timer->start(msecs);
  return toast;
}

void Toast::place() {
  QWidget* window = parentWidget();
  // The 32 leaves 16 pixels on each side: a window 500 wide gives 468, one 800 wide stops at 640,
  // and one under 232 still gets 200.
  const int width = qMin(window->width() - 32, 640);
  setFixedWidth(qMax(width, 200));
  adjustSize();
  move((window->width() - this->width()) / 2, window->height() - height() - 24);
}

bool Toast::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
  return QLabel::eventFilter(watched, event);
}

}  // namespace kalvora::ui
