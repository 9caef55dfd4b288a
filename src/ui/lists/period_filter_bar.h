// PeriodFilterBar: the four period buttons of the document lists ("امروز", "این هفته",
// "این ماه", "بازه تاریخی") and, under the custom range, the two Jalali day pickers.
#pragma once

#include <QDate>
#include <QHash>
#include <QWidget>
#include <functional>

#include "core/date_period.h"

class QPushButton;

namespace kalvora::ui {

class PeriodFilterBar : public QWidget {
  Q_OBJECT
 public:
  struct Texts {
    QString from = QStringLiteral("از تاریخ");
    QString to = QStringLiteral("تا تاریخ");
  };
  explicit PeriodFilterBar(const Texts& texts, QWidget* parent = nullptr);

  core::PeriodKind kind() const { return _kind; }
  void setKind(core::PeriodKind kind);
  void setCustomRange(const QDate& from, const QDate& to);
  // The range as seen now (the clock is read at every call, so a list left open over midnight
  // moves on with the day).
  core::Period period() const;
  // Replaces the clock (tests).
  void setClock(std::function<QDateTime()> now) { _now = std::move(now); }
  // Replaces the day picker (tests): gets the current day, gives the picked one or an invalid date.
  void setDayPicker(std::function<QDate(QWidget*, const QDate&)> picker) { _pickDay = std::move(picker); }

 signals:
  void changed();

 private:
  void _pick(bool from);
  void _showDates();

  core::PeriodKind _kind = core::PeriodKind::Today;
  QDate _from, _to;
  Texts _texts;
  std::function<QDateTime()> _now;
  std::function<QDate(QWidget*, const QDate&)> _pickDay;
  QHash<int, QPushButton*> _chips;  // by PeriodKind
  QWidget* _customRow;
  QPushButton* _fromButton;
  QPushButton* _toButton;
};

}  // namespace kalvora::ui
