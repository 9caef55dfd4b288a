#include "ui/forms/form_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/icons.h"

namespace kalvora::ui {

FormField::FormField(const QString& label, const QString& name, bool hidden, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* title = new QLabel(label, this);
  title->setProperty("role", "fieldLabel");
  layout->addWidget(title);
  _edit = new QLineEdit(this);
  _edit->setObjectName(name);
  _edit->setAccessibleName(label);
  if (hidden) {
    _edit->setEchoMode(QLineEdit::Password);
    _edit->addAction(makeIcon(IconKind::Lock), QLineEdit::LeadingPosition);
  }
  title->setBuddy(_edit);
  layout->addWidget(_edit);
  _error = new QLabel(this);
  _error->setObjectName(name + QStringLiteral("Error"));
  _error->setProperty("role", "fieldError");
  _error->setWordWrap(true);
  _error->setVisible(false);
  layout->addWidget(_error);
}

QString FormField::text() const { return _edit->text(); }
void FormField::clear() { _edit->clear(); }

bool FormField::setError(const QString& message) {
  _error->setText(message);
  _error->setVisible(!message.isEmpty());
  _edit->setProperty("invalid", !message.isEmpty());
  _edit->style()->unpolish(_edit);
  _edit->style()->polish(_edit);
  return message.isEmpty();
}

QString FormField::error() const { return _error->text(); }

}  // namespace kalvora::ui
