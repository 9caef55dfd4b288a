#include "ui/forms/form_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/forms/number_field.h"
#include "ui/icons.h"
#include "ui/widgets/back_button.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/screen_frame.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {

FormScreen::FormScreen(const QString& objectName, const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(objectName);
  setLayoutDirection(Qt::RightToLeft);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _frame = new ScreenFrame(title, this);
  outer->addWidget(_frame);
  addBackButton(_frame, this, [this] { requestBack(); });
}

QPushButton* FormScreen::makeSaveButton(const QString& text, QWidget* parent) {
  _saveButton = new QPushButton(makeIcon(IconKind::Save, Qt::white), text, parent);
  _saveButton->setObjectName(QStringLiteral("saveButton"));
  _saveButton->setMinimumWidth(160);
  _saveButton->setMinimumHeight(44);
  _saveButton->setToolTip(text + QStringLiteral(" (F2)"));
  auto* busyLayout = new QHBoxLayout(_saveButton);
  busyLayout->setContentsMargins(0, 0, 0, 0);
  _saveBusy = new BusyIndicator(20, Qt::white, 2.0, _saveButton);
  _saveBusy->setObjectName(QStringLiteral("saveBusy"));
  _saveBusy->setVisible(false);
  busyLayout->addWidget(_saveBusy, 0, Qt::AlignCenter);
  connect(_saveButton, &QPushButton::clicked, this, &FormScreen::_trySave);
  return _saveButton;
}

void FormScreen::setBusy(bool busy) {
  if (busy == _busy) return;
  _busy = busy;
  if (!_saveButton) return;
  // The circle takes the text's place while the save runs.
  if (busy) _savedText = _saveButton->text();
  _saveButton->setText(busy ? QString() : _savedText);
  _saveButton->setEnabled(!busy);
  _saveButton->setIcon(busy ? QIcon() : makeIcon(IconKind::Save, Qt::white));
  _saveBusy->setVisible(busy);
}

// A number typed that the field does not take (a fraction of a Rial) stops the save, said.
void FormScreen::_trySave() {
  if (_busy) return;
  if (const auto refusal = firstNumberRefusal(this)) {
    refusal->first->setFocus(Qt::OtherFocusReason);
    showMessage(refusal->second);
    return;
  }
  save();
}

bool FormScreen::mayLeave() {
  const std::optional<Question> question = leaveQuestion();
  return !question || confirm(*question);
}

void FormScreen::requestBack() {
  if (mayLeave()) emit backRequested();
}

void FormScreen::showMessage(const QString& text) { Toast::show(this, text); }

// F2 saves and Escape goes back wherever the focus is inside the screen: the fields leave
// both keys to their parents.
void FormScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
    _trySave();
    return;
  }
  // The back button's shortcut handles Escape in an active window; this covers the rest.
  if (event->key() == Qt::Key_Escape) {
    requestBack();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FormScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_focused || !_firstField) return;
  _focused = true;
  QTimer::singleShot(0, this, [this] {
    if (_firstField) _firstField->setFocus(Qt::OtherFocusReason);
  });
}

}  // namespace kalvora::ui
