// BusyIndicator: a small spinning arc shown while an operation runs.
#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace kalvora::ui {

// The animation is a child of the widget and follows its show and hide events, so callers only
// change the visibility.
class BusyIndicator : public QWidget {
  Q_OBJECT
 public:
  explicit BusyIndicator(int size = 32, QColor color = QColor(0x21, 0x96, 0xF3), qreal lineWidth = 3.0,
                         QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(_size, _size); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  int _size;
  QColor _color;
  qreal _lineWidth;
  // Degrees from 0 to 360, written by the animation and read by paintEvent.
  int _angle = 0;
  QVariantAnimation* _animation;
};

}  // namespace kalvora::ui
