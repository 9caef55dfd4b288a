/*
 * Edits the layout by which scale codes are read, through one small form. _build creates the
 * fields once and ends with _show, which fills them from the setting; the save button runs
 * _saveLayout, which gathers the fields into a new layout and hands it to the setting together
 * with the login state. A refusal comes back as a sentence and is shown as a toast, with the typed
 * values left in place. After an accepted change _show runs again, so the form displays what the
 * setting holds.
 */
#include "ui/screens/settings/scale_code_setting_card.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/number_utils.h"
#include "core/scale_code.h"
#include "state/scale_code_setting.h"
#include "ui/icons.h"
#include "ui/widgets/toast.h"

namespace kalvora::ui {

namespace {

// Both bounds are inclusive, and QSpinBox pulls a value set outside them to the nearest bound: a
// stored 5 in a field of 0 to 3 appears as 3, and the next save sends 3.
QSpinBox* digitsField(const QString& name, int from, int to, QWidget* parent) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(from, to);
  s->setLocale(QLocale(QLocale::Persian, QLocale::Iran));  // Persian digits shown
  s->setMinimumWidth(90);
  return s;
}

}  // namespace

// Relies on the header's member order: the owned objects are declared before _setting, so the
// reference binds to an object that exists, and the owned setting is destroyed before the
// QSettings it was bound to. Binding comes before _build because _build ends by reading the
// layout.
ScaleCodeSettingCard::ScaleCodeSettingCard(const state::AuthProvider& auth, QWidget* parent)
    : QWidget(parent),
      _ownSettings(std::make_unique<QSettings>()),
      _ownSetting(std::make_unique<state::ScaleCodeSetting>()),
      _setting(*_ownSetting),
      _auth(auth) {
  _setting.bindSettings(*_ownSettings);
  _build();
}

// The two owned pointers stay null here; the card works on the caller's object.
ScaleCodeSettingCard::ScaleCodeSettingCard(state::ScaleCodeSetting& setting, const state::AuthProvider& auth,
                                           QWidget* parent)
    : QWidget(parent), _setting(setting), _auth(auth) {
  _build();
}

// Defined here, where both owned types are complete; the header only forward-declares them, and
// unique_ptr needs the full type to delete.
ScaleCodeSettingCard::~ScaleCodeSettingCard() = default;

void ScaleCodeSettingCard::_build() {
  setObjectName(QStringLiteral("scaleCodeSettingCard"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(8);
  const auto caption = [this](const QString& text) { return new QLabel(text, this); };

  _prefixes = new QLineEdit(this);
  _prefixes->setObjectName(QStringLiteral("scalePrefixesField"));
  _prefixes->setPlaceholderText(QStringLiteral("مثلاً ۲۱-۲۹ یا ۲۰، ۲۲"));
  grid->addWidget(caption(QStringLiteral("پیشوندهای کد ترازو")), 0, 0);
  grid->addWidget(_prefixes, 0, 1);
  _kind = new QComboBox(this);
  _kind->setObjectName(QStringLiteral("scaleKindField"));
  // The enum value travels as item data, so _show and _saveLayout don't depend on the order of the
  // items.
  _kind->addItem(QStringLiteral("وزن"), int(core::ScaleValueKind::Weight));
  _kind->addItem(QStringLiteral("قیمت"), int(core::ScaleValueKind::Price));
  grid->addWidget(caption(QStringLiteral("مقدار کد")), 0, 2);
  grid->addWidget(_kind, 0, 3);

  // Each range limits its own field only. Of the thirteen digits the note describes, two are the
  // prefix and one the check digit, so item number and value share ten, for example 5 and 5. This
  // card doesn't add them up; it passes the combination to change().
  _itemDigits = digitsField(QStringLiteral("scaleItemDigitsField"), 1, 9, this);
  grid->addWidget(caption(QStringLiteral("ارقام شماره کالا")), 1, 0);
  grid->addWidget(_itemDigits, 1, 1);
  _valueDigits = digitsField(QStringLiteral("scaleValueDigitsField"), 1, 9, this);
  grid->addWidget(caption(QStringLiteral("ارقام مقدار")), 1, 2);
  grid->addWidget(_valueDigits, 1, 3);
  _decimals = digitsField(QStringLiteral("scaleDecimalsField"), 0, 3, this);
  grid->addWidget(caption(QStringLiteral("ارقام اعشار مقدار")), 2, 0);
  grid->addWidget(_decimals, 2, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  column->addLayout(grid);

  auto* note = new QLabel(
      QStringLiteral("کد ترازو سیزده رقم است: پیشوند دورقمی، شماره کالا (همان کد کالا)، مقدار و رقم کنترل. "
                     "وزن به کیلوگرم خوانده می‌شود و سه رقم اعشار یعنی گرم؛ قیمت به ریال است. "
                     "کدی که با این پیشوندها شروع نشود کد معمولی کالاست."),
      this);
  note->setObjectName(QStringLiteral("scaleCodeNote"));
  note->setWordWrap(true);
  note->setProperty("role", "hint");
  column->addWidget(note);

  _save = new QPushButton(makeIcon(IconKind::Save, QColor(0x19, 0x76, 0xD2)), QStringLiteral("ثبت قالب کد ترازو"), this);
  _save->setObjectName(QStringLiteral("saveScaleCodeButton"));
  _save->setProperty("variant", "outlined");
  connect(_save, &QPushButton::clicked, this, &ScaleCodeSettingCard::_saveLayout);
  auto* saveRow = new QHBoxLayout();
  saveRow->addStretch(1);
  saveRow->addWidget(_save);
  column->addLayout(saveRow);
  _show();
}

void ScaleCodeSettingCard::_show() {
  const core::ScaleCodeLayout& l = _setting.layout();
  // Saving without an edit sends this very text back through parseScalePrefixes, so that parser
  // has to accept Persian digits and the Persian comma.
  _prefixes->setText(core::toPersianDigits(core::scalePrefixesText(l.prefixes)).replace(QStringLiteral(", "), QStringLiteral("، ")));
  // findData gives -1 for a kind that has no item, which leaves the box without a selection; a new
  // kind therefore needs its item in _build.
  _kind->setCurrentIndex(_kind->findData(int(l.kind)));
  _itemDigits->setValue(l.itemDigits);
  _valueDigits->setValue(l.valueDigits);
  _decimals->setValue(l.valueDecimals);
}

void ScaleCodeSettingCard::_saveLayout() {
  const std::optional<std::vector<int>> prefixes = core::parseScalePrefixes(_prefixes->text());
  if (!prefixes) {
    Toast::show(this, QStringLiteral("پیشوندها را مانند ۲۱-۲۹ یا ۲۰، ۲۲ بنویسید؛ هر پیشوند دو رقم است."));
    return;
  }
  // Takes over digits still being typed, so value() below matches what the field shows.
  for (QSpinBox* s : {_itemDigits, _valueDigits, _decimals}) s->interpretText();
  core::ScaleCodeLayout layout;
  layout.prefixes = *prefixes;
  layout.kind = core::ScaleValueKind(_kind->currentData().toInt());
  layout.itemDigits = _itemDigits->value();
  layout.valueDigits = _valueDigits->value();
  layout.valueDecimals = _decimals->value();
  if (const std::optional<QString> refusal = _setting.change(layout, _auth)) {
    Toast::show(this, *refusal);
    return;
  }
  _show();
  Toast::show(this, QStringLiteral("قالب کد ترازو ذخیره شد."));
}

}  // namespace kalvora::ui
