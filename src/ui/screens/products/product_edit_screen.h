// ProductEditScreen: the form that creates a product or changes one, with its picture, duplicate check and busy save.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "data/records.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kalvora::state {
class ProductProvider;
}

namespace kalvora::ui {

class BusyIndicator;

class ProductEditScreen : public QWidget {
  Q_OBJECT
 public:
  // Without a product it creates one; with one it edits that row.
  ProductEditScreen(state::ProductProvider& products, std::optional<data::Product> product, QWidget* parent = nullptr);

  // Replaces the picture picker (tests); it returns the chosen file's path or empty.
  void setImagePicker(std::function<QString(QWidget*)> picker) { _pickImage = std::move(picker); }
  bool isBusy() const { return _busy; }
  std::optional<QString> imagePath() const { return _imagePath; }

 signals:
  // Escape, the back button, and the close after a successful save.
  void backRequested();
  void saved(qint64 productId);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void _save();
  void _runSave(const data::Product& values);
  void _chooseImage();
  void _showPicture();
  void _setBusy(bool busy);
  void _setNameError(const QString& text);

  state::ProductProvider& _products;
  std::optional<data::Product> _product;
  std::optional<QString> _imagePath;
  std::function<QString(QWidget*)> _pickImage;
  bool _busy = false;
  QLabel* _fileName;
  QLineEdit* _name;
  QLabel* _nameError;
  QLineEdit* _code;
  QLineEdit* _unit;
  QLineEdit* _buyPrice;
  QLineEdit* _sellPrice;
  QLineEdit* _stock;
  QPushButton* _saveButton;
  BusyIndicator* _saveBusy;
  QLabel* _picture;
};

}  // namespace kalvora::ui
