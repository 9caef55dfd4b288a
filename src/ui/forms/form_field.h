// FormField: a labelled line edit with its own red check message underneath.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace kalvora::ui {

class FormField : public QWidget {
  Q_OBJECT
 public:
  // The line edit is named `name`, its message `name` + "Error".
  FormField(const QString& label, const QString& name, bool hidden, QWidget* parent = nullptr);

  QLineEdit* edit() const { return _edit; }
  QString text() const;
  void clear();
  // Shows `message` under the field (nothing for an empty text); true when it is empty.
  bool setError(const QString& message);
  QString error() const;

 private:
  QLineEdit* _edit;
  QLabel* _error;
};

}  // namespace kalvora::ui
