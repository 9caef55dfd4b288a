/*
 * A looping animation turns an angle through a full circle every 900 ms, and each step repaints a
 * three-quarter arc; it runs only between the show and hide events.
 */
#include "ui/widgets/busy_indicator.h"

#include <QPainter>
#include <QVariantAnimation>

namespace kalvora::ui {

BusyIndicator::BusyIndicator(int size, QColor color, qreal lineWidth, QWidget* parent)
    : QWidget(parent), _size(size), _color(color), _lineWidth(lineWidth), _animation(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("busyIndicator"));
  setFixedSize(size, size);
  _animation->setStartValue(0);
  _animation->setEndValue(360);
  _animation->setDuration(900);
  _animation->setLoopCount(-1);
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _angle = v.toInt();
    update();
  });
}

void BusyIndicator::showEvent(QShowEvent*) { _animation->start(); }
void BusyIndicator::hideEvent(QHideEvent*) { _animation->stop(); }

void BusyIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(_color, _lineWidth, Qt::SolidLine, Qt::RoundCap));
  // Insets the arc by the pen's width so that the stroke is not cut at the edges.
  const qreal m = _lineWidth;
  // QPainter counts sixteenths of a degree counter-clockwise, so the minus sign makes the arc turn
  // clockwise.
  p.drawArc(QRectF(m, m, width() - 2 * m, height() - 2 * m), -_angle * 16, 270 * 16);
}

}  // namespace kalvora::ui
