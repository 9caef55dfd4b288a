// FormField: a one-row form of its own — a captioned line edit with its red check message
// underneath — for the screens that place their fields one by one.
#pragma once

#include <QString>

#include "ui/forms/field_row.h"

class QLineEdit;

namespace kalvora::ui {

class FormField : public FieldRowWidget {
  Q_OBJECT
 public:
  // The line edit is named `name`, its message `name` + "Error"; `hidden` hides what is typed.
  FormField(const QString& label, const QString& name, bool hidden, QWidget* parent = nullptr);

  QLineEdit* edit() const;
  QString text() const;
  void clear();
};

}  // namespace kalvora::ui
