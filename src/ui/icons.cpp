#include "ui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kalvora::ui {

namespace {

void drawFolder(QPainter& p, bool open) {
  QPainterPath path;
  path.moveTo(3, 6);
  path.lineTo(9, 6);
  path.lineTo(11, 8);
  path.lineTo(21, 8);
  path.lineTo(21, 19);
  path.lineTo(3, 19);
  path.closeSubpath();
  p.drawPath(path);
  if (open) p.drawLine(QPointF(3, 11), QPointF(21, 11));
}

void drawEye(QPainter& p) {
  QPainterPath eye;
  eye.moveTo(2, 12);
  eye.quadTo(12, 2, 22, 12);
  eye.quadTo(12, 22, 2, 12);
  p.drawPath(eye);
  p.drawEllipse(QPointF(12, 12), 3, 3);
}

}  // namespace

QIcon makeIcon(IconKind kind, const QColor& color, int size) {
  QIcon icon;
  for (int scale : {1, 2}) {
    QPixmap pm(size * scale, size * scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size * scale / 24.0, size * scale / 24.0);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
      case IconKind::Person:
        p.drawEllipse(QPointF(12, 8), 4, 4);
        p.drawArc(QRectF(4, 14, 16, 12), 0, 180 * 16);
        break;
      case IconKind::Lock:
        p.drawRoundedRect(QRectF(5, 10, 14, 10), 2, 2);
        p.drawArc(QRectF(8, 4, 8, 10), 0, 180 * 16);
        p.drawLine(QPointF(8, 9), QPointF(8, 10));
        p.drawLine(QPointF(16, 9), QPointF(16, 10));
        break;
      case IconKind::Eye:
        drawEye(p);
        break;
      case IconKind::EyeOff:
        drawEye(p);
        p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
      case IconKind::Folder:
        drawFolder(p, false);
        break;
      case IconKind::FolderOpen:
        drawFolder(p, true);
        break;
      case IconKind::Logout:
        p.drawLine(QPointF(10, 12), QPointF(21, 12));
        p.drawLine(QPointF(17, 8), QPointF(21, 12));
        p.drawLine(QPointF(17, 16), QPointF(21, 12));
        p.drawPolyline(QPolygonF({QPointF(13, 5), QPointF(4, 5), QPointF(4, 19), QPointF(13, 19)}));
        break;
    }
    p.end();
    pm.setDevicePixelRatio(scale);
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace kalvora::ui
