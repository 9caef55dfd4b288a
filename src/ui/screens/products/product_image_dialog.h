// ProductImageDialog: a product's picture, or why there is none to show.
#pragma once

#include <QDialog>

#include "data/records.h"

namespace kalvora::ui {

class ProductImageDialog : public QDialog {
  Q_OBJECT
 public:
  // Titled "تصویر کالا" with "برای این کالا تصویری ثبت نشده است." when no path is set, or
  // "فایل تصویر یافت نشد." when no file is there; otherwise the product's name over its picture
  // scaled to fit 800 wide. One button, "بستن".
  explicit ProductImageDialog(const data::Product& product, QWidget* parent = nullptr);

  QString message() const { return _message; }

 private:
  QString _message;
};

}  // namespace kalvora::ui
