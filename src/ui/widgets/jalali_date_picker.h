// Modal right-to-left dialog showing a Jalali month, for picking one day.
#pragma once

#include <QDateTime>
#include <QDialog>

#include <array>
#include <optional>

#include "core/jalali_calendar.h"

class QGridLayout;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace kalvora::ui {

// Shows the month of the selected day, Saturday to Friday, with Persian names and digits.
// Only days from core::kFirstSelectableDate to core::kLastSelectableDate can be chosen.
//
// Keys: arrows move by a day (Right is the previous day, as the week runs right to left)
// and by a week; Page Up/Down by a month, with Shift by a year; Home/End to the first
// and last day of the month; Enter accepts and Escape dismisses.
//
// Widgets carry object names for tests: "prevMonthButton", "nextMonthButton",
// "prevYearButton", "nextYearButton", "todayButton", "okButton", "cancelButton",
// "monthTitleLabel" and "day_1" to "day_31". A day button has the properties
// "selected" and "today".
class JalaliDatePicker : public QDialog {
  Q_OBJECT

 public:
  // `initial` is brought into the selectable range; an invalid date means today.
  explicit JalaliDatePicker(const core::JalaliDate& initial, QWidget* parent = nullptr);

  // Asks for a day, starting from the local date of `current` (today when invalid).
  // Gives that day at 00:00 local time, or nothing when the user dismisses the dialog.
  static std::optional<QDateTime> pick(QWidget* parent, const QDateTime& current);

  core::JalaliDate selectedDate() const { return selected_; }

  // The selected day at 00:00 local time.
  QDateTime selectedDateTime() const;

  // Selects `date`, brought into the selectable range, and shows its month.
  void setSelectedDate(const core::JalaliDate& date);

  // The selectable day nearest to `date`.
  static core::JalaliDate clampToSelectable(const core::JalaliDate& date);

 signals:
  void selectedDateChanged(const core::JalaliDate& date);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildHeader();
  void buildMonthGrid();
  void buildButtons();
  void moveByDays(int days);
  void moveByMonths(int months);
  void refresh();
  void placeDayButtons();

  core::JalaliDate selected_;
  core::JalaliDate today_;
  QLabel* title_ = nullptr;
  QPushButton* prevYear_ = nullptr;
  QPushButton* prevMonth_ = nullptr;
  QPushButton* nextMonth_ = nullptr;
  QPushButton* nextYear_ = nullptr;
  QPushButton* todayButton_ = nullptr;
  QGridLayout* grid_ = nullptr;
  std::array<QPushButton*, 31> dayButtons_{};
};

}  // namespace kalvora::ui
