/*
 * Draws small line icons in a given colour with QPainter, so that no image files are needed. Every
 * coordinate is a fraction of the requested size, which lets one set of shapes serve all sizes.
 */
#include "ui/screens/products/catalogue_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kalvora::ui {

QIcon catalogueIcon(CatalogueIcon kind, const QColor& color, int size) {
  QPixmap pixmap(size * 2, size * 2);  // drawn at twice the size for sharp high-DPI edges
  pixmap.fill(Qt::transparent);
  // Set before the painter starts, so that it works in logical units: for size 24 the pixmap is 48
  // pixels wide, but coordinates still run from 0 to 24.
  pixmap.setDevicePixelRatio(2);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // The stroke grows with the icon: size 24 gives a pen 2 units wide, or 4 pixels in the pixmap.
  QPen pen(color, s / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (kind) {
    case CatalogueIcon::Search:
      // The lens is centred at 0.42 with radius 0.24, so its rim crosses the diagonal near 0.59;
      // the handle starts at 0.58 to join it without a gap.
      p.drawEllipse(QRectF(s * 0.18, s * 0.18, s * 0.48, s * 0.48));
      p.drawLine(QPointF(s * 0.58, s * 0.58), QPointF(s * 0.84, s * 0.84));
      break;
    case CatalogueIcon::Picture: {
      p.drawRoundedRect(QRectF(s * 0.14, s * 0.2, s * 0.72, s * 0.6), s * 0.06, s * 0.06);
      QPainterPath hills;
      hills.moveTo(s * 0.2, s * 0.72);
      hills.lineTo(s * 0.42, s * 0.46);
      hills.lineTo(s * 0.58, s * 0.62);
      hills.lineTo(s * 0.68, s * 0.52);
      hills.lineTo(s * 0.8, s * 0.72);
      p.drawPath(hills);
      p.drawEllipse(QPointF(s * 0.66, s * 0.34), s * 0.05, s * 0.05);
      break;
    }
    case CatalogueIcon::Delete:
      // The lid comes first, then the three strokes of its handle, the body hanging from the same
      // 0.28 line, and two ribs.
      p.drawLine(QPointF(s * 0.2, s * 0.28), QPointF(s * 0.8, s * 0.28));
      p.drawLine(QPointF(s * 0.4, s * 0.28), QPointF(s * 0.42, s * 0.18));
      p.drawLine(QPointF(s * 0.42, s * 0.18), QPointF(s * 0.58, s * 0.18));
      p.drawLine(QPointF(s * 0.58, s * 0.18), QPointF(s * 0.6, s * 0.28));
      p.drawRoundedRect(QRectF(s * 0.28, s * 0.28, s * 0.44, s * 0.56), s * 0.05, s * 0.05);
      p.drawLine(QPointF(s * 0.43, s * 0.4), QPointF(s * 0.43, s * 0.72));
      p.drawLine(QPointF(s * 0.57, s * 0.4), QPointF(s * 0.57, s * 0.72));
      break;
    case CatalogueIcon::Back:  // points right: back in a right-to-left screen
      p.drawLine(QPointF(s * 0.2, s * 0.5), QPointF(s * 0.8, s * 0.5));
      p.drawLine(QPointF(s * 0.8, s * 0.5), QPointF(s * 0.56, s * 0.26));
      p.drawLine(QPointF(s * 0.8, s * 0.5), QPointF(s * 0.56, s * 0.74));
      break;
    case CatalogueIcon::Save:
      p.drawRoundedRect(QRectF(s * 0.18, s * 0.18, s * 0.64, s * 0.64), s * 0.06, s * 0.06);
      p.drawRect(QRectF(s * 0.32, s * 0.18, s * 0.36, s * 0.2));
      // The lower label ends at 0.54 + 0.28 = 0.82, exactly on the bottom edge of the outer frame.
      p.drawRect(QRectF(s * 0.3, s * 0.54, s * 0.4, s * 0.28));
      break;
    case CatalogueIcon::Add:
      p.drawLine(QPointF(s * 0.5, s * 0.22), QPointF(s * 0.5, s * 0.78));
      p.drawLine(QPointF(s * 0.22, s * 0.5), QPointF(s * 0.78, s * 0.5));
      break;
    case CatalogueIcon::Print:
      p.drawRect(QRectF(s * 0.3, s * 0.16, s * 0.4, s * 0.22));
      p.drawRoundedRect(QRectF(s * 0.16, s * 0.38, s * 0.68, s * 0.3), s * 0.05, s * 0.05);
      // With no brush set, the outgoing sheet does not hide the printer body it overlaps; both
      // outlines stay visible.
      p.drawRect(QRectF(s * 0.3, s * 0.56, s * 0.4, s * 0.28));
      break;
    case CatalogueIcon::Import:
    // Both icons share the tray and the shaft and differ only in the arrowhead. Import has its tip
    // at 0.64 with the barbs above at 0.46, pointing down; export has its tip at 0.16 with the
    // barbs below at 0.34, pointing up.
    case CatalogueIcon::Export: {
      p.drawLine(QPointF(s * 0.2, s * 0.62), QPointF(s * 0.2, s * 0.82));
      p.drawLine(QPointF(s * 0.2, s * 0.82), QPointF(s * 0.8, s * 0.82));
      p.drawLine(QPointF(s * 0.8, s * 0.82), QPointF(s * 0.8, s * 0.62));
      p.drawLine(QPointF(s * 0.5, s * 0.16), QPointF(s * 0.5, s * 0.64));
      const qreal tip = kind == CatalogueIcon::Import ? 0.64 : 0.16;
      const qreal back = kind == CatalogueIcon::Import ? 0.46 : 0.34;
      p.drawLine(QPointF(s * 0.5, s * tip), QPointF(s * 0.34, s * back));
      p.drawLine(QPointF(s * 0.5, s * tip), QPointF(s * 0.66, s * back));
      break;
    }
  }
  // Painting must be finished before the pixmap is handed to the icon, as the painter would
  // otherwise still be active on it.
  p.end();
  return QIcon(pixmap);
}

}  // namespace kalvora::ui
