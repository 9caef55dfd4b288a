/*
 * Scales a picture file until it covers a box, trims the overflow evenly and rounds the corners.
 */
#include "ui/screens/dashboard/cropped_picture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace kalvora::ui {

QPixmap croppedPicture(const QString& path, const QSize& size, qreal radius, qreal devicePixelRatio) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
  QImageReader reader(path);
  // Applies the orientation stored in the file, so a photo taken sideways is turned upright before
  // cropping.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) return {};
  const QSize pixels = size * devicePixelRatio;
  // A 200x100 picture for a 60x60 box at ratio 1 becomes 120x60 and is drawn at x = -30.
  const QImage scaled = image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QPixmap out(pixels);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), radius * devicePixelRatio, radius * devicePixelRatio);
  p.setClipPath(clip);
  p.drawImage(QPointF((pixels.width() - scaled.width()) / 2.0, (pixels.height() - scaled.height()) / 2.0), scaled);
  p.end();
  // Set after painting: up to here the coordinates are device pixels.
  out.setDevicePixelRatio(devicePixelRatio);
  return out;
}

}  // namespace kalvora::ui
