// ProductEditScreen: the form that creates a product or changes one, with its picture, duplicate check and busy save.
#pragma once

#include "ui/forms/form_screen.h"

#include <QWidget>

#include <functional>
#include <optional>

#include "data/records.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kalvora::state {
class InStoreCodes;
class ProductProvider;
}

namespace kalvora::ui {

class BusyIndicator;
class FieldForm;

class ProductEditScreen : public FormScreen {
  Q_OBJECT
 public:
  // Without a product it creates one; with one it edits that row. With `inStoreCodes` the code
  // field has a button that fills an empty code with the next free in-store code.
  ProductEditScreen(state::ProductProvider& products, std::optional<data::Product> product, QWidget* parent = nullptr,
                    const state::InStoreCodes* inStoreCodes = nullptr);

  // Replaces the picture picker (tests); it returns the chosen file's path or empty.
  void setImagePicker(std::function<QString(QWidget*)> picker) { _pickImage = std::move(picker); }
  std::optional<QString> imagePath() const { return _imagePath; }

 signals:
  void saved(qint64 productId);

 protected:
  void save() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _runSave(const data::Product& values);
  void _chooseImage();
  void _generateCode();
  void _showPicture();
  // The picture square: up to 600 on a large window, smaller where the window is short or narrow.
  void _fitPicture();

  state::ProductProvider& _products;
  std::optional<data::Product> _product;
  const state::InStoreCodes* _inStoreCodes;
  std::optional<QString> _imagePath;
  std::function<QString(QWidget*)> _pickImage;
  QLabel* _fileName;
  FieldForm* _form;
  QLineEdit* _name;
  QLineEdit* _code;
  QLineEdit* _unit;
  QLineEdit* _buyPrice;
  QLineEdit* _sellPrice;
  QLineEdit* _stock;
  QLabel* _picture;
};

}  // namespace kalvora::ui
