/*
 * Builds the common shell of a screen: a fixed-height bar with the title above a body that takes
 * the remaining height. Bar widgets can be added later through addBarWidget().
 */
#include "ui/widgets/screen_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kalvora::ui {

ScreenFrame::ScreenFrame(const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("screen"));
  // Lets a QWidget subclass paint the background its style sheet gives it.
  setAttribute(Qt::WA_StyledBackground);
  setLayoutDirection(Qt::RightToLeft);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* appBar = new QFrame(this);
  appBar->setObjectName(QStringLiteral("appBar"));
  appBar->setFixedHeight(56);
  _bar = new QHBoxLayout(appBar);
  _bar->setContentsMargins(16, 0, 16, 0);
  _title = new QLabel(title, appBar);
  _title->setObjectName(QStringLiteral("appBarTitle"));
  _bar->addWidget(_title);
  // The stretch comes before widgets added later, so they gather at the far end, the left in this
  // layout.
  _bar->addStretch(1);
  outer->addWidget(appBar);

  auto* content = new QWidget(this);
  _body = new QVBoxLayout(content);
  _body->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(content, 1);
}

void ScreenFrame::setTitle(const QString& title) { _title->setText(title); }
QString ScreenFrame::title() const { return _title->text(); }
void ScreenFrame::addBarWidget(QWidget* widget) { _bar->addWidget(widget); }

}  // namespace kalvora::ui
