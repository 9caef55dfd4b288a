#include "ui/widgets/scan_burst_filter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVariant>

#include "ui/forms/number_field.h"

namespace kalvora::ui {

ScanBurstFilter::ScanBurstFilter(std::function<bool(const QString&)> isCode, QObject* parent)
    : QObject(parent), _isCode(std::move(isCode)) {
  _timer.start();
  _clock = [this] { return _timer.elapsed(); };
}

void ScanBurstFilter::watch(QLineEdit* field) { field->installEventFilter(this); }

bool ScanBurstFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* field = qobject_cast<QLineEdit*>(watched);
  if (!field) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const qint64 now = _clock();
  const bool quick = _field == field && _last >= 0 && now - _last <= kGapMs;
  _last = now;

  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    const QString text = _text;
    const QString before = _before;
    _text.clear();
    _field = nullptr;
    field->setProperty(kScanBurstProperty, false);
    if (!quick || text.size() < 2 || !_isCode(text)) return false;
    field->setText(before);
    emit scanned(text, field);
    return true;  // the Enter belonged to the scanner, not to the field
  }
  const QString typed = key->text();
  // The joiners are keys of the Persian layout (shifted B, the key left of 1): part of a code
  // a scanner types while the keyboard is set to Persian.
  const bool joiner = !typed.isEmpty() && typed.at(0).category() == QChar::Other_Format;
  if (typed.isEmpty() || (!typed.at(0).isPrint() && !joiner)) {
    // Shift comes with a scanner's capital letters; any other key ends the run.
    if (key->key() != Qt::Key_Shift) {
      _text.clear();
      _field = nullptr;
    }
    return false;
  }
  if (!quick) {
    _field = field;
    _before = field->text();
    _text.clear();
  }
  _text += typed;
  // While a burst lands, a number field keeps its refusals to itself.
  field->setProperty(kScanBurstProperty, quick);
  return false;
}

}  // namespace kalvora::ui
