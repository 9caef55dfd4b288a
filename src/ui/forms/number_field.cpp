#include "ui/forms/number_field.h"

#include <QLineEdit>
#include <QStyle>
#include <QVariant>

#include "ui/widgets/toast.h"

namespace kalvora::ui {

core::NumberRules numberRules(NumberKind kind) {
  switch (kind) {
    case NumberKind::Rial: return core::kWholeRules;
    case NumberKind::Quantity: return core::kQuantityRules;
    case NumberKind::Percent: return core::kPercentRules;
    case NumberKind::Stock: return core::kStockRules;
  }
  return core::kWholeRules;
}

NumberFieldFilter::NumberFieldFilter(QLineEdit* edit, core::NumberRules rules)
    : QObject(edit), _edit(edit), _rules(rules), _lastGood(edit->text()) {
  connect(edit, &QLineEdit::textEdited, this, &NumberFieldFilter::_reformat);
  // What a refused edit goes back to: the last text that read, whoever set it.
  connect(edit, &QLineEdit::textChanged, this, [this] {
    if (core::readTypedNumber(_edit->text(), _rules, true).ok()) _lastGood = _edit->text();
  });
}

void NumberFieldFilter::_reformat(const QString& edited) {
  if (_reformatting) return;
  _reformatting = true;
  // The characters this edit put in: a paste is read strictly on its own, so "1,5" pasted is
  // refused rather than becoming fifteen; single keys may pass through unfinished shapes.
  qsizetype head = 0;
  while (head < edited.size() && head < _lastGood.size() && edited.at(head) == _lastGood.at(head)) ++head;
  qsizetype tail = 0;
  while (tail < edited.size() - head && tail < _lastGood.size() - head &&
         edited.at(edited.size() - 1 - tail) == _lastGood.at(_lastGood.size() - 1 - tail))
    ++tail;
  const QString inserted = edited.mid(head, edited.size() - head - tail);
  core::TypedNumber read = core::readTypedNumber(edited, _rules, true);
  if (read.ok() && inserted.size() > 1) {
    const core::TypedNumber piece = core::readTypedNumber(inserted, _rules, false);
    if (!piece.ok()) read = piece;
  }
  if (!read.ok()) {
    const QString back = _lastGood;
    _edit->setText(back);
    _edit->setCursorPosition(int(back.size()));
    _reformatting = false;
    emit refused(read.refusal);
    return;
  }
  const QString shown = core::showTypedNumber(edited, _rules);
  if (shown != edited) _edit->setText(shown);
  _edit->setCursorPosition(int(shown.size()));
  _reformatting = false;
  // Kept as typed but not a number of this field (a fraction of a Rial): marked, said once.
  // (A sign typed before its digits is on its way, not wrong.)
  const core::TypedNumber strict = core::readTypedNumber(shown, _rules);
  const bool invalid = read.value && !strict.ok();
  const bool wasInvalid = _edit->property("invalid").toBool();
  if (wasInvalid != invalid) {
    _edit->setProperty("invalid", invalid);
    _edit->style()->unpolish(_edit);
    _edit->style()->polish(_edit);
  }
  if (invalid && !wasInvalid) emit refused(strict.refusal);
}

std::optional<std::pair<QLineEdit*, QString>> firstNumberRefusal(QWidget* form) {
  for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
    if (!edit->isVisible() || !edit->findChild<NumberFieldFilter*>(QString(), Qt::FindDirectChildrenOnly)) continue;
    const core::TypedNumber n = readNumberField(edit);
    if (!n.ok()) return std::pair{edit, n.refusal};
  }
  return std::nullopt;
}

NumberFieldFilter* makeNumberField(QLineEdit* edit, NumberKind kind) {
  edit->setInputMethodHints(kind == NumberKind::Rial ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
  auto* filter = new NumberFieldFilter(edit, numberRules(kind));
  QObject::connect(filter, &NumberFieldFilter::refused, edit, [edit](const QString& why) {
    if (!edit->property(kScanBurstProperty).toBool()) Toast::show(edit, why);
  });
  return filter;
}

core::TypedNumber readNumberField(const QLineEdit* edit) {
  const auto* filter = edit->findChild<NumberFieldFilter*>(QString(), Qt::FindDirectChildrenOnly);
  return core::readTypedNumber(edit->text(), filter ? filter->rules() : core::kWholeRules);
}

double numberFieldValue(const QLineEdit* edit) { return readNumberField(edit).value.value_or(0.0); }

void setNumberField(QLineEdit* edit, double value) {
  const auto* filter = edit->findChild<NumberFieldFilter*>(QString(), Qt::FindDirectChildrenOnly);
  edit->setText(core::numberForField(value, filter ? filter->rules() : core::kWholeRules));
}

}  // namespace kalvora::ui
