/*
 * Builds a small form for the first and last prefix of the in-store codes and hands both numbers
 * to the shared `InStoreCodes` object in one call. The fields start from that object and are
 * refilled from its `changed` signal, so it stays the source of the range. Saving ends in a toast:
 * the refusal text it returned, or a confirmation.
 */
#include "ui/screens/settings/in_store_code_setting_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "state/in_store_codes.h"
#include "ui/icons.h"
#include "ui/widgets/persian_spin_box.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {

InStoreCodeSettingRow::InStoreCodeSettingRow(state::InStoreCodes& codes, const state::AuthProvider& auth,
                                             QWidget* parent)
    : QWidget(parent), _codes(codes), _auth(auth) {
  setObjectName(QStringLiteral("inStoreCodeSettingRow"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(
      QStringLiteral("کالایی که کد ندارد با دکمهٔ «ساخت کد» یک بارکد EAN-13 داخلی می‌گیرد؛ سه رقم اول این کدها در "
                     "این بازه است (کدهای ۲۰۰ تا ۲۹۹ روی هیچ کالای کارخانه‌ای نیست)."),
      this);
  label->setWordWrap(true);
  outer->addWidget(label);
  auto* row = new QHBoxLayout();
  const auto field = [this](const QString& name, int value) {
    auto* spin = new PersianSpinBox(this);
    spin->setObjectName(name);
    // The range is set before the value because a spin box clamps what it is given to its current
    // range; the Qt default is 0 to 99, so a prefix of 200 set first would become 99.
    spin->setRange(state::InStoreCodes::kLowestPrefix, state::InStoreCodes::kHighestPrefix);
    spin->setValue(value);
    spin->setMinimumWidth(100);
    return spin;
  };
  _first = field(QStringLiteral("inStoreCodeFirstField"), _codes.firstPrefix());
  _last = field(QStringLiteral("inStoreCodeLastField"), _codes.lastPrefix());
  row->addWidget(new QLabel(QStringLiteral("از"), this));
  row->addWidget(_first);
  row->addWidget(new QLabel(QStringLiteral("تا"), this));
  row->addWidget(_last);
  row->addStretch(1);
  _save = new QPushButton(makeIcon(IconKind::Save, QColor(0x19, 0x76, 0xD2)), QStringLiteral("ثبت بازهٔ کدها"), this);
  _save->setObjectName(QStringLiteral("saveInStoreCodeButton"));
  _save->setProperty("variant", "outlined");
  connect(_save, &QPushButton::clicked, this, &InStoreCodeSettingRow::_saveRange);
  row->addWidget(_save);
  outer->addLayout(row);
  // The fields follow a change made elsewhere (another window of the same books).
  connect(&_codes, &state::InStoreCodes::changed, this, [this] {
    // Both fields are overwritten, so numbers typed here but not yet saved are replaced.
    _first->setValue(_codes.firstPrefix());
    _last->setValue(_codes.lastPrefix());
  });
}

void InStoreCodeSettingRow::_saveRange() {
  // Typed text may still be pending in the editor; interpreting it first makes `value()` return
  // what the user sees.
  _first->interpretText();
  _last->interpretText();
  // The two ends are not compared here: 250 and 210 would be passed on as they are, and a returned
  // text means refusal.
  if (const auto refusal = _codes.change(_first->value(), _last->value(), _auth)) {
    Toast::show(this, *refusal);
    return;
  }
  Toast::show(this, QStringLiteral("بازهٔ کدهای داخلی ذخیره شد."));
}

}  // namespace kalvora::ui
