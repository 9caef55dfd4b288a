/*
 * Builds a dialog around one selected Jalali day and redraws it whenever that day changes. The
 * constructor creates the widgets once, then sets the selection and calls refresh(), which needs
 * all of them to exist. Clicks and keys both end in setSelectedDate(), which brings the date into
 * range, stores it, refreshes the title, buttons and grid, and emits the signal. The month on
 * display is the month of the selection, so paging through months also moves the selected day.
 */
#include "ui/widgets/jalali_date_picker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "core/clock.h"
#include "core/number_utils.h"

namespace kalvora::ui {

using core::JalaliDate;

namespace {

// Day cells are styled through their "selected" and "today" properties.
const char* const kStyleSheet = R"(
QDialog { background: #FFFFFF; }
QPushButton[dayCell="true"] {
  border: 2px solid transparent; border-radius: 6px; background: transparent; color: #1A1C1E;
  font-weight: normal;
  min-width: 44px; min-height: 34px; padding: 0;
}
QPushButton[dayCell="true"]:hover { background: #E3F2FD; }
QPushButton[dayCell="true"][today="true"] { border-color: #2196F3; }
QPushButton[dayCell="true"][selected="true"] { background: #2196F3; color: white; }
QPushButton[dayCell="true"]:disabled { color: #BDBDBD; }
QLabel#monthTitleLabel { font-weight: bold; }
QLabel[weekdayHeader="true"] { color: #616161; }
)";

QPushButton* makeButton(const QString& text, const QString& objectName, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(objectName);
  // Keys go to the dialog, which moves the selection; no button keeps the focus.
  button->setFocusPolicy(Qt::NoFocus);
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then click
  // one of them; here keyPressEvent() handles Enter.
  button->setAutoDefault(false);
  button->setProperty("variant", "outlined");
  return button;
}

// An unset property reads as false, so a new day cell that stays unmarked costs no restyling. Qt
// does not match property selectors in a style sheet again when a property changes; unpolish and
// polish make it do so.
void setStyleProperty(QWidget* widget, const char* name, bool value) {
  if (widget->property(name).toBool() == value) return;
  widget->setProperty(name, value);
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
}

}  // namespace

// The starting selection is stored directly rather than through setSelectedDate(), so opening the
// dialog emits no selectedDateChanged.
JalaliDatePicker::JalaliDatePicker(const JalaliDate& initial, QWidget* parent)
    : QDialog(parent), today_(core::toJalali(core::today())) {
  setModal(true);
  setLayoutDirection(Qt::RightToLeft);
  setWindowTitle(QStringLiteral("انتخاب تاریخ"));
  // The dialog itself must accept focus, because its buttons refuse it and the key handling lives
  // here.
  setFocusPolicy(Qt::StrongFocus);
  setStyleSheet(QString::fromUtf8(kStyleSheet));

  // The build functions append to this layout through layout(), so it must exist first, and the
  // order of their calls is the order from top to bottom.
  new QVBoxLayout(this);
  buildHeader();
  buildMonthGrid();
  buildButtons();

  selected_ = clampToSelectable(initial.isValid() ? initial : today_);
  refresh();
}

void JalaliDatePicker::buildHeader() {
  auto* header = new QHBoxLayout;
  // In a right-to-left row the first widget sits on the right: going back in time is
  // going to the right, as the days of the week run.
  prevYear_ = makeButton(QStringLiteral("سال قبل"), QStringLiteral("prevYearButton"), this);
  prevMonth_ = makeButton(QStringLiteral("ماه قبل"), QStringLiteral("prevMonthButton"), this);
  nextMonth_ = makeButton(QStringLiteral("ماه بعد"), QStringLiteral("nextMonthButton"), this);
  nextYear_ = makeButton(QStringLiteral("سال بعد"), QStringLiteral("nextYearButton"), this);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("monthTitleLabel"));
  title_->setAlignment(Qt::AlignCenter);
  title_->setMinimumWidth(120);

  header->addWidget(prevYear_);
  header->addWidget(prevMonth_);
  header->addWidget(title_, 1);
  header->addWidget(nextMonth_);
  header->addWidget(nextYear_);
  static_cast<QVBoxLayout*>(layout())->addLayout(header);

  // A year is a move of twelve months, so both kinds of button share moveByMonths() and its
  // handling of the limits.
  connect(prevYear_, &QPushButton::clicked, this, [this] { moveByMonths(-12); });
  connect(prevMonth_, &QPushButton::clicked, this, [this] { moveByMonths(-1); });
  connect(nextMonth_, &QPushButton::clicked, this, [this] { moveByMonths(1); });
  connect(nextYear_, &QPushButton::clicked, this, [this] { moveByMonths(12); });
}

void JalaliDatePicker::buildMonthGrid() {
  grid_ = new QGridLayout;
  grid_->setSpacing(2);
  for (int weekday = 0; weekday < 7; ++weekday) {
    auto* label = new QLabel(core::jalaliWeekdayName(weekday), this);
    label->setProperty("weekdayHeader", true);
    label->setAlignment(Qt::AlignCenter);
    grid_->addWidget(label, 0, weekday);
  }
  for (int day = 1; day <= 31; ++day) {
    QPushButton* button = makeButton(core::toPersianDigits(QString::number(day)),
                                     QStringLiteral("day_%1").arg(day), this);
    button->setProperty("dayCell", true);
    // The year and month are read from selected_ at the moment of the click, so the same 31
    // buttons serve each month without being connected again.
    connect(button, &QPushButton::clicked, this,
            [this, day] { setSelectedDate({selected_.year, selected_.month, day}); });
    dayButtons_[day - 1] = button;
  }
  // Six rows of weeks always, so that the dialog keeps its size from month to month.
  for (int row = 1; row <= 6; ++row) grid_->setRowMinimumHeight(row, 38);
  static_cast<QVBoxLayout*>(layout())->addLayout(grid_);
}

void JalaliDatePicker::buildButtons() {
  auto* row = new QHBoxLayout;
  todayButton_ = makeButton(QStringLiteral("امروز"), QStringLiteral("todayButton"), this);
  auto* ok = makeButton(QStringLiteral("تأیید"), QStringLiteral("okButton"), this);
  // Setting an invalid QVariant removes the dynamic property that makeButton() gave the button.
  ok->setProperty("variant", QVariant());  // the primary action is a filled button
  auto* cancel = makeButton(QStringLiteral("انصراف"), QStringLiteral("cancelButton"), this);
  row->addWidget(todayButton_);
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);

  connect(todayButton_, &QPushButton::clicked, this, [this] { setSelectedDate(today_); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// exec() blocks until the dialog closes; the picker is still alive afterwards, so its selection
// can be read.
std::optional<QDateTime> JalaliDatePicker::pick(QWidget* parent, const QDateTime& current) {
  JalaliDatePicker picker(core::toJalali(current), parent);
  if (picker.exec() != QDialog::Accepted) return std::nullopt;
  return picker.selectedDateTime();
}

QDateTime JalaliDatePicker::selectedDateTime() const { return core::toLocalDateTime(selected_); }

// std::clamp only compares, so both callers test isValid() first and put another date in place of
// an invalid one.
JalaliDate JalaliDatePicker::clampToSelectable(const JalaliDate& date) {
  return std::clamp(date, core::kFirstSelectableDate, core::kLastSelectableDate);
}

void JalaliDatePicker::setSelectedDate(const JalaliDate& date) {
  // An invalid date is replaced by the current selection, so the next line returns without a
  // refresh or a signal. The same happens when a date beyond a limit is clamped to the limit
  // already selected.
  const JalaliDate clamped = clampToSelectable(date.isValid() ? date : selected_);
  if (clamped == selected_) return;
  selected_ = clamped;
  refresh();
  emit selectedDateChanged(selected_);
}

void JalaliDatePicker::moveByDays(int days) {
  const JalaliDate target = core::addJalaliDays(selected_, days);
  // Past the limits (or past the calendar's range) the selection stops at the limit.
  setSelectedDate(target.isValid() ? target
                  : days < 0       ? core::kFirstSelectableDate
                                   : core::kLastSelectableDate);
}

// When the result is invalid, setSelectedDate() leaves the selection where it was, unlike
// moveByDays(), which goes to the limit. A valid result beyond a limit is clamped to it.
void JalaliDatePicker::moveByMonths(int months) {
  setSelectedDate(core::addJalaliMonths(selected_, months));
}

void JalaliDatePicker::keyPressEvent(QKeyEvent* event) {
  // Left and Right follow the layout direction, so the selection moves the way the arrow points:
  // in a right-to-left grid the next day lies to the left.
  const bool rightToLeft = isRightToLeft();
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  switch (event->key()) {
    case Qt::Key_Left: moveByDays(rightToLeft ? 1 : -1); break;
    case Qt::Key_Right: moveByDays(rightToLeft ? -1 : 1); break;
    case Qt::Key_Up: moveByDays(-7); break;
    case Qt::Key_Down: moveByDays(7); break;
    case Qt::Key_PageUp: moveByMonths(shift ? -12 : -1); break;
    case Qt::Key_PageDown: moveByMonths(shift ? 12 : 1); break;
    case Qt::Key_Home: setSelectedDate({selected_.year, selected_.month, 1}); break;
    case Qt::Key_End:
      setSelectedDate({selected_.year, selected_.month,
                       core::daysInJalaliMonth(selected_.year, selected_.month)});
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); break;
    case Qt::Key_Escape: reject(); break;
    // Other keys go to the base class, which decides whether to accept the event; the return skips
    // the accept() below.
    default: QDialog::keyPressEvent(event); return;
  }
  event->accept();
}

void JalaliDatePicker::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Without focus on the dialog the arrow keys would not reach keyPressEvent().
  setFocus();
}

void JalaliDatePicker::refresh() {
  const int year = selected_.year;
  const int month = selected_.month;
  title_->setText(core::jalaliMonthName(month) + QLatin1Char(' ') +
                  core::toPersianDigits(QString::number(year)));

  const JalaliDate first = core::kFirstSelectableDate;
  const JalaliDate last = core::kLastSelectableDate;
  // Numbers months in one running sequence, so neighbours across a new year compare correctly:
  // 1403/12 gives 16848 and 1404/1 gives 16849.
  const int monthIndex = year * 12 + month;
  prevMonth_->setEnabled(monthIndex > first.year * 12 + first.month);
  nextMonth_->setEnabled(monthIndex < last.year * 12 + last.month);
  // A year button stays enabled while the neighbouring year holds any selectable day; if the same
  // day there is out of range, setSelectedDate() clamps it.
  prevYear_->setEnabled(year > first.year);
  nextYear_->setEnabled(year < last.year);
  // Outside the range a click would select a limit instead of today, so the button is disabled.
  todayButton_->setEnabled(today_.isValid() && today_ >= first && today_ <= last);

  placeDayButtons();
}

// Lays the 31 existing buttons out again for the selected month instead of creating new ones. Days
// past the end of the month are taken out of the grid and hidden, but remain children of the
// dialog for later months.
void JalaliDatePicker::placeDayButtons() {
  const int year = selected_.year;
  const int month = selected_.month;
  const int length = core::daysInJalaliMonth(year, month);
  const int firstWeekday = core::jalaliWeekday({year, month, 1});
  for (int day = 1; day <= 31; ++day) {
    QPushButton* button = dayButtons_[day - 1];
    grid_->removeWidget(button);
    if (day > length) {
      button->hide();
      continue;
    }
    // Cells count from 0 at the first column of the first week, and grid row 0 holds the weekday
    // names. With firstWeekday 5, day 1 is cell 5 (row 1, column 5), day 3 is cell 7 (row 2,
    // column 0) and day 31 is cell 35 (row 6, column 0).
    const int cell = firstWeekday + day - 1;
    grid_->addWidget(button, 1 + cell / 7, cell % 7);
    const JalaliDate date{year, month, day};
    // A month at either limit can be selectable only in part, so each day is checked by itself.
    button->setEnabled(date >= core::kFirstSelectableDate && date <= core::kLastSelectableDate);
    setStyleProperty(button, "selected", date == selected_);
    setStyleProperty(button, "today", date == today_);
    button->show();
  }
}

}  // namespace kalvora::ui
