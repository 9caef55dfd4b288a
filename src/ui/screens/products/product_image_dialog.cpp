/*
 * Shows one product's picture in a modal dialog, or a sentence saying why there is none. The
 * constructor does all the work: it tests the path, the file and the decoding in turn, and the
 * first that fails sets _message. After construction an empty _message therefore means that a
 * picture is shown. The title label is added first, to stand on top, but gets its text only once
 * the outcome is known.
 */
#include "ui/screens/products/product_image_dialog.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kalvora::ui {

ProductImageDialog::ProductImageDialog(const data::Product& product, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("productImageDialog"));
  setLayoutDirection(Qt::RightToLeft);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  auto* title = new QLabel(this);
  title->setObjectName(QStringLiteral("imageDialogTitle"));
  title->setProperty("role", "dialogTitle");
  layout->addWidget(title);

  const QString path = product.imagePath.value_or(QString());
  QString heading = QStringLiteral("تصویر کالا");
  if (path.isEmpty()) {
    _message = QStringLiteral("برای این کالا تصویری ثبت نشده است.");
  } else if (!QFileInfo(path).isFile()) {
    _message = QStringLiteral("فایل تصویر یافت نشد.");
  } else {
    QImageReader reader(path);
    // Turns the picture as the file's orientation data asks.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
      _message = QStringLiteral("فایل تصویر خوانده نشد.");
    } else {
      heading = product.name;
      // 800 wide at most, and never taller than the screen leaves room for.
      int maxHeight = 700;
      // Leaves 200 pixels of the usable height for the rest of the dialog: 1040 gives 840. The 700
      // counts only when no screen is reported.
      if (const QScreen* screen = QGuiApplication::primaryScreen()) maxHeight = screen->availableGeometry().height() - 200;
      auto* picture = new QLabel(this);
      picture->setObjectName(QStringLiteral("productPicture"));
      picture->setAlignment(Qt::AlignCenter);
      // The floor of 200 keeps the box usable on a very low screen. A 1600 by 1200 picture in a
      // box of 800 by 840 becomes 800 by 600.
      picture->setPixmap(QPixmap::fromImage(image.scaled(QSize(800, qMax(200, maxHeight)), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation)));
      layout->addWidget(picture);
    }
  }
  title->setText(heading);
  setWindowTitle(heading);
  if (!_message.isEmpty()) {
    auto* text = new QLabel(_message, this);
    text->setObjectName(QStringLiteral("imageDialogMessage"));
    text->setMinimumWidth(320);
    layout->addWidget(text);
  }
  auto* close = new QPushButton(QStringLiteral("بستن"), this);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setProperty("variant", "text");
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(close, 0, Qt::AlignLeft);
}

}  // namespace kalvora::ui
