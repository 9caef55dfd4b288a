/*
 * Shows the low-stock threshold in a number field and passes an edited value to
 * `LowStockThreshold` when the button is clicked. The field is filled once, at construction. The
 * login state goes along with the value, and the optional text that comes back decides which toast
 * appears.
 */
#include "ui/screens/settings/low_stock_setting_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "state/low_stock_threshold.h"
#include "ui/icons.h"
#include "ui/widgets/persian_spin_box.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {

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
  // Set before the value, which would otherwise be clamped to the spin box's previous range. Zero
  // is accepted.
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
  // Takes over text still being edited, so that `value()` below is not an older number.
  _field->interpretText();
  // A returned text is the reason for refusal; the typed number is left in the field.
  if (const auto refusal = _threshold.change(_field->value(), _auth)) {
    Toast::show(this, *refusal);
    return;
  }
  Toast::show(this, QStringLiteral("حد کالاهای رو به اتمام ذخیره شد."));
}

}  // namespace kalvora::ui
