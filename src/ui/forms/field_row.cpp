/*
 * Turns one row description into a caption, a field, a hint and an error line stacked in a widget.
 * The field's type follows from the row's kind, and the code after that treats it as a plain
 * widget. Errors pass through setError, whether they come from the row's check or from the form,
 * so the text, its visibility and the field's "invalid" mark change together.
 */
#include "ui/forms/field_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/forms/amount_field.h"
#include "ui/icons.h"

namespace kalvora::ui {

FieldRowWidget::FieldRowWidget(const FieldRow& row, QWidget* parent) : QWidget(parent), _row(row) {
  if (!_row.cellName.isEmpty()) setObjectName(_row.cellName);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  // Made before the caption, which needs the field as its buddy.
  _field = _makeField();
  _field->setObjectName(_row.name);
  // A check box carries the caption as its own text, so a label would show it twice.
  if (!_row.caption.isEmpty() && _row.kind != FieldKind::Check) {
    _caption = new QLabel(_row.caption, this);
    _caption->setProperty("role", "fieldLabel");
    _caption->setBuddy(_field);
    _field->setAccessibleName(_row.caption);
  }
  // A horizontal line is needed only for something next to the field. With a trailing button but
  // no `captionBeside`, the caption still goes above that line.
  if (_row.captionBeside || _row.trailing) {
    auto* line = new QHBoxLayout();
    line->setContentsMargins(0, 0, 0, 0);
    if (_caption && _row.captionBeside) line->addWidget(_caption);
    else if (_caption) layout->addWidget(_caption);
    line->addWidget(_field, 1);
    if (_row.trailing) {
      _row.trailing->setParent(this);
      line->addWidget(_row.trailing, 0, Qt::AlignBottom);
    }
    layout->addLayout(line);
  } else {
    if (_caption) layout->addWidget(_caption);
    layout->addWidget(_field);
  }
  if (!_row.hint.isEmpty()) {
    _hint = new QLabel(_row.hint, this);
    _hint->setProperty("role", "muted");
    _hint->setWordWrap(true);
    layout->addWidget(_hint);
  }
  _error = new QLabel(this);
  _error->setObjectName(_row.errorName.isEmpty() ? _row.name + QStringLiteral("Error") : _row.errorName);
  _error->setProperty("role", "fieldError");
  _error->setWordWrap(true);
  _error->setVisible(false);
  layout->addWidget(_error);
  if (_row.width > 0) setFixedWidth(_row.width);
  if (_row.clearErrorOnEdit) {
    // textEdited is sent for the user's typing and not for setText, so filling the field from code
    // keeps the error. Fields other than line edits ignore the flag.
    if (auto* edit = qobject_cast<QLineEdit*>(_field))
      connect(edit, &QLineEdit::textEdited, this, [this] { setError({}); });
  }
}

QWidget* FieldRowWidget::_makeField() {
  switch (_row.kind) {
    case FieldKind::Line:
    case FieldKind::Amount:
    case FieldKind::Number: {
      auto* edit = new QLineEdit(this);
      if (_row.kind == FieldKind::Amount) makeAmountField(edit);
      if (_row.kind == FieldKind::Number) makeNumberField(edit, _row.number);
      // The lock takes the leading place, so a password row's own icon is not used.
      if (_row.password) {
        edit->setEchoMode(QLineEdit::Password);
        edit->addAction(makeIcon(IconKind::Lock), QLineEdit::LeadingPosition);
      } else if (!_row.icon.isNull()) {
        edit->addAction(_row.icon, QLineEdit::LeadingPosition);
      }
      return edit;
    }
    case FieldKind::Text: {
      auto* edit = new QPlainTextEdit(this);
      // Tab moves on to the next field instead of being typed into the text.
      edit->setTabChangesFocus(true);
      makeRightToLeft(edit);
      // Two lines of text, whatever the font.
      edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 2 + 24);
      return edit;
    }
    case FieldKind::Combo:
      return new QComboBox(this);
    case FieldKind::Check:
      return new QCheckBox(_row.caption, this);
    case FieldKind::Date: {
      auto* button = new QPushButton(this);
      button->setProperty("variant", "outlined");
      return button;
    }
    case FieldKind::Custom:
      break;
  }
  // Custom rows arrive here and must bring a widget; reparenting hands its ownership to this row.
  Q_ASSERT(_row.widget);
  _row.widget->setParent(this);
  return _row.widget;
}

bool FieldRowWidget::setError(const QString& message) {
  _error->setText(message);
  _error->setVisible(!message.isEmpty());
  _field->setProperty("invalid", !message.isEmpty());
  // Style rules that depend on a property are not applied again when it changes, so the field is
  // repolished to show or lose the invalid look.
  _field->style()->unpolish(_field);
  _field->style()->polish(_field);
  return message.isEmpty();
}

// Asks for visibility relative to this row, so an error counts even while the form itself is not
// on screen.
QString FieldRowWidget::error() const { return _error->isVisibleTo(this) ? _error->text() : QString(); }

// A row without a check passes and keeps whatever error it already shows.
bool FieldRowWidget::validate() { return !_row.check || setError(_row.check(_field)); }

}  // namespace kalvora::ui
