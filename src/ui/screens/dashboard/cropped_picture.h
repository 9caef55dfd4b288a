// A picture file cropped to fill a box, with rounded corners, for logo squares.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace kalvora::ui {

// Null when the file is missing or cannot be decoded.
QPixmap croppedPicture(const QString& path, const QSize& size, qreal radius, qreal devicePixelRatio = 1.0);

}  // namespace kalvora::ui
