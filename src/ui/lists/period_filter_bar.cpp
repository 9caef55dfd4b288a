/*
 * Shows a row of period chips plus a row with two day buttons, and turns the chosen kind and the
 * two stored days into a period when asked. A chip, a picked day or the search button ends in
 * changed(), which carries no data, so a listener calls period() to learn the range. The clock and
 * the day picker are stored functions that can be replaced after construction.
 */
#include "ui/lists/period_filter_bar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/date_utils.h"
#include "ui/widgets/jalali_date_picker.h"

namespace kalvora::ui {

using core::PeriodKind;

PeriodFilterBar::PeriodFilterBar(const Texts& texts, QWidget* parent)
    : QWidget(parent), _texts(texts), _now([] { return core::now(); }) {
  setObjectName(QStringLiteral("periodFilter"));
  // A dismissed picker becomes an invalid QDate, which _pick reads as "keep the day as it was".
  _pickDay = [](QWidget* parent, const QDate& current) {
    const auto picked = JalaliDatePicker::pick(parent, current.startOfDay());
    return picked ? picked->date() : QDate();
  };
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(6);
  auto* row = new QHBoxLayout();
  row->setSpacing(8);
  // No QButtonGroup: Tab stops only once in a group of buttons, and each period should be a
  // stop of its own. setKind keeps the chosen one the only checked.
  const struct {
    PeriodKind kind;
    const char* name;
    QString text;
  } kinds[] = {{PeriodKind::Today, "periodToday", QStringLiteral("امروز")},
               {PeriodKind::Week, "periodWeek", QStringLiteral("این هفته")},
               {PeriodKind::Month, "periodMonth", QStringLiteral("این ماه")},
               {PeriodKind::Custom, "periodCustom", QStringLiteral("بازه تاریخی")}};
  for (const auto& k : kinds) {
    auto* b = new QPushButton(k.text, this);
    b->setObjectName(QLatin1String(k.name));
    b->setCheckable(true);
    b->setProperty("variant", "chip");
    _chips.insert(int(k.kind), b);
    // The click has already toggled the chip by itself. setKind sets every chip again, so clicking
    // the chosen one leaves it checked and emits changed() once more.
    connect(b, &QPushButton::clicked, this, [this, kind = k.kind] { setKind(kind); });
    row->addWidget(b);
  }
  row->addStretch(1);
  outer->addLayout(row);
  // Matches the initial value of _kind. Going through setKind instead would emit changed() during
  // construction.
  _chips.value(int(PeriodKind::Today))->setChecked(true);

  _customRow = new QWidget(this);
  auto* custom = new QHBoxLayout(_customRow);
  custom->setContentsMargins(0, 0, 0, 0);
  custom->setSpacing(8);
  _fromButton = new QPushButton(_customRow);
  _fromButton->setObjectName(QStringLiteral("periodFrom"));
  _toButton = new QPushButton(_customRow);
  _toButton->setObjectName(QStringLiteral("periodTo"));
  for (QPushButton* b : {_fromButton, _toButton}) {
    b->setProperty("variant", "outlined");
    custom->addWidget(b);
  }
  auto* apply = new QPushButton(QStringLiteral("جستجو"), _customRow);
  apply->setObjectName(QStringLiteral("periodApply"));
  custom->addWidget(apply);
  custom->addStretch(1);
  outer->addWidget(_customRow);
  _customRow->setVisible(false);
  connect(_fromButton, &QPushButton::clicked, this, [this] { _pick(true); });
  connect(_toButton, &QPushButton::clicked, this, [this] { _pick(false); });
  // The stored days are already in force here, so this only asks listeners to read the same range
  // again.
  connect(apply, &QPushButton::clicked, this, &PeriodFilterBar::changed);
  _showDates();
}

// The new kind is stored before the signal, so a listener that calls period() from its slot gets
// the new range.
void PeriodFilterBar::setKind(PeriodKind kind) {
  _kind = kind;
  for (auto it = _chips.cbegin(); it != _chips.cend(); ++it) it.value()->setChecked(it.key() == int(kind));
  _customRow->setVisible(kind == PeriodKind::Custom);
  emit changed();
}

// The days are kept under every kind but announced only under Custom. Set while Week is chosen,
// they emit nothing and come into force with setKind(Custom).
void PeriodFilterBar::setCustomRange(const QDate& from, const QDate& to) {
  _from = from;
  _to = to;
  _showDates();
  if (_kind == PeriodKind::Custom) emit changed();
}

core::Period PeriodFilterBar::period() const { return core::periodRange(_kind, _now(), _from, _to); }

void PeriodFilterBar::_pick(bool from) {
  const QDate current = from ? _from : _to;
  // A side without a day yet opens the picker on today, by the bar's own clock.
  const QDate picked = _pickDay(this, current.isValid() ? current : _now().date());
  if (!picked.isValid()) return;
  (from ? _from : _to) = picked;
  _showDates();
  emit changed();
}

void PeriodFilterBar::_showDates() {
  const auto text = [](const QString& label, const QDate& day) {
    // Without a day the button shows its label alone.
    return day.isValid() ? label + QStringLiteral(": ") + core::formatJalali(day.startOfDay()) : label;
  };
  _fromButton->setText(text(_texts.from, _from));
  _toButton->setText(text(_texts.to, _to));
}

}  // namespace kalvora::ui
