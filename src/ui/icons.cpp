/*
 * Draws the program's line icons in code, on a grid of 24 by 24 units with y growing downwards.
 * makeIcon looks in a static cache and on a miss calls drawIcon, which paints the shape at single
 * and double resolution; kinds its own switch does not list go on to drawMore. The painter arrives
 * in the helpers already scaled and with its pen set, so they deal in grid units alone. Since both
 * the cache and QPixmap are involved, makeIcon belongs on the GUI thread.
 */
#include "ui/icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kalvora::ui {

// Declared ahead because makeIcon, defined first, calls it on a cache miss.
QIcon drawIcon(IconKind kind, const QColor& color, int size);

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
  // A quadratic curve reaches halfway to its control point: with ends at y 12 and control at y 2,
  // the lid peaks at y 7. The lower lid mirrors it at y 17.
  eye.quadTo(12, 2, 22, 12);
  eye.quadTo(12, 22, 2, 12);
  p.drawPath(eye);
  p.drawEllipse(QPointF(12, 12), 3, 3);
}

void drawPerson(QPainter& p, qreal dx = 0) {
  p.drawEllipse(QPointF(12 + dx, 8), 4, 4);
  // Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock, so 0 with a
  // span of 180 * 16 is the upper half of the ellipse. Here that gives shoulders rising from y 20
  // to y 14.
  p.drawArc(QRectF(4 + dx, 14, 16, 12), 0, 180 * 16);
}

void drawArrowCircle(QPainter& p, bool clockwise) {
  // Each arc covers 280 degrees and leaves an 80 degree gap beside the arrowhead. Clockwise, it
  // runs from 100 to 380 degrees, leaving 20 to 100 open at the upper right; the other direction
  // is its mirror image.
  p.drawArc(QRectF(4, 4, 16, 16), clockwise ? 100 * 16 : 80 * 16, clockwise ? 280 * 16 : -280 * 16);
  const QPointF tip = clockwise ? QPointF(10, 4.3) : QPointF(14, 4.3);
  // The barbs trail behind the tip: to its left when the arrow points right (clockwise), to its
  // right otherwise.
  const qreal dir = clockwise ? 1 : -1;
  p.drawLine(tip, tip + QPointF(-3 * dir, -2.5));
  p.drawLine(tip, tip + QPointF(-3 * dir, 2.5));
}

// The less common shapes, kept apart so makeIcon stays readable.
void drawMore(QPainter& p, IconKind kind) {
  // A kind without a case in either switch draws nothing and ends up as a fully transparent icon,
  // with no error, so a new kind needs its case here or in drawIcon.
  switch (kind) {
    case IconKind::Grid:
      for (int x : {4, 13})
        for (int y : {4, 13}) p.drawRoundedRect(QRectF(x, y, 7, 7), 1.5, 1.5);
      break;
    case IconKind::Store:
      p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(5, 4), QPointF(19, 4), QPointF(21, 9), QPointF(3, 9)}));
      p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(5, 20), QPointF(19, 20), QPointF(19, 9)}));
      p.drawRect(QRectF(10, 14, 4, 6));
      break;
    case IconKind::Delete:
      p.drawLine(QPointF(4.8, 6.7), QPointF(19.2, 6.7));
      p.drawPolyline(QPolygonF({QPointF(9.6, 6.7), QPointF(10.1, 4.3), QPointF(13.9, 4.3), QPointF(14.4, 6.7)}));
      p.drawRoundedRect(QRectF(6.7, 6.7, 10.6, 13.4), 1.2, 1.2);
      p.drawLine(QPointF(10.3, 9.6), QPointF(10.3, 17.3));
      p.drawLine(QPointF(13.7, 9.6), QPointF(13.7, 17.3));
      break;
    case IconKind::Add:
      p.drawLine(QPointF(12, 5.3), QPointF(12, 18.7));
      p.drawLine(QPointF(5.3, 12), QPointF(18.7, 12));
      break;
    case IconKind::Print:
      p.drawRect(QRectF(7.2, 3.8, 9.6, 5.3));
      p.drawRoundedRect(QRectF(3.8, 9.1, 16.3, 7.2), 1.2, 1.2);
      p.drawRect(QRectF(7.2, 13.4, 9.6, 6.7));
      break;
    case IconKind::Import:
    case IconKind::Export: {
      p.drawPolyline(QPolygonF({QPointF(4.8, 14.9), QPointF(4.8, 19.7), QPointF(19.2, 19.7), QPointF(19.2, 14.9)}));
      p.drawLine(QPointF(12, 3.8), QPointF(12, 15.4));
      // Both kinds share the tray and the shaft from y 3.8 to 15.4; the end carrying the head
      // differs. Import has its tip at 15.4 with barbs back to 11, pointing down; Export has its
      // tip at 3.8 with barbs down to 8.2, pointing up.
      const qreal tip = kind == IconKind::Import ? 15.4 : 3.8;
      const qreal back = kind == IconKind::Import ? 11 : 8.2;
      p.drawLine(QPointF(12, tip), QPointF(8.2, back));
      p.drawLine(QPointF(12, tip), QPointF(15.8, back));
      break;
    }
    case IconKind::Image:
    case IconKind::BrokenImage:
      p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
      p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(10, 11), QPointF(13, 14), QPointF(15, 12), QPointF(19, 17)}));
      p.drawEllipse(QPointF(16, 8), 1.5, 1.5);
      if (kind == IconKind::BrokenImage) p.drawLine(QPointF(3, 3), QPointF(21, 21));
      break;
    case IconKind::Save:
      p.drawPolyline(QPolygonF({QPointF(4, 4), QPointF(17, 4), QPointF(20, 7), QPointF(20, 20), QPointF(4, 20), QPointF(4, 4)}));
      p.drawRect(QRectF(8, 4, 8, 5));
      p.drawRect(QRectF(7, 13, 10, 7));
      break;
    case IconKind::Backup:
      // The half ellipse ends at y 13 on both sides, exactly where the two short side lines take
      // over down to the flat base.
      p.drawArc(QRectF(3, 7, 18, 12), 0, 180 * 16);
      p.drawLine(QPointF(3, 13), QPointF(3, 17));
      p.drawLine(QPointF(21, 13), QPointF(21, 17));
      p.drawLine(QPointF(3, 17), QPointF(21, 17));
      p.drawLine(QPointF(12, 16), QPointF(12, 9));
      p.drawLine(QPointF(9, 12), QPointF(12, 9));
      p.drawLine(QPointF(15, 12), QPointF(12, 9));
      break;
    case IconKind::Restore:
      drawArrowCircle(p, false);
      p.drawPolyline(QPolygonF({QPointF(12, 8), QPointF(12, 12), QPointF(15, 14)}));
      break;
    case IconKind::Edit:
      p.drawPolygon(QPolygonF({QPointF(4, 20), QPointF(5, 15), QPointF(16, 4), QPointF(20, 8), QPointF(9, 19)}));
      p.drawLine(QPointF(14, 6), QPointF(18, 10));
      break;
    case IconKind::LockReset:
      drawArrowCircle(p, true);
      p.drawRect(QRectF(9, 11, 6, 5));
      p.drawArc(QRectF(10, 8, 4, 6), 0, 180 * 16);
      break;
    case IconKind::PersonAdd:
      // Shifted left by 2 so that the head ends at x 14, clear of the plus sign that starts at x
      // 16.
      drawPerson(p, -2);
      p.drawLine(QPointF(19, 7), QPointF(19, 13));
      p.drawLine(QPointF(16, 10), QPointF(22, 10));
      break;
    case IconKind::People:
      p.drawEllipse(QPointF(9, 8), 3.5, 3.5);
      p.drawArc(QRectF(2, 14, 14, 12), 0, 180 * 16);
      p.drawEllipse(QPointF(16.5, 9), 2.5, 2.5);
      // Stops at 120 degrees, near x 15.5. A full half ellipse would run on to x 13, inside the
      // front person's shoulders.
      p.drawArc(QRectF(13, 14, 10, 9), 0, 120 * 16);
      break;
    case IconKind::Link:
      // The radius is half the height of 6, which makes the ends fully round. The links meet at x
      // 12, and the line from 8 to 16 bridges them.
      p.drawRoundedRect(QRectF(2, 9, 10, 6), 3, 3);
      p.drawRoundedRect(QRectF(12, 9, 10, 6), 3, 3);
      p.drawLine(QPointF(8, 12), QPointF(16, 12));
      break;
    case IconKind::Location: {
      QPainterPath pin;
      pin.moveTo(12, 21);
      pin.cubicTo(4, 13, 5, 3, 12, 3);
      pin.cubicTo(19, 3, 20, 13, 12, 21);
      p.drawPath(pin);
      p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
      break;
    }
    case IconKind::Phone:
      p.drawRoundedRect(QRectF(7, 3, 10, 18), 2, 2);
      p.drawLine(QPointF(11, 18), QPointF(13, 18));
      break;
    case IconKind::Email:
      p.drawRoundedRect(QRectF(3, 6, 18, 12), 1.5, 1.5);
      p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(12, 13), QPointF(21, 7)}));
      break;
    case IconKind::Bell:
      p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(7, 14), QPointF(7, 10)}));
      p.drawArc(QRectF(7, 5, 10, 10), 0, 180 * 16);
      p.drawPolyline(QPolygonF({QPointF(17, 10), QPointF(17, 14), QPointF(19, 17), QPointF(5, 17)}));
      // Starting at 180 degrees and sweeping 180 more gives the lower half, so the clapper hangs
      // from y 19 to 21 below the rim.
      p.drawArc(QRectF(10, 17, 4, 4), 180 * 16, 180 * 16);
      break;
    case IconKind::Sun:
      p.drawEllipse(QPointF(12, 12), 4, 4);
      for (int i = 0; i < 8; ++i) {
        // Saving and restoring around each ray keeps the moves from adding up: i = 2 means 90
        // degrees from the upright grid, not 45 + 90 on top of an already shifted origin.
        p.save();
        p.translate(12, 12);
        p.rotate(45 * i);
        p.drawLine(QPointF(0, 7), QPointF(0, 9.5));
        p.restore();
      }
      break;
    case IconKind::Search:
      p.drawEllipse(QPointF(10, 10), 6, 6);
      p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
      break;
    case IconKind::Back:  // points right: "back" in a right-to-left screen
      p.drawLine(QPointF(4, 12), QPointF(20, 12));
      p.drawLine(QPointF(14, 6), QPointF(20, 12));
      p.drawLine(QPointF(14, 18), QPointF(20, 12));
      break;
    case IconKind::ChevronDown:
      p.drawPolyline(QPolygonF({QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)}));
      break;
    case IconKind::ChevronUp:
      p.drawPolyline(QPolygonF({QPointF(6, 15), QPointF(12, 9), QPointF(18, 15)}));
      break;
    case IconKind::Box:
      p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(20, 7), QPointF(20, 17), QPointF(12, 21), QPointF(4, 17), QPointF(4, 7)}));
      p.drawPolyline(QPolygonF({QPointF(4, 7), QPointF(12, 11), QPointF(20, 7)}));
      p.drawLine(QPointF(12, 11), QPointF(12, 21));
      break;
    case IconKind::Cart:
      p.drawPolyline(QPolygonF({QPointF(2, 4), QPointF(5, 4), QPointF(8, 15), QPointF(19, 15), QPointF(21, 7), QPointF(6, 7)}));
      p.drawEllipse(QPointF(9, 19), 1.5, 1.5);
      p.drawEllipse(QPointF(18, 19), 1.5, 1.5);
      break;
    case IconKind::Bag:
      p.drawRoundedRect(QRectF(4, 8, 16, 13), 2, 2);
      p.drawArc(QRectF(8, 3, 8, 10), 0, 180 * 16);
      break;
    case IconKind::Wallet:
      p.drawRoundedRect(QRectF(3, 6, 18, 14), 2, 2);
      p.drawRoundedRect(QRectF(14, 10, 7, 6), 1.5, 1.5);
      p.drawLine(QPointF(5, 6), QPointF(16, 3));
      break;
    case IconKind::Chart:
      p.drawLine(QPointF(3, 21), QPointF(21, 21));
      p.drawRect(QRectF(5, 12, 3, 9));
      p.drawRect(QRectF(10.5, 6, 3, 15));
      p.drawRect(QRectF(16, 9, 3, 12));
      break;
    case IconKind::Gear:
      p.drawEllipse(QPointF(12, 12), 3, 3);
      for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(12, 12);
        p.rotate(45 * i);
        // The teeth run from 5.5 to 8.5 units off the centre, so they cross the ring of radius 6
        // drawn after the loop.
        p.drawLine(QPointF(0, 5.5), QPointF(0, 8.5));
        p.restore();
      }
      p.drawEllipse(QPointF(12, 12), 6, 6);
      break;
    case IconKind::Info:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 11), QPointF(12, 17));
      // The point is visible because the pen is 1.8 units wide with a round cap.
      p.drawPoint(QPointF(12, 7.5));
      break;
    case IconKind::Money:
      p.drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
      p.drawEllipse(QPointF(12, 12), 3, 3);
      break;
    case IconKind::Receipt:
      // The bottom edge alternates between y 21 and y 19 to form the torn zigzag.
      p.drawPolyline(QPolygonF({QPointF(5, 21), QPointF(5, 3), QPointF(19, 3), QPointF(19, 21), QPointF(16.5, 19),
                                QPointF(14, 21), QPointF(12, 19), QPointF(10, 21), QPointF(7.5, 19), QPointF(5, 21)}));
      p.drawLine(QPointF(8, 8), QPointF(16, 8));
      p.drawLine(QPointF(8, 12), QPointF(16, 12));
      break;
    case IconKind::Pdf:
      // One stroke does both parts: after closing the outline at (14, 3) it continues to (14, 7)
      // and (18, 7), which draws the folded corner.
      p.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(6, 3), QPointF(6, 21), QPointF(18, 21), QPointF(18, 7), QPointF(14, 3), QPointF(14, 7), QPointF(18, 7)}));
      p.drawLine(QPointF(9, 12), QPointF(15, 12));
      p.drawLine(QPointF(9, 16), QPointF(15, 16));
      break;
    case IconKind::Shield:
      p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(20, 6), QPointF(19, 13), QPointF(12, 21), QPointF(5, 13), QPointF(4, 6)}));
      break;
    default:
      break;
  }
}

}  // namespace

QIcon makeIcon(IconKind kind, const QColor& color, int size) {
  // Lists ask for the same few icons for every row they paint: draw each once.
  static QHash<quint64, QIcon> cache;
  // Kind, size and colour occupy separate bits (48 and up, 32 to 47, 0 to 31), so XOR merges them
  // without mixing. Size 24 in opaque white fills the low 48 bits with 0x0018FFFFFFFF. Any new
  // input that changes the drawing must join the key, or calls would get each other's icons.
  const quint64 key = (quint64(kind) << 48) ^ (quint64(size & 0xFFFF) << 32) ^ quint64(color.rgba());
  if (auto it = cache.constFind(key); it != cache.cend()) return *it;
  QIcon icon = drawIcon(kind, color, size);
  cache.insert(key, icon);
  return icon;
}

QIcon drawIcon(IconKind kind, const QColor& color, int size) {
  QIcon icon;
  // A size of 24 yields pixmaps of 24 and 48 pixels, so the icon stays sharp on high-density
  // screens.
  for (int scale : {1, 2}) {
    QPixmap pm(size * scale, size * scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 24-unit grid onto the pixmap, pen width included: at size 16 and scale 1, the 1.8
    // pen becomes 1.2 pixels.
    p.scale(size * scale / 24.0, size * scale / 24.0);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
      case IconKind::Person:
        drawPerson(p);
        break;
      case IconKind::Lock:
        p.drawRoundedRect(QRectF(5, 10, 14, 10), 2, 2);
        // The shackle's arc ends at y 9, and the two short lines below carry it down to the body
        // at y 10.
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
      default:
        drawMore(p, kind);
        break;
    }
    // Painting must end before the pixmap is handed on. The pixel ratio is set afterwards because
    // a painter opened on a pixmap with ratio 2 would scale by 2 itself, doubling the scaling
    // above.
    p.end();
    pm.setDevicePixelRatio(scale);
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace kalvora::ui
