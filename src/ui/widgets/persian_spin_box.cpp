#include "ui/widgets/persian_spin_box.h"

#include "core/number_utils.h"
#include "core/typed_number.h"

namespace kalvora::ui {

namespace {

// The number alone: the spin box hands its prefix and suffix ("میلی‌متر") along with it.
QString bare(QString text, const QString& prefix, const QString& suffix) {
  if (!prefix.isEmpty() && text.startsWith(prefix)) text.remove(0, prefix.size());
  if (!suffix.isEmpty() && text.endsWith(suffix)) text.chop(suffix.size());
  return text.trimmed();
}

}  // namespace

QString PersianSpinBox::textFromValue(int value) const { return core::toPersianDigits(QString::number(value)); }

// Read like every typed number: Latin, Persian or Arabic-Indic digits.
int PersianSpinBox::valueFromText(const QString& text) const {
  return static_cast<int>(core::readTypedNumber(bare(text, prefix(), suffix()), core::kWholeRules).value.value_or(0));
}

QValidator::State PersianSpinBox::validate(QString& input, int&) const {
  const core::TypedNumber n = core::readTypedNumber(bare(input, prefix(), suffix()), core::NumberRules{0, 9, false}, true);
  if (!n.ok()) return QValidator::Invalid;
  if (!n.value) return QValidator::Intermediate;
  return *n.value >= minimum() && *n.value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

}  // namespace kalvora::ui
