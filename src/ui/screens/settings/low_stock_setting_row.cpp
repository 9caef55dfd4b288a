#include "ui/screens/settings/low_stock_setting_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "core/number_utils.h"
#include "core/typed_number.h"
#include "state/low_stock_threshold.h"
#include "ui/icons.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {

namespace {

// Shows Persian digits and takes Persian, Arabic-Indic or Latin ones.
class PersianSpinBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  QString textFromValue(int value) const override { return core::toPersianDigits(QString::number(value)); }
  // Read like every typed number: Latin, Persian or Arabic-Indic digits.
  int valueFromText(const QString& text) const override {
    return static_cast<int>(core::readTypedNumber(text, core::kWholeRules).value.value_or(0));
  }
  QValidator::State validate(QString& input, int&) const override {
    const core::TypedNumber n = core::readTypedNumber(input, core::NumberRules{0, 9, false}, true);
    if (!n.ok()) return QValidator::Invalid;
    if (!n.value) return QValidator::Intermediate;
    return *n.value >= minimum() && *n.value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
  }
};

}  // namespace

LowStockSettingRow::LowStockSettingRow(state::LowStockThreshold& threshold, const state::AuthProvider& auth,
                                       QWidget* parent)
    : QWidget(parent), _threshold(threshold), _auth(auth) {
  setObjectName(QStringLiteral("lowStockSettingRow"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("کالایی که موجودی‌اش به این عدد یا کمتر برسد رو به اتمام است:"), this);
  label->setWordWrap(true);
  row->addWidget(label, 1);
  _field = new PersianSpinBox(this);
  _field->setObjectName(QStringLiteral("lowStockThresholdField"));
  _field->setRange(0, state::LowStockThreshold::kMaximum);
  _field->setValue(_threshold.value());
  _field->setMinimumWidth(120);
  row->addWidget(_field);
  _save = new QPushButton(makeIcon(IconKind::Save, QColor(0x19, 0x76, 0xD2)), QStringLiteral("ثبت حد موجودی"), this);
  _save->setObjectName(QStringLiteral("saveLowStockButton"));
  _save->setProperty("variant", "outlined");
  connect(_save, &QPushButton::clicked, this, &LowStockSettingRow::_saveThreshold);
  row->addWidget(_save);
}

void LowStockSettingRow::_saveThreshold() {
  _field->interpretText();
  if (const auto refusal = _threshold.change(_field->value(), _auth)) {
    Toast::show(this, *refusal);
    return;
  }
  Toast::show(this, QStringLiteral("حد کالاهای رو به اتمام ذخیره شد."));
}

}  // namespace kalvora::ui
