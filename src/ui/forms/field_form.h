// FieldForm: a form made from a list of rows — it builds each row, lays the rows of a group out
// line by line, sets the Tab order along the rows, knows the first field, and finds fields and
// their error lines by name.
#pragma once

#include <QObject>
#include <QString>

#include <vector>

#include "ui/forms/field_row.h"

class QBoxLayout;
class QLineEdit;

namespace kalvora::ui {

class FieldForm : public QObject {
  Q_OBJECT
 public:
  // Builds the rows that are not hidden, as children of `owner`, and chains their Tab order.
  FieldForm(std::vector<FieldRow> rows, QWidget* owner);

  // Adds the lines of `group`'s rows to `layout`, in the rows' order; `spacing` between the rows
  // of a line (negative: the style's).
  void layOut(QBoxLayout* layout, const QString& group = {}, int spacing = -1) const;

  // The built rows, in order (hidden rows are not among them).
  const std::vector<FieldRowWidget*>& rows() const { return _rows; }
  FieldRowWidget* row(const QString& name) const;
  QWidget* field(const QString& name) const;
  template <class T>
  T* field(const QString& name) const {
    return qobject_cast<T*>(field(name));
  }
  QLineEdit* edit(const QString& name) const;
  // The text of a line edit, a drop-down or a text field.
  QString text(const QString& name) const;

  // The field marked first, else the first row's.
  QWidget* firstField() const;
  void focusFirstField() const;
  // The fields in the Tab order the form set.
  std::vector<QWidget*> tabChain() const;
  // Sets that order again; layOut does, but rows moved into a card that is not yet in the
  // window leave the window's focus chain until the card is placed.
  void chainTabOrder() const;

  // Shows `message` under the row `name` (hides it for an empty text); true when it is empty.
  bool setError(const QString& name, const QString& message) const;
  QString error(const QString& name) const;
  // Runs every row's check; the first row found wrong, or nothing when all are fine.
  FieldRowWidget* validate() const;

 private:
  std::vector<FieldRowWidget*> _rows;
};

}  // namespace kalvora::ui
