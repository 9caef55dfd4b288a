// PersianSpinBox: a whole-number spin box that shows Persian digits and takes Persian, Arabic-Indic or Latin ones.
#pragma once

#include <QSpinBox>

namespace kalvora::ui {

class PersianSpinBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  QString textFromValue(int value) const override;
  int valueFromText(const QString& text) const override;
  QValidator::State validate(QString& input, int& position) const override;
};

}  // namespace kalvora::ui
