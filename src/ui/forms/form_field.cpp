/*
 * Packs the constructor's arguments into a FieldRow that the base FieldRowWidget is built from,
 * then reads and clears the field through edit().
 */
#include "ui/forms/form_field.h"

#include <QLineEdit>

namespace kalvora::ui {

namespace {

FieldRow lineRow(const QString& label, const QString& name, bool hidden) {
  FieldRow row;
  row.caption = label;
  row.name = name;
  row.password = hidden;
  return row;
}

}  // namespace

FormField::FormField(const QString& label, const QString& name, bool hidden, QWidget* parent)
    : FieldRowWidget(lineRow(label, name, hidden), parent) {}

// The cast is unchecked, so field() must yield a QLineEdit for rows described by lineRow.
QLineEdit* FormField::edit() const { return static_cast<QLineEdit*>(field()); }
QString FormField::text() const { return edit()->text(); }
void FormField::clear() { edit()->clear(); }

}  // namespace kalvora::ui
