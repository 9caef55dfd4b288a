/*
 * An event filter, owned by the screen it serves, that passes the screen's focus on to one field,
 * at once or when that field becomes enabled.
 */
#include "ui/widgets/first_field_focus.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

namespace kalvora::ui {

namespace {

class FirstFieldFocus : public QObject {
 public:
  FirstFieldFocus(QWidget* screen, QWidget* field) : QObject(screen), _screen(screen), _field(field) {
    field->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The QPointer turns null once the field is destroyed, and the filter then does nothing.
    if (!_field) return false;
    if (watched == _screen && event->type() == QEvent::FocusIn && _field->isEnabled())
      _field->setFocus(static_cast<QFocusEvent*>(event)->reason());
    // A field disabled while the screen loads takes the focus once it can.
    if (watched == _field && event->type() == QEvent::EnabledChange && _field->isEnabled() && _screen->hasFocus())
      _field->setFocus(Qt::OtherFocusReason);
    // Returning false lets the watched widget still handle the event itself.
    return false;
  }

 private:
  QWidget* _screen;
  QPointer<QWidget> _field;
};

}  // namespace

void focusFirstFieldOnEntry(QWidget* screen, QWidget* firstField) {
  screen->installEventFilter(new FirstFieldFocus(screen, firstField));
}

}  // namespace kalvora::ui
